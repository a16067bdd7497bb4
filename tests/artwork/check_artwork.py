#!/usr/bin/env python3
"""Checks of the modules' artwork and recordings.

  check_artwork.py reproducible GENERATOR BITMAP_DIR
      a fresh run of the generator gives exactly the committed files
  check_artwork.py pixels BITMAP_DIR SIZES
      sizes and depths, the colour-key rules, and the points that the records fix
  check_artwork.py recordings LIST
      the WAVE resources: RIFF form, format and sample byte counts
  check_artwork.py native LIST MODULE.so
      the native module serves every listed resource, bitmaps as packed DIBs
  check_artwork.py pe LIST MODULE.gau SIZES
      the same bytes in the Windows module, read with pefile
"""
import ctypes
import filecmp
import os
import shlex
import struct
import subprocess
import sys
import tempfile

TRANSPARENT = (0, 0, 0)
WINDOW = (1, 1, 1)
BMP_FILE_HEADER = 14


# --- Reading -------------------------------------------------------------------

def read_list(path):
    base = os.path.dirname(os.path.abspath(path))
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = shlex.split(line, comments=True)
            if words and words[0] in ("BITMAP", "WAVE"):
                entries.append((words[0], int(words[1]), os.path.join(base, words[2])))
    return entries


def read_sizes(path):
    """{id: (width, height, bits)} of the "BITMAP ID W H BITS" lines of the
    sizes table that `artwork --geometry` makes from the gauges' geometry
    headers."""
    sizes = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words and words[0] == "BITMAP":
                i, w, h, b = map(int, words[1:])
                sizes[i] = (w, h, b)
    return sizes


def read_points(path):
    """(bitmap, x, y, kind, why) of the "POINT ID X Y KIND WHY" lines of the
    sizes table: points that the records fix. A kind may be of two words
    ("not red"): the longest of KINDS that begins the rest of the line is
    taken."""
    points = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split(maxsplit=4)
            if words and words[0] == "POINT":
                rest = words[4].strip()
                kind = max((k for k in KINDS if rest.startswith(k + " ")), key=len, default=rest.split()[0])
                points.append((int(words[1]), int(words[2]), int(words[3]), kind, rest[len(kind):].strip()))
    return points


class Bitmap:
    """A decoded BMP file (or packed DIB): width, height, bits and RGB pixels."""

    def __init__(self, data, packed=False):
        if not packed:
            if data[:2] != b"BM":
                raise ValueError("not a BMP file")
            data = data[BMP_FILE_HEADER:]
        (size, self.width, height, planes, self.bits, compression, _, _, _, used, _) = struct.unpack_from(
            "<IiiHHIIiiII", data)
        if size != 40 or planes != 1 or compression != 0 or height <= 0:
            raise ValueError("not a bottom-up BITMAPINFOHEADER DIB")
        self.height = height
        colours = used or (1 << self.bits if self.bits <= 8 else 0)
        palette = [tuple(data[40 + 4 * i + 2 - k] for k in range(3)) for i in range(colours)]
        row_bytes = (self.width * self.bits + 31) // 32 * 4
        start = 40 + 4 * colours
        self.rows = []
        for y in range(height):
            row = data[start + (height - 1 - y) * row_bytes:][:row_bytes]
            if self.bits == 24:
                pixels = [(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(self.width)]
            elif self.bits == 8:
                pixels = [palette[row[x]] for x in range(self.width)]
            elif self.bits == 4:
                pixels = [palette[(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 15] for x in range(self.width)]
            else:
                raise ValueError(f"{self.bits} bits per pixel")
            self.rows.append(pixels)

    def at(self, x, y):
        return self.rows[y][x]

    def colours(self):
        return {c for row in self.rows for c in row}

    def box_of(self, test, x0=0, y0=0, x1=None, y1=None):
        """Bounding box (x_min, y_min, x_max, y_max) of the pixels that pass `test` within a region."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        xs, ys = [], []
        for y in range(y0, y1):
            for x in range(x0, x1):
                if test(self.rows[y][x]):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def load_bitmaps(folder):
    bitmaps = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".bmp"):
            with open(os.path.join(folder, name), "rb") as f:
                bitmaps[int(name.split("_")[0])] = Bitmap(f.read())
    return bitmaps


# --- Pixel rules ---------------------------------------------------------------

def is_mark(c):
    """A scale mark: white or red, well apart from the dark face."""
    return max(c) >= 170


KINDS = {
    "clear": lambda c: c == TRANSPARENT,
    "window": lambda c: c == WINDOW,
    "seen": lambda c: c not in (TRANSPARENT, WINDOW),
    "mark": is_mark,
    "red": lambda c: c[0] >= 150 and c[1] < 100 and c[2] < 100,
    "yellow": lambda c: c[0] >= 180 and c[1] >= 140 and c[2] < 120,
    "orange": lambda c: c[0] >= 180 and 60 <= c[1] < 180 and c[2] < 90,
    "white": lambda c: min(c) >= 200,
    "dark": lambda c: c != TRANSPARENT and max(c) < 60,
    "not red": lambda c: c != TRANSPARENT and not (c[0] >= 150 and c[1] < 100 and c[2] < 100),
    "green": lambda c: c[1] >= 180 and c[1] >= c[0] + 40 and c[1] >= c[2] + 40,
    "unlit": lambda c: c != TRANSPARENT and max(c) < 130,
    "blue": lambda c: c[2] >= 150 and c[2] >= c[0] + 60,
    "light": lambda c: min(c) >= 140,
    "shown": lambda c: c != TRANSPARENT,
}

# (bitmap, kind, region (x0, y0, x1, y1), expected box, tolerance in x): where
# the pixels of a kind lie, e.g. a mask's windows.
BOXES = [
    (1051, "window", (0, 0, 158, 60), (68, 30, 91, 45), 0),
    (1051, "window", (0, 60, 158, 158), (23, 110, 94, 145), 1),
    (421, "window", (0, 0, 165, 123), (1, 1, 163, 121), 0),
    (441, "window", (0, 0, 165, 123), (1, 1, 163, 121), 0),
    (431, "shown", (0, 0, 129, 97), (0, 1, 128, 96), 128),
    (440, "yellow", (0, 0, 186, 177), (50, 91, 134, 101), 0),
    (420, "white", (60, 80, 126, 100), (60, 88, 125, 89), 0),
    (1261, "window", (0, 0, 20, 20), (0, 0, 19, 19), 0),
    (1170, "red", (100, 70, 130, 100), (108, 80, 119, 93), 1),
    (1241, "shown", (0, 0, 77, 44), (2, 2, 74, 41), 0),
    (1241, "white", (0, 0, 77, 44), (38, 2, 38, 39), 0),
    (261, "shown", (0, 0, 186, 177), (27, 24, 159, 156), 1),
]

# (bitmap, kind, axis, across, [(from, to, centre)], tolerance): labels that
# the host's travel puts under a window or a lubber line. The ink of `kind`
# between `from` and `to` along the axis, and within `across` (from, to) the
# other way, must be centred on `centre` (in pixel edges: the middle of
# pixel n is n + 0.5).
ALTIMETER_STRIP_STEP = (431 - 20) / 34


def compass_x(heading):
    """Strip x under the lubber line (column 38) over the 415 pixels of travel, 360 at the left end."""
    return 38.5 + (360 - heading) / 360 * 415


CENTRES = [
    (1260, "mark", "y", (0, 22), [(round(10 + k * ALTIMETER_STRIP_STEP) - 5, round(10 + k * ALTIMETER_STRIP_STEP) + 5,
                                   10 + k * ALTIMETER_STRIP_STEP) for k in range(35)], 0.75),
    (1240, "mark", "x", (0, 26), [(round(compass_x(h)) - 14, round(compass_x(h)) + 14, compass_x(h))
                                  for h in range(360, -1, -30)], 0.75),
]

# (strip, mask): counter drums of eleven 12-pixel cells, each figure within
# its own cell, the last cell the first one again; the mask one cell of window.
DRUMS = [(490, 491), (1000, 1001), (1010, 1011)]
DRUM_CELL, DRUM_CELLS = 12, 11


def drum_problems(strip, mask):
    problems = []
    if (strip.height, mask.height, mask.width) != (DRUM_CELL * DRUM_CELLS, DRUM_CELL, strip.width):
        return ["strip and mask do not make eleven cells under a one-cell window"]
    if mask.colours() != {WINDOW}:
        problems.append("mask is not one whole window")
    for k in range(DRUM_CELLS):
        top = k * DRUM_CELL
        ground = strip.at(0, top)
        figure = strip.box_of(lambda c: c != ground, 0, top, strip.width, top + DRUM_CELL)
        if figure is None or figure[1] == top or figure[3] == top + DRUM_CELL - 1:
            problems.append(f"cell {k}: figure {figure} does not stand inside rows {top}-{top + DRUM_CELL - 1}")
    if strip.rows[:DRUM_CELL] != strip.rows[-DRUM_CELL:]:
        problems.append("the last cell differs from the first")
    return problems


# (first picture, axis, direction): a trim wheel's six pictures are successive
# phases of one turning wheel, each the one before moved a little along the
# axis (+1: right or down, -1: left or up), the sixth turning on to the first.
WHEELS = [(1441, "x", 1), (1481, "y", -1)]
WHEEL_PHASES = 6


def wheel_profile(b, axis):
    """Brightness along the wheel's motion, through the middle of its rim, over its middle part."""
    box = b.box_of(KINDS["shown"])
    middle = (box[1] + box[3]) // 2 if axis == "x" else (box[0] + box[2]) // 2
    lo, hi = (box[0], box[2]) if axis == "x" else (box[1], box[3])
    centre, half = (lo + hi) // 2, (hi - lo) // 6
    at = (lambda t: b.at(t, middle)) if axis == "x" else (lambda t: b.at(middle, t))
    return [sum(at(t)) for t in range(centre - half - 6, centre + half + 7)]


def wheel_problems(pictures, axis, direction):
    problems = []
    for k in range(WHEEL_PHASES):
        p, q = wheel_profile(pictures[k], axis), wheel_profile(pictures[(k + 1) % WHEEL_PHASES], axis)
        errors = {s: sum((q[t] - p[t - s]) ** 2 for t in range(6, len(q) - 6)) for s in range(-5, 6)}
        best = min(errors, key=errors.get)
        if not 1 <= best * direction <= 3:
            problems.append(f"picture {k + 2 if k < 5 else 1} lies {best} pixels from the one before along {axis}")
    return problems


# Masks that carry painted parts besides the window.
PAINTED_MASKS = {431, 261, 1241}
# Pictures that fill their whole frame: nothing in them is transparent.
OPAQUE = {10, 190, 200, 210, 340, 1020, 1060, 1170, 1210, 1230, 1240, 1250, 1260, 1340}


def check_pixels(folder, sizes_path):
    sizes = read_sizes(sizes_path)
    bitmaps = load_bitmaps(folder)
    problems = []
    for i, b in bitmaps.items():
        if i not in sizes:
            problems.append(f"{i}: not a bitmap of the modules")
        elif (b.width, b.height, b.bits) != sizes[i]:
            problems.append(f"{i}: {b.width}x{b.height}x{b.bits}, expected {'x'.join(map(str, sizes[i]))}")
        colours = b.colours()
        is_mask = i + 1 not in bitmaps and i - 1 in bitmaps and WINDOW in colours and i not in (41,)
        if is_mask and i not in PAINTED_MASKS and not colours <= {TRANSPARENT, WINDOW}:
            problems.append(f"{i}: a mask with colours other than (0,0,0) and (1,1,1)")
        if not is_mask and WINDOW in colours:
            problems.append(f"{i}: RGB (1,1,1) outside a mask")
        if i in OPAQUE and TRANSPARENT in colours:
            problems.append(f"{i}: pure black in a picture that must be seen whole")
    points = read_points(sizes_path)
    for i, x, y, kind, why in points:
        if i not in bitmaps:
            continue
        c = bitmaps[i].at(x, y)
        if not KINDS[kind](c):
            problems.append(f"{i} at ({x}, {y}), {why}: {c} is not {kind}")
    for i, kind, region, want, tolerance in BOXES:
        if i not in bitmaps:
            continue
        got = bitmaps[i].box_of(KINDS[kind], *region)
        ok = got is not None and got[1] == want[1] and got[3] == want[3] and all(
            abs(got[k] - want[k]) <= tolerance for k in (0, 2))
        if not ok:
            problems.append(f"{i}: {kind} pixels within {got} in {region}, expected {want} (x within {tolerance})")
    for i, kind, axis, across, bands, tolerance in CENTRES:
        if i not in bitmaps:
            continue
        b = bitmaps[i]
        for lo, hi, want in bands:
            region = (across[0], lo, across[1], hi) if axis == "y" else (lo, across[0], hi, across[1])
            got = b.box_of(KINDS[kind], *region)
            middle = None if got is None else (got[1] + got[3] + 1) / 2 if axis == "y" else (got[0] + got[2] + 1) / 2
            if middle is None or abs(middle - want) > tolerance:
                problems.append(f"{i}: {kind} ink of {axis} {lo}..{hi} centred on {middle}, expected {want:.2f}")
    for first, axis, direction in WHEELS:
        if all(first + k in bitmaps for k in range(WHEEL_PHASES)):
            pictures = [bitmaps[first + k] for k in range(WHEEL_PHASES)]
            problems += [f"{first}: {p}" for p in wheel_problems(pictures, axis, direction)]
    for i, m in DRUMS:
        if i in bitmaps and m in bitmaps:
            problems += [f"{i}: {p}" for p in drum_problems(bitmaps[i], bitmaps[m])]
    missing = sorted(set(sizes) & {i for i, *_ in points} - set(bitmaps))
    if missing:
        problems.append(f"bitmaps with fixed points not drawn: {missing}")
    return problems


# --- Recordings ----------------------------------------------------------------

SAMPLE_BYTES = {60: 11322, 70: 9950, 80: 10226, 90: 10020, 100: 9570, 110: 9586, 120: 9893, 130: 5442,
                140: 4468, 150: 4531, 160: 3273, 170: 5099, 180: 6095}


def wave_problems(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return ["not a RIFF WAVE file"]
    if struct.unpack_from("<I", data, 4)[0] != len(data) - 8:
        return ["RIFF size does not match the file"]
    chunks, at = [], 12
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        chunks.append((cid, data[at + 8:at + 8 + size]))
        at += 8 + size + (size & 1)
    if at != len(data):
        return ["chunks do not end with the file"]
    names = [c for c, _ in chunks]
    if names != [b"fmt ", b"data"]:
        return [f"chunks {names}, expected exactly 'fmt ' and 'data'"]
    fmt = chunks[0][1]
    if len(fmt) != 16:
        return [f"'fmt ' of {len(fmt)} bytes, expected 16"]
    tag, channels, rate, per_second, align, bits = struct.unpack("<HHIIHH", fmt)
    if (tag, channels, rate, per_second, align, bits) != (1, 1, 11025, 11025, 1, 8):
        return [f"format {(tag, channels, rate, per_second, align, bits)}, expected PCM mono 11025 Hz 8 bits"]
    return [], len(chunks[1][1])


def check_recordings(list_path):
    problems = []
    waves = {rid: path for kind, rid, path in read_list(list_path) if kind == "WAVE"}
    if sorted(waves) != sorted(SAMPLE_BYTES):
        problems.append(f"WAVE resources {sorted(waves)}, expected {sorted(SAMPLE_BYTES)}")
    for rid, path in sorted(waves.items()):
        with open(path, "rb") as f:
            result = wave_problems(f.read())
        if isinstance(result, list):
            problems += [f"WAVE {rid}: {p}" for p in result]
            continue
        if result[1] != SAMPLE_BYTES.get(rid):
            problems.append(f"WAVE {rid}: {result[1]} sample bytes, expected {SAMPLE_BYTES.get(rid)}")
    return problems


# --- The modules' resources ------------------------------------------------------

def resource_bytes(kind, path):
    with open(path, "rb") as f:
        data = f.read()
    return data[BMP_FILE_HEADER:] if kind == "BITMAP" else data


class NativeResource(ctypes.Structure):
    _fields_ = [("type", ctypes.c_char_p), ("id", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("size", ctypes.c_uint)]


def check_native(list_path, module):
    lib = ctypes.CDLL(os.path.abspath(module))
    table = ctypes.cast(lib.NativeResources, ctypes.POINTER(NativeResource))
    served, i = {}, 0
    while table[i].type is not None:
        r = table[i]
        served[(r.type.decode(), r.id)] = ctypes.string_at(r.data, r.size)
        i += 1
    problems = []
    entries = read_list(list_path)
    for kind, rid, path in entries:
        got = served.get((kind, rid))
        if got is None:
            problems.append(f"{kind} {rid}: not served")
        elif got != resource_bytes(kind, path):
            problems.append(f"{kind} {rid}: served bytes differ from {os.path.basename(path)}")
    if len(served) != len(entries):
        problems.append(f"{len(served)} resources served, {len(entries)} listed")
    return problems


def check_pe(list_path, module, sizes_path):
    import pefile
    sizes = read_sizes(sizes_path)
    pe = pefile.PE(module)
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for rtype in directory.entries if directory else []:
        tname = str(rtype.name) if rtype.name is not None else rtype.id
        for rid in rtype.directory.entries:
            for lang in rid.directory.entries:
                d = lang.data.struct
                found[(tname, rid.id)] = pe.get_data(d.OffsetToData, d.Size)
    problems = []
    for kind, rid, path in read_list(list_path):
        key = (2, rid) if kind == "BITMAP" else ("WAVE", rid)
        got = found.get(key)
        if got is None:
            problems.append(f"{kind} {rid}: not in {os.path.basename(module)}")
            continue
        if got != resource_bytes(kind, path):
            problems.append(f"{kind} {rid}: bytes differ from {os.path.basename(path)}")
        if kind == "BITMAP":
            b = Bitmap(got, packed=True)
            if (b.width, b.height, b.bits) != sizes.get(rid):
                problems.append(f"BITMAP {rid}: {b.width}x{b.height}x{b.bits}, expected {sizes.get(rid)}")
    return problems


# --- The generator ---------------------------------------------------------------

def build_folder(path):
    """The CMake build folder that holds PATH (its CMakeCache.txt), or None."""
    here = os.path.dirname(os.path.abspath(path))
    while not os.path.exists(os.path.join(here, "CMakeCache.txt")):
        if os.path.dirname(here) == here:
            return None
        here = os.path.dirname(here)
    return here


def check_reproducible(generator, folder):
    build = build_folder(generator)
    update = shlex.join(["cmake", "--build", build, "--target", "artwork_update"]) if build else \
        "cmake --build BUILD --target artwork_update"
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([generator, fresh], check=True)
        ours = sorted(f for f in os.listdir(folder) if f.endswith(".bmp"))
        theirs = sorted(f for f in os.listdir(fresh) if f.endswith(".bmp"))
        problems = []
        if ours != theirs:
            problems.append(f"committed only: {sorted(set(ours) - set(theirs))}; "
                            f"generated only: {sorted(set(theirs) - set(ours))}; regenerate: {update}")
        for name in sorted(set(ours) & set(theirs)):
            if not filecmp.cmp(os.path.join(folder, name), os.path.join(fresh, name), shallow=False):
                problems.append(f"{name}: the generator now draws it differently; regenerate: {update}")
        return problems


def main(argv):
    commands = {
        "reproducible": (check_reproducible, 2),
        "pixels": (check_pixels, 2),
        "recordings": (check_recordings, 1),
        "native": (check_native, 2),
        "pe": (check_pe, 3),
    }
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    problems = commands[argv[1]][0](*argv[2:])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
