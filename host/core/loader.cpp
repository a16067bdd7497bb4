/*
 * Loads a gauge module and accepts it once its two exported records prove to have the shape the
 * host reads. The checks run in an order where each makes the next one possible: the file is
 * examined before the system loads it, the symbols are found before their sizes are measured, and
 * sizes, alignment and the table's end are established before a field is read. The first failure
 * ends the sequence and becomes the error text.
 */
#include "host/core/loader.h"

#include <cstdint>

#include "host/core/platform.h"
#include "host/core/module_file.h"

namespace panelhost {
namespace {

// The records are read only within what their symbols hold: the linkage's
// fixed words, then its gauge table up to the null entry.
std::string records_problem(void* handle, const void* linkage, const void* imports) {
    const std::size_t linkage_bytes = module_symbol_bytes(handle, linkage);
    const std::size_t imports_bytes = module_symbol_bytes(handle, imports);
    constexpr std::size_t kTableEntry = sizeof(gauge::GaugeHeader*);
    // The one entry counted here is the null that ends an empty table.
    constexpr std::size_t kLeast = gauge::kLinkageTableOffset + kTableEntry;
    if (reinterpret_cast<std::uintptr_t>(linkage) % alignof(gauge::LinkageHead) != 0)
        return "its Linkage record is not aligned for a record of words";
    if (linkage_bytes < kLeast)
        return "its Linkage record holds " + std::to_string(linkage_bytes) + " bytes, fewer than the " +
               std::to_string(kLeast) + " of the linkage words and an empty gauge table";
    if (reinterpret_cast<std::uintptr_t>(imports) % alignof(gauge::ImportTable) != 0)
        return "its ImportTable record is not aligned for a record of words";
    if (imports_bytes < sizeof(gauge::ImportTable))
        return "its ImportTable record holds " + std::to_string(imports_bytes) + " bytes, fewer than the " +
               std::to_string(sizeof(gauge::ImportTable)) + " of the import record";
    gauge::GaugeHeader* const* table = linkage_gauge_table(linkage);
    // The size check above keeps this subtraction from wrapping. The division drops a partial
    // entry at the end: with 4-byte pointers, 10 bytes after the offset give 2 entries.
    const std::size_t entries = (linkage_bytes - gauge::kLinkageTableOffset) / kTableEntry;
    for (std::size_t i = 0; i < entries; ++i)
        if (table[i] == nullptr) return {};
    return "its gauge table has no null end within the " + std::to_string(linkage_bytes) +
           " bytes of its Linkage record";
}

} // namespace

LoadedModule::~LoadedModule() {
    // Also releases a module that was loaded but then rejected by a later check in open.
    if (handle_ != nullptr) unload_module(handle_);
}

bool LoadedModule::open(const std::string& path, std::string& error) {
    if (const std::string problem = module_file_problem(path); !problem.empty()) {
        error = "cannot load " + path + ": " + problem;
        return false;
    }
    handle_ = load_module(path, error);
    if (handle_ == nullptr) return false;
    void* linkage = module_symbol(handle_, "Linkage");
    void* imports = module_symbol(handle_, "ImportTable");
    if (linkage == nullptr || imports == nullptr) {
        error = path + " is not a gauge module: it does not export Linkage and ImportTable";
        return false;
    }
    if (const std::string problem = records_problem(handle_, linkage, imports); !problem.empty()) {
        error = path + " is not a gauge module: " + problem;
        return false;
    }
    // Set before the two id checks, so after a failed open these pointers may be non-null: the
    // return value decides, not the pointers.
    linkage_ = static_cast<gauge::LinkageHead*>(linkage);
    imports_ = static_cast<gauge::ImportTable*>(imports);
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
