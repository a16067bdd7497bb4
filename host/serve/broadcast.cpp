#include "host/serve/broadcast.h"

namespace panelhost {

std::string sse_event(const std::string& json) { return "data: " + json + "\n\n"; }

std::optional<int> Broadcast::join(const std::vector<std::string>& snapshot) {
    std::lock_guard lock(mutex_);
    if (closed_ || clients_.size() >= kMaxClients) return std::nullopt;
    const int id = next_++;
    Client& c = clients_[id];
    c.messages.assign(snapshot.begin(), snapshot.end());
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
        if (clients_.size() < kMaxClients) return;
        const auto oldest = clients_.begin();
        replaced_.insert(oldest->first);
        clients_.erase(oldest);
    }
    changed_.notify_all();
}

void Broadcast::frame(int gauge, const std::string& json) {
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, c] : clients_) c.frames[gauge] = json;
    }
    changed_.notify_all();
}

void Broadcast::message(const std::string& json) {
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, c] : clients_) {
            if (c.messages.size() >= kMaxQueued) {
                c.overflowed = true;
                c.messages.clear();
            }
            c.messages.push_back(json);
        }
    }
    changed_.notify_all();
}

std::optional<std::string> Broadcast::wait(int client, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] {
        auto it = clients_.find(client);
        return closed_ || it == clients_.end() || !it->second.messages.empty() || !it->second.frames.empty();
    };
    if (!changed_.wait_for(lock, timeout, ready)) return std::string(": idle\n\n");
    if (replaced_.erase(client) != 0) return std::string(kReplaced);
    auto it = clients_.find(client);
    if (closed_ || it == clients_.end()) return std::nullopt;
    Client& c = it->second;
    std::string chunk;
    if (c.overflowed && snapshot_) {
        // Too far behind: start again from the whole state (without the lock,
        // the source takes the session's).
        c.overflowed = false;
        c.messages.clear();
        c.frames.clear();
        lock.unlock();
        for (const std::string& m : snapshot_()) chunk += sse_event(m);
        return chunk;
    }
    for (const std::string& m : c.messages) chunk += sse_event(m);
    for (const auto& [gauge, f] : c.frames) chunk += sse_event(f);
    c.messages.clear();
    c.frames.clear();
    return chunk;
}

void Broadcast::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

} // namespace panelhost
