/*
 * Loads a gauge module and accepts it only when its two exported records pass a chain of checks.
 * Each side, Windows or ELF, supplies the same four functions: load, symbol, unload and
 * symbol_bytes. LoadedModule::open checks the file, loads it, looks up the records, has
 * records_problem measure them, and only then reads their ids; that order keeps a short record
 * from being read past its end. The module stays loaded as long as the object lives.
 */
#include "host/loader.h"

#include <cstdint>

#include "host/module_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace panelhost {
namespace {

#if defined(_WIN32)
// What LoadLibrary's error codes mean for a module that passed the file check.
std::string windows_error_meaning(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "no such file";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_ACCESS_DENIED: return "access denied (a folder, or a file this user may not read)";
    case ERROR_BAD_EXE_FORMAT: return "not a 32-bit Windows module";
    case ERROR_MOD_NOT_FOUND: return "not found: the file, or a DLL it needs";
    case ERROR_PROC_NOT_FOUND: return "a DLL it needs lacks a function it imports";
    case ERROR_DLL_INIT_FAILED: return "its entry point reported failure";
    case ERROR_NOACCESS: return "it faulted while loading";
    default: return "Windows error " + std::to_string(code);
    }
}

void* load(const std::string& path, std::string& error) {
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr) {
        // Read at once, before building the message can make a Windows call that changes it.
        const DWORD code = GetLastError();
        error = "cannot load " + path + ": " + windows_error_meaning(code) + " (Windows error " + std::to_string(code) + ")";
    }
    return reinterpret_cast<void*>(h);
}
void* symbol(void* handle, const char* name) {
    // GetProcAddress is typed for functions but finds exported data by name just as well, and the
    // records are data.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void unload(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

// Exports carry no sizes: the bytes from `address` to the end of the image
// section that holds it, as the loaded image's own headers give them.
std::size_t symbol_bytes(void* handle, const void* address) {
    // A module handle from LoadLibrary is the address the image is loaded at, so its headers can
    // be read from there.
    const auto* base = static_cast<const unsigned char*>(handle);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    const auto rva = static_cast<std::uintptr_t>(static_cast<const unsigned char*>(address) - base);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const std::uintptr_t start = section->VirtualAddress, length = section->Misc.VirtualSize;
        // The first test keeps the unsigned subtraction from wrapping. With a section at 0x3000 of
        // length 0x200, an address at 0x3010 has 0x1F0 bytes left.
        if (rva >= start && rva - start < length) return static_cast<std::size_t>(length - (rva - start));
    }
    // An address in no section counts as holding nothing, so records_problem refuses the record as
    // too short.
    return 0;
}
#else
void* load(const std::string& path, std::string& error) {
    // A path without a slash would be searched for on the library path.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes a missing function fail here, with a message, and not at its first call.
    // RTLD_LOCAL keeps one module's Linkage and ImportTable from answering for another's.
    void* h = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why ? why : "unknown error");
    }
    return h;
}
void* symbol(void* handle, const char* name) { return dlsym(handle, name); }
void unload(void* handle) { dlclose(handle); }

// The size of the exported object at `address`, from the module's symbol table.
std::size_t symbol_bytes(void*, const void* address) {
    Dl_info info;
    void* entry = nullptr;
    // dladdr1 gives the nearest symbol at or below the address, so the size counts only when that
    // symbol begins exactly there.
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr || info.dli_saddr != address)
        return 0;
    return static_cast<std::size_t>(static_cast<const ElfW(Sym)*>(entry)->st_size);
}
#endif

// The records are read only within what their symbols hold: the linkage's
// fixed words, then its gauge table up to the null entry.
std::string records_problem(void* handle, const void* linkage, const void* imports) {
    const std::size_t linkage_bytes = symbol_bytes(handle, linkage);
    const std::size_t imports_bytes = symbol_bytes(handle, imports);
    constexpr std::size_t kTableEntry = sizeof(gauge::GaugeHeader*);
    // The smallest record that can pass: the words before the table and one entry, the null that
    // ends an empty table.
    constexpr std::size_t kLeast = gauge::kLinkageTableOffset + kTableEntry;
    // Alignment is tested on the bare address, before anything is read through a record pointer,
    // since a misaligned read is undefined.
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
    const auto* table = reinterpret_cast<gauge::GaugeHeader* const*>(static_cast<const char*>(linkage) +
                                                                     gauge::kLinkageTableOffset);
    // The size test above keeps this subtraction from going below zero. The division drops a
    // partial last entry: 22 bytes of table with 4-byte pointers give 5 entries to look at.
    const std::size_t entries = (linkage_bytes - gauge::kLinkageTableOffset) / kTableEntry;
    // Only the pointers are compared with null; the gauge headers they point to are not read here.
    for (std::size_t i = 0; i < entries; ++i)
        if (table[i] == nullptr) return {};
    return "its gauge table has no null end within the " + std::to_string(linkage_bytes) +
           " bytes of its Linkage record";
}

} // namespace

LoadedModule::~LoadedModule() {
    // linkage_ and imports_ point into the module's memory, so copies of them must not be used
    // after this.
    if (handle_ != nullptr) unload(handle_);
}

bool LoadedModule::open(const std::string& path, std::string& error) {
    // Loading runs the module's own start-up code, so a file that fails this check is turned away
    // before any of it runs.
    if (const std::string problem = module_file_problem(path); !problem.empty()) {
        error = "cannot load " + path + ": " + problem;
        return false;
    }
    handle_ = load(path, error);
    if (handle_ == nullptr) return false;
    void* linkage = symbol(handle_, "Linkage");
    void* imports = symbol(handle_, "ImportTable");
    if (linkage == nullptr || imports == nullptr) {
        error = path + " is not a gauge module: it does not export Linkage and ImportTable";
        // From here on a failure leaves the module loaded, with handle_ set; the destructor
        // unloads it.
        return false;
    }
    if (const std::string problem = records_problem(handle_, linkage, imports); !problem.empty()) {
        error = path + " is not a gauge module: " + problem;
        return false;
    }
    linkage_ = static_cast<gauge::LinkageHead*>(linkage);
    imports_ = static_cast<gauge::ImportTable*>(imports);
    // The message gives the expected id as plain text, so it has to change together with
    // kModuleId.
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
