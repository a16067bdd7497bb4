// The live panel's web server (cpp-httplib): the page, the push stream and
// the requests that drive the session. It answers only requests whose Host
// (and Origin, when a browser sends one) is the server's own address, so that
// a page of another site cannot drive the panel, and it checks every body and
// parameter: a bad request gets a 4xx status and a message saying what is
// wrong, and the server goes on serving.
//
// Every connection is read through a guard of ours rather than cpp-httplib's
// own socket loop: the guard bounds what one request may send (header fields,
// header bytes, body bytes, time), sets TCP_NODELAY, gives way to a new
// connection when every worker is held by idle or slow ones, and ends every
// connection at once when the server stops.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/serve/session.h"

namespace httplib {
class Server;
}

namespace panelhost {

struct HttpOptions {
    std::string listen = "127.0.0.1";
    int port = 8018;  // 0: any free port
};

// Largest request body accepted, in bytes (413 beyond), however it is framed.
constexpr std::size_t kMaxBody = 16 * 1024;
// Bytes of chunked framing a body may add on the wire beyond kMaxBody.
constexpr std::size_t kMaxBodyFraming = 4 * 1024;
// The header block of one request, request line to blank line (431 beyond).
constexpr std::size_t kMaxHeaderFields = 100;
constexpr std::size_t kMaxHeaderBytes = 32 * 1024;
constexpr std::size_t kMaxHeaderLine = 8 * 1024;
// From a request's first byte to its last (408 beyond).
constexpr auto kRequestDeadline = std::chrono::seconds(5);
// A kept-alive connection waits this long for its next request.
constexpr auto kIdleTimeout = std::chrono::seconds(5);
// A write that makes no progress for this long ends the connection.
constexpr auto kWriteTimeout = std::chrono::seconds(5);
// Requests on one connection before it is closed.
constexpr std::size_t kKeepAliveRequests = 1000;
// Worker threads: one per push-stream page (see HttpServer), and these
// more, one per kept-alive connection of a few browsers (each keeps up to
// six), so that normal use never makes one give way.
constexpr std::size_t kRequestWorkers = 28;

// The Host header values that name this server, for a server listening on
// `listen` at `port`.
std::vector<std::string> own_hosts(const std::string& listen, int port);

// cpp-httplib's server, each connection served through the guard.
class HttpServer {
public:
    // `streams`: the push-stream pages it serves at once, each holding a worker.
    explicit HttpServer(std::size_t streams = Broadcast::kMaxClients);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // The port bound (any free one for port 0), or -1.
    int bind(const std::string& listen, int port);
    // Serves until stop().
    void listen();
    // Ends the listening and every connection, whatever its client does;
    // from any thread, before or during listen(), any number of times.
    void stop();

    httplib::Server& routes();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Installs the routes and checks on `server` for `session`; `hosts` are the
// accepted Host values (see own_hosts).
void install_routes(HttpServer& server, Session& session, const std::vector<std::string>& hosts);

} // namespace panelhost
