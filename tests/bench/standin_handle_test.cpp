// The platform stand-in takes a module handle as Windows does: a word that is
// not the handle of a loaded module makes the call fail; it is never followed.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/win32.h"

namespace {

constexpr int kAirspeedFace = 1020;  // a bitmap of Vandor_Gauges

HMODULE word(std::uintptr_t w) { return reinterpret_cast<HMODULE>(w); }

TEST(StandinHandle, AWordThatIsNoModuleFindsNoResource) {
    int local = 0;
    auto block = std::make_unique<unsigned char[]>(256);
    void* module = dlopen(VANDOR_MODULE_PATH, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    struct Case {
        const char* name;
        HMODULE handle;
    };
    const Case cases[] = {
        {"small number", word(0x1234)},
        {"page-aligned number", word(4096)},
        {"all bits set", word(~std::uintptr_t{0})},
        {"address on the stack", reinterpret_cast<HMODULE>(&local)},
        {"address on the heap", reinterpret_cast<HMODULE>(block.get())},
        {"address inside the module's handle", reinterpret_cast<HMODULE>(static_cast<char*>(module) + 8)},
        {"code address", reinterpret_cast<HMODULE>(reinterpret_cast<std::uintptr_t>(&FindResourceA))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindResourceA(c.handle, MAKEINTRESOURCEA(kAirspeedFace), RT_BITMAP), nullptr);
        EXPECT_EQ(FindResourceA(c.handle, MAKEINTRESOURCEA(60), "WAVE"), nullptr);
    }
    // The module's own handle still finds its resources.
    EXPECT_NE(FindResourceA(reinterpret_cast<HMODULE>(module), MAKEINTRESOURCEA(kAirspeedFace), RT_BITMAP), nullptr);
    dlclose(module);
}

} // namespace
