#include "host/loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace panelhost {
namespace {

#if defined(_WIN32)
void* load(const std::string& path, std::string& error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr) error = "cannot load " + path + ": Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}
void* symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void unload(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* load(const std::string& path, std::string& error) {
    // A path without a slash would be searched for on the library path.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    void* h = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why ? why : "unknown error");
    }
    return h;
}
void* symbol(void* handle, const char* name) { return dlsym(handle, name); }
void unload(void* handle) { dlclose(handle); }
#endif

} // namespace

LoadedModule::~LoadedModule() {
    if (handle_ != nullptr) unload(handle_);
}

bool LoadedModule::open(const std::string& path, std::string& error) {
    handle_ = load(path, error);
    if (handle_ == nullptr) return false;
    linkage_ = static_cast<gauge::LinkageHead*>(symbol(handle_, "Linkage"));
    imports_ = static_cast<gauge::ImportTable*>(symbol(handle_, "ImportTable"));
    if (linkage_ == nullptr || imports_ == nullptr) {
        error = path + " is not a gauge module: it does not export Linkage and ImportTable";
        return false;
    }
    if (linkage_->module_id != gauge::kModuleId) {
        error = path + " is not a gauge module: its linkage has module id " +
                std::to_string(linkage_->module_id) + ", not 19 (0x13)";
        return false;
    }
    if (imports_->panel_services.id != gauge::kImportPanelServices) {
        error = path + ": its import table does not begin with the panel services entry (id 15)";
        return false;
    }
    return true;
}

} // namespace panelhost
