// `ebbon serve` (server.hpp): the routes, the limits and the headers over
// cpp-httplib, the access log, and the exit on SIGINT or SIGTERM.
#include "ebbon_server/server.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <httplib.h>

#include "admission.hpp"
#include "assets.hpp"
#include "ebbon_host/text.hpp"
#include "ebbon_server/service.hpp"
#include "result_cache.hpp"

namespace ebbon_server {

namespace {

// Limits of a request beyond those of the library (which answers 414 past
// 8,192 bytes of request line and 413 past the body's limit).
constexpr std::size_t max_target = 2048;        // bytes of path and query
constexpr std::size_t max_headers = 64;         // header lines
constexpr std::size_t max_header_bytes = 8192;  // all names and values

// A request answered by a connection taken beyond the limit: 429.
thread_local bool overloaded = false;
// When the request began, for the access log.
// (None for what the library refuses before the routes see it.)
thread_local std::optional<std::chrono::steady_clock::time_point> request_start;

// The worker threads, each serving one connection at a time (the library
// keeps a connection on its thread while it is kept alive).  Connections
// past `limit` (running and waiting) go to one more thread, which answers
// each request 429 and closes.
class Workers : public httplib::TaskQueue {
public:
    Workers(int threads, std::size_t limit) : limit_(limit) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(jobs_, false); });
        threads_.emplace_back([this] { work(refused_, true); });
    }
    void enqueue(std::function<void()> fn) override {
        {
            const std::lock_guard lock(mutex_);
            if (open_ < limit_) {
                ++open_;
                jobs_.push_back(std::move(fn));
            } else
                refused_.push_back(std::move(fn));
        }
        ready_.notify_all();
    }
    void shutdown() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

private:
    void work(std::deque<std::function<void()>>& queue, bool refusing) {
        overloaded = refusing;
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !queue.empty() || stopping_; });
                if (queue.empty()) return;
                fn = std::move(queue.front());
                queue.pop_front();
            }
            fn();
            if (!refusing) {
                const std::lock_guard lock(mutex_);
                --open_;
            }
        }
    }

    std::size_t limit_, open_ = 0;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_, refused_;
    std::vector<std::thread> threads_;
};

std::string reason(int status) {
    switch (status) {
        case 400: return "bad request";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 413: return "no request has a body";
        case 414: return "the request line is too long";
        case 431: return "the request's headers are too long";
    }
    return fmt::format("status {}", status);
}

void send(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, reply.content_type.c_str());
}

void send_error(httplib::Response& res, int status, const std::string& message) {
    send(res, error_reply(status, message));
}

// What the endpoints share: the replies kept, and the slots of those
// computing at once.
struct Computing {
    ResultCache* cache;  // null: nothing kept
    Admission& admission;
};

// Runs an endpoint, turning its ApiError into the error reply: a reply
// kept for the same request if there is one (`cached` endpoints), else
// computed once a slot is free, and kept when it is a 200.
template <class F>
httplib::Server::Handler endpoint(Computing& c, bool cached, F f) {
    return [&c, cached, f](const httplib::Request& req, httplib::Response& res) {
        const std::string key = cached && c.cache ? result_key(req.path, req.params) : std::string();
        if (!key.empty())
            if (const std::shared_ptr<const Reply> kept = c.cache->find(key)) return send(res, *kept);
        Reply reply;
        {
            const Admission::Slot slot(c.admission);
            try {
                reply = f(req);
            } catch (const ApiError& e) {
                reply = error_reply(e.status, e.what());
            }
        }
        send(res, reply);
        if (!key.empty() && reply.status == 200) c.cache->insert(key, std::move(reply));
    };
}

// The processors this process may run on.
int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return int(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, CPU_COUNT(&set));
}

// One line a request on stderr, in the common log format with the time
// taken: 127.0.0.1 - - [21/Dec/2026:01:02:03 +0000] "GET /healthz HTTP/1.1" 200 16 0.12ms
void log_request(const httplib::Request& req, const httplib::Response& res) {
    const std::string ms =
        request_start
            ? fmt::format(
                  "{:.2f}ms",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *request_start).count())
            : "-";
    request_start.reset();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%d/%b/%Y:%H:%M:%S +0000", &tm);
    const std::string line = fmt::format(
        "{} - - [{}] \"{} {} {}\" {} {} {}\n", req.remote_addr.empty() ? "-" : req.remote_addr, when,
        ebbon_host::printable(req.method), ebbon_host::printable(req.target.substr(0, 512)),
        ebbon_host::printable(req.version), res.status, res.body.size(), ms);
    // One write a line, so that the threads' lines do not mix.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

// The signals that end the server, blocked in every thread; one thread
// waits for them and stops the server.
sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

int run_server(const ServerOptions& o) {
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Service service({o.harmonics, o.database});
    const int computing = o.computing > 0 ? o.computing : processors();
    Admission admission(computing);
    std::optional<ResultCache> cache;
    if (o.cache_mb > 0) cache.emplace(std::size_t(o.cache_mb) << 20);
    Computing c{cache ? &*cache : nullptr, admission};
    httplib::Server svr;
    const int threads = o.threads > 0 ? o.threads : 256;
    const std::size_t limit = std::size_t(std::max(o.max_connections, threads));
    svr.new_task_queue = [threads, limit] { return new Workers(threads, limit); };
    svr.set_read_timeout(o.read_timeout);
    svr.set_write_timeout(o.write_timeout);
    svr.set_keep_alive_timeout(o.keep_alive_timeout);
    svr.set_keep_alive_max_count(1000);
    svr.set_payload_max_length(0);  // no request has a body
    // The library writes the headers and the body apart: without
    // TCP_NODELAY the body waits for the client's delayed ACK of the
    // headers, 40 ms a request.  Accepted sockets inherit it from the
    // listening one.
    int listening = -1;
    svr.set_socket_options([&listening](int sock) {
        const int on = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        listening = sock;
    });

    // Every answer: no sniffing, no framing, no referrer; the page's scripts,
    // styles, pictures and requests from this server alone.
    svr.set_default_headers({
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
         "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        {"Cache-Control", "no-cache"},
    });

    const std::string cors = o.cors;
    svr.set_pre_routing_handler([cors](const httplib::Request& req, httplib::Response& res) {
        request_start = std::chrono::steady_clock::now();
        if (overloaded) {
            res.set_header("Retry-After", "1");
            res.set_header("Connection", "close");
            send_error(res, 429, "too many connections; try again shortly");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.target.size() > max_target) {
            send_error(res, 414, fmt::format("the request's path and query exceed {} bytes", max_target));
            return httplib::Server::HandlerResponse::Handled;
        }
        std::size_t bytes = 0;
        for (const auto& [name, value] : req.headers) bytes += name.size() + value.size();
        if (req.headers.size() > max_headers || bytes > max_header_bytes) {
            res.set_header("Connection", "close");
            send_error(res, 431, "the request's headers are too many or too long");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method != "GET" && req.method != "HEAD" && !(req.method == "OPTIONS" && !cors.empty())) {
            res.set_header("Allow", "GET, HEAD");
            send_error(res, 405, fmt::format("method {} not allowed: GET or HEAD", ebbon_host::printable(req.method)));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0") {
            send_error(res, 413, "no request has a body");
            return httplib::Server::HandlerResponse::Handled;
        }
        // CORS for the API, to the one origin given.
        if (!cors.empty() && req.path.starts_with("/api/")) {
            const std::string origin = req.get_header_value("Origin");
            if (cors == "*" || origin == cors) {
                res.set_header("Access-Control-Allow-Origin", cors == "*" ? "*" : origin);
                res.set_header("Vary", "Origin");
                if (req.method == "OPTIONS") {
                    res.set_header("Access-Control-Allow-Methods", "GET, HEAD");
                    res.set_header("Access-Control-Max-Age", "600");
                    res.status = 204;
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
        }
        if (req.method == "OPTIONS") {
            res.set_header("Allow", "GET, HEAD");
            send_error(res, 405, "method OPTIONS not allowed here");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    svr.Get("/healthz", [&service](const httplib::Request&, httplib::Response& res) {
        res.set_content(fmt::format("{{\"status\":\"ok\",\"stations\":{}}}\n", service.station_count()),
                        "application/json; charset=utf-8");
    });
    svr.Get("/api/v1/stations",
            endpoint(c, false, [&](const httplib::Request& r) { return service.stations(r.params); }));
    svr.Get(R"(/api/v1/stations/(.+))", endpoint(c, false, [&](const httplib::Request& r) {
                if (!r.params.empty()) throw ApiError(400, "/api/v1/stations/{id} takes no parameters");
                return service.station(r.matches[1]);
            }));
    svr.Get("/api/v1/predictions",
            endpoint(c, true, [&](const httplib::Request& r) { return service.predictions(r.params); }));
    svr.Get("/api/v1/plot", endpoint(c, true, [&](const httplib::Request& r) { return service.plot(r.params); }));
    // Its own errors are in the format asked for; its dates may be
    // relative to now (date=, range=): never kept.
    svr.Get("/api/prod/datagetter",
            endpoint(c, false, [&](const httplib::Request& r) { return service.datagetter(r.params); }));
    svr.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
        const Asset* a = find_asset(req.path == "/index.html" ? "/" : req.path);
        if (!a) return send_error(res, 404, fmt::format("no page {}", ebbon_host::escaped_excerpt(req.path)));
        res.set_content(std::string(a->body), std::string(a->content_type).c_str());
    });
    // Anything the routes leave without a body (the library's own 400, 404,
    // 413, 414) gets the JSON error.
    svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && res.status >= 400) send_error(res, res.status, reason(res.status));
    });
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "ebbon: internal error: %s\n", what.c_str());
        send_error(res, 500, "internal error");
    });
    svr.set_logger(log_request);

    int port = o.port;
    if (port == 0)
        port = svr.bind_to_any_port(o.bind);
    else if (!svr.bind_to_port(o.bind, port))
        port = -1;
    if (port <= 0) throw std::runtime_error(fmt::format("cannot listen on {} port {}", o.bind, o.port));
    // The library listens with a backlog of 5: a burst of new connections
    // beyond it loses its SYNs, and each waits a second or more for the
    // retry.  Listening again on the socket only sets the backlog.
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    std::fprintf(stderr, "ebbon: serving %zu stations on http://%s:%d/ (%d threads, %d computing at once)\n",
                 service.station_count(),
                 o.bind.find(':') != std::string::npos ? ("[" + o.bind + "]").c_str() : o.bind.c_str(), port, threads,
                 computing);

    std::thread stopper([&svr, signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        std::fprintf(stderr, "ebbon: %s: finishing the requests in flight\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
        svr.stop();
    });
    const bool served = svr.listen_after_bind();
    if (stopper.joinable()) {
        // listen ended without a signal (it failed): wake the waiting thread.
        if (svr.is_running() || !served) pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    if (cache)
        std::fprintf(stderr, "ebbon: replies kept: %llu found, %llu computed, %zu kept (%zu kB)\n",
                     static_cast<unsigned long long>(cache->hits()), static_cast<unsigned long long>(cache->misses()),
                     cache->entries(), cache->bytes() >> 10);
    std::fprintf(stderr, "ebbon: stopped\n");
    return 0;
}

}  // namespace ebbon_server
