// The live panel's push channel: Server-Sent Events to every open page. Each
// page gets every message, and every patch of a gauge's picture in order
// (host/serve/patch.h: each builds on the one before); a whole picture
// replaces what of its gauge a page has not sent yet, so a page that falls
// behind skips to it. Past a bound (of messages or bytes) a page gets the
// whole state again. An event is formatted once and shared by every page
// that has still to send it: a page costs its writes, not a copy of the
// stream. The places are few (--max-viewers); a new page may take the
// oldest one's (make_room).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace panelhost {

class Broadcast {
public:
    // The places on the stream unless the server is told otherwise, and the
    // most it may be told.
    static constexpr std::size_t kMaxClients = 4;
    static constexpr std::size_t kMostClients = 64;
    static constexpr std::size_t kMaxQueued = 2000;
    // Bytes of events one page may have waiting before it starts again.
    static constexpr std::size_t kMaxQueuedBytes = 8u << 20;
    // The last chunk of a page whose place another took: an event the page
    // closes its stream on, and, for a page that does not know it, an hour
    // before its browser asks again (so two pages do not take turns).
    static constexpr const char* kReplaced = "retry: 3600000\nevent: replaced\ndata: {\"type\":\"replaced\"}\n\n";

    explicit Broadcast(std::size_t max_clients = kMaxClients) : max_clients_(max_clients) {}
    std::size_t max_clients() const { return max_clients_; }

    // A new page with the state it starts from; none when too many are open.
    std::optional<int> join(const std::vector<std::string>& snapshot);
    void leave(int client);
    // When every place is taken, the page that joined first gives its place up:
    // its next wait returns kReplaced, the one after none.
    void make_room();

    // JSON texts; each becomes one event. frame: a gauge's whole picture;
    // patch: a change to the gauge's picture, after the ones before it.
    void frame(int gauge, const std::string& json);
    void patch(int gauge, const std::string& json);
    void message(const std::string& json);

    // While one is held, what is sent waits for the others of its tick:
    // pages wake once for all of them.
    class Batch {
    public:
        explicit Batch(Broadcast& b);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Broadcast& b_;
    };

    // The events waiting for `client` as one chunk of the stream; a comment
    // line when nothing came within `timeout` (keeps the connection alive);
    // none once the channel is closed or the client is gone.
    std::optional<std::string> wait(int client, std::chrono::milliseconds timeout);

    // Wakes every waiting page; later waits return none.
    void close();
    // The current state, for a page that fell too far behind.
    void set_snapshot_source(std::function<std::vector<std::string>()> source) { snapshot_ = std::move(source); }

private:
    using Event = std::shared_ptr<const std::string>;  // one formatted event
    struct Client {
        std::deque<Event> messages;
        std::map<int, std::vector<Event>> frames;  // by gauge: its whole picture or patches, in order
        std::size_t bytes = 0;                     // of both
        bool overflowed = false;
    };
    void queue_frame(int gauge, const std::string& json, bool whole);
    static void add(Client& c, std::size_t bytes);
    void notify();

    const std::size_t max_clients_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Client> clients_;  // by id: the oldest first
    std::set<int> replaced_;         // gave their place up, not yet told
    int next_ = 1;
    int batches_ = 0;                // held: pages wait for the batch's end
    bool closed_ = false;
    std::function<std::vector<std::string>()> snapshot_;  // set before any page joins
};

// One Server-Sent Event whose data is `json` (a single line).
std::string sse_event(const std::string& json);

} // namespace panelhost
