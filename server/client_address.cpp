/*
 * Turns address text into one canonical spelling, so that a client compares equal however its
 * address was written. Parse does the reading for CanonicalAddress and ClientKey, and
 * ClientBehindProxies compares the canonical results as plain strings.
 */
#include "client_address.h"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

namespace cloud {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<boost::asio::ip::address> Parse(std::string_view text) {
    text = Trim(text);
    // "[2001:db8::1]:443" and "[2001:db8::1]"; "192.0.2.1:443".
    if (!text.empty() && text.front() == '[') {
        auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        text = text.substr(1, close - 1);
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        // Exactly one colon means a port follows, cut off here unchecked; a bare IPv6 address has
        // at least two colons and stays whole.
        text = text.substr(0, text.find(':'));
    }
    if (text.empty() || text.size() > 64) return std::nullopt;
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    // Without this, IPv4-mapped clients would reach the /64 branch of ClientKey, where they would
    // all share one key.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::address(boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()));
    return address;
}

}  // namespace

std::optional<std::string> CanonicalAddress(std::string_view address) {
    auto parsed = Parse(address);
    if (!parsed) return std::nullopt;
    return parsed->to_string();
}

std::string ClientKey(std::string_view address) {
    auto parsed = Parse(address);
    if (!parsed) return std::string(address);
    if (parsed->is_v4()) return parsed->to_string();
    auto bytes = parsed->to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

std::string ClientBehindProxies(std::string_view peer, std::string_view forwardedFor,
                                const std::vector<std::string>& trusted) {
    auto isTrusted = [&](const std::string& canonical) {
        // An exact text match, so the trusted list must already hold canonical spellings.
        return std::find(trusted.begin(), trusted.end(), canonical) != trusted.end();
    };
    std::string hop = CanonicalAddress(peer).value_or(std::string(peer));
    if (!isTrusted(hop)) return hop;
    std::string_view rest = forwardedFor;
    // With P and Q trusted, peer P and "A, B, Q", hop becomes Q, then B, which is returned; A is
    // never read.
    while (!Trim(rest).empty()) {
        auto comma = rest.rfind(',');
        std::string_view entry = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        auto address = CanonicalAddress(entry);
        // An empty field between commas ends the walk here too, keeping the last trusted hop.
        if (!address) break;
        hop = *address;
        if (!isTrusted(hop)) return hop;
    }
    return hop;
}

}  // namespace cloud
