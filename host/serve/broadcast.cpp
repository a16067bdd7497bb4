/*
 * Keeps a queue of formatted events for the open pages and hands it out in chunks. Senders append
 * to the queues under one mutex and signal one condition variable; a page's thread sleeps in wait,
 * which turns that page's queue into a chunk. A page joins first to get the id that wait and leave
 * take. Batches hold back the wake-up while a group of events is queued, and a queue that
 * overflowed is replaced by a fresh snapshot.
 */
#include "host/serve/broadcast.h"

namespace panelhost {

std::string sse_event(const std::string& json) { return "data: " + json + "\n\n"; }

std::optional<int> Broadcast::join(const std::vector<std::string>& snapshot) {
    std::lock_guard lock(mutex_);
    if (closed_ || clients_.size() >= max_clients_) return std::nullopt;
    const int id = next_++;
    Client& c = clients_[id];
    // Queued under the same lock that adds the client, so later events follow the snapshot. Its
    // size is counted without add, so the snapshot alone does not mark the page as overflowed.
    for (const std::string& m : snapshot) {
        c.messages.push_back(std::make_shared<const std::string>(sse_event(m)));
        c.bytes += c.messages.back()->size();
    }
    return id;
}

void Broadcast::leave(int client) {
    std::lock_guard lock(mutex_);
    clients_.erase(client);
    replaced_.erase(client);
}

void Broadcast::make_room() {
    {
        std::lock_guard lock(mutex_);
        if (clients_.size() < max_clients_) return;
        const auto oldest = clients_.begin();
        replaced_.insert(oldest->first);
        clients_.erase(oldest);
    }
    changed_.notify_all();
}

Broadcast::Batch::Batch(Broadcast& b) : b_(b) {
    std::lock_guard lock(b_.mutex_);
    // A count, not a flag, so batches may overlap; pages wait for the last to end.
    ++b_.batches_;
}

Broadcast::Batch::~Batch() {
    {
        std::lock_guard lock(b_.mutex_);
        --b_.batches_;
    }
    b_.changed_.notify_all();
}

void Broadcast::notify() {
    // Under the lock: a batch's events wake the pages when it ends.
    if (batches_ == 0) changed_.notify_all();
}

// Past the bound a page drops what waits and starts again from the state.
void Broadcast::add(Client& c, std::size_t bytes) {
    c.bytes += bytes;
    // The event is already queued here: the 2000th waiting message trips the bound and is dropped
    // with the rest. Frames count only by their bytes.
    if (c.messages.size() < kMaxQueued && c.bytes <= kMaxQueuedBytes) return;
    c.overflowed = true;
    c.messages.clear();
    c.frames.clear();
    c.bytes = 0;
}

void Broadcast::queue_frame(int gauge, const std::string& json, bool whole) {
    std::lock_guard lock(mutex_);
    if (clients_.empty()) return;
    const Event event = std::make_shared<const std::string>(sse_event(json));
    for (auto& [id, c] : clients_) {
        std::vector<Event>& frames = c.frames[gauge];
        if (whole) {
            // Takes the replaced events off the count: 200 bytes of patches followed by a
            // 5000-byte picture leave 5000, not 5200.
            for (const Event& e : frames) c.bytes -= e->size();
            frames.clear();
        }
        frames.push_back(event);
        add(c, event->size());
    }
    notify();
}

void Broadcast::frame(int gauge, const std::string& json) { queue_frame(gauge, json, true); }
void Broadcast::patch(int gauge, const std::string& json) { queue_frame(gauge, json, false); }

void Broadcast::message(const std::string& json) {
    std::lock_guard lock(mutex_);
    if (clients_.empty()) return;
    const Event event = std::make_shared<const std::string>(sse_event(json));
    for (auto& [id, c] : clients_) {
        c.messages.push_back(event);
        add(c, event->size());
    }
    notify();
}

std::optional<std::string> Broadcast::wait(int client, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] {
        auto it = clients_.find(client);
        return closed_ || it == clients_.end() || it->second.overflowed ||
               (batches_ == 0 && (!it->second.messages.empty() || !it->second.frames.empty()));
    };
    if (!changed_.wait_for(lock, timeout, ready)) return std::string(": idle\n\n");
    // Looked up before the client, which make_room has already erased. The erase succeeds once, so
    // the following wait returns none.
    if (replaced_.erase(client) != 0) return std::string(kReplaced);
    auto it = clients_.find(client);
    if (closed_ || it == clients_.end()) return std::nullopt;
    Client& c = it->second;
    std::string chunk;
    if (c.overflowed && snapshot_) {
        // Too far behind: start again from the whole state (without the lock,
        // the source takes the session's). What is sent meanwhile follows it;
        // a patch sent twice sets the same pixels again.
        c.overflowed = false;
        // From here c must not be used: once the lock is free, leave or make_room may erase the
        // client.
        lock.unlock();
        for (const std::string& m : snapshot_()) chunk += sse_event(m);
        return chunk;
    }
    c.overflowed = false;
    chunk.reserve(c.bytes);
    for (const Event& m : c.messages) chunk += *m;
    for (const auto& [gauge, frames] : c.frames)
        for (const Event& f : frames) chunk += *f;
    c.messages.clear();
    c.frames.clear();
    c.bytes = 0;
    if (chunk.empty()) return std::string(": idle\n\n");  // a bound passed, no state to start from
    return chunk;
}

void Broadcast::close() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a page between testing ready and falling asleep cannot miss it.
        closed_ = true;
    }
    changed_.notify_all();
}

} // namespace panelhost
