// Every bitmap that a gauge's records name (masks and icon images included)
// is a resource of its module, as the native build serves it, with the size
// and bit depth that the records were laid out for.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/core/host.h"
#include "host/core/loader.h"
#include "platform/native_resources.h"

namespace {

struct Size {
    int width, height, bits;
};

// The "BITMAP id width height bits" rows of the sizes table that the
// generator writes from the gauges' geometry headers.
std::map<int, Size> expected_sizes() {
    std::map<int, Size> sizes;
    std::ifstream in(BITMAP_SIZES_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        int id = 0;
        Size s{};
        if (words >> kind && kind == "BITMAP" && words >> id >> s.width >> s.height >> s.bits) sizes[id] = s;
    }
    return sizes;
}

const NativeResource* find(const NativeResource* table, const char* type, int id) {
    for (const NativeResource* r = table; r != nullptr && r->type != nullptr; ++r)
        if (r->id == id && std::strcmp(r->type, type) == 0) return r;
    return nullptr;
}

std::int32_t word(const unsigned char* p) {
    return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

class ModuleBitmaps : public testing::TestWithParam<const char*> {};

TEST_P(ModuleBitmaps, EveryNamedBitmapIsServedWithItsSizeAndDepth) {
    const std::map<int, Size> sizes = expected_sizes();
    ASSERT_FALSE(sizes.empty()) << BITMAP_SIZES_FILE;
    panelhost::LoadedModule module;
    std::string error;
    ASSERT_TRUE(module.open(GetParam(), error)) << error;
    const auto* table = static_cast<const NativeResource*>(dlsym(module.raw_handle(), "NativeResources"));
    ASSERT_NE(table, nullptr);
    panelhost::Host host(module);
    int named = 0;
    for (gauge::GaugeHeader* header : host.gauges()) {
        panelhost::Instance& instance = host.show(header, nullptr);
        for (int id : instance.bitmaps) {
            ++named;
            SCOPED_TRACE("gauge " + instance.name + ", bitmap " + std::to_string(id));
            const auto size = sizes.find(id);
            ASSERT_NE(size, sizes.end()) << "not a bitmap of the modules";
            const NativeResource* r = find(table, "BITMAP", id);
            ASSERT_NE(r, nullptr) << "no BITMAP resource";
            // A packed DIB, as LockResource returns it: BITMAPINFOHEADER first.
            ASSERT_GE(r->size, 40u);
            EXPECT_EQ(word(r->data), 40);
            EXPECT_EQ(word(r->data + 4), size->second.width);
            EXPECT_EQ(word(r->data + 8), size->second.height);  // positive: bottom-up rows
            EXPECT_EQ(r->data[14] | r->data[15] << 8, size->second.bits);
        }
        host.hide(instance.id);
    }
    EXPECT_GT(named, 0);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleBitmaps, testing::Values(VANDOR_MODULE_PATH, SETTER_MODULE_PATH),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Vandor_Gauges" : "Dialcomp_Setter");
                         });

} // namespace
