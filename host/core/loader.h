// Loads a gauge module as the simulator does: dlopen for a native module,
// LoadLibrary for a .gau when panelhost runs as a Windows program. Finds the
// two exported records, checks the linkage's module id and writes the services
// table address into ImportTable.
#pragma once

#include <string>

#include "module/gauge_records.h"

namespace panelhost {

// The gauge table inside a linkage record: it follows the fixed words inline.
inline gauge::GaugeHeader* const* linkage_gauge_table(const void* linkage) {
    return reinterpret_cast<gauge::GaugeHeader* const*>(static_cast<const char*>(linkage) +
                                                        gauge::kLinkageTableOffset);
}

class LoadedModule {
public:
    LoadedModule() = default;
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule();

    // False with `error` set when the file is no gauge module.
    bool open(const std::string& path, std::string& error);

    // The linkage's fixed words; the gauge table follows them inline.
    gauge::LinkageHead* linkage() const { return linkage_; }
    // The gauge table inside the linkage record, null-ended.
    gauge::GaugeHeader* const* gauge_table() const { return linkage_gauge_table(linkage_); }
    gauge::ImportTable* imports() const { return imports_; }
    // The module's handle, as a gauge callback receives it at install.
    gauge::HostWord handle() const { return reinterpret_cast<gauge::HostWord>(handle_); }
    void* raw_handle() const { return handle_; }

private:
    void* handle_ = nullptr;
    gauge::LinkageHead* linkage_ = nullptr;
    gauge::ImportTable* imports_ = nullptr;
};

// The native panelhost program holds only what a script run needs; the rooms that
// draw, fly and serve (with cairo, libpng, cpp-httplib and OpenSSL) sit in
// libpanelhost_rooms.so beside it, loaded the first time a command needs them
// (loading those libraries was most of a script run's start-up). The entry
// point `name` of that library; throws std::runtime_error when it cannot be
// loaded.
void* bench_rooms_symbol(const char* name);

// The same for libpanelhost_drawing.so, which holds only what `panel` and
// `lint` need (the panel and drawing rooms with cairo, libpng and fontconfig):
// loading the whole rooms library with its flying and serving libraries was
// most of a one-picture run.
void* bench_drawing_symbol(const char* name);

} // namespace panelhost
