/*
 * Derives a window class from an executable's base name, without folders, drive or last extension.
 */
#include "host/core/platform.h"

namespace panelhost {

std::string host_window_class(const std::string& executable) {
    const std::size_t slash = executable.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? executable : executable.substr(slash + 1);
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    // Case matters; "fs2000" has "0" fourth, giving FS98MAIN.
    const bool mscfs = (base.size() > 3 && base[3] == '2') || (!base.empty() && base[0] == 'C');
    return mscfs ? "MSCFSMAIN" : "FS98MAIN";
}

} // namespace panelhost
