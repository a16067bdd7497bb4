#!/usr/bin/env python3
"""Checks the built .gau files with an independent PE reader (pefile).

  check_pe.py BIN_DIR
      the files as Windows modules:
      - a 32-bit (i386) DLL whose export directory names the file;
      - exactly two exports, both by name, both pointing into data (not code):
        Linkage and ImportTable;
      - imports only from system DLLs (no runtime DLLs of the compiler);
      - an entry point;
      - the version resource: file and product version 1.0.0.0, strings
        "1.0.0", DLL file type, and the module's file description;
      - Linkage (module id 0x13, init and deinit in code, flags, priority and
        version 0, the gauge table inline from byte 24, null-ended) and
        ImportTable (id 0x0F with a null pointer, then the end entry), and
        where a module's table is fixed, its headers.

  check_pe.py --records BIN_DIR NATIVE_BIN_DIR [--regenerate]
      every record of every gauge as the host reads it, at the host's byte
      offsets (written out below, from the host's 32-bit panel interface):
      the gauge headers, the element tree in draw order with its tables,
      failure rows and highlight rows, and the mouse rectangle rows. Every
      byte of a record that the module does not fill (host words and unused
      words) must be 0, and every record the host writes into (headers,
      elements, tables, failure rows, mouse rows) must lie in a writable
      section. The decoded records must equal the reviewed dump in
      gau_records.golden, and they must agree with what the native bench
      (NATIVE_BIN_DIR/panelhost on the .so build of the same module) reports:
      the gauge table, each gauge's elements in draw order (kind, bitmap,
      image flags), and for each reachable child mouse rectangle its help id,
      cursor, the kind of hit and the key event a click sends.
      A record that differs from the dump names the command that regenerates
      it; --regenerate rewrites the golden dump from the files when it
      differs (else leaves it alone) and then fails on purpose.
"""
import json
import os
import struct
import subprocess
import sys

import pefile

from test_support import finish, regenerate_command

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
GAUGE_COUNTS = {"Vandor_Gauges.gau": 22, "ORVANTA.Dialcomp2.Setter.gau": 1}
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gau_records.golden")
MAX_GAUGES = 64
MAX_ROWS = 256
MAX_ELEMENTS = 1024
IMAGE_SCN_CNT_CODE = 0x20
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000
VFT_DLL = 2
IMAGE_HIDDEN = 0x40000000  # the one image-flag bit a callback may change

# ---------------------------------------------------------------------------
# The host's record layout, 32-bit form: byte offsets of every word a module
# fills. Field types: i32, u32, u16, u8, f32, f64; point (x, y), box (x, y, w,
# h); face (32-byte null-terminated name); var (the id of a 28-byte variable
# record: the host fills the rest); code (a routine: present or not, must point
# into code); ptr (an address the walker follows). Every byte of a record that
# no field covers is a host word or an unused word and must be 0.

LINKAGE_TABLE = 24  # header addresses inline from here, then a null word
LINKAGE_FIELDS = [("module_id", 0, "u32"), ("init", 4, "code"), ("deinit", 8, "code"),
                  ("flags", 12, "u32"), ("priority", 16, "u32"), ("version", 20, "u32")]
IMPORT_TABLE_SIZE = 16

HEADER_SIZE = 252
ROUTINES = ["query", "install", "initialize", "update", "generate", "draw", "kill"]
HEADER_FIELDS = ([("version", 0, "i32"), ("name", 4, "ptr"), ("elements", 8, "ptr")]
                 + [(r, 12 + 4 * i, "code") for i, r in enumerate(ROUTINES)]
                 + [("size", 44, "i32"), ("mouse", 80, "ptr"), ("callback", 84, "code"),
                    # Host word: the host points it at the panel text it reads
                    # for the gauge; a gauge that reads it may start it at a
                    # text of its own (an empty one), which the host replaces.
                    ("parameters", 92, "ptr")])

COMMON_FIELDS = [("kind", 0, "i32"), ("bitmap", 4, "i32"), ("position", 8, "point"),
                 ("pivot", 24, "point"), ("gauge", 32, "ptr"), ("children", 40, "ptr"),
                 ("failures", 44, "ptr"), ("image_flags", 48, "u32"), ("special_flags", 52, "u32")]

# kind -> (name, size, fields beyond the common part), per header version.
ELEMENTS = {
    700: {
        0: ("static", 96, []),
        1: ("needle", 236, [("var", 60, "var"), ("table", 112, "ptr"), ("table_rows", 116, "i32"),
                            ("callback", 224, "code")]),
        2: ("string", 324, [("var0", 60, "var"), ("var1", 88, "var"), ("var2", 116, "var"),
                            ("box", 192, "point"), ("text_colour", 208, "u32"),
                            ("background_colour", 212, "u32"), ("highlight_colour", 216, "u32"),
                            ("font", 248, "face"), ("font_weight", 280, "i32"), ("char_set", 284, "u8"),
                            ("draw_flags", 288, "u32"), ("char_count", 292, "u16"),
                            ("highlights", 300, "ptr"), ("callback", 312, "code")]),
        3: ("slider", 192, [("x_var", 60, "var"), ("x_scale", 92, "f64"),
                            ("y_var", 104, "var"), ("y_scale", 136, "f64"),
                            ("x_callback", 168, "code"), ("y_callback", 172, "code")]),
        4: ("icon", 140, [("var", 60, "var"), ("icon_scale", 100, "f64"), ("image_count", 112, "i32"),
                          ("callback", 132, "code")]),
        5: ("moving", 268, [("x_var", 60, "var"), ("x_minimum", 92, "f64"), ("x_maximum", 100, "f64"),
                            ("y_var", 112, "var"), ("y_minimum", 144, "f64"), ("y_maximum", 152, "f64"),
                            ("x_callback", 244, "code"), ("y_callback", 248, "code")]),
        6: ("sprite", 352, [("x_var", 60, "var"), ("x_scale", 92, "f64"),
                            ("y_var", 100, "var"), ("y_scale", 132, "f64"),
                            ("r_var", 140, "var"), ("r_scale", 172, "f64"),
                            ("texture_scale_x", 180, "f32"), ("texture_scale_y", 184, "f32"),
                            ("x_callback", 316, "code"), ("y_callback", 320, "code"),
                            ("r_callback", 324, "code")]),
    },
    # Version 610: the prefixes the older host reads (static image 20 words,
    # needle 56 words). The needle's callback receives its variable record,
    # and it has a tip point; no table words.
    610: {
        0: ("static", 80, []),
        1: ("needle", 224, [("var", 60, "var"), ("callback", 88, "code"), ("tip", 104, "point")]),
    },
}

MOUSE_ROW = (44, [("kind", 0, "i32"), ("box", 4, "box"), ("cursor", 20, "i32"), ("help_id", 24, "i32"),
                  ("flags", 28, "u32"), ("event", 32, "u32"), ("function", 36, "code")])
FAILURE_ROW = (12, [("key", 0, "i32"), ("action", 4, "i32")])
TABLE_ROW = (24, [("point", 0, "point"), ("value", 8, "f64")])  # 16: host angle
HIGHLIGHT_ROW = (12, [("id", 0, "i32"), ("first", 4, "i32"), ("last", 8, "i32")])
MOUSE_END, MOUSE_PARENT, MOUSE_CHILD, MOUSE_END_PARENT = 0, 1, 2, 3

TYPES = {"i32": ("<i", 4), "u32": ("<I", 4), "u16": ("<H", 2), "u8": ("<B", 1), "f32": ("<f", 4),
         "f64": ("<d", 8), "point": ("<2i", 8), "box": ("<4i", 16), "face": (None, 32),
         "var": ("<i", 4), "code": ("<I", 4), "ptr": ("<I", 4)}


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


class RecordError(Exception):
    pass


class Image:
    """The module's memory image as the host maps it (uninitialized data 0)."""

    def __init__(self, pe):
        self.pe = pe
        self.base = pe.OPTIONAL_HEADER.ImageBase

    def bytes(self, va, size, what):
        rva = va - self.base
        sec = section_of(self.pe, rva)
        if sec is None or rva + size > sec.VirtualAddress + max(sec.Misc_VirtualSize, sec.SizeOfRawData):
            raise RecordError(f"{what} at 0x{va:08x} ({size} bytes) lies outside the image's sections")
        data = self.pe.get_data(rva, size)
        return data + bytes(size - len(data))

    def writable(self, va, size, what, problems):
        """The host writes its own words into this record while it installs and
        draws the gauge: a read-only section faults inside the host."""
        sec = section_of(self.pe, va - self.base)
        if sec is not None and not sec.Characteristics & IMAGE_SCN_MEM_WRITE:
            section = sec.Name.rstrip(b"\0").decode("latin-1")
            problems.append(f"{what} at 0x{va:08x} ({size} bytes) lies in the read-only section {section}, "
                            "but the host writes its words into it")

    def string(self, va, what):
        out = b""
        while True:
            c = self.bytes(va + len(out), 1, what)
            if c == b"\0":
                return out.decode("latin-1")
            out += c
            if len(out) > 256:
                raise RecordError(f"{what} at 0x{va:08x} has no terminator within 256 bytes")


def decode(image, va, size, fields, what, problems, host_writes=True):
    """The named fields of a record, and a problem for every other non-zero byte
    (and for a record the host writes into that is not writable)."""
    raw = image.bytes(va, size, what)
    if host_writes:
        image.writable(va, size, what, problems)
    covered = bytearray(size)
    out = {}
    for name, offset, kind in fields:
        fmt, width = TYPES[kind]
        covered[offset:offset + width] = b"\1" * width
        if kind == "face":
            chunk = raw[offset:offset + 32]
            if b"\0" not in chunk:
                problems.append(f"{what}: field {name} (byte {offset}) has no terminator in 32 bytes")
            text, _, rest = chunk.partition(b"\0")
            if any(rest):
                problems.append(f"{what}: field {name} (byte {offset}): bytes after the terminator are not 0")
            out[name] = text.decode("latin-1")
            continue
        value = struct.unpack_from(fmt, raw, offset)
        value = list(value) if len(value) > 1 else value[0]
        if kind == "code":
            if value and not in_code(image.pe, value):
                problems.append(f"{what}: field {name} (byte {offset}) 0x{value:08x} does not point into code")
            value = value != 0
        out[name] = value
    for word in range(0, size, 4):
        stray = [i for i in range(word, min(word + 4, size)) if not covered[i] and raw[i]]
        if stray:
            found = int.from_bytes(raw[word:word + 4], "little")
            problems.append(f"{what}: host or unused word at byte {word}: expected 0, found 0x{found:08x}")
    return out


def rows(image, va, row, end, what, problems, count=None, host_writes=True):
    """Rows from `va`: `count` of them, or up to and including the end row."""
    size, fields = row
    found = []
    for i in range(count if count is not None else MAX_ROWS):
        r = decode(image, va + i * size, size, fields, f"{what} row {i + 1}", problems, host_writes)
        found.append(r)
        if count is None and end(r):
            return found
    if count is None:
        raise RecordError(f"{what}: no end row within {MAX_ROWS} rows")
    return found


def table_addresses(image, va, what):
    out = []
    for i in range(MAX_ROWS):
        (a,) = struct.unpack("<I", image.bytes(va + 4 * i, 4, what))
        if a == 0:
            return out
        out.append(a)
    raise RecordError(f"{what}: no null entry within {MAX_ROWS} entries")


def walk_elements(image, header_va, version, root_va, label, problems):
    """The element tree in draw order: an element before its children,
    children in list order."""
    kinds = ELEMENTS[version]
    out = []

    def visit(va, parent):
        if len(out) >= MAX_ELEMENTS:
            raise RecordError(f"gauge {label!r}: more than {MAX_ELEMENTS} elements")
        index = len(out) + 1
        (kind,) = struct.unpack("<i", image.bytes(va, 4, f"gauge {label!r} element {index}"))
        if kind not in kinds:
            raise RecordError(f"gauge {label!r} element {index}: field kind: {kind} is not a kind of version {version}")
        name, size, extra = kinds[kind]
        what = f"gauge {label!r} element {index} ({name})"
        e = decode(image, va, size, COMMON_FIELDS + extra, what, problems)
        e = {"index": index, "parent": parent, "kind": name, **{k: v for k, v in e.items() if k != "kind"}}
        if e.pop("gauge") != header_va:
            problems.append(f"{what}: field gauge does not hold the address of its gauge header")
        children = e.pop("children")
        failures = e["failures"]
        e["failures"] = None if failures == 0 else [
            [r["key"], r["action"]] for r in rows(image, failures, FAILURE_ROW, lambda r: r["key"] == 0,
                                                  f"{what} failure list", problems)]
        if e["failures"] is not None and e["failures"][-1] != [0, 0]:
            problems.append(f"{what}: failure end row is {e['failures'][-1]}, expected [0, 0]")
        if "table" in e:
            table = e["table"]
            if table == 0:
                e["table"] = None
            elif e["table_rows"] <= 0 or e["table_rows"] > MAX_ROWS:
                problems.append(f"{what}: field table_rows: {e['table_rows']} rows for a table")
                e["table"] = []
            else:
                e["table"] = [r["point"] + [r["value"]] for r in
                              rows(image, table, TABLE_ROW, None, f"{what} table", problems, e["table_rows"])]
        if "highlights" in e:
            h = e["highlights"]
            e["highlights"] = None if h == 0 else [
                [r["id"], r["first"], r["last"]] for r in
                rows(image, h, HIGHLIGHT_ROW, lambda r: r["id"] == 0, f"{what} highlight list", problems,
                     host_writes=False)]
            if e["highlights"] is not None and e["highlights"][-1] != [0, 0, 0]:
                problems.append(f"{what}: highlight end row is {e['highlights'][-1]}, expected [0, 0, 0]")
        kids = [] if children == 0 else table_addresses(image, children, f"{what} child list")
        e["children"] = len(kids)
        out.append(e)
        for k in kids:
            visit(k, index)

    visit(root_va, 0)
    return out


def walk_module(pe, name):
    """{"gauges": [...]} as the host reads them, and the problems on the way."""
    problems = []
    image = Image(pe)
    where = {s.name.decode(): image.base + s.address for s in pe.DIRECTORY_ENTRY_EXPORT.symbols if s.name}
    linkage = where["Linkage"]
    gauges = []
    for n, hva in enumerate(table_addresses(image, linkage + LINKAGE_TABLE, "Linkage gauge table")):
        what = f"gauge header {n + 1} (Linkage byte {LINKAGE_TABLE + 4 * n})"
        (version, name_va) = struct.unpack("<iI", image.bytes(hva, 8, what))
        if version not in ELEMENTS:
            raise RecordError(f"{what}: field version: expected 610 or 700, found {version}")
        label = image.string(name_va, f"{what} name") if name_va else f"#{n + 1}"
        what = f"gauge {label!r}"
        h = decode(image, hva, HEADER_SIZE, HEADER_FIELDS, f"{what} header", problems)
        g = {"name": label, "version": h["version"], "size": h["size"], "callback": h["callback"],
             "parameters": None if h["parameters"] == 0 else image.string(h["parameters"], f"{what} parameters")}
        if not all(h[r] for r in ROUTINES):
            problems.append(f"{what}: a routine word is null")
        if h["version"] == 610 and (h["mouse"] or h["callback"] or h["parameters"]):
            problems.append(f"{what}: a version-610 header names a mouse list, callback or parameter text")
        roots = table_addresses(image, h["elements"], f"{what} element list") if h["elements"] else []
        if len(roots) != 1:
            problems.append(f"{what}: field elements: {len(roots)} entries before the null one, expected 1")
        g["elements"] = walk_elements(image, hva, h["version"], roots[0], label, problems) if roots else []
        if h["mouse"]:
            g["mouse"] = [[r["kind"], r["box"], r["cursor"], r["help_id"], r["flags"], r["event"], r["function"]]
                          for r in rows(image, h["mouse"], MOUSE_ROW, lambda r: r["kind"] == MOUSE_END,
                                        f"{what} mouse list", problems)]
        else:
            g["mouse"] = None
        gauges.append(g)
    return {"gauges": gauges}, problems


def check_records(pe, name, exports):
    """Linkage, ImportTable and the gauge headers, read from the file's data."""
    problems = []
    base = pe.OPTIONAL_HEADER.ImageBase
    where = {s.name.decode(): base + s.address for s in exports.symbols if s.name}
    if set(where) != {"Linkage", "ImportTable"}:
        return problems  # reported above
    image = Image(pe)
    try:
        table = table_addresses(image, where["Linkage"] + LINKAGE_TABLE, "Linkage gauge table")
    except RecordError as e:
        return [str(e)]
    size = LINKAGE_TABLE + 4 * (len(table) + 1)
    link = decode(image, where["Linkage"], size, LINKAGE_FIELDS + [
        (f"gauge {i + 1}", LINKAGE_TABLE + 4 * i, "ptr") for i in range(len(table))], "Linkage", problems)
    if link["module_id"] != 0x13:
        problems.append(f"Linkage module id 0x{link['module_id']:x}, not 0x13")
    if not (link["init"] and link["deinit"]):
        problems.append("Linkage init or deinit routine is null")
    if any((link["flags"], link["priority"], link["version"])):
        problems.append("Linkage flags, priority and version are not 0")
    if len(table) != GAUGE_COUNTS[name]:
        problems.append(f"Linkage gauge table holds {len(table)} entries before the null one, "
                        f"expected {GAUGE_COUNTS[name]}")
    if words_at(pe, where["ImportTable"], IMPORT_TABLE_SIZE // 4) != [0x0F, 0, 0, 0]:
        problems.append("ImportTable is not (0x0F, null), (0, null)")
    headers = []
    for n, va in enumerate(table):
        found = []  # the host words are the record check's (--records)
        try:
            h = decode(image, va, HEADER_SIZE, HEADER_FIELDS, f"gauge header {n + 1}", found)
        except RecordError as e:
            problems.append(str(e))
            continue
        problems += [p for p in found if "into code" in p]
        label = string_at(pe, h["name"]) if section_of(pe, h["name"] - base) else f"#{n + 1}"
        headers.append((label, h))
        if h["version"] != HEADER_VERSIONS[name]:
            problems.append(f"gauge {label!r}: header version {h['version']}, not {HEADER_VERSIONS[name]}")
        if not all(h[r] for r in ROUTINES):
            problems.append(f"gauge {label!r}: a routine word is null or does not point into code")
    if name in GAUGE_TABLES:
        found = [(label, h["version"], h["size"]) for label, h in headers]
        if found != GAUGE_TABLES[name]:
            problems.append(f"gauge table {found}, expected {GAUGE_TABLES[name]}")
        for (label, h), va in zip(headers, table):
            # Version 610: no mouse list, gauge callback or parameter text in
            # the header; every word past the default size word is 0.
            words = words_at(pe, va, HEADER_SIZE // 4)
            if h["version"] == 610 and any(words[10:11] + words[12:]):
                problems.append(f"gauge {label!r}: words 10 and 12 to {HEADER_SIZE // 4 - 1} are not all 0")
            if h["version"] == 610 and words_at(pe, h["elements"], 2)[1] != 0:
                problems.append(f"gauge {label!r}: element list holds more than the face")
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


def report(name, problems, ok_text):
    """Prints a module's verdict; 1 if it failed."""
    print(f"FAIL {name}" if problems else f"ok   {name} ({ok_text()})")
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


def check_files(bin_dir):
    failed = 0
    for name, description in MODULES.items():
        imports, problems = check(os.path.join(bin_dir, name), description)
        failed += report(name, problems, lambda: f"imports {', '.join(imports)}")
    return finish("pe checks", len(MODULES) - failed, failed)


# ---------------------------------------------------------------------------
# The records against the reviewed dump and against the native bench.

def compare_gauge(g, want, problems):
    """The first differences between a decoded gauge and its expected form."""
    label = g["name"]
    for field in ("version", "size", "callback", "parameters"):
        if g[field] != want[field]:
            problems.append(f"gauge {label!r}: header field {field}: expected {want[field]!r}, found {g[field]!r}")
    if len(g["elements"]) != len(want["elements"]):
        problems.append(f"gauge {label!r}: {len(g['elements'])} elements, expected {len(want['elements'])}")
    for e, w in zip(g["elements"], want["elements"]):
        for field in dict.fromkeys(list(w) + list(e)):
            if e.get(field) != w.get(field):
                problems.append(f"gauge {label!r} element {w['index']} ({w['kind']}): field {field}: "
                                f"expected {w.get(field)!r}, found {e.get(field)!r}")
                break
    if (g["mouse"] is None) != (want["mouse"] is None):
        problems.append(f"gauge {label!r}: mouse list {'absent' if g['mouse'] is None else 'present'}, expected "
                        f"{'absent' if want['mouse'] is None else 'present'}")
    elif g["mouse"] is not None:
        names = [f for f, _, _ in MOUSE_ROW[1]]
        if len(g["mouse"]) != len(want["mouse"]):
            problems.append(f"gauge {label!r}: {len(g['mouse'])} mouse rows, expected {len(want['mouse'])}")
        for i, (r, w) in enumerate(zip(g["mouse"], want["mouse"])):
            for field, a, b in zip(names, r, w):
                if a != b:
                    problems.append(f"gauge {label!r} mouse row {i + 1}: field {field}: expected {b!r}, found {a!r}")
                    break


def golden_text(decoded):
    """One line per header, element and mouse row, so that a change reads as a diff."""
    lines = ["{"]
    for m, (name, gauges) in enumerate(decoded.items()):
        lines.append(f' {json.dumps(name)}: [')
        for i, g in enumerate(gauges):
            head = {k: g[k] for k in ("name", "version", "size", "callback", "parameters")}
            lines.append("  " + json.dumps(head)[:-1] + ', "elements": [')
            lines.append(",\n".join("   " + json.dumps(e) for e in g["elements"]))
            if g["mouse"] is None:
                lines.append('  ], "mouse": null}' + ("," if i + 1 < len(gauges) else ""))
            else:
                lines.append('  ], "mouse": [')
                lines.append(",\n".join("   " + json.dumps(r) for r in g["mouse"]))
                lines.append("  ]}" + ("," if i + 1 < len(gauges) else ""))
        lines.append(" ]" + ("," if m + 1 < len(decoded) else ""))
    lines.append("}")
    return "\n".join(lines) + "\n"


def mouse_targets(mouse):
    """For each reachable child row: (row index, point, cursor, help id, event, function).

    A child's box is relative to its parent's; the outermost parent (0, 0, 0,
    0) is the whole gauge. The point chosen lies in the child's box and in every
    enclosing parent's, and in no earlier child that could take the click.
    """
    placed = []  # (row, absolute box, enclosing boxes, help ids on the way)
    stack = []
    for i, (kind, box, cursor, help_id, flags, event, function) in enumerate(mouse):
        origin = stack[-1][0] if stack else (0, 0, 0, 0)
        absolute = (origin[0] + box[0], origin[1] + box[1], box[2], box[3])
        if kind == MOUSE_PARENT:
            whole = not stack and box == [0, 0, 0, 0]
            stack.append((absolute, None if whole else absolute, help_id))
        elif kind == MOUSE_CHILD:
            placed.append((i, absolute, [s[1] for s in stack if s[1]], [s[2] for s in stack], mouse[i]))
        elif kind == MOUSE_END_PARENT and stack:
            stack.pop()

    def inside(b, p):
        return b[0] <= p[0] < b[0] + b[2] and b[1] <= p[1] < b[1] + b[3]

    def takes(entry, p):
        return inside(entry[1], p) and all(inside(b, p) for b in entry[2])

    out = []
    for n, entry in enumerate(placed):
        i, (x, y, w, h), _, helps, row = entry
        candidates = [(x + w * a // 4, y + h * b // 4) for a in (2, 1, 3, 0) for b in (2, 1, 3, 0)]
        point = next((p for p in candidates if takes(entry, p) and not any(takes(e, p) for e in placed[:n])), None)
        if point is None:
            continue
        help_id = next((hid for hid in reversed(helps + [row[3]]) if hid), 0)
        out.append((i, point, row[2], help_id, row[5], row[6]))
    return out


def bench_script(gauges):
    """The bench script and, per printed line, what it answers."""
    lines, answers = ["gauges"], ["gauges"]
    for n, g in enumerate(gauges):
        lines.append(f'show "{g["name"]}"')
        answers.append(None)
    lines.append("update")
    for n, g in enumerate(gauges):
        lines.append(f"state {n + 1}")
        answers.append(("state", n))
    for n, g in enumerate(gauges):
        for target in mouse_targets(g["mouse"] or []):
            i, (x, y) = target[0], target[1]
            flags = g["mouse"][i][4] or 0x20000000
            lines += [f"help {n + 1} {x} {y}", f"click {n + 1} {x} {y} 0x{flags:x}", "events"]
            answers += [("help", n, target), ("click", n, target), ("events", n, target)]
    return "\n".join(lines) + "\n", answers


def compare_bench(module, gauges, native_bin, problems):
    so = os.path.join(native_bin, os.path.splitext(module)[0] + ".so")
    script, answers = bench_script(gauges)
    p = subprocess.run([os.path.join(native_bin, "panelhost"), so, "-"], input=script, capture_output=True,
                       text=True, timeout=120)
    if p.returncode != 0:
        problems.append(f"{module}: the native bench exits {p.returncode}: {p.stderr.strip()}")
        return
    out = [json.loads(line) for line in p.stdout.splitlines()]
    if len(out) != len(answers):
        problems.append(f"{module}: the native bench printed {len(out)} lines, expected {len(answers)}")
        return
    for got, what in zip(out, answers):
        if what == "gauges":
            table = [{k: g[k] for k in ("name", "version", "size", "callback")} for g in gauges]
            for n, (b, f) in enumerate(zip(got["gauges"], table)):
                if b != f:
                    problems.append(f"{module}: gauge table entry {n + 1}: the bench reads {b}, the file holds {f}")
            if len(got["gauges"]) != len(table):
                problems.append(f"{module}: the bench reads {len(got['gauges'])} gauges, the file holds {len(table)}")
        elif what is None:
            continue
        elif what[0] == "state":
            compare_state(gauges[what[1]], got["elements"], problems)
        else:
            compare_mouse(gauges[what[1]]["name"], what[0], what[2], got, problems)


def compare_state(g, state, problems):
    label = g["name"]
    if len(state) != len(g["elements"]):
        problems.append(f"gauge {label!r}: the bench draws {len(state)} elements, the file's tree holds "
                        f"{len(g['elements'])}")
    for s, e in zip(state, g["elements"]):
        what = f"gauge {label!r} element {e['index']}"
        if s["kind"] != e["kind"]:
            problems.append(f"{what}: field kind: the bench reads {s['kind']!r}, the file holds {e['kind']!r}")
            continue
        if s["bitmap"] != e["bitmap"]:
            problems.append(f"{what} ({e['kind']}): field bitmap: the bench reads {s['bitmap']}, "
                            f"the file holds {e['bitmap']}")
        # The bench reports the flags after the element's callbacks, which may
        # set or clear the hidden bit; without a callback they are the record's.
        callbacks = any(v for k, v in e.items() if k.endswith("callback"))
        mask = ~IMAGE_HIDDEN & 0xFFFFFFFF if callbacks else 0xFFFFFFFF
        if s["flags"] & mask != e["image_flags"] & mask:
            problems.append(f"{what} ({e['kind']}): field image_flags: the bench reads 0x{s['flags']:x}, "
                            f"the file holds 0x{e['image_flags']:x}")


def compare_mouse(label, what, target, got, problems):
    i, (x, y), cursor, help_id, event, function = target
    where = f"gauge {label!r} mouse row {i + 1} (point {x}, {y})"
    if what == "help":
        if (got["help"], got["cursor"]) != (help_id, cursor):
            problems.append(f"{where}: help id and cursor: the bench reads ({got['help']:#x}, {got['cursor']}), "
                            f"the file holds ({help_id:#x}, {cursor})")
    elif what == "click":
        want = {"hit": "function" if function else "event", "row": i}
        if {"hit": got["hit"], "row": got["row"]} != want:
            problems.append(f"{where}: click: the bench reads {got}, the file holds {want}")
    elif what == "events" and not function:
        want = [{"event": event, "value": 0}] if event else []
        if got["events"] != want:
            problems.append(f"{where}: key event: the bench sends {got['events']}, the file holds {want}")


def check_all_records(bin_dir, native_bin, regenerate):
    decoded, failed = {}, 0
    expected = None
    if not regenerate:
        with open(GOLDEN) as f:
            expected = json.load(f)
    for module in MODULES:
        problems = []
        pe = pefile.PE(os.path.join(bin_dir, module))
        try:
            found, problems = walk_module(pe, module)
        except RecordError as e:
            problems.append(str(e))
            found = None
        if found is not None:
            decoded[module] = found
            if expected is not None:
                want = {g["name"]: g for g in expected.get(module, [])}
                names = [g["name"] for g in found["gauges"]]
                before = len(problems)
                if names != list(want):
                    problems.append(f"gauge table {names}, expected {list(want)}")
                for g in found["gauges"]:
                    if g["name"] in want:
                        compare_gauge(g, want[g["name"]], problems)
                if len(problems) > before:
                    problems.append(f"{os.path.basename(GOLDEN)} differs; regenerate: {regenerate_command()}")
            compare_bench(module, found["gauges"], native_bin, problems)
        failed += report(module, problems, lambda: f"{len(found['gauges'])} gauges, "
                         f"{sum(len(g['elements']) for g in found['gauges'])} elements")
    regenerated = None
    if regenerate:
        text = golden_text({m: d["gauges"] for m, d in decoded.items()})
        with open(GOLDEN) as f:
            current = f.read()
        if text != current:
            with open(GOLDEN, "w") as f:
                f.write(text)
            regenerated = f"rewrote {GOLDEN}: review the diff and run again without --regenerate"
        else:
            regenerated = f"{GOLDEN} is current, left alone: run again without --regenerate"
    return finish("record checks", len(MODULES) - failed, failed, regenerated=regenerated)


def main():
    args = sys.argv[1:]
    if args and args[0] == "--records":
        regenerate = "--regenerate" in args
        rest = [a for a in args[1:] if a != "--regenerate"]
        return check_all_records(rest[0], rest[1], regenerate)
    return check_files(args[0])


if __name__ == "__main__":
    sys.exit(main())
