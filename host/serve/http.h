// The live panel's web server (cpp-httplib): the page, the push stream and
// the requests that drive the session. It answers only requests whose Host
// (and Origin, when a browser sends one) is the server's own address, so that
// a page of another site cannot drive the panel, and it checks every body and
// parameter: a bad request gets a 4xx status and a message saying what is
// wrong, and the server goes on serving.
#pragma once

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

// Largest request body accepted, in bytes.
constexpr std::size_t kMaxBody = 16 * 1024;

// The Host header values that name this server, for a server listening on
// `listen` at `port`.
std::vector<std::string> own_hosts(const std::string& listen, int port);

// Installs the routes and checks on `server` for `session`; `hosts` are the
// accepted Host values (see own_hosts).
void install_routes(httplib::Server& server, Session& session, const std::vector<std::string>& hosts);

} // namespace panelhost
