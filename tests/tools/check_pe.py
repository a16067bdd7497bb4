#!/usr/bin/env python3
"""Checks the built .gau files with an independent PE reader (pefile):

- a 32-bit (i386) DLL whose export directory names the file;
- exactly two exports, both by name, both pointing into data (not code):
  Linkage and ImportTable;
- imports only from system DLLs (no runtime DLLs of the compiler);
- an entry point;
- the version resource: file and product version 1.0.0.0, strings "1.0.0",
  DLL file type, and the module's file description;
- the records as they lie in the file: Linkage (module id 0x13, init and
  deinit in code, every other word 0, a null-ended gauge table), ImportTable
  (id 0x0F with a null pointer, then the end entry) and, where a module's
  table is fixed, its headers word by word.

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
# Gauge tables fixed in full: the headers in order, each as
# (name, version, default size word).
GAUGE_TABLES = {
    "ORVANTA.Dialcomp2.Setter.gau": [("ORVANTA.Dialcomp2.Setter", 610, 59)],
}
HEADER_VERSIONS = {"Vandor_Gauges.gau": 700, "ORVANTA.Dialcomp2.Setter.gau": 610}
MAX_GAUGES = 64
IMAGE_SCN_CNT_CODE = 0x20
IMAGE_SCN_MEM_EXECUTE = 0x20000000
VFT_DLL = 2


def section_of(pe, rva):
    for s in pe.sections:
        if s.VirtualAddress <= rva < s.VirtualAddress + max(s.Misc_VirtualSize, s.SizeOfRawData):
            return s
    return None


def in_code(pe, va):
    sec = section_of(pe, va - pe.OPTIONAL_HEADER.ImageBase)
    return sec is not None and bool(sec.Characteristics & (IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE))


def words_at(pe, va, count):
    """`count` 32-bit words at virtual address `va` of the image."""
    rva = va - pe.OPTIONAL_HEADER.ImageBase
    return [pe.get_dword_at_rva(rva + 4 * i) for i in range(count)]


def string_at(pe, va):
    return pe.get_string_at_rva(va - pe.OPTIONAL_HEADER.ImageBase).decode("latin-1")


def check_records(pe, name, exports):
    """Linkage, ImportTable and the gauge table, read from the file's data."""
    problems = []
    base = pe.OPTIONAL_HEADER.ImageBase
    where = {s.name.decode(): base + s.address for s in exports.symbols if s.name}
    if set(where) != {"Linkage", "ImportTable"}:
        return problems  # reported above
    # The host's linkage: six words, then the gauge headers' addresses inline.
    module_id, init, deinit, flags, priority, version = words_at(pe, where["Linkage"], 6)
    table = where["Linkage"] + 24
    if module_id != 0x13:
        problems.append(f"Linkage module id 0x{module_id:x}, not 0x13")
    for label, va in (("init", init), ("deinit", deinit)):
        if not in_code(pe, va):
            problems.append(f"Linkage {label} routine does not point into code")
    if any((flags, priority, version)):
        problems.append("Linkage words other than id, routines and gauge table are not 0")
    if words_at(pe, where["ImportTable"], 4) != [0x0F, 0, 0, 0]:
        problems.append("ImportTable is not (0x0F, null), (0, null)")
    headers = []
    for va in words_at(pe, table, MAX_GAUGES + 1):
        if va == 0:
            break
        headers.append(words_at(pe, va, 63))  # 252 bytes
    else:
        problems.append(f"gauge table has no null entry within {MAX_GAUGES} entries")
    for h in headers:
        label = string_at(pe, h[1])
        if h[0] != HEADER_VERSIONS[name]:
            problems.append(f"gauge {label!r}: header version {h[0]}, not {HEADER_VERSIONS[name]}")
        if not all(in_code(pe, va) for va in h[3:10]):
            problems.append(f"gauge {label!r}: a routine word does not point into code")
    if name in GAUGE_TABLES:
        found = [(string_at(pe, h[1]), h[0], h[11]) for h in headers]
        if found != GAUGE_TABLES[name]:
            problems.append(f"gauge table {found}, expected {GAUGE_TABLES[name]}")
        for h in headers:
            # Version 610: no mouse list, gauge callback or parameter text in
            # the header; every word past the default size word is 0.
            if h[0] == 610 and any(h[10:11] + h[12:]):
                problems.append(f"gauge {string_at(pe, h[1])!r}: words 10 and 12 to 62 are not all 0")
            if h[0] == 610 and words_at(pe, h[2], 2)[1] != 0:
                problems.append(f"gauge {string_at(pe, h[1])!r}: element list holds more than the face")
    return problems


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
        problems += check_records(pe, name, exports)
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
