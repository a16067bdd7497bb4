#include "host/serve/http.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace panelhost {
namespace {

const char kPage[] =
#include "page.inc"
    ;

// A page that is gone is noticed at the next write: with nothing to send, a
// comment line goes out this often, so its place is free again soon.
constexpr auto kStreamIdle = std::chrono::seconds(2);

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

void install_routes(httplib::Server& server, Session& session, const std::vector<std::string>& hosts) {
    server.set_payload_max_length(kMaxBody);
    server.set_pre_routing_handler([hosts](const httplib::Request& req, httplib::Response& res) {
        // Another site's page (or a name rebound to this address) must not drive
        // the panel: the request must name this server, and a browser's Origin
        // must be this server's own.
        const std::string host = req.get_header_value("Host");
        if (!is_own(hosts, host)) {
            refuse(res, 403, "Host \"" + host.substr(0, 80) + "\" is not this server (use http://" + hosts.front() + "/)");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.has_header("Origin")) {
            const std::string origin = req.get_header_value("Origin");
            if (origin.rfind("http://", 0) != 0 || !is_own(hosts, origin.substr(7))) {
                refuse(res, 403, "requests from origin \"" + origin.substr(0, 80) + "\" are refused");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        if (req.target.size() > 512) {
            refuse(res, 414, "the request target is longer than 512 characters");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* message = res.status == 413   ? "the request body is larger than 16384 bytes"
                              : res.status == 404 ? "no such page"
                              : res.status == 400 ? "malformed request"
                                                  : "request refused";
        refuse(res, res.status, message);
    });

    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        // Everything the page uses is served from here: no other site is reached.
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; media-src 'self'; "
                       "script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'");
        res.set_content(kPage, "text/html; charset=utf-8");
    });
    server.Get("/api/panel", handle([&session](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, session.panel());
    }));
    server.Get("/api/background.png", handle([&session](const httplib::Request&, httplib::Response& res) {
        if (session.background_png().empty()) throw RequestError(404, "the window has no background picture");
        res.set_header("Cache-Control", "max-age=60");
        res.set_content(session.background_png(), "image/png");
    }));
    server.Get("/api/events", handle([&session](const httplib::Request&, httplib::Response& res) {
        Broadcast& channel = session.broadcast();
        const std::optional<int> client = session.join_page();
        if (!client) throw RequestError(503, "too many pages are open on this panel");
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
    server.Get(R"(/api/sound/(\d{1,5})\.wav)", handle([&session](const httplib::Request& req, httplib::Response& res) {
        const int id = std::stoi(req.matches[1].str());
        const auto wave = session.wave(id);
        if (!wave) throw RequestError(404, "the module has no WAVE resource " + std::to_string(id));
        res.set_header("Cache-Control", "max-age=60");
        res.set_content(reinterpret_cast<const char*>(wave->data()), wave->size(), "audio/wav");
    }));
}

} // namespace panelhost
