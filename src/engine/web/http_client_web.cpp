// The browser's HTTP client: the page's fetch through emscripten_fetch. Its callbacks already run
// on the main thread; the answers still wait for Poll so that the game sees them at one point of
// its frame, as on the desktop.
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>

#include "engine/http_client.h"

namespace engine {
namespace {

// Each request lives in a heap Job from Send until Finished, which moves the answer into answered_
// and deletes the Job; Poll then runs the callbacks. Jobs point back to the client, so it must
// outlive its fetches.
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
        std::deque<std::pair<HttpResponse, Done>> answered;
        // Takes the whole queue first, so a callback can send again without disturbing this loop;
        // later answers wait for the next Poll.
        answered.swap(answered_);
        for (auto& [response, done] : answered) {
            --inFlight_;
            if (done) done(response);
        }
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

    static void Finished(emscripten_fetch_t* fetch) {
        auto* job = static_cast<Job*>(fetch->userData);
        HttpResponse response;
        response.status = fetch->status;
        // Copies the body out, since closing the fetch below frees its data.
        if (fetch->numBytes > 0) response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        // Only a missing answer sets the error text; a 404 arrives with its status and an empty
        // error.
        if (response.status == 0) response.error = "no answer";
        job->client->answered_.emplace_back(std::move(response), std::move(job->done));
        emscripten_fetch_close(fetch);
        delete job;
    }

    std::deque<std::pair<HttpResponse, Done>> answered_;
    int inFlight_ = 0;
};

}  // namespace

std::unique_ptr<HttpClient> CreatePlatformHttpClient() { return std::make_unique<WebHttpClient>(); }

}  // namespace engine
