// The browser's HTTP client: the page's fetch through emscripten_fetch. Its callbacks already run
// on the main thread; the answers still wait for Poll so that the game sees them at one point of
// its frame, as on the desktop.
#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http_client.h"

namespace engine {
namespace {

class WebHttpClient final : public HttpClient {
public:
    void Send(HttpRequest request, Done done) override {
        auto* job = new Job{this, std::move(request), std::move(done), {}, {}};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // The attributes start zeroed and the last byte is never written, so the method stays
        // terminated.
        std::strncpy(attr.requestMethod, job->request.method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(job->request.timeoutSeconds * 1000);
        for (const auto& [name, value] : job->request.headers) {
            job->headerText.push_back(name);
            job->headerText.push_back(value);
        }
        if (!job->request.body.empty()) {
            job->headerText.push_back("Content-Type");
            job->headerText.push_back("application/json");
            attr.requestData = job->request.body.data();
            attr.requestDataSize = job->request.body.size();
        }
        // Pointers are taken only once headerText is complete: a later push_back could move the
        // strings and leave them dangling. The list alternates name and value and ends with a
        // null, so one header plus a body gives five entries.
        for (const auto& h : job->headerText) job->headers.push_back(h.c_str());
        job->headers.push_back(nullptr);
        attr.requestHeaders = job->headers.data();
        attr.userData = job;
        attr.onsuccess = Finished;
        attr.onerror = Finished;
        ++inFlight_;
        emscripten_fetch(&attr, job->request.url.c_str());
    }

    void Poll() override {
        if (answered_.empty()) return;
        delivering_.swap(answered_);
        for (auto& [response, done] : delivering_) {
            --inFlight_;
            if (done) done(response);
        }
        delivering_.clear();
    }

    // Includes answers that have arrived but not yet been handed out by Poll.
    int InFlight() const override { return inFlight_; }

private:
    struct Job {
        WebHttpClient* client;
        HttpRequest request;
        Done done;
        std::vector<std::string> headerText;
        std::vector<const char*> headers;
    };

    // The headers the page lets the game read ("name: value" lines; a service of another
    // origin names those beyond the plain few in Access-Control-Expose-Headers). Read here
    // rather than with emscripten's unpacker, which trusts every line to hold a colon.
    static void ReadHeaders(emscripten_fetch_t* fetch, HttpResponse& response) {
        const size_t length = emscripten_fetch_get_response_headers_length(fetch);
        if (length == 0) return;
        std::string text(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
        text.resize(std::strlen(text.c_str()));
        auto trim = [](std::string_view v) {
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
            return v;
        };
        std::string_view rest = text;
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) continue;
            response.headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
        }
    }

    static void Finished(emscripten_fetch_t* fetch) {
        auto* job = static_cast<Job*>(fetch->userData);
        HttpResponse response;
        response.status = fetch->status;
        if (fetch->numBytes > 0) response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        if (response.status == 0) response.error = "no answer";
        else ReadHeaders(fetch, response);
        job->client->answered_.emplace_back(std::move(response), std::move(job->done));
        emscripten_fetch_close(fetch);
        delete job;
    }

    std::vector<std::pair<HttpResponse, Done>> answered_, delivering_;
    int inFlight_ = 0;
};

}  // namespace

std::unique_ptr<HttpClient> CreatePlatformHttpClient() { return std::make_unique<WebHttpClient>(); }

}  // namespace engine
