#pragma once
// Tokens, player ids and transfer codes: drawn from OpenSSL's generator, kept only as hashes.
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

/// bytes random bytes from the system's generator, as lowercase hex.
std::string RandomHex(int bytes);
/// SHA-256 of text, as lowercase hex: what the store keeps of a token or a code.
std::string Sha256Hex(std::string_view text);

/// The letters and digits of transfer codes: none that a player confuses with another
/// (no 0 beside O, no 1 beside I and L).
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
/// A new code of eight of those, shown as two groups: "ABCD-2345".
std::string NewTransferCode();
/// A code as a player typed it (any case, with or without the dash or spaces) in its stored
/// form, eight characters without the dash; nothing when it cannot be a code.
std::optional<std::string> NormalizeTransferCode(std::string_view typed);

}  // namespace cloud
