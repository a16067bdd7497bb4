// The live panel's push channel: Server-Sent Events to every open page. Each
// page gets every message, and of the frames only the newest per gauge that
// it has not sent yet: a page that falls behind skips frames, never messages
// (up to a bound, past which it gets the whole state again).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace panelhost {

class Broadcast {
public:
    static constexpr std::size_t kMaxClients = 4;
    static constexpr std::size_t kMaxQueued = 2000;

    // A new page with the state it starts from; none when too many are open.
    std::optional<int> join(const std::vector<std::string>& snapshot);
    void leave(int client);

    // JSON texts; each becomes one event.
    void frame(int gauge, const std::string& json);
    void message(const std::string& json);

    // The events waiting for `client` as one chunk of the stream; a comment
    // line when nothing came within `timeout` (keeps the connection alive);
    // none once the channel is closed or the client is gone.
    std::optional<std::string> wait(int client, std::chrono::milliseconds timeout);

    // Wakes every waiting page; later waits return none.
    void close();
    // The current state, for a page that fell too far behind.
    void set_snapshot_source(std::function<std::vector<std::string>()> source) { snapshot_ = std::move(source); }

private:
    struct Client {
        std::deque<std::string> messages;
        std::map<int, std::string> frames;
        bool overflowed = false;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Client> clients_;
    int next_ = 1;
    bool closed_ = false;
    std::function<std::vector<std::string>()> snapshot_;  // set before any page joins
};

// One Server-Sent Event whose data is `json` (a single line).
std::string sse_event(const std::string& json);

} // namespace panelhost
