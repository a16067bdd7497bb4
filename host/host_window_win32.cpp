// panelhost.exe's main window: a top-level window of the class that the
// module's sound layer looks for, so that DirectSound gets a real window for
// its cooperative level. Never shown; it needs no message loop.
#if defined(_WIN32)
#include <windows.h>

#include "host/sound_bench.h"

namespace panelhost {

bool create_host_window(const std::string& window_class, std::string& error) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = window_class.c_str();
    if (RegisterClassA(&wc) == 0) {
        error = "cannot register window class " + window_class + ": Windows error " + std::to_string(GetLastError());
        return false;
    }
    HWND window = CreateWindowA(window_class.c_str(), "panelhost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                320, 240, nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr) {
        error = "cannot create the " + window_class + " window: Windows error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

} // namespace panelhost
#endif
