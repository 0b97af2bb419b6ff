/*
 * Holds the single HTTP client in a function-local static, so it is made on first use and can be
 * swapped.
 */
#include "engine/http_client.h"

namespace engine {
namespace {
std::unique_ptr<HttpClient>& Current() {
    static std::unique_ptr<HttpClient> client;
    return client;
}
}  // namespace

HttpClient& Http() {
    auto& client = Current();
    if (!client) client = CreatePlatformHttpClient();
    return *client;
}

void SetHttpClient(std::unique_ptr<HttpClient> client) { Current() = std::move(client); }

}  // namespace engine
