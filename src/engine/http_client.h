#pragma once
// Requests to a web service without blocking a frame. A request goes out at once; its answer
// comes back on the main thread, from Poll(), which the owner calls every frame. The desktop and
// headless builds talk HTTP on a worker thread (cpp-httplib); the browser build through the
// page's fetch (emscripten_fetch).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;  ///< "http://host:port/path" or "https://…"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  ///< sent as application/json when not empty
    float timeoutSeconds = 10;
};

struct HttpResponse {
    int status = 0;     ///< 0: no answer (offline, refused, timed out)
    std::string body;
    std::string error;  ///< why there was no answer; never holds the request's headers
    /// The answer's headers as they came (names in any case); empty without an answer.
    std::vector<std::pair<std::string, std::string>> headers;

    /// The value of the first header called name (compared without case), or "" when none is.
    std::string_view Header(std::string_view name) const;
};

class HttpClient {
public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;
    /// Sends request; done runs later on the main thread, inside Poll().
    virtual void Send(HttpRequest request, Done done) = 0;
    /// Runs the callbacks of the requests answered since the previous call (main thread).
    virtual void Poll() = 0;
    /// Requests sent and not yet delivered by Poll.
    virtual int InFlight() const = 0;
};

/// The platform's client (created on first use).
HttpClient& Http();
/// Puts another client in its place (tests); null restores the platform's.
void SetHttpClient(std::unique_ptr<HttpClient> client);
/// The platform's own kind of client, new.
std::unique_ptr<HttpClient> CreatePlatformHttpClient();

}  // namespace engine
