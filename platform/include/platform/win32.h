// The platform seam of the modules: the Win32 subset that sound/ and the entry
// point call. The Windows build includes the real headers; the native build
// includes declarations of our own stand-in (platform/), written from what the
// modules expect of those calls. Module code is the same in both builds.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#else
#include "platform/standin.h"
#include "platform/standin_dsound.h"
#include "platform/standin_mmio.h"
#endif
