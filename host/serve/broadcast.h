// The live panel's push channel: Server-Sent Events to every open page. Each
// page gets every message, and of the frames only the newest per gauge that
// it has not sent yet: a page that falls behind skips frames, never messages
// (up to a bound, past which it gets the whole state again). The places are
// few; a new page may take the oldest one's (make_room).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace panelhost {

class Broadcast {
public:
    static constexpr std::size_t kMaxClients = 4;
    static constexpr std::size_t kMaxQueued = 2000;
    // The last chunk of a page whose place another took: an event the page
    // closes its stream on, and, for a page that does not know it, an hour
    // before its browser asks again (so two pages do not take turns).
    static constexpr const char* kReplaced = "retry: 3600000\nevent: replaced\ndata: {\"type\":\"replaced\"}\n\n";

    // A new page with the state it starts from; none when too many are open.
    std::optional<int> join(const std::vector<std::string>& snapshot);
    void leave(int client);
    // When every place is taken, the page that joined first gives its place up:
    // its next wait returns kReplaced, the one after none.
    void make_room();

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
    std::map<int, Client> clients_;  // by id: the oldest first
    std::set<int> replaced_;         // gave their place up, not yet told
    int next_ = 1;
    bool closed_ = false;
    std::function<std::vector<std::string>()> snapshot_;  // set before any page joins
};

// One Server-Sent Event whose data is `json` (a single line).
std::string sse_event(const std::string& json);

} // namespace panelhost
