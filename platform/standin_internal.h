// Shared between the stand-in's files; not part of its interface.
#pragma once

#include <string>
#include <vector>

#include "platform/standin_control.h"

namespace standin {

// Appends one operation to the log that `take_sound_ops` hands out.
void record(SoundOp op);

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
