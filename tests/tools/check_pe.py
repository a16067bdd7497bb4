#!/usr/bin/env python3
"""Checks the built .gau files with an independent PE reader (pefile):

- a 32-bit (i386) DLL whose export directory names the file;
- exactly two exports, both by name, both pointing into data (not code):
  Linkage and ImportTable;
- imports only from system DLLs (no runtime DLLs of the compiler);
- an entry point;
- the version resource: file and product version 1.0.0.0, strings "1.0.0",
  DLL file type, and the module's file description.

  check_pe.py BIN_DIR
"""
import os
import sys

import pefile

MODULES = {
    "Vandor_Gauges.gau": "Flight Simulator 2000 Gauge",
    "ORVANTA.Dialcomp2.Setter.gau": "Flight Simulator 98 Gauge",
}
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "winmm.dll", "dsound.dll", "gdi32.dll",
               "advapi32.dll", "ole32.dll"}
IMAGE_SCN_CNT_CODE = 0x20
IMAGE_SCN_MEM_EXECUTE = 0x20000000
VFT_DLL = 2


def section_of(pe, rva):
    for s in pe.sections:
        if s.VirtualAddress <= rva < s.VirtualAddress + max(s.Misc_VirtualSize, s.SizeOfRawData):
            return s
    return None


def check(path, description):
    problems = []
    pe = pefile.PE(path)
    name = os.path.basename(path)
    if pe.FILE_HEADER.Machine != 0x14C:
        problems.append(f"machine 0x{pe.FILE_HEADER.Machine:x}, not i386")
    if not pe.is_dll():
        problems.append("not a DLL")
    if pe.OPTIONAL_HEADER.AddressOfEntryPoint == 0:
        problems.append("no entry point")
    exports = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if exports is None:
        problems.append("no export directory")
    else:
        dll_name = pe.get_string_at_rva(exports.struct.Name).decode()
        if dll_name != name:
            problems.append(f"export directory names {dll_name!r}, not {name!r}")
        names = sorted((s.name or b"").decode() for s in exports.symbols)
        if names != ["ImportTable", "Linkage"]:
            problems.append(f"exports {names}, expected exactly ImportTable and Linkage")
        for s in exports.symbols:
            if s.name is None:
                problems.append(f"export by ordinal only: {s.ordinal}")
                continue
            sec = section_of(pe, s.address)
            if sec is None or sec.Characteristics & (IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE):
                problems.append(f"export {s.name.decode()} does not point into a data section")
    imports = sorted(e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [d for d in imports if d not in SYSTEM_DLLS]
    if foreign:
        problems.append(f"imports non-system DLLs: {foreign}")
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        problems.append("no version resource")
    else:
        f = pe.VS_FIXEDFILEINFO[0]
        if (f.FileVersionMS, f.FileVersionLS, f.ProductVersionMS, f.ProductVersionLS) != (0x10000, 0, 0x10000, 0):
            problems.append("file or product version is not 1.0.0.0")
        if f.FileType != VFT_DLL:
            problems.append(f"file type {f.FileType}, not DLL")
        strings = {}
        for info in getattr(pe, "FileInfo", []):
            for entry in info:
                for table in getattr(entry, "StringTable", []):
                    for k, v in table.entries.items():
                        strings[k.decode()] = v.decode()
        want = {"FileDescription": description, "FileVersion": "1.0.0", "ProductVersion": "1.0.0"}
        for k, v in want.items():
            if strings.get(k) != v:
                problems.append(f"version string {k} is {strings.get(k)!r}, not {v!r}")
    return imports, problems


def main():
    bin_dir = sys.argv[1]
    failed = 0
    for name, description in MODULES.items():
        imports, problems = check(os.path.join(bin_dir, name), description)
        if problems:
            failed += 1
            print(f"FAIL {name}")
            for p in problems:
                print("  " + p)
        else:
            print(f"ok   {name} (imports {', '.join(imports)})")
    print(f"pe checks: {len(MODULES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
