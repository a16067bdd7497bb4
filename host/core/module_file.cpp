/*
 * Decides from a file's headers whether it is a complete module of the kind this program loads,
 * before the system's loader sees it. The ELF and the PE check each walk from the fixed header to
 * the tables it points to, and test every range against the file's size before reading or
 * accepting it. The first problem comes back as a phrase for an error message, an empty string
 * meaning none was found. Both checks read through ModuleBytes, so the same code serves a buffer
 * in memory and a file read piece by piece.
 */
#include "host/core/module_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <vector>

#include "host/core/platform.h"

namespace panelhost {
namespace {

// Little-endian fields at any offset; the caller has checked the bounds.
std::uint64_t field(const unsigned char* bytes, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    // The lowest byte comes first: the bytes 4C 01 give 0x4C | 0x01 << 8 = 0x14C.
    for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    return v;
}

constexpr const char* kUnreadable = "the file cannot be read";

// True when [offset, offset + length) lies within a file of `size` bytes.
bool within(std::uint64_t offset, std::uint64_t length, std::size_t size) {
    // Subtracts instead of adding, because offset + length from a damaged header could wrap round
    // and look small. With size 100, offset 90 admits a length of 10 but not 11; offset 100 admits
    // only length 0.
    return offset <= size && length <= size - offset;
}

std::string cut_short(const char* what, std::uint64_t end, std::size_t size) {
    return "the file is cut short: " + std::string(what) + " ends at byte " + std::to_string(end) +
           ", and the file has " + std::to_string(size) + " bytes";
}

std::string hex16(std::uint64_t v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    // Four digits, from bits 15-12 down to bits 3-0, leading zeros kept: 0x14C prints as 0x014C.
    // Higher bits would be dropped, so this suits 16-bit fields.
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
    return s;
}

bool is_elf(const unsigned char* bytes, std::size_t size) {
    // The literal is in two parts because E is a hexadecimal digit and would otherwise be taken
    // into the \x7F escape.
    return size >= 4 && std::memcmp(bytes, "\x7F" "ELF", 4) == 0;
}
bool is_mz(const unsigned char* bytes, std::size_t size) { return size >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

// The machine this bench runs on, as ELF numbers it.
constexpr unsigned kElfMachine =
#if defined(__x86_64__)
    62;
#elif defined(__i386__)
    3;
#elif defined(__aarch64__)
    183;
#else
    0;  // unknown: not checked
#endif
constexpr bool kElf64 = sizeof(void*) == 8;

} // namespace

std::string elf_module_problem(ModuleBytes& file) {
    const std::size_t size = file.size();
    // 64 bytes cover the longer of the two ELF headers. A shorter file yields what it has, so the
    // size is tested again before fields further in are used.
    const unsigned char* b = file.read(0, std::min<std::size_t>(size, 64));
    if (b == nullptr) return kUnreadable;
    if (is_mz(b, size)) return "it is a Windows module (a .gau); this panelhost loads native modules (.so)";
    if (!is_elf(b, size)) return "it is not a module: it has no ELF header";
    if (size < 6) return cut_short("the ELF identification", 6, size);
    // Byte 4 is the class: 1 for 32-bit, 2 for 64-bit. Any other value is turned away on the next
    // line, before is64 is relied on.
    const bool is64 = b[4] == 2;
    if (b[4] != 1 && b[4] != 2) return "its ELF header names no known class";
    if (is64 != kElf64)
        return std::string("it is a ") + (is64 ? "64" : "32") + "-bit module; this panelhost loads " +
               (kElf64 ? "64" : "32") + "-bit ones";
    // Must come before the first use of field, which reads little-endian numbers only.
    if (b[5] != 1) return "it is a big-endian module; this panelhost loads little-endian ones";
    // Field offsets and widths of the two classes.
    const std::size_t word = is64 ? 8 : 4;
    const std::size_t header = is64 ? 64 : 52;
    if (size < header) return cut_short("the ELF header", header, size);
    const auto type = field(b, 16, 2), machine = field(b, 18, 2);
    // Type 3 is ET_DYN, a shared object.
    if (type != 3) return "it is not a shared object (ELF type " + std::to_string(type) + ")";
    if (kElfMachine != 0 && machine != kElfMachine)
        return "it is built for another machine (ELF machine " + std::to_string(machine) + ", this one is " +
               std::to_string(kElfMachine) + ")";
    // The entry address at byte 24 is one word wide, and every later field shifts with it. The
    // program header offset is thus at 32 in a 64-bit file and 28 in a 32-bit one, the section
    // header offset at 40 or 32.
    const std::size_t after_entry = 24 + word;
    const std::uint64_t phoff = field(b, after_entry, word), shoff = field(b, after_entry + word, word);
    // Comes to 52 in a 64-bit file and 40 in a 32-bit one, where the header's own size stands; the
    // entry sizes and counts follow it, two bytes each.
    const std::size_t sizes = after_entry + 2 * word + 4;  // after e_flags
    const auto phentsize = field(b, sizes + 2, 2), phnum = field(b, sizes + 4, 2);
    const auto shentsize = field(b, sizes + 6, 2), shnum = field(b, sizes + 8, 2);

    const std::uint64_t ph_size = is64 ? 56 : 32;
    if (phnum == 0) return "it has no program headers, so nothing to load";
    // The loop below steps by ph_size, so a table with another stride would be misread.
    if (phentsize != ph_size) return "its program headers have an unknown size (" + std::to_string(phentsize) + ")";
    if (!within(phoff, phnum * ph_size, size)) return cut_short("the program header table", phoff + phnum * ph_size, size);
    const unsigned char* ph = file.read(phoff, static_cast<std::size_t>(phnum * ph_size));
    if (ph == nullptr) return kUnreadable;
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * ph_size);
        if (field(ph, at, 4) != 1) continue;  // PT_LOAD: mapped from the file
        const std::uint64_t offset = field(ph, at + (is64 ? 8 : 4), word);
        // The size in the file, not the size in memory: a segment may be larger in memory, and the
        // loader fills the difference with zeros.
        const std::uint64_t filesz = field(ph, at + (is64 ? 32 : 16), word);
        if (!within(offset, filesz, size)) return cut_short("a loadable segment", offset + filesz, size);
    }
    // Section headers are not needed for loading, so a module without them passes. Where they
    // exist they can reveal a cut that the segments miss, since the table often lies at the end of
    // the file.
    if (shoff != 0 && shnum != 0) {
        const std::uint64_t sh_size = is64 ? 64 : 40;
        if (shentsize != sh_size) return "its section headers have an unknown size (" + std::to_string(shentsize) + ")";
        if (!within(shoff, shnum * sh_size, size)) return cut_short("the section header table", shoff + shnum * sh_size, size);
        const unsigned char* sh = file.read(shoff, static_cast<std::size_t>(shnum * sh_size));
        if (sh == nullptr) return kUnreadable;
        for (std::uint64_t i = 0; i < shnum; ++i) {
            const std::size_t at = static_cast<std::size_t>(i * sh_size);
            // Such a section, .bss for example, has a size but occupies nothing in the file, so
            // its range may run past the end of a complete file.
            if (field(sh, at + 4, 4) == 8) continue;  // SHT_NOBITS: no bytes in the file
            const std::uint64_t offset = field(sh, at + (is64 ? 24 : 16), word);
            const std::uint64_t length = field(sh, at + (is64 ? 32 : 20), word);
            if (!within(offset, length, size)) return cut_short("a section", offset + length, size);
        }
    }
    return {};
}

std::string pe_module_problem(ModuleBytes& file) {
    const std::size_t size = file.size();
    const unsigned char* b = file.read(0, std::min<std::size_t>(size, 64));
    if (b == nullptr) return kUnreadable;
    if (is_elf(b, size)) return "it is a native module (ELF); panelhost.exe loads Windows modules (.gau)";
    if (!is_mz(b, size)) return "it is not a Windows module: it has no MZ header";
    if (size < 64) return cut_short("the MZ header", 64, size);
    // The MZ header holds the PE header's position at 0x3C. It is a 32-bit value kept in 64 bits,
    // so adding 24 cannot wrap.
    const std::uint64_t pe = field(b, 0x3C, 4);
    if (!within(pe, 24, size)) return cut_short("the PE header", pe + 24, size);
    // 24 bytes are the 4-byte signature and the 20-byte file header; the optional header starts
    // right after them.
    const unsigned char* p = file.read(pe, 24);
    if (p == nullptr) return kUnreadable;
    if (std::memcmp(p, "PE\0\0", 4) != 0) return "it has an MZ header but no PE header: it is no Windows module";
    const auto machine = field(p, 4, 2), sections = field(p, 6, 2);
    const auto optional_size = field(p, 20, 2), characteristics = field(p, 22, 2);
    if (machine != 0x14C) return "it is not a 32-bit module (machine " + hex16(machine) + ", not 0x014C)";
    // 0x2000 is the file header's DLL flag.
    if ((characteristics & 0x2000) == 0) return "it is a program, not a DLL";
    const std::uint64_t optional = pe + 24;
    // At least 64 bytes are required because the field at offset 60, read below, is four bytes
    // wide.
    if (optional_size < 64 || !within(optional, optional_size, size))
        return cut_short("the optional header", optional + optional_size, size);
    const unsigned char* o = file.read(optional, static_cast<std::size_t>(optional_size));
    if (o == nullptr) return kUnreadable;
    if (field(o, 0, 2) != 0x10B) return "it is not a 32-bit module (its optional header is not PE32)";
    const std::uint64_t headers = field(o, 60, 4);
    if (headers > size) return cut_short("the headers", headers, size);
    // The section table follows the optional header at its stated size, with 40 bytes for each
    // section.
    const std::uint64_t table = optional + optional_size;
    if (!within(table, sections * 40, size)) return cut_short("the section table", table + sections * 40, size);
    const unsigned char* t = file.read(table, static_cast<std::size_t>(sections * 40));
    if (t == nullptr) return kUnreadable;
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * 40);
        const std::uint64_t raw = field(t, at + 16, 4), pointer = field(t, at + 20, 4);
        // A section without raw data has nothing in the file, so its pointer is not checked.
        if (raw != 0 && !within(pointer, raw, size)) return cut_short("a section", pointer + raw, size);
    }
    return {};
}

namespace {

// Bytes already in memory.
class MemoryBytes final : public ModuleBytes {
public:
    MemoryBytes(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    std::size_t size() const override { return size_; }
    // Neither copies nor checks: the range must already have been tested against size(), and the
    // pointer lives as long as the caller's buffer.
    const unsigned char* read(std::uint64_t offset, std::size_t) override { return bytes_ + offset; }

private:
    const unsigned char* bytes_;
    std::size_t size_;
};

// A file read only where the checks look: its headers and their tables, a
// few kilobytes of a module of megabytes (a whole read of the file was most
// of the bench's start-up). Each piece read stays until the check ends.
class FileBytes final : public ModuleBytes {
public:
    FileBytes(std::ifstream& in, std::size_t size) : in_(in), size_(size) {}
    std::size_t size() const override { return size_; }
    const unsigned char* read(std::uint64_t offset, std::size_t length) override {
        // Adding to a list leaves its earlier elements in place, so pointers already handed out
        // stay valid while this object lives.
        std::vector<unsigned char>& piece = pieces_.emplace_back(length);
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(length));
        // A short read counts as a failure. The stream's error state is not cleared, so reads
        // after it fail too.
        if (!in_ || in_.gcount() != static_cast<std::streamsize>(length)) return nullptr;
        return piece.data();
    }

private:
    std::ifstream& in_;
    std::size_t size_;
    std::list<std::vector<unsigned char>> pieces_;
};

} // namespace

std::string elf_module_problem(const unsigned char* bytes, std::size_t size) {
    MemoryBytes file(bytes, size);
    return elf_module_problem(file);
}

std::string pe_module_problem(const unsigned char* bytes, std::size_t size) {
    MemoryBytes file(bytes, size);
    return pe_module_problem(file);
}

std::string module_file_problem(const std::string& path) {
    std::error_code ec;
    // With an error code passed, a failure shows in the returned status instead of as an
    // exception.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "it is a folder";
    std::ifstream in(path, std::ios::binary);
    if (!in) return kUnreadable;
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the position cannot be told, which leads to the full read below.
    const std::streamoff size = in.tellg();
    if (size >= 0) {
        if (size == 0) return "the file is empty";
        FileBytes file(in, static_cast<std::size_t>(size));
        return module_format_problem(file);
    }
    // A stream that tells no size is read to its end.
    in.clear();
    // Reached with the error state cleared, since a failed seek would otherwise make the stream
    // yield no bytes.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Tested before emptiness, so that a read error is not reported as an empty file.
    if (in.bad()) return kUnreadable;
    if (bytes.empty()) return "the file is empty";
    MemoryBytes file(bytes.data(), bytes.size());
    return module_format_problem(file);
}

} // namespace panelhost
