#include "host/serve/http.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>

namespace panelhost {
namespace {

using Clock = std::chrono::steady_clock;

const char kPage[] =
#include "page.inc"
    ;
// Where the page's script names the token of its push stream.
constexpr std::string_view kTokenMark = "PANELHOST_PAGE_TOKEN";

// A page that is gone is noticed at the next write: with nothing to send, a
// comment line goes out this often, so its place is free again soon.
constexpr auto kStreamIdle = std::chrono::seconds(2);
// After a refusal whose body may still be coming, what the client sends is
// read and dropped for this long (or this much) before the socket is closed,
// so that the client reads the refusal rather than a reset.
constexpr auto kLinger = std::chrono::seconds(1);
constexpr std::size_t kLingerBytes = 8 << 20;
// A request still arriving after this long is a slow one.
constexpr auto kSlow = std::chrono::seconds(1);

// ---- The connection guard

// What a connection is doing, for the choice of one that gives way.
enum class Phase { idle, reading, answering };

struct Connection {
    explicit Connection(int socket) : fd(socket) {}
    const int fd;
    Phase phase = Phase::idle;         // both under the registry's lock:
    Clock::time_point since;           // when the phase began
    std::atomic<bool> dropped{false};  // its socket is shut: it gave way, or the server stops
    // What the guard refused in the request being read (0: nothing), and
    // whether the connection can carry no further request.
    int refusal = 0;
    std::string why;
    bool close_after = false;
};

// The connection whose request this worker thread serves, for the error handler.
thread_local Connection* t_connection = nullptr;

// Every open connection, and how many are accepted and wait for a worker.
class Connections {
public:
    explicit Connections(std::size_t workers) : workers_(workers) {}

    // On the accepting thread: a connection is queued for a worker. When no
    // worker is free for it, one that holds a worker without work gives way:
    // the oldest request that has been arriving for kSlow, else the connection
    // idle the longest, else the oldest request still arriving. A handler at
    // work or a push stream keeps its worker.
    void arriving() {
        std::lock_guard lock(mutex_);
        ++queued_;
        if (open_.size() + queued_ <= workers_) return;
        const auto now = Clock::now();
        const auto rank = [&](const Connection& c) {
            return c.phase == Phase::reading && now - c.since >= kSlow ? 0 : c.phase == Phase::idle ? 1 : 2;
        };
        Connection* victim = nullptr;
        for (Connection* c : open_) {
            if (c->phase == Phase::answering || c->dropped) continue;
            if (!victim || rank(*c) < rank(*victim) || (rank(*c) == rank(*victim) && c->since < victim->since))
                victim = c;
        }
        if (victim) drop(*victim, SHUT_RD);  // it can still be answered
    }
    // On its worker; false once the server stops.
    bool begin(Connection& c) {
        std::lock_guard lock(mutex_);
        if (queued_ > 0) --queued_;
        if (stopping_) return false;
        c.since = Clock::now();
        open_.push_back(&c);
        return true;
    }
    void set_phase(Connection& c, Phase phase) {
        std::lock_guard lock(mutex_);
        c.phase = phase;
        c.since = Clock::now();
    }
    // Before its socket is closed, so that no other thread shuts a reused number.
    void end(Connection& c) {
        std::lock_guard lock(mutex_);
        open_.erase(std::find(open_.begin(), open_.end(), &c));
    }
    void stop_all() {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (Connection* c : open_) drop(*c, SHUT_RDWR);
    }
    bool stopping() const { return stopping_; }

private:
    static void drop(Connection& c, int how) {
        c.dropped = true;
        ::shutdown(c.fd, how);  // wakes its worker, whatever it waits for
    }
    std::mutex mutex_;
    std::vector<Connection*> open_;
    std::size_t queued_ = 0;
    const std::size_t workers_;
    std::atomic<bool> stopping_{false};
};

// One connection's bytes as cpp-httplib reads and writes them, each request's
// limits counted as its bytes pass. The library reads the request line and the
// header fields a byte at a time, so the blank line that ends them is a byte
// handed out here; what follows until the next request is body.
class GuardedStream final : public httplib::Stream {
public:
    GuardedStream(Connection& c, Connections& all) : c_(c), all_(all) {}

    // Waits for the next request's first byte; false when the client closes,
    // stays silent for kIdleTimeout, or the connection is dropped.
    bool next_request() {
        all_.set_phase(c_, Phase::idle);
        c_.refusal = 0;
        c_.why.clear();
        in_headers_ = true;
        answering_ = false;
        header_bytes_ = lines_ = line_ = body_bytes_ = 0;
        last_ = 0;
        if (begin_ == end_ && receive(Clock::now() + kIdleTimeout) <= 0) {
            c_.refusal = 0;  // no request had begun: nothing to answer
            return false;
        }
        if (c_.dropped) return false;
        deadline_ = Clock::now() + kRequestDeadline;
        all_.set_phase(c_, Phase::reading);
        return true;
    }

    // After a refusal: the response is out; the rest of the request is read and
    // dropped for a while, so that the client sees the response, not a reset.
    void linger() {
        ::shutdown(c_.fd, SHUT_WR);
        all_.set_phase(c_, Phase::idle);
        const auto until = Clock::now() + kLinger;
        std::size_t drained = 0;
        while (!c_.dropped && drained < kLingerBytes && wait_for(POLLIN, until)) {
            const ssize_t n = ::recv(c_.fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
            if (n > 0) drained += static_cast<std::size_t>(n);
        }
    }

    // A refusal the library has not answered: it takes a request line that
    // fails to arrive for a client gone, and writes nothing.
    void answer_refusal() {
        if (c_.refusal == 0 || answering_) return;
        const std::string body = Json{{"error", c_.why}}.dump();
        const std::string response = "HTTP/1.1 " + std::to_string(c_.refusal) + " " + reason(c_.refusal) +
                                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        write(response.data(), response.size());
        c_.close_after = true;
    }

    bool is_readable() const override { return begin_ != end_ || wait_for(POLLIN, deadline_); }
    bool is_writable() const override { return wait_for(POLLOUT, Clock::now() + kWriteTimeout); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (c_.refusal != 0) return -1;
        if (begin_ == end_) {
            const ssize_t got = receive(deadline_);
            if (got <= 0) return got;
        }
        const std::size_t n = std::min(size, end_ - begin_);
        if (!count(buffer_.data() + begin_, n)) return -1;
        std::memcpy(ptr, buffer_.data() + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        // An interim "100 Continue" is not yet the answer: the body comes after it.
        if (!answering_ && std::string_view(ptr, size).rfind("HTTP/1.1 100 ", 0) != 0) {
            answering_ = true;
            all_.set_phase(c_, Phase::answering);
        }
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(c_.fd, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                       wait_for(POLLOUT, Clock::now() + kWriteTimeout)) {
            } else {
                return -1;
            }
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return c_.fd; }

private:
    static const char* reason(int status) {
        switch (status) {
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        default: return "Service Unavailable";
        }
    }

    // The request is refused with `status`: -1 for the library's read.
    ssize_t refuse(int status, std::string why) {
        c_.refusal = status;
        c_.why = std::move(why);
        return -1;
    }
    // The same, false for the byte count.
    bool over(int status, std::string why) {
        refuse(status, std::move(why));
        return false;
    }

    // Fills the empty buffer, waiting until `until`: the bytes read, 0 at the
    // client's end of the stream, -1 on failure (a refusal where the guard's).
    ssize_t receive(Clock::time_point until) {
        begin_ = end_ = 0;
        for (;;) {
            if (c_.dropped) return refuse(503, "the server gave this unfinished request's worker to a newer connection");
            if (!wait_for(POLLIN, until)) {
                if (c_.dropped) continue;
                return refuse(408, "the request did not arrive within " + std::to_string(kRequestDeadline.count()) +
                                       " seconds");
            }
            const ssize_t n = ::recv(c_.fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n > 0) {
                end_ = static_cast<std::size_t>(n);
                return n;
            }
            if (n == 0 && !c_.dropped) return 0;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        }
    }

    // Whether the socket is ready for `events` (or shut, or failed: the next
    // call says which) before `until`.
    bool wait_for(short events, Clock::time_point until) const {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{c_.fd, events, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }

    // Counts bytes handed to the library; false (refused) past a limit.
    bool count(const char* p, std::size_t n) {
        std::size_t i = 0;
        for (; in_headers_ && i < n; ++i) {
            const char b = p[i];
            if (++header_bytes_ > kMaxHeaderBytes)
                return over(431, "the request's header is longer than " + std::to_string(kMaxHeaderBytes) + " bytes");
            if (b == '\n') {
                if (line_ == 1 && last_ == '\r' && lines_ > 0) {
                    in_headers_ = false;  // the blank line
                } else if (++lines_ > kMaxHeaderFields + 1) {
                    return over(431, "the request has more than " + std::to_string(kMaxHeaderFields) + " header fields");
                }
                line_ = 0;
            } else if (++line_ > kMaxHeaderLine && lines_ > 0) {
                return over(431, "a header field is longer than " + std::to_string(kMaxHeaderLine) + " bytes");
            }
            last_ = b;
        }
        body_bytes_ += n - i;
        if (body_bytes_ > kMaxBody + kMaxBodyFraming)
            return over(413, "the request body is larger than " + std::to_string(kMaxBody) + " bytes");
        return true;
    }

    template <class Get>
    void address(Get get, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t length = sizeof a;
        if (get(c_.fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    Connection& c_;
    Connections& all_;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0, end_ = 0;  // bytes received, not yet handed out
    Clock::time_point deadline_;       // of the request being read
    bool answering_ = false;           // its response has begun
    // The request's header block so far: bytes, lines ended, bytes of the
    // current line, its last byte; then the bytes after it.
    bool in_headers_ = true;
    std::size_t header_bytes_ = 0, lines_ = 0, line_ = 0, body_bytes_ = 0;
    char last_ = 0;
};

// cpp-httplib's worker pool, telling the registry of each connection it queues.
class GuardedQueue final : public httplib::TaskQueue {
public:
    GuardedQueue(Connections& connections, std::size_t workers) : connections_(connections), pool_(workers) {}
    void enqueue(std::function<void()> fn) override {
        connections_.arriving();
        pool_.enqueue(std::move(fn));
    }
    void shutdown() override { pool_.shutdown(); }

private:
    Connections& connections_;
    httplib::ThreadPool pool_;
};

// ---- Requests

void reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, Json{{"error", message}});
}

// A request body: one JSON object, nothing else, with only the named fields.
Json body_object(const httplib::Request& req, std::initializer_list<const char*> fields) {
    // A chunked body is cut on the wire with its framing; here at its size.
    if (req.body.size() > kMaxBody)
        throw RequestError(413, "the request body is larger than " + std::to_string(kMaxBody) + " bytes");
    const std::string type = req.get_header_value("Content-Type");
    if (type.rfind("application/json", 0) != 0)
        throw RequestError(415, "the body must be JSON (Content-Type: application/json)");
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) throw RequestError(400, "the body is not well-formed JSON");
    if (!body.is_object()) throw RequestError(400, "the body must be a JSON object");
    for (const auto& item : body.items()) {
        const std::string& key = item.key();
        if (std::find_if(fields.begin(), fields.end(), [&](const char* f) { return key == f; }) == fields.end())
            throw RequestError(400, "unknown field \"" + key.substr(0, 40) + "\"");
    }
    return body;
}

double number_field(const Json& body, const char* name) {
    const auto it = body.find(name);
    if (it == body.end()) throw RequestError(400, std::string("field \"") + name + "\" is missing");
    if (!it->is_number()) throw RequestError(400, std::string("field \"") + name + "\" must be a number");
    const double v = it->get<double>();
    if (!std::isfinite(v)) throw RequestError(400, std::string("field \"") + name + "\" must be finite");
    return v;
}

long long integer_field(const Json& body, const char* name, long long min, long long max) {
    const double v = number_field(body, name);
    if (v != std::floor(v) || v < static_cast<double>(min) || v > static_cast<double>(max))
        throw RequestError(400, std::string("field \"") + name + "\" must be a whole number from " +
                                    std::to_string(min) + " to " + std::to_string(max));
    return static_cast<long long>(v);
}

std::string string_field(const Json& body, const char* name, std::size_t max_length) {
    const auto it = body.find(name);
    if (it == body.end()) throw RequestError(400, std::string("field \"") + name + "\" is missing");
    if (!it->is_string()) throw RequestError(400, std::string("field \"") + name + "\" must be a string");
    std::string s = it->get<std::string>();
    if (s.size() > max_length)
        throw RequestError(400, std::string("field \"") + name + "\" is longer than " + std::to_string(max_length));
    return s;
}

long long integer_parameter(const httplib::Request& req, const char* name, long long min, long long max) {
    if (!req.has_param(name)) throw RequestError(400, std::string("parameter \"") + name + "\" is missing");
    const std::string text = req.get_param_value(name);
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
        throw RequestError(400, std::string("parameter \"") + name + "\" must be a whole number from " +
                                    std::to_string(min) + " to " + std::to_string(max));
    return v;
}

// Runs a handler, turning a refused request into its status and message.
template <class F>
httplib::Server::Handler handle(F f) {
    return [f](const httplib::Request& req, httplib::Response& res) {
        try {
            f(req, res);
        } catch (const RequestError& e) {
            refuse(res, e.status, e.what());
        } catch (const std::exception& e) {
            refuse(res, 500, std::string("internal error: ") + e.what());
        }
    };
}

bool is_own(const std::vector<std::string>& hosts, const std::string& host) {
    return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

// The host part of an http:// URL ("127.0.0.1:8018" of "http://127.0.0.1:8018/x"); empty for another scheme.
std::string url_host(const std::string& url) {
    if (url.rfind("http://", 0) != 0) return {};
    return url.substr(7, url.find_first_of("/?#", 7) - 7);
}

// Whether a request carries a body (which a refusal before it was read leaves on the wire).
bool declares_body(const httplib::Request& req) {
    if (req.has_header("Transfer-Encoding")) return true;
    if (req.has_header("Content-Length")) return req.get_header_value("Content-Length") != "0";
    // With neither, the library takes a body up to the end of the connection.
    return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
}

// The checks every request passes once its header is read, before any body:
// it names this server, comes from no other site's page, and announces no
// body over the limit. Handled (with the refusal in `res`) when it fails one.
httplib::Server::HandlerResponse check_header(const std::vector<std::string>& hosts, const httplib::Request& req,
                                              httplib::Response& res) {
    using httplib::Server;
    // Another site's page (or a name rebound to this address) must not drive
    // the panel: the request must name this server, and a browser's Origin
    // must be this server's own.
    const std::string host = req.get_header_value("Host");
    if (!is_own(hosts, host)) {
        refuse(res, 403, "Host \"" + host.substr(0, 80) + "\" is not this server (use http://" + hosts.front() + "/)");
        return Server::HandlerResponse::Handled;
    }
    if (req.has_header("Origin")) {
        const std::string origin = req.get_header_value("Origin");
        if (origin.rfind("http://", 0) != 0 || !is_own(hosts, origin.substr(7))) {
            refuse(res, 403, "requests from origin \"" + origin.substr(0, 80) + "\" are refused");
            return Server::HandlerResponse::Handled;
        }
    }
    if (req.target.size() > 512) {
        refuse(res, 414, "the request target is longer than 512 characters");
        return Server::HandlerResponse::Handled;
    }
    if (req.has_header("Content-Length")) {
        const std::string text = req.get_header_value("Content-Length");
        std::uint64_t length = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (req.get_header_value_count("Content-Length") != 1 || text.empty() || ec == std::errc::invalid_argument ||
            end != text.data() + text.size()) {
            refuse(res, 400, "Content-Length must be one whole number");
            return Server::HandlerResponse::Handled;
        }
        if (ec == std::errc::result_out_of_range || length > kMaxBody) {
            refuse(res, 413, "the request body is larger than " + std::to_string(kMaxBody) + " bytes");
            return Server::HandlerResponse::Handled;
        }
    }
    return Server::HandlerResponse::Unhandled;
}

// The push stream is for the panel's own page. An image or script tag of
// another site's page asks for it too, with no Origin: the browser's
// Sec-Fetch-Site tells them apart, or, where a browser sends none, its
// Origin or Referer; and the page names the token it was served with.
bool from_own_page(const httplib::Request& req, const std::vector<std::string>& hosts, const std::string& token) {
    if (req.has_param("page")) {
        const std::string given = req.get_param_value("page");
        if (given.size() == token.size() && std::equal(given.begin(), given.end(), token.begin())) return true;
    }
    if (req.has_header("Sec-Fetch-Site")) return req.get_header_value("Sec-Fetch-Site") == "same-origin";
    if (req.has_header("Origin")) return true;  // check_header has found it this server's own
    return is_own(hosts, url_host(req.get_header_value("Referer")));
}

// A new token for the page's push stream: 128 random bits in hex.
std::string new_token() {
    std::random_device random;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(random()));
        token += word;
    }
    return token;
}

} // namespace

std::vector<std::string> own_hosts(const std::string& listen, int port) {
    const std::string p = std::string(1, ':').append(std::to_string(port));
    std::vector<std::string> hosts;
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) hosts.push_back(std::string(name).append(p));
    const bool v6 = listen.find(':') != std::string::npos;
    const std::string named = (v6 ? "[" + listen + "]" : listen) + p;
    if (!is_own(hosts, named)) hosts.push_back(named);
    if (listen == "0.0.0.0" || listen == "::") {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) == 0 && name[0] != 0) hosts.push_back(std::string(name) + p);
    }
    return hosts;
}

// cpp-httplib's server with our own loop over each connection's requests
// (the library's reads a request for as long as each byte comes within its
// read timeout, and its stop waits for every connection to end).
class HttpServer::Impl final : public httplib::Server {
public:
    explicit Impl(std::size_t workers) : workers_(workers) {
        new_task_queue = [this] { return new GuardedQueue(connections_, workers_); };
        // What the responses' Keep-Alive header says.
        set_keep_alive_max_count(kKeepAliveRequests);
        set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(kIdleTimeout).count());
        set_payload_max_length(kMaxBody);
        // The listening socket: no SO_REUSEPORT (the library's default), by
        // which another process of the same user could listen on our port too.
        set_socket_options([](socket_t sock) {
            const int on = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        });
    }

    void halt() {
        connections_.stop_all();
        // As Server::stop, also before listen_after_bind has begun.
        const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
        if (sock != INVALID_SOCKET) {
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
        }
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        // Each response goes out as it is written: without this the body,
        // written after the head, waits for the client's delayed
        // acknowledgement of the head (about 40 ms a request).
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Connection connection(sock);
        bool ok = false;
        if (connections_.begin(connection)) {
            GuardedStream stream(connection, connections_);
            t_connection = &connection;
            for (std::size_t n = 1; n <= kKeepAliveRequests && stream.next_request(); ++n) {
                bool closed = false;
                ok = process_request(stream, n == kKeepAliveRequests || connections_.stopping(), closed, nullptr);
                if (!ok || closed || connection.close_after || connection.dropped) break;
            }
            stream.answer_refusal();
            if (connection.close_after && !connection.dropped) stream.linger();
            t_connection = nullptr;
            connections_.end(connection);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    const std::size_t workers_;
    Connections connections_{workers_};
};

HttpServer::HttpServer(std::size_t streams) : impl_(std::make_unique<Impl>(streams + kRequestWorkers)) {}
HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& listen, int port) {
    if (port == 0) return impl_->bind_to_any_port(listen);
    return impl_->bind_to_port(listen, port) ? port : -1;
}

void HttpServer::listen() { impl_->listen_after_bind(); }
void HttpServer::stop() { impl_->halt(); }
httplib::Server& HttpServer::routes() { return *impl_; }

void install_routes(HttpServer& http, Session& session, const std::vector<std::string>& hosts) {
    httplib::Server& server = http.routes();
    server.set_pre_routing_handler([hosts](const httplib::Request& req, httplib::Response& res) {
        return check_header(hosts, req, res);
    });
    // A client that waits before sending its body is refused before it sends it.
    server.set_expect_100_continue_handler([hosts](const httplib::Request& req, httplib::Response& res) {
        return check_header(hosts, req, res) == httplib::Server::HandlerResponse::Handled ? res.status : 100;
    });
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (Connection* c = t_connection) {
            // A limit of the guard: its status and reason, and the rest of the
            // request is not read. Any refusal of a request with a body may
            // leave the body on the wire: no further request can follow it.
            if (c->refusal != 0) {
                res.body.clear();
                refuse(res, c->refusal, c->why);
            }
            if (c->refusal != 0 || declares_body(req)) {
                c->close_after = true;
                res.set_header("Connection", "close");
            }
        }
        if (!res.body.empty()) return;
        const char* message = res.status == 413   ? "the request body is larger than 16384 bytes"
                              : res.status == 404 ? "no such page"
                              : res.status == 400 ? "malformed request"
                                                  : "request refused";
        refuse(res, res.status, message);
    });

    const std::string token = new_token();
    std::string page = kPage;
    if (const auto at = page.find(kTokenMark); at != std::string::npos) page.replace(at, kTokenMark.size(), token);
    server.Get("/", [page](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        // Everything the page uses is served from here: no other site is reached.
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; media-src 'self'; "
                       "script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'");
        res.set_content(page, "text/html; charset=utf-8");
    });
    // The page carries its icon; any other document (the JSON of /api/panel in
    // a tab) makes the browser guess at this one, and it is told there is none
    // rather than 404, which the browser's console reports as an error.
    server.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Cache-Control", "max-age=86400");
    });
    server.Get("/api/panel", handle([&session](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, session.panel());
    }));
    server.Get("/api/background.png", handle([&session](const httplib::Request&, httplib::Response& res) {
        if (session.background_png().empty()) throw RequestError(404, "the window has no background picture");
        res.set_header("Cache-Control", "max-age=60");
        res.set_content(session.background_png(), "image/png");
    }));
    server.Get("/api/events", handle([&session, hosts, token](const httplib::Request& req, httplib::Response& res) {
        if (!from_own_page(req, hosts, token))
            throw RequestError(403, "the push stream is for the panel's own page (http://" + hosts.front() + "/)");
        Broadcast& channel = session.broadcast();
        // A new page takes the place of the one that came first.
        std::optional<int> client;
        for (std::size_t tries = 0; !client && tries <= channel.max_clients(); ++tries) {
            channel.make_room();
            client = session.join_page();
        }
        if (!client) throw RequestError(503, "the push stream is closed");
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [&channel, id = *client](std::size_t, httplib::DataSink& sink) {
                const std::optional<std::string> chunk = channel.wait(id, kStreamIdle);
                if (!chunk) {
                    sink.done();
                    return true;
                }
                return sink.write(chunk->data(), chunk->size());
            },
            [&channel, id = *client](bool) { channel.leave(id); });
    }));
    server.Post("/api/set", handle([&session](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req, {"variable", "value"});
        reply(res, 200, session.set_variable(string_field(body, "variable", 64), number_field(body, "value")));
    }));
    server.Post("/api/click", handle([&session](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req, {"gauge", "x", "y", "flags", "action"});
        const auto flags = body.contains("flags") ? integer_field(body, "flags", 0, 0xFFFFFFFFll)
                                                  : static_cast<long long>(gauge::kMouseLeftSingle);
        const std::string action = body.contains("action") ? string_field(body, "action", 8) : "click";
        if (action != "click" && action != "drag" && action != "repeat" && action != "up")
            throw RequestError(400, "click action must be click, drag, repeat or up");
        reply(res, 200,
              session.click(static_cast<int>(integer_field(body, "gauge", 1, 100000)),
                            static_cast<int>(integer_field(body, "x", -100000, 100000)),
                            static_cast<int>(integer_field(body, "y", -100000, 100000)),
                            static_cast<std::uint32_t>(flags),
                            action == "drag"     ? Session::MouseAction::drag
                            : action == "repeat" ? Session::MouseAction::repeat
                            : action == "up"     ? Session::MouseAction::up
                                                 : Session::MouseAction::click));
    }));
    server.Get("/api/help", handle([&session](const httplib::Request& req, httplib::Response& res) {
        reply(res, 200,
              session.help(static_cast<int>(integer_parameter(req, "gauge", 1, 100000)),
                           static_cast<int>(integer_parameter(req, "x", -100000, 100000)),
                           static_cast<int>(integer_parameter(req, "y", -100000, 100000))));
    }));
    server.Post("/api/flight", handle([&session](const httplib::Request& req, httplib::Response& res) {
        const Json body = body_object(req, {"action", "time"});
        std::optional<double> time;
        if (body.contains("time")) time = number_field(body, "time");
        reply(res, 200, session.flight_control(string_field(body, "action", 16), time));
    }));
    server.Get(R"(/api/gauge/(\d{1,5})\.png)", handle([&session](const httplib::Request& req, httplib::Response& res) {
        const int id = std::stoi(req.matches[1].str());
        const auto png = session.picture(id);
        if (!png) throw RequestError(404, "gauge " + std::to_string(id) + " has not been drawn yet");
        res.set_header("Cache-Control", "no-store");
        res.set_content(*png, "image/png");
    }));
    server.Get(R"(/api/sound/(\d{1,5})\.wav)", handle([&session](const httplib::Request& req, httplib::Response& res) {
        const int id = std::stoi(req.matches[1].str());
        const auto wave = session.wave(id);
        if (!wave) throw RequestError(404, "the module has no WAVE resource " + std::to_string(id));
        res.set_header("Cache-Control", "max-age=60");
        res.set_content(reinterpret_cast<const char*>(wave->data()), wave->size(), "audio/wav");
    }));
}

} // namespace panelhost
