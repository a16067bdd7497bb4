// libpanelhost_drawing.so: `panel` and `lint` for the panelhost program, which
// loads it when one of them runs (host/core/loader.h). It holds the panel and
// drawing rooms with cairo, libpng and fontconfig only: none of the flying and
// serving rooms' libraries, whose loading was most of a one-picture run.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define PANELHOST_HUGE_HEAP 1
#endif

#include "host/cli/panel_command.h"

namespace {

// A picture's few large buffers (the bitmaps' layers, the gauges' surfaces,
// the canvas, the PNG rows: some 25 MB, each touched once) come from the heap,
// and the heap's new part lies in transparent huge pages where the kernel
// allows them (`madvise` mode): a fault for each 4 KB page was half of the
// run. Without them nothing changes but the heap's growth.
void heap_in_huge_pages() {
#if PANELHOST_HUGE_HEAP
    constexpr std::size_t kHuge = std::size_t{2} << 20, kReserve = std::size_t{64} << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);                     // large blocks from the heap, not mappings of their own
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));  // freed memory kept for the next block
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));           // the heap grows by that much at once
    void* grow = std::malloc(kHuge);                          // more than the heap has free: it grows now
    if (grow == nullptr) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(grow) + kHuge - 1) & ~(kHuge - 1);
    std::free(grow);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

} // namespace

extern "C" {

// `panel` or `lint` (argv[0] is its name).
__attribute__((visibility("default"))) int panelhost_rooms_subcommand(int argc, char** argv) {
    const std::string_view name = argv[0];
    if (name == "panel") {
        heap_in_huge_pages();
        return panelhost::panel_main(argc, argv);
    }
    if (name == "lint") return panelhost::lint_main(argc, argv);
    return 2;
}

} // extern "C"
