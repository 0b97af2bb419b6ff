// The desktop and headless HTTP client: one worker thread sends the requests in order with
// cpp-httplib; the answers wait in a queue for the main thread's Poll.
#ifndef __EMSCRIPTEN__
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <SDL.h>
#include <httplib.h>

#include "engine/app.h"
#include "engine/http_client.h"

namespace engine {
namespace {

class DesktopHttpClient final : public HttpClient {
public:
    DesktopHttpClient() : worker_([this] { Work(); }) {}
    // Stopping wins over queued work: jobs not yet started are dropped without their callbacks,
    // but the join still waits for a request already being sent.
    ~DesktopHttpClient() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    void Send(HttpRequest request, Done done) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({std::move(request), std::move(done)});
        }
        ++inFlight_;
        wake_.notify_one();
    }

    void Poll() override {
        {
            std::unique_lock lock(mutex_);
            // Headless runs take their time from the frame clock alone: a request sent on one
            // frame is answered by the next, however long the network takes (within its timeout).
            if (App::Get().IsHeadless()) settled_.wait(lock, [&] { return queue_.empty() && !working_; });
            if (answered_.empty()) return;  // the usual frame: nothing to hand out, nothing allocated
            delivering_.swap(answered_);
        }
        for (auto& a : delivering_) {
            --inFlight_;
            if (a.done) a.done(a.response);
        }
        delivering_.clear();
    }

    int InFlight() const override { return inFlight_; }

private:
    struct Job {
        HttpRequest request;
        Done done;
    };
    struct Answered {
        HttpResponse response;
        Done done;
    };

    static HttpResponse Perform(const HttpRequest& req) {
        HttpResponse out;
        // "scheme://host[:port]" and the path after it.
        const auto schemeEnd = req.url.find("://");
        const auto pathStart = schemeEnd == std::string::npos ? std::string::npos : req.url.find('/', schemeEnd + 3);
        if (schemeEnd == std::string::npos || (req.url.rfind("http://", 0) != 0 && req.url.rfind("https://", 0) != 0)) {
            out.error = "not an http(s) address";
            return out;
        }
        const std::string base = req.url.substr(0, pathStart);
        const std::string path = pathStart == std::string::npos ? "/" : req.url.substr(pathStart);
        httplib::Client client(base);
        if (!client.is_valid()) {
            out.error = "not a usable address";
            return out;
        }
        const auto seconds = static_cast<time_t>(req.timeoutSeconds);
        client.set_connection_timeout(seconds, 0);
        client.set_read_timeout(seconds, 0);
        client.set_write_timeout(seconds, 0);
        // A request is one small write: sent at once, not held back for the service's delayed
        // acknowledgement of the previous segment.
        client.set_tcp_nodelay(true);
        httplib::Headers headers(req.headers.begin(), req.headers.end());
        httplib::Request r;
        r.method = req.method;
        r.path = path;
        r.headers = headers;
        r.body = req.body;
        if (!req.body.empty()) r.set_header("Content-Type", "application/json");
        auto res = client.send(r);
        if (!res) {
            out.error = httplib::to_string(res.error());
            return out;
        }
        out.status = res->status;
        out.body = res->body;
        out.headers.assign(res->headers.begin(), res->headers.end());
        return out;
    }

    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
                // Set under the same lock as the pop; otherwise a headless Poll could see an empty
                // queue and an idle worker while this job was still unsent.
                working_ = true;
            }
            // No lock is held here, so Send does not wait for the network.
            HttpResponse response = Perform(job.request);
            {
                std::lock_guard lock(mutex_);
                // Stored under the same lock that clears working_, so a Poll released by settled_
                // finds the answer.
                answered_.push_back({std::move(response), std::move(job.done)});
                working_ = false;
            }
            settled_.notify_all();
            // A window that sleeps until something happens wakes up for the answer.
            if (SDL_WasInit(SDL_INIT_EVENTS)) {
                SDL_Event e{};
                e.type = SDL_USEREVENT;
                SDL_PushEvent(&e);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;  // the queue ran empty
    bool working_ = false;
    std::deque<Job> queue_;
    std::vector<Answered> answered_;
    std::vector<Answered> delivering_;  // main thread only
    bool stop_ = false;
    std::atomic<int> inFlight_{0};
    // Declared last, so the thread starts after the members it uses have been constructed.
    std::thread worker_;
};

}  // namespace

std::unique_ptr<HttpClient> CreatePlatformHttpClient() { return std::make_unique<DesktopHttpClient>(); }

}  // namespace engine
#endif
