#pragma once
// Who a request comes from, as the rate limits and the connection caps count clients: an IPv4
// address as itself, an IPv6 address by its /64 (one subscriber's whole network), and behind
// trusted reverse proxies the right-most address of X-Forwarded-For that is not one of them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

/// address in its canonical text (IPv4-mapped IPv6 as IPv4, IPv6 compressed, no brackets or
/// IPv4 port); nothing when it is no address.
std::optional<std::string> CanonicalAddress(std::string_view address);

/// The key a client is counted by: "a.b.c.d", or "2001:db8:1:2::/64" for every IPv6 address of
/// that /64. Text that is no address is its own key.
std::string ClientKey(std::string_view address);

/// The client's address: peer itself unless peer is one of trusted; then, walking
/// X-Forwarded-For (forwardedFor, its fields joined by commas) from the right, the first entry
/// that is not a trusted proxy. Entries to the left of that are the client's own claims and are
/// never believed. An entry that is no address, or a chain of trusted proxies only, leaves the
/// last trusted hop as the client.
std::string ClientBehindProxies(std::string_view peer, std::string_view forwardedFor,
                                const std::vector<std::string>& trusted);

}  // namespace cloud
