// panelhost.exe's watch on a module's sound: see sound_log_windows.cpp.
#pragma once

#include <windows.h>

namespace panelhost {

// Points the module's imports of DirectSoundCreate, FindResourceA, mmioOpenA,
// mmioClose, GlobalAlloc and GlobalFree at the bench's watchers, which call
// the real functions and record what the module asked (the sound log and the
// held objects of host/core/platform.h). Right after LoadLibrary, before any
// gauge runs. An import the module does not have is left alone.
void watch_module_imports(HMODULE module);

} // namespace panelhost
