#!/usr/bin/env python3
"""Module files that are no loadable module: panelhost says what is wrong (one
message, exit 3), never dies of a signal or reads past a record.

  module_files.py --bin NATIVE_BIN --odd ONE_BYTE.so ENDLESS.so
  module_files.py --bin NATIVE_BIN --wine WINDOWS_BIN      (inside a Wine session)

Natively: copies of Vandor_Gauges.so cut short at several lengths, an empty
file, a folder, a Windows module, a 32-bit ELF header, and modules whose
Linkage symbol is one byte or whose gauge table has no end within it. Under
Wine, panelhost.exe with copies of Vandor_Gauges.gau cut short, a 64-bit
machine word, a program instead of a DLL, a native module, a folder, and a
.gau whose imported DLL is missing; and a script that is a folder.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def native_cases(bin_dir, odd, tmp):
    so = open(os.path.join(bin_dir, "Vandor_Gauges.so"), "rb").read()
    elf32 = bytearray(so)
    elf32[4] = 1
    cases = [
        ("cut_inside_elf_header", write(f"{tmp}/a.so", so[:40]), "the file is cut short: the ELF header ends at byte 64"),
        ("cut_at_4096", write(f"{tmp}/b.so", so[:4096]), "the file is cut short: "),
        ("cut_at_half", write(f"{tmp}/c.so", so[: len(so) // 2]), "the file is cut short: "),
        ("cut_by_one_byte", write(f"{tmp}/d.so", so[:-1]), "the file is cut short: "),
        ("empty", write(f"{tmp}/e.so", b""), "the file is empty"),
        ("folder", tmp, "it is a folder"),
        ("windows_module", write(f"{tmp}/f.gau", b"MZ" + bytes(200)), "it is a Windows module"),
        ("elf_32_bit", write(f"{tmp}/g.so", bytes(elf32)), "it is a 32-bit module"),
        ("linkage_of_one_byte", odd[0], "its Linkage record holds 1 bytes, fewer than the"),
        ("gauge_table_without_end", odd[1], "its gauge table has no null end within the"),
    ]
    return [os.path.join(bin_dir, "panelhost")], cases


def wine_cases(wine_dir, bin_dir, tmp):
    gau = open(os.path.join(wine_dir, "Vandor_Gauges.gau"), "rb").read()
    pe = int.from_bytes(gau[0x3C:0x40], "little")
    amd64 = bytearray(gau)
    amd64[pe + 4 : pe + 6] = (0x8664).to_bytes(2, "little")
    missing_dll = gau.replace(b"dsound.dll", b"dsounq.dll")
    assert missing_dll != gau
    cases = [
        ("cut_inside_mz_header", write(f"{tmp}/a.gau", gau[:40]), "the file is cut short: the MZ header"),
        ("cut_at_1024", write(f"{tmp}/b.gau", gau[:1024]), "the file is cut short: a section ends at byte"),
        ("cut_at_half", write(f"{tmp}/c.gau", gau[: len(gau) // 2]), "the file is cut short: a section"),
        ("cut_by_one_byte", write(f"{tmp}/d.gau", gau[:-1]), "the file is cut short: a section"),
        ("empty", write(f"{tmp}/e.gau", b""), "the file is empty"),
        ("folder", tmp, "it is a folder"),
        ("missing", f"{tmp}/none.gau", "no such file"),
        ("machine_amd64", write(f"{tmp}/f.gau", bytes(amd64)), "it is not a 32-bit module (machine 0x8664"),
        ("program", os.path.join(wine_dir, "panelhost.exe"), "it is a program, not a DLL"),
        ("native_module", os.path.join(bin_dir, "Vandor_Gauges.so"), "it is a native module (ELF)"),
        ("imported_dll_missing", write(f"{tmp}/g.gau", missing_dll), "not found: the file, or a DLL it needs (Windows error 126)"),
        # Not a module file, but read the same way: a script that is a folder.
        ("script_is_folder", [os.path.join(wine_dir, "Vandor_Gauges.gau"), tmp], "cannot read script " + tmp + ": it is a folder"),
    ]
    return ["wine", os.path.join(wine_dir, "panelhost.exe")], cases


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--odd", nargs=2)
    p.add_argument("--wine")
    a = p.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        host, cases = wine_cases(a.wine, a.bin, tmp) if a.wine else native_cases(a.bin, a.odd, tmp)
        for name, path, fragment in cases:
            args = path if isinstance(path, list) else [path, "-"]
            r = subprocess.run(host + args, input=b"gauges\n", capture_output=True, timeout=60)
            err = r.stderr.decode("utf-8", "replace")
            lines = [l for l in err.splitlines() if l.strip()]
            wanted = 2 if name == "script_is_folder" else 3
            if r.returncode != wanted or fragment not in err or len(lines) != 1 or r.stdout:
                failures.append(f"{name}: exit {r.returncode}, stderr {err!r}, wanted exit {wanted} and {fragment!r}")
            else:
                print(f"ok   {name}: {lines[0]}")
    for f in failures:
        print("FAIL " + f)
    print(f"module files: {len(cases) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
