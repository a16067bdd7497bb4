// Checks a module file before it is mapped: the dynamic loader maps what the
// file's headers describe, and a file cut short then faults on first touch
// (a bus error, no message). Natively a module is an ELF shared object for
// this machine; as panelhost.exe, a 32-bit Windows DLL (a .gau).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace panelhost {

// What is wrong with the file at `path` as a module this bench can load, or
// empty when nothing is: no such file, a folder, another kind of file, or a
// file shorter than its headers say.
std::string module_file_problem(const std::string& path);

// A module file's bytes, read where a check looks.
class ModuleBytes {
public:
    virtual ~ModuleBytes() = default;
    virtual std::size_t size() const = 0;
    // The `length` bytes at `offset`, which the caller has checked lie within
    // size(); null when they cannot be read. They stay while this lives.
    virtual const unsigned char* read(std::uint64_t offset, std::size_t length) = 0;
};

// The checks for each kind of module, on a file or on a whole file's bytes.
std::string elf_module_problem(ModuleBytes& file);
std::string pe_module_problem(ModuleBytes& file);
std::string elf_module_problem(const unsigned char* bytes, std::size_t size);
std::string pe_module_problem(const unsigned char* bytes, std::size_t size);

} // namespace panelhost
