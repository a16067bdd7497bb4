// Checks a module file before it is mapped: the dynamic loader maps what the
// file's headers describe, and a file cut short then faults on first touch
// (a bus error, no message). Natively a module is an ELF shared object for
// this machine; as panelhost.exe, a 32-bit Windows DLL (a .gau).
#pragma once

#include <cstddef>
#include <string>

namespace panelhost {

// What is wrong with the file at `path` as a module this bench can load, or
// empty when nothing is: no such file, a folder, another kind of file, or a
// file shorter than its headers say.
std::string module_file_problem(const std::string& path);

// The checks on a whole file's bytes, for each kind of module.
std::string elf_module_problem(const unsigned char* bytes, std::size_t size);
std::string pe_module_problem(const unsigned char* bytes, std::size_t size);

} // namespace panelhost
