// Shared between the stand-in's files; not part of its interface.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/standin_control.h"

namespace standin {

// One sound operation as the log keeps it. Every name is a string literal of
// the stand-in's own, so that keeping one allocates nothing: module code
// records, and the log's memory is set aside once.
struct LoggedField {
    const char* key = "";
    long number = 0;
    const char* text = nullptr;  // used instead of the number when set
};
struct LoggedOp {
    const char* op = "";
    std::array<LoggedField, 6> fields{};
    std::size_t count = 0;

    void add(const LoggedField& f) {
        if (count < fields.size()) fields[count++] = f;
    }
};

// Appends one operation to the log that `take_sound_ops` hands out.
void record(const LoggedOp& op);

// The "WAVE" resource that FindResourceA found last: a new sound buffer is
// named for it (the module fills a buffer from the resource it just found).
void note_wave_resource(int id);
int last_wave_resource();

// Counts of the objects of each file, for live_objects().
long live_memory_files();
long live_global_blocks();
void count_sound_objects(LiveObjects& live);

// The window that FindWindowA hands out.
void* host_window_handle();

} // namespace standin
