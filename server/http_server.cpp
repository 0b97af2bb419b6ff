/*
 * Accepts TCP connections and runs each as a session on its own strand: read and check the
 * headers, read the body, answer at once or through the worker pool, write, then wait for the next
 * request or close. Each pending operation holds a shared_ptr to its session, so a session dies
 * when its last operation is done, and its destructor gives back what was counted for it. Sessions
 * share the options, the handlers, the metrics and a table of connections per address, which a
 * mutex guards. On shutdown the event loop's threads are joined before the pool, and the metrics
 * must outlive the server.
 */
#include "http_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>

#include "client_address.h"
#include "metrics.h"

namespace cloud {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// An answer must be taken by the client within this; one that does not read is dropped.
constexpr std::chrono::seconds kWriteDeadline{10};
// After a refusal the rest of what the client sends is read and dropped for a moment, so the
// kernel does not reset the connection before the client has read the refusal.
constexpr std::chrono::milliseconds kLingerDeadline{2000};
constexpr std::size_t kLingerBytes = 256 * 1024;
// The same for a connection refused as it was accepted, which counts against no cap.
constexpr std::chrono::milliseconds kRefusedLingerDeadline{200};
constexpr std::size_t kRefusedLingerBytes = 16 * 1024;

// The sizes are compared first because std::equal takes its length from a alone and would read
// past a shorter b. tolower needs the unsigned char: a negative char is undefined for it.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The transfer codings of a request: only plain chunked is taken. Chunked not last leaves the
// body's length unknown (400); codings before it are ones the service does not do (501).
int TransferEncodingProblem(std::string_view value, std::size_t fields) {
    std::vector<std::string> codings;
    std::string_view rest = value;
    // Even an empty value yields one (empty) coding, so codings.back() below has an element to
    // look at.
    while (true) {
        auto comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        codings.push_back(Lower(part));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    // HttpRequest::Header puts no comma after an empty first field, so an empty field followed by
    // "chunked" also arrives here as plain "chunked"; the count of fields tells the two apart.
    if (fields == 1 && codings.size() == 1 && codings[0] == "chunked") return 0;
    // "chunked, gzip" and "chunked, chunked" end here with 400, while "gzip, chunked" goes on to
    // 501.
    if (codings.back() != "chunked" || std::count(codings.begin(), codings.end(), "chunked") != 1) return 400;
    for (const std::string& c : codings)
        if (c.empty()) return 400;
    return 501;
}

// What every connection shares with the server; sessions keep it alive until the last goes.
struct Shared {
    HttpServerOptions options;
    HttpHandlers handlers;
    Metrics& metrics;
    // A reference to the pool that HttpServer::Impl owns, as metrics refers to the caller's
    // object: Shared keeps neither alive.
    net::thread_pool& workers;
    std::size_t maxConnections;
    std::mutex mutex;
    // Open connections by client key, guarded by mutex. An entry exists only while its count is
    // above zero, so the table does not grow with every address ever seen.
    std::unordered_map<std::string, int> perAddress;

    Shared(HttpServerOptions o, HttpHandlers h, Metrics& m, net::thread_pool& w, std::size_t max)
        : options(std::move(o)), handlers(std::move(h)), metrics(m), workers(w), maxConnections(max) {}

    // Compares text, which works because the peer and the list have both been through
    // CanonicalAddress, the list in Impl's constructor.
    bool Uncapped(const std::string& peer) const {
        return std::find(options.uncappedPeers.begin(), options.uncappedPeers.end(), peer) !=
               options.uncappedPeers.end();
    }
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // A connection counts as open from here on, even one about to be refused. The buffer may grow
    // to the largest headers and the largest body plus 4 KiB: 84 KiB with the default limits.
    Session(tcp::socket socket, std::shared_ptr<Shared> shared, std::string peer, std::string key)
        : stream_(std::move(socket)),
          buffer_(kMaxHeaderBytes + shared->options.maxBodyBytes + 4096),
          shared_(std::move(shared)),
          peer_(std::move(peer)),
          key_(std::move(key)) {
        ++shared_->metrics.openConnections;
    }

    ~Session() {
        --shared_->metrics.openConnections;
        // An empty key means the connection was never entered in the table: its peer is uncapped,
        // or it was refused on arrival.
        if (key_.empty()) return;
        std::lock_guard lock(shared_->mutex);
        auto it = shared_->perAddress.find(key_);
        if (it != shared_->perAddress.end() && --it->second <= 0) shared_->perAddress.erase(it);
    }

    /// Serves requests until the client goes or breaks a rule; with a refusal (a status and its
    /// reason), answers that and closes, lingering only briefly: a refused connection counts
    /// against no cap. Runs on the connection's own strand.
    void Start(int refusal = 0, std::string reason = {}) {
        // shared_from_this needs a shared_ptr to exist already, so this cannot move into the
        // constructor.
        net::dispatch(stream_.get_executor(), [self = shared_from_this(), refusal, reason = std::move(reason)] {
            self->NewRequest();
            if (refusal) {
                self->lingerDeadline_ = kRefusedLingerDeadline;
                self->lingerBytes_ = kRefusedLingerBytes;
                return self->Fail(refusal, reason);
            }
            self->ReadHeader();
        });
    }

    /// Counted against its client's cap from now on.
    void CountAgainst(std::string key) { key_ = std::move(key); }

private:
    // A Beast parser reads a single message, so each request gets a new one, and the limits, which
    // belong to the parser, are set again. buffer_ is left alone: it may already hold the start of
    // the next request.
    void NewRequest() {
        parser_.emplace();
        parser_->header_limit(kMaxHeaderBytes);
        parser_->body_limit(shared_->options.maxBodyBytes);
        request_ = {};
        request_.peer = peer_;
    }

    void ReadHeader() {
        stream_.expires_after(shared_->options.headerDeadline);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    self->OnHeader(ec);
                                });
    }

    // A keep-alive connection between requests: the next one's headers get their own deadline
    // once its first bytes are in.
    void WaitForNext() {
        stream_.expires_after(shared_->options.idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
            if (ec) return self->Close();
            // Bytes read into prepared space become visible to the parser only once committed;
            // without this the request would lose its beginning.
            self->buffer_.commit(n);
            self->ReadHeader();
        });
    }

    // Copies the request line and headers into request_ before any check, so that a refusal is
    // logged with its method and path and answered in the client's HTTP version. Whatever can be
    // refused from the headers alone is refused here, before the body is read.
    void OnHeader(beast::error_code ec) {
        if (ec) return OnReadError(ec, true);
        auto& req = parser_->get();
        request_.method = std::string(req.method_string());
        const std::string_view target(req.target().data(), req.target().size());
        // "/a?b=1" gives "/a"; without a question mark find returns npos and the whole target is
        // kept.
        request_.path = std::string(target.substr(0, target.find('?')));
        for (const auto& field : req) request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        version_ = req.version();
        keepAlive_ = req.keep_alive();

        const std::size_t codings = static_cast<std::size_t>(std::distance(
            req.equal_range(http::field::transfer_encoding).first, req.equal_range(http::field::transfer_encoding).second));
        if (codings > 0) {
            // With two statements of the body's length, a proxy in front and this server could
            // disagree on where the request ends and the next begins.
            if (req.count(http::field::content_length) > 0)
                return Fail(400, "a request has Content-Length or Transfer-Encoding, not both");
            if (int status = TransferEncodingProblem(request_.Header("Transfer-Encoding"), codings))
                return Fail(status, status == 501 ? "only the chunked transfer coding is taken"
                                                  : "chunked must be the last transfer coding, once");
        }
        // A chunked body declares no length, so this check passes it by and the parser's
        // body_limit stops it during the read.
        if (parser_->content_length() && *parser_->content_length() > shared_->options.maxBodyBytes)
            return FailTooLarge();
        // A request without a body is complete after its headers, and request_.body stays empty.
        if (parser_->is_done()) return Dispatch();
        if (EqualsNoCase(request_.Header("Expect"), "100-continue")) {
            // The client holds its body back until this interim answer, which is sent only after
            // the checks above, so a refused body need not be sent. async_write only refers to the
            // message; the handler's copy of go keeps it alive.
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, version_);
            stream_.expires_after(kWriteDeadline);
            return http::async_write(stream_, *go, [self = shared_from_this(), go](beast::error_code e, std::size_t) {
                if (e) return self->Close();
                self->ReadBody();
            });
        }
        ReadBody();
    }

    void ReadBody() {
        stream_.expires_after(shared_->options.bodyDeadline);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->OnReadError(ec, false);
            // Moved rather than copied: the parser is replaced before the next request, so nothing
            // reads its body again.
            self->request_.body = std::move(self->parser_->get().body());
            self->Dispatch();
        });
    }

    // Sorts read errors by whether an answer can still arrive: none after a timeout, 431 or 413
    // for a limit, a plain close when the client is gone, and 400 for what the parser could not
    // understand. inHeader tells which part a full buffer is blamed on.
    void OnReadError(beast::error_code ec, bool inHeader) {
        if (ec == beast::error::timeout) {
            // The stream has closed the socket already: nothing can be answered.
            ++shared_->metrics.timedOut;
            return;
        }
        if (ec == http::error::header_limit || (inHeader && ec == http::error::buffer_overflow))
            return Fail(431, "the request's headers are larger than 16 KiB");
        if (ec == http::error::body_limit || ec == http::error::buffer_overflow) return FailTooLarge();
        // An error outside Beast's HTTP category comes from the socket and not from the request's
        // text, so there is nobody left to answer.
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec.category() != http::make_error_code(http::error::end_of_stream).category())
            return Close();
        Fail(400, "bad request");
    }

    void FailTooLarge() {
        Fail(413, fmt::format("the body is larger than {} KiB", shared_->options.maxBodyBytes / 1024));
    }

    // Closes after the answer because the rest of the request may be unread, and where the next
    // one would begin is then unknown.
    void Fail(int status, std::string_view reason) { Send(shared_->handlers.refuse(status, reason), true, true); }

    // Gives the quick handler the first chance and sends only what it leaves to the pool. The
    // clock starts before the queue, so the logged duration includes the wait for a worker.
    void Dispatch() {
        started_ = Clock::now();
        if (auto quick = shared_->handlers.quick(request_)) return Send(std::move(*quick), !keepAlive_, false);
        Metrics& metrics = shared_->metrics;
        // poolQueued covers requests posted but not begun, since a worker lowers it before
        // handling; running ones do not count against this limit.
        if (static_cast<std::size_t>(metrics.poolQueued.load()) >= shared_->options.maxQueuedRequests) {
            ++metrics.poolRefused;
            // The request has been read whole, so the connection can stay open for another, unlike
            // after Fail.
            return Send(shared_->handlers.refuse(503, "the service is busy: try again later"), !keepAlive_, false);
        }
        // Raised before the post, as a worker may take the request and lower the count at once.
        ++metrics.poolQueued;
        const auto submitted = Clock::now();
        // The connection reads nothing while its request is on the pool, so request_ is the
        // worker's until the answer is posted back.
        net::post(shared_->workers, [self = shared_from_this(), submitted] {
            Metrics& m = self->shared_->metrics;
            --m.poolQueued;
            ++m.poolBusy;
            m.CountPoolWait(std::chrono::duration<double>(Clock::now() - submitted).count());
            HttpResponse answer = self->shared_->handlers.handle(self->request_);
            --m.poolBusy;
            // The stream belongs to the strand, so the worker hands the answer back instead of
            // writing it. self keeps the session alive meanwhile, even if the client has gone.
            net::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
                self->Send(std::move(answer), !self->keepAlive_, false);
            });
        });
    }

    // Every final answer leaves through here, with close and linger deciding what OnWritten does
    // next. The write's handler holds res, because async_write does not copy the message.
    void Send(HttpResponse answer, bool close, bool linger) {
        // Still unset when a request is refused before Dispatch; its duration is then counted from
        // here.
        if (started_ == Clock::time_point{}) started_ = Clock::now();
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(version_);
        res->result(static_cast<unsigned>(answer.status));
        // insert adds a field beside others of the same name, where set would replace them.
        for (const auto& [name, value] : answer.headers) res->insert(name, value);
        res->body() = std::move(answer.body);
        res->keep_alive(!close);
        // Derives Content-Length from the body, so it has to come after the body is in place.
        res->prepare_payload();
        // Logged and counted before it goes out: whoever reads the answer finds its line written.
        shared_->handlers.done(request_, HttpResponse{answer.status, {}, {}, std::move(answer.player)},
                               std::chrono::duration<double>(Clock::now() - started_).count());
        started_ = {};
        stream_.expires_after(kWriteDeadline);
        http::async_write(stream_, *res, [self = shared_from_this(), res, close, linger](beast::error_code ec, std::size_t) {
            self->OnWritten(ec, close, linger);
        });
    }

    void OnWritten(beast::error_code ec, bool close, bool linger) {
        if (ec) return Close();
        if (linger) return Linger();
        if (close) {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return Close();
        }
        NewRequest();
        // Bytes left over belong to a request the client sent ahead. Waiting on the socket instead
        // could last until the idle timeout, as the client may have nothing more to send.
        if (buffer_.size() > 0) return ReadHeader();
        WaitForNext();
    }

    void Linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        buffer_.consume(buffer_.size());
        // One deadline for the whole lingering: Drain does not renew it, so a client that trickles
        // bytes cannot stretch it.
        stream_.expires_after(lingerDeadline_);
        Drain();
    }

    // Reads without committing, so each round reuses the same space and the buffer stays empty.
    // The byte limit can be passed by one read at most.
    void Drain() {
        stream_.async_read_some(buffer_.prepare(16 * 1024), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
            self->drained_ += n;
            if (ec || self->drained_ > self->lingerBytes_) return self->Close();
            self->Drain();
        });
    }

    // Closes only the socket; the session goes when the running handler releases its reference.
    void Close() {
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Shared> shared_;
    std::string peer_, key_;
    HttpRequest request_;
    // HTTP/1.1 in Beast's notation, used for a refusal sent before any header has been parsed.
    unsigned version_ = 11;
    bool keepAlive_ = true;
    // The zero time point means that no request is being timed; Send puts it back after each
    // answer.
    Clock::time_point started_{};
    std::size_t drained_ = 0;
    std::chrono::milliseconds lingerDeadline_ = kLingerDeadline;
    std::size_t lingerBytes_ = kLingerBytes;
};

// A process may hold only so many files: the connections' share of them, the rest kept for the
// database and the log.
std::size_t ConnectionCeiling() {
    // Reads the limit as it stands when the server is built, so it must have been raised by then.
    // A limit of 1024 leaves 896 connections, one of 100 the minimum of 16.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 60'000;
    return static_cast<std::size_t>(std::max<rlim_t>(16, limit.rlim_cur > 128 ? limit.rlim_cur - 128 : 16));
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    std::string out;
    for (const auto& [key, value] : headers) {
        if (!EqualsNoCase(key, name)) continue;
        if (!out.empty()) out += ", ";
        out += value;
    }
    return out;
}

// Tells a header sent with an empty value from one not sent, for which Header returns the same
// empty string.
bool HttpRequest::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return EqualsNoCase(h.first, name); });
}

// Members are destroyed in reverse order, so the acceptor and the timer go before the loop they
// are built on. Sessions held by unfinished operations go with ioc, after the pool, so ~Session
// must not touch shared->workers.
struct HttpServer::Impl {
    net::io_context ioc;
    net::thread_pool workers;
    tcp::acceptor acceptor{ioc};
    net::steady_timer retry{ioc};
    std::shared_ptr<Shared> shared;
    std::vector<std::thread> threads;
    std::atomic<bool> stopped{false};
    int port = 0;

    Impl(HttpServerOptions options, HttpHandlers handlers, Metrics& metrics)
        : ioc(std::max(1, options.ioThreads)), workers(static_cast<std::size_t>(std::max(1, options.workerThreads))) {
        metrics.poolThreads = std::max(1, options.workerThreads);
        // An entry that CanonicalAddress cannot read is kept as it was given.
        for (std::string& peer : options.uncappedPeers) peer = CanonicalAddress(peer).value_or(peer);
        const std::string where = fmt::format("{}:{}", options.host, options.port);
        boost::system::error_code ec;
        tcp::resolver resolver(ioc);
        auto found = resolver.resolve(options.host, std::to_string(options.port),
                                      tcp::resolver::numeric_service | tcp::resolver::passive, ec);
        if (ec || found.empty()) throw std::runtime_error(fmt::format("cannot listen on {}: {}", where, ec.message()));
        // Only the first address found is bound, even when the host name has several.
        const tcp::endpoint endpoint = found.begin()->endpoint();
        // SO_REUSEADDR lets a restart bind while old connections linger in TIME_WAIT, but never
        // beside a socket that still listens; SO_REUSEPORT, which would, is left off on purpose.
        acceptor.open(endpoint.protocol(), ec);
        // Each step runs only if the one before it succeeded, so ec still holds the first failure
        // when it is reported.
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (ec == net::error::address_in_use)
            throw std::runtime_error(
                fmt::format("cannot listen on {}: the address is in use (another tiletrio-cloud there?)", where));
        if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (ec) throw std::runtime_error(fmt::format("cannot listen on {}: {}", where, ec.message()));
        // Read back from the socket, because with port 0 the system has picked the number.
        port = acceptor.local_endpoint().port();
        shared = std::make_shared<Shared>(std::move(options), std::move(handlers), metrics, workers, ConnectionCeiling());
    }

    void Accept() {
        // A new strand for each connection keeps its handlers from running at the same time on two
        // IO threads. A single accept is pending at a time; its handler starts the next.
        acceptor.async_accept(net::make_strand(ioc), [this](boost::system::error_code ec, tcp::socket socket) {
            if (!acceptor.is_open()) return;
            if (ec) {
                // Out of files for a moment: try again shortly rather than spin.
                retry.expires_after(std::chrono::milliseconds(50));
                retry.async_wait([this](boost::system::error_code) { Accept(); });
                return;
            }
            OnAccept(std::move(socket));
            Accept();
        });
    }

    void OnAccept(tcp::socket socket) {
        boost::system::error_code ec;
        // Sends small answers at once instead of holding them back to be merged with later data.
        socket.set_option(tcp::no_delay(true), ec);
        auto remote = socket.remote_endpoint(ec);
        if (ec) return;
        std::string peer = CanonicalAddress(remote.address().to_string()).value_or(remote.address().to_string());
        std::string key = ClientKey(peer);
        Metrics& metrics = shared->metrics;
        auto session = std::make_shared<Session>(std::move(socket), shared, peer, std::string());
        // The session just made has already counted itself, hence > and not >=: with room for 896,
        // the 897th is refused.
        if (static_cast<std::size_t>(metrics.openConnections.load()) > shared->maxConnections) {
            ++metrics.connectionsRefusedTotal;
            return session->Start(503, "the service has too many connections: try again later");
        }
        if (!shared->Uncapped(peer)) {
            std::lock_guard lock(shared->mutex);
            int& count = shared->perAddress[key];
            if (count >= shared->options.connectionsPerAddress) {
                ++metrics.connectionsRefusedPerAddress;
                // operator[] has just created this entry if the cap is zero; nothing would remove
                // it later, as the refused session has no key.
                if (count == 0) shared->perAddress.erase(key);
                session->Start(429, "too many connections from this address");
                return;
            }
            ++count;
            // Set before Start, while no handler of the session can be running yet. From here its
            // destructor lowers the count.
            session->CountAgainst(key);
        }
        session->Start();
    }
};

HttpServer::HttpServer(HttpServerOptions options, HttpHandlers handlers, Metrics& metrics)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handlers), metrics)) {}

HttpServer::~HttpServer() {
    // The IO threads end first, so nothing more is posted to the pool when it stops. A worker
    // still running posts its answer to a loop that no longer turns, and that answer is not sent.
    Stop();
    for (auto& t : impl_->threads)
        if (t.joinable()) t.join();
    // Requests not yet started are dropped; the ones running finish before the store goes.
    impl_->workers.stop();
    impl_->workers.join();
}

int HttpServer::Port() const { return impl_->port; }

void HttpServer::Start() {
    // The first accept is queued before the threads start, because run() returns at once when the
    // loop has no work.
    impl_->Accept();
    for (int i = 0; i < std::max(1, impl_->shared->options.ioThreads); ++i)
        impl_->threads.emplace_back([this] { impl_->ioc.run(); });
}

void HttpServer::Stop() {
    // The loop's threads return; the acceptor and the connections close when the server goes.
    if (impl_->stopped.exchange(true)) return;
    impl_->ioc.stop();
}

}  // namespace cloud
