/*
 * Makes random ids and transfer codes and turns secrets into the hashes that are stored. All
 * randomness comes through Fill, which throws rather than let a caller go on with an unfilled
 * buffer.
 */
#include "secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <stdexcept>
#include <vector>

namespace cloud {
namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High four bits first: 0xAF becomes "af".
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 15]);
    }
    return out;
}

void Fill(unsigned char* data, int size) {
    if (RAND_bytes(data, size) != 1) throw std::runtime_error("the system's random generator failed");
}

}  // namespace

std::string RandomHex(int bytes) {
    std::vector<unsigned char> data(static_cast<std::size_t>(bytes));
    Fill(data.data(), bytes);
    return Hex(data.data(), data.size());
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest, size);
}

std::string NewTransferCode() {
    const auto n = static_cast<unsigned>(kCodeAlphabet.size());
    std::string code;
    while (code.size() < 8) {
        unsigned char byte = 0;
        Fill(&byte, 1);
        // Bytes past the last whole multiple of the alphabet would favour its first letters.
        if (byte >= 256 - 256 % n) continue;
        code.push_back(kCodeAlphabet[byte % n]);
    }
    // The dash is for reading only and must come off before hashing, as NormalizeTransferCode
    // does.
    return code.substr(0, 4) + "-" + code.substr(4);
}

std::optional<std::string> NormalizeTransferCode(std::string_view typed) {
    std::string code;
    for (char c : typed) {
        if (c == '-' || c == ' ') continue;
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A ninth character is refused, not cut off, and so is a 0 or 1, which is not turned into
        // a similar letter. "abcd 2345" becomes "ABCD2345".
        if (kCodeAlphabet.find(up) == std::string_view::npos || code.size() == 8) return std::nullopt;
        code.push_back(up);
    }
    if (code.size() != 8) return std::nullopt;
    return code;
}

}  // namespace cloud
