// The host's variable store: every variable reads 0 until a script sets it.
// A variable holds either a double or a signed 32-bit integer, which the host
// delivers in the first four bytes of the value (the rest zero).
//
// Filling a record is on the update path (every source variable of every
// element, every cycle): each variable is kept as the 8 bytes it is delivered
// as, and the ids the host's variables have (1 to kFlatIds - 1) sit in a flat
// table indexed by id. Its entry 0 stays zero, so that a record without a
// variable (id 0) fills as 0 with no test of its own. Any other id a script
// sets (id 0 too) goes to a side table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "module/gauge_records.h"

namespace panelhost {

class VariableStore {
public:
    static constexpr std::int32_t kFlatIds = 4096;
    // A variable as the host delivers it: 8 bytes.
    using Bytes = std::array<unsigned char, 8>;
    // The flat table's size: what a store shared between processes maps.
    static constexpr std::size_t kFlatBytes = kFlatIds * sizeof(Bytes);

    VariableStore() : flat_(kFlatIds), flat_data_(flat_.data()) {}
    // A store whose flat table is `shared` (kFlatBytes, zeroed by the caller,
    // alive while the store is): the live panel's server and its module
    // worker share one, so the gauges read what the page set. Ids outside
    // the flat table are the process's own.
    explicit VariableStore(void* shared) : flat_data_(static_cast<Bytes*>(shared)) {}
    VariableStore(const VariableStore&) = delete;
    VariableStore& operator=(const VariableStore&) = delete;

    void set_number(std::int32_t id, double value) {
        // A script's common line: an id of the flat table, no integers set.
        if (flat(id) && integer_ids_.empty()) {
            std::memcpy(flat_data_ + id, &value, sizeof value);
            return;
        }
        set_number_elsewhere(id, value);
    }
    void set_integer(std::int32_t id, std::int32_t value) {
        Bytes b{};
        std::memcpy(b.data(), &value, sizeof value);
        slot(id) = b;
        integer_ids_.insert(id);
    }

    // From now on every id that is filled (source variables and lookup_var)
    // is added to `log`; null stops that. For tests of what the gauges read.
    void set_read_log(std::set<std::int32_t>* log) {
        read_log_ = log;
        filled_inline_ = log == nullptr ? static_cast<std::uint32_t>(kFlatIds) : 0;
    }

    // The value last set (an integer as a double; 0 when never set), and
    // whether the host delivers it as an integer.
    double value(std::int32_t id, bool* is_integer = nullptr) const;

    // Writes the variable's value into the 8 bytes at `out`.
    void fill(std::int32_t id, void* out) const {
        if (read_log_ != nullptr) read_log_->insert(id);
        std::memcpy(out, find(id).data(), sizeof(Bytes));
    }
    // Fills the value of a variable record (id 0: 0), and the host's word
    // after it, the value before (as the simulator keeps it there).
    void fill(gauge::VarRecord& record) const {
        std::memcpy(&record.host_previous, &record.value, sizeof record.host_previous);
        const auto index = static_cast<std::uint32_t>(record.id);
        if (index < filled_inline_) {
            // Moved as one 8-byte word, bits unchanged: as two 4-byte moves
            // (what a copy of bytes becomes in a 32-bit build) the 8-byte
            // read of the value that follows at once stalls the processor.
            double word;
            std::memcpy(&word, flat_data_ + index, sizeof word);
            record.value.number = word;
            return;
        }
        fill_logged_or_other(record);
    }

private:
    void fill_logged_or_other(gauge::VarRecord& record) const;
    void set_number_elsewhere(std::int32_t id, double value);

    static bool flat(std::int32_t id) { return id > 0 && id < kFlatIds; }
    Bytes& slot(std::int32_t id) { return flat(id) ? flat_data_[static_cast<std::size_t>(id)] : others_[id]; }
    const Bytes& find(std::int32_t id) const {
        static constexpr Bytes kZero{};
        if (flat(id)) return flat_data_[static_cast<std::size_t>(id)];
        const auto it = others_.find(id);
        return it == others_.end() ? kZero : it->second;
    }

    std::vector<Bytes> flat_;  // the flat table, when it is the store's own
    Bytes* flat_data_;         // flat_'s entries (which never move), or the shared table
    std::map<std::int32_t, Bytes> others_;
    std::set<std::int32_t>* read_log_ = nullptr;
    // Ids below this are filled from the flat table at once: all of it, or
    // none while a read log is kept (every fill then goes by the log).
    std::uint32_t filled_inline_ = static_cast<std::uint32_t>(kFlatIds);
    std::set<std::int32_t> integer_ids_;  // delivered as integers (for reading back, not for filling)
};

} // namespace panelhost
