// The sound layer: the host's main window, one DirectSound device object and
// one secondary buffer per WAVE resource of the module. The callers own the
// object slots (one pointer each, null when empty); the layer fills, clears and
// reads them. Every failure clears sound_usable, once and for good; from then
// on every operation but the device creation and the window search does
// nothing and reports failure. Nothing is shown or logged.
//
// Only this layer calls the platform; its callers see the handles as opaque.
#pragma once

#include <cstdint>

struct IDirectSound;
struct IDirectSoundBuffer;
struct HWND__;
struct HINSTANCE__;

namespace vandor {

using SoundDevice = IDirectSound*;        // a device slot holds one of these
using SoundBuffer = IDirectSoundBuffer*;  // a buffer slot holds one of these
using WindowHandle = HWND__*;
using ModuleHandle = HINSTANCE__*;

// 1 while sound works; the first failure of any operation clears it.
extern std::int32_t sound_usable;

// The kind of host, 1 to 4, from the base name of the process's executable.
int classify_host_executable();

// The host's main window (class "MSCFSMAIN" for kinds 2 and 4, "FS98MAIN"
// for 1 and 3), or null.
WindowHandle find_host_window();

// The default DirectSound device at the normal cooperative level for
// `window`, into the slot: 1, or 0 with the slot null. Runs whatever
// sound_usable says.
int create_sound_device(WindowHandle window, SoundDevice* device);

// WAVE resource `number` of `module` in a new secondary buffer of the device,
// into the buffer slot, positioned at its start: the number of sample bytes
// (never 0), or 0.
std::uint32_t load_wave_resource(SoundDevice* device, SoundBuffer* buffer, std::uint16_t number,
                                 ModuleHandle module);

// Volume in hundredths of a decibel (0 = as recorded, -10000 = silent): 1 or 0.
int set_sound_volume(SoundBuffer* buffer, std::int32_t volume);

// Plays the buffer from its current position (flags 0: once): 1 or 0.
int play_sound_buffer(SoundBuffer* buffer, std::uint32_t flags);

// 1 while the buffer plays, else 0 (also when the query fails).
int sound_buffer_playing(SoundBuffer* buffer);

// Releases the slot's object and empties the slot; does nothing once
// sound_usable is clear or when the slot is empty.
void release_sound_object(SoundDevice* device);
void release_sound_object(SoundBuffer* buffer);

} // namespace vandor
