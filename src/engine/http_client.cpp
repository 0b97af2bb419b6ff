/*
 * Looks up answer headers without regard to case, and holds the one HTTP client that callers
 * share, made when Http() first needs it.
 */
#include "engine/http_client.h"

#include <algorithm>

namespace engine {

std::string_view HttpResponse::Header(std::string_view name) const {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const auto& [key, value] : headers)
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return value;
    return {};
}

namespace {
std::unique_ptr<HttpClient>& Current() {
    static std::unique_ptr<HttpClient> client;
    return client;
}
}  // namespace

HttpClient& Http() {
    auto& client = Current();
    // Null means not made yet or cleared by SetHttpClient(nullptr); either way the next call makes
    // the platform's client.
    if (!client) client = CreatePlatformHttpClient();
    return *client;
}

void SetHttpClient(std::unique_ptr<HttpClient> client) { Current() = std::move(client); }

}  // namespace engine
