// Library entry point of a gauge module. The runtime's start-up code runs
// first, then this function: it does no work and reports success for every
// reason, so loading never fails on the module's account. The native build has
// no entry function; its loader needs none.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
