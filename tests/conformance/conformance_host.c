/* conformance_host: a second panel host for the 32-bit gauge modules, written
 * from the host's byte offsets alone (nothing of the module's or the bench's
 * headers), run under Wine on the built .gau files.
 *
 *   conformance_host.exe MODULE.gau SCRIPT
 *
 * It loads the module as the simulator does, serves its panel services from a
 * table of its own (every slot it does not serve traps), and runs each gauge
 * through the host's whole life:
 *   show    version 700: gauge callback codes 0, 1, 2 (extra word: the module's
 *           handle), 3, 4, 5, 14; version 610: query, install(handle), initialize
 *   update  700: code 6, every element in draw order, codes 7 to 11;
 *           610: update, generate(instance id), draw
 *   hide    700: codes 15, 12, 13; 610: kill  (every gauge still shown at the end)
 * and writes the host's own words into the module's records when the
 * simulator does: at install each nonlinearity row's angle, each mouse row's
 * word 40 and each failure row's third word; at each draw each element's
 * previous position and previous element; at each fill a variable record's
 * host words and previous value. A record in read-only memory is reported
 * with the gauge, the record and the section, before the write.
 *
 * Every call into the module goes through checked_call (call_thunk.S): the
 * callee must remove exactly its arguments, give back EBX, ESI, EDI and EBP,
 * and leave the x87 stack empty (one value in ST0 for callbacks returning a
 * double). The services table moves between the host's calls into the module
 * (two copies; the one not in use holds stubs that report a stale address).
 *
 * Script (a subset of the bench's, ids numeric): show NAME [PARAMETERS],
 * hide ID, set VAR VALUE, seti VAR INT, update [N], click ID X Y [FLAGS],
 * state ID, events, gauges, and this host's own `mouse ID` (the child
 * rectangles in gauge pixels). Each printing command writes one JSON line.
 *
 * Exit status: 0 conforming; 1 bad use or script; 2 not a gauge module;
 * 3 a host word in read-only memory; 4 a calling-convention break; 5 a slot
 * the host does not serve, or a stale table; 6 a fault inside the module;
 * 7 a gauge that broke the host contract otherwise. */
#include <windows.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* --- The host's records, byte offsets (32-bit, 4-byte packing) ----------- */
enum {
    kModuleId = 0x13, kImportPanelServices = 0x0F,
    LINK_ID = 0, LINK_INIT = 4, LINK_DEINIT = 8, LINK_GAUGES = 24,
    IMPORT_ID = 0, IMPORT_SERVICES = 4, IMPORT_END_ID = 8, IMPORT_END_WORD = 12,
    /* gauge header */
    HDR_VERSION = 0, HDR_NAME = 4, HDR_ELEMENTS = 8, HDR_QUERY = 12, HDR_INSTALL = 16,
    HDR_INITIALIZE = 20, HDR_UPDATE = 24, HDR_GENERATE = 28, HDR_DRAW = 32, HDR_KILL = 36,
    HDR_SIZE = 44, HDR_MOUSE = 80, HDR_CALLBACK = 84, HDR_PARAMETERS = 92,
    /* variable record, 28 bytes */
    VAR_ID = 0, VAR_HOST4 = 4, VAR_HOST8 = 8, VAR_VALUE = 12, VAR_PREVIOUS = 20,
    /* common part of every element */
    EL_KIND = 0, EL_BITMAP = 4, EL_POSITION = 8, EL_PREVIOUS_POSITION = 16, EL_PREVIOUS = 36,
    EL_CHILDREN = 40, EL_FAILURES = 44, EL_IMAGE_FLAGS = 48,
    ROOT_INSTALL_WORD = 60,  /* version 610: word 15 of the root static image */
    /* kind-specific words */
    NEEDLE_SOURCE = 60, NEEDLE_VARIABLE_CALLBACK = 88, NEEDLE_TABLE = 112, NEEDLE_ROWS = 116,
    STRING_TEXT = 184, STRING_CHARS = 292,
    SLIDER_X_SCALE = 92, SLIDER_Y_SCALE = 136,
    ICON_SCALE = 100, ICON_IMAGES = 112,
    MOVING_X_MIN = 92, MOVING_X_MAX = 100, MOVING_Y_MIN = 144, MOVING_Y_MAX = 152,
    SPRITE_X_SCALE = 92, SPRITE_Y_SCALE = 132, SPRITE_R_SCALE = 172,
    /* rows */
    MROW_ROW = 44, MROW_KIND = 0, MROW_BOX = 4, MROW_FLAGS = 28, MROW_EVENT = 32,
    MROW_FUNCTION = 36, MROW_HOST = 40,
    FAILURE_ROW = 12, FAILURE_HOST = 8,
    TABLE_ROW = 24, TABLE_VALUE = 8, TABLE_ANGLE = 16,
    /* services slots */
    SLOT_QUERY = 24, SLOT_INSTALL = 25, SLOT_INITIALIZE = 26, SLOT_UPDATE = 27, SLOT_GENERATE = 28,
    SLOT_PLOT = 29, SLOT_KILL = 31, SLOT_MOUSE_INSTALL = 32, SLOT_MOUSE_REGISTER = 33,
    SLOT_MOUSE_UNREGISTER = 34, SLOT_KEY_EVENT = 36, SLOT_LOOKUP_VAR = 40, SLOTS = 48,
};

enum { kStatic, kNeedle, kString, kSlider, kIcon, kMoving, kSprite, kKinds };
#define IMAGE_HIDDEN 0x40000000u

/* Each kind: its name, its source variables and the element callback of each
 * axis (a string has three sources and one callback). */
static const struct kind_info {
    const char *name;
    int sources, source[3];
    int callbacks, callback[3];
} kinds[kKinds] = {
    [kStatic] = {"static", 0, {0}, 0, {0}},
    [kNeedle] = {"needle", 1, {60}, 1, {224}},
    [kString] = {"string", 3, {60, 88, 116}, 1, {312}},
    [kSlider] = {"slider", 2, {60, 104}, 2, {168, 172}},
    [kIcon] = {"icon", 1, {60}, 1, {132}},
    [kMoving] = {"moving", 2, {60, 112}, 2, {244, 248}},
    [kSprite] = {"sprite", 3, {60, 100, 140}, 3, {316, 320, 324}},
};

/* Words at byte offsets. Records are 4-byte packed: doubles go through memcpy. */
static uint32_t word(const void *p, int offset) { uint32_t v; memcpy(&v, (const char *)p + offset, 4); return v; }
static int32_t sword(const void *p, int offset) { return (int32_t)word(p, offset); }
static char *ptr(const void *p, int offset) { return (char *)(uintptr_t)word(p, offset); }
static double dbl(const void *p, int offset) { double v; memcpy(&v, (const char *)p + offset, 8); return v; }

/* --- Run state ------------------------------------------------------------ */
#define MAX_INSTANCES 64
#define MAX_ELEMENTS 256
#define GUARD_BYTES 16
#define GUARD 0x5A

struct element_state {
    char *element;
    int kind, drawn, image, has_table;
    uint32_t bitmap, flags;
    double value, x, y, r, dx, dy, fx, fy, rotation;
    char *buffer;   /* a string's text buffer: chars + 1, then guard bytes */
    size_t buffer_chars;
    size_t text_length;
};

struct instance {
    int id, shown, updated, version;
    char *header;
    const char *name;
    char *parameters;                /* the script's text, writable: a gauge may cut it */
    uint32_t module_parameters;      /* the header's word as the module had it */
    int count, pending_count;
    struct element_state el[MAX_ELEMENTS];
    uint32_t drawn_at[MAX_ELEMENTS][2];  /* each element's position at its last draw */
    int drawn_before[MAX_ELEMENTS];
    /* version 610 */
    uint32_t install_record[2];      /* what word 15 of the root points at: elements, mouse */
    char *mouse_installed, *mouse_registered;
    struct element_state pending[MAX_ELEMENTS];
};

static HMODULE module;
static char *linkage, *imports;
static char module_name[MAX_PATH];
static struct instance instances[MAX_INSTANCES];
static int instance_count;
static struct instance *current;     /* the instance whose code runs now, for messages */
static const char *current_call = "loading the module";
static struct { int32_t id; unsigned char bytes[8]; } variables[512];
static int variable_count;
static struct { uint32_t event; int32_t value; } events[4096];
static int event_count;
static unsigned long checked_calls, table_moves, host_words;

static void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void say(const char *format, ...) {
    va_list a;
    va_start(a, format);
    fputs("conformance: ", stderr);
    vfprintf(stderr, format, a);
    fputc('\n', stderr);
    va_end(a);
    fflush(stderr);
}

static const char *gauge_name(void) { return current ? current->name : "(module)"; }

/* Ends the run naming the gauge and the call it was in. */
static void fail(int status, const char *format, ...) __attribute__((format(printf, 2, 3), noreturn));
static void fail(int status, const char *format, ...) {
    char text[600];
    va_list a;
    va_start(a, format);
    vsnprintf(text, sizeof text, format, a);
    va_end(a);
    fflush(stdout);
    say("FAIL: gauge \"%s\", %s: %s", gauge_name(), current_call, text);
    exit(status);
}

/* --- Host words: written only into writable memory ------------------------- */
/* The module section that holds p, for the message. */
static void section_of(const void *p, char *out, size_t n) {
    const char *base = (const char *)module;
    const IMAGE_NT_HEADERS32 *nt = (const void *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    const IMAGE_SECTION_HEADER *s = IMAGE_FIRST_SECTION(nt);
    const uintptr_t rva = (uintptr_t)p - (uintptr_t)base;
    snprintf(out, n, "outside the module's sections");
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s)
        if (rva >= s->VirtualAddress && rva < s->VirtualAddress + s->Misc.VirtualSize)
            snprintf(out, n, "section %.8s of %s", (const char *)s->Name, module_name);
}

/* Writes n bytes of the host's into a module record; `what` names the word. */
static void host_write(void *p, const void *src, size_t n, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
static void host_write(void *p, const void *src, size_t n, const char *format, ...) {
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    for (uintptr_t a = (uintptr_t)p; a < (uintptr_t)p + n; a = (a | 0xFFF) + 1) {
        MEMORY_BASIC_INFORMATION m;
        if (VirtualQuery((void *)a, &m, sizeof m) == 0 || m.State != MEM_COMMIT || !(m.Protect & writable)) {
            char what[200], where[96];
            va_list v;
            va_start(v, format);
            vsnprintf(what, sizeof what, format, v);
            va_end(v);
            section_of(p, where, sizeof where);
            fail(3, "the host writes %s at 0x%08lx, which is read-only memory (%s, protection 0x%02lx): "
                 "records the host writes into must be writable data", what, (unsigned long)(uintptr_t)p, where,
                 (unsigned long)(m.State == MEM_COMMIT ? m.Protect : 0));
        }
    }
    memcpy(p, src, n);
    ++host_words;
}

static void host_word(void *p, int offset, uint32_t v, const char *what, int index) {
    host_write((char *)p + offset, &v, 4, "%s (+%d) of element %d", what, offset, index);
}

/* --- Checked calls into the module ------------------------------------------ */
struct checked_call {
    uint32_t fn, nargs, args[6];
    uint32_t eax, edx, ebx, esi, edi, ebp, esp_before, esp_after, saved_esp, enclosing;
    double st0;
    uint32_t st0_held;
    unsigned char env_before[28], env_after[28];
};
_Static_assert(offsetof(struct checked_call, eax) == 32 && offsetof(struct checked_call, st0) == 72 &&
               offsetof(struct checked_call, env_before) == 84 && offsetof(struct checked_call, env_after) == 112,
               "call_thunk.S reads these offsets");
void checked_call(struct checked_call *c);
extern void *trap_stubs[SLOTS], *stale_stubs[SLOTS];

static void *tables[2][SLOTS];
static int table_in_use;
static int call_depth;
static void fill_table(void **t);

/* Values in ST0..ST7 from an x87 environment's tag word (2 bits a register, 3 empty). */
static int x87_depth(const unsigned char *env) {
    const unsigned tags = env[8] | env[9] << 8;
    int n = 0;
    for (int i = 0; i < 8; ++i) n += ((tags >> 2 * i) & 3) != 3;
    return n;
}

/* The services table moves to the other copy; the one left holds stale stubs. */
static void move_table(void) {
    const int next = !table_in_use;
    fill_table(tables[next]);
    uint32_t address = (uint32_t)(uintptr_t)tables[next];
    host_write(imports + IMPORT_SERVICES, &address, 4, "the services address (ImportTable +4)");
    memcpy(tables[table_in_use], stale_stubs, sizeof tables[0]);
    table_in_use = next;
    ++table_moves;
}

/* Calls fn with n words under the checks; returns EAX, or ST0 for a double. */
static double call(int returns_double, const char *what, void *fn, int n, ...) {
    struct checked_call c = {.fn = (uint32_t)(uintptr_t)fn, .nargs = (uint32_t)n};
    va_list a;
    va_start(a, n);
    for (int i = 0; i < n; ++i) c.args[i] = va_arg(a, uint32_t);
    va_end(a);
    const char *outer = current_call;
    current_call = what;
    if (call_depth == 0) move_table();  /* a module that kept the old address is caught */
    ++call_depth;
    checked_call(&c);
    --call_depth;
    ++checked_calls;
    const int removed = (int)(c.esp_after - c.esp_before);
    if (removed != 4 * n) fail(4, "removed %d bytes of arguments from the stack, not %d", removed, 4 * n);
    static const char *names[] = {"EBX", "ESI", "EDI", "EBP"};
    const uint32_t kept[] = {c.ebx, c.esi, c.edi, c.ebp};
    const uint32_t given[] = {0x0EB10EB1, 0x05150515, 0x0ED10ED1, 0x0EB90EB9};
    for (int i = 0; i < 4; ++i)
        if (kept[i] != given[i]) fail(4, "did not keep %s (0x%08lx given, 0x%08lx back)", names[i],
                                      (unsigned long)given[i], (unsigned long)kept[i]);
    const int depth = x87_depth(c.env_after) - x87_depth(c.env_before);
    if (depth != returns_double)
        fail(4, "left %d values on the x87 stack, not %d (%s)", depth, returns_double,
             returns_double ? "a callback returning a double leaves it in ST0" : "it returns no double");
    current_call = outer;
    return returns_double ? c.st0 : (double)c.eax;
}

/* Names a call for the messages (one buffer per nesting level). */
static const char *named(const char *format, ...) __attribute__((format(printf, 1, 2)));
static const char *named(const char *format, ...) {
    static char text[8][160];
    char *t = text[call_depth & 7];
    va_list a;
    va_start(a, format);
    vsnprintf(t, sizeof text[0], format, a);
    va_end(a);
    return t;
}

/* A fault inside the module: name the call it happened in. */
static LONG WINAPI unhandled(EXCEPTION_POINTERS *e) {
    fail(6, "exception 0x%08lx at %p (reading or writing %p)", (unsigned long)e->ExceptionRecord->ExceptionCode,
         e->ExceptionRecord->ExceptionAddress,
         e->ExceptionRecord->NumberParameters > 1 ? (void *)e->ExceptionRecord->ExceptionInformation[1] : NULL);
}

/* --- Variables ---------------------------------------------------------------- */
/* The store's entry of id, or -1; `create` adds it (reading 0). */
static int variable(int32_t id, int create) {
    for (int i = 0; i < variable_count; ++i)
        if (variables[i].id == id) return i;
    if (!create) return -1;
    if (variable_count == (int)(sizeof variables / sizeof variables[0])) { say("too many variables"); exit(1); }
    variables[variable_count].id = id;
    memset(variables[variable_count].bytes, 0, 8);
    return variable_count++;
}

/* Fills a variable record: host words 4 (the store's entry + 1, 0 for none)
 * and 8 (the variable's id again), the value before at 20, the value at 12.
 * A variable never set reads 0. */
static void fill_variable(char *record, const char *what, int index) {
    const int32_t id = sword(record, VAR_ID);
    const int i = variable(id, 0);
    static const unsigned char zero[8];
    const unsigned char *v = i >= 0 ? variables[i].bytes : zero;
    const uint32_t entry = (uint32_t)(i + 1);
    char name[96];
    if (index > 0) snprintf(name, sizeof name, "%s of element %d", what, index);
    else snprintf(name, sizeof name, "%s", what);
    host_write(record + VAR_HOST4, &entry, 4, "host word 4 of %s", name);
    host_write(record + VAR_HOST8, &id, 4, "host word 8 of %s", name);
    host_write(record + VAR_PREVIOUS, record + VAR_VALUE, 8, "the previous value (+20) of %s", name);
    host_write(record + VAR_VALUE, v, 8, "the value (+12) of %s", name);
}

/* --- Services ------------------------------------------------------------------- */
static struct instance *running610;  /* the version-610 instance whose routine runs */
static uint32_t results, last_result;
static int last_slot;

/* Every element-list and mouse-list service: only inside a version-610
 * routine, each answer a fresh nonzero number; the element-list services get
 * the root, the first entry of the header's element list. */
static void note610(int slot, void *root, int has_root) {
    if (running610 == NULL) fail(7, "called services slot %d outside a version-610 routine", slot);
    last_slot = slot;
    last_result = ++results;
    void *expected = ptr(ptr(running610->header, HDR_ELEMENTS), 0);
    if (has_root && root != expected)
        fail(7, "services slot %d was given %p, not the first entry of the element list (%p)", slot, root, expected);
}

static void walk610(struct instance *g, char *e, int depth, int *count);

static uint32_t __stdcall element_list_query(void *root) { note610(SLOT_QUERY, root, 1); return last_result; }
static uint32_t __stdcall element_list_initialize(void *root) { note610(SLOT_INITIALIZE, root, 1); return last_result; }

static void install_rows(struct instance *g);

static uint32_t __stdcall element_list_install(void *root, uint32_t w) {
    note610(SLOT_INSTALL, root, 1);
    if (w != (uint32_t)(uintptr_t)module) fail(7, "element_list_install was given the word %lu, not the module's handle",
                                            (unsigned long)w);
    if (sword(root, EL_KIND) != kStatic) fail(7, "the root element is no static image, so word 15 is not the host's");
    install_rows(running610);
    uint32_t record = (uint32_t)(uintptr_t)running610->install_record;
    host_write((char *)root + ROOT_INSTALL_WORD, &record, 4, "the install record's address into word 15 (+60) of the root");
    return last_result;
}

static uint32_t __stdcall element_list_update(void *root) {
    note610(SLOT_UPDATE, root, 1);
    running610->pending_count = 0;
    walk610(running610, root, 0, &running610->pending_count);
    return last_result;
}

static uint32_t __stdcall element_list_generate(void *root, uint32_t w) {
    note610(SLOT_GENERATE, root, 1);
    if (w != (uint32_t)running610->id) fail(7, "element_list_generate was given the word %lu, not %d", (unsigned long)w,
                                         running610->id);
    return last_result;
}

static uint32_t __stdcall element_list_plot(void *root) {
    note610(SLOT_PLOT, root, 1);
    memcpy(running610->el, running610->pending, sizeof running610->el);
    running610->count = running610->pending_count;
    return last_result;
}

static uint32_t __stdcall element_list_kill(void *root) {
    note610(SLOT_KILL, root, 1);
    uint32_t zero = 0;
    if (word(root, ROOT_INSTALL_WORD) == (uint32_t)(uintptr_t)running610->install_record)
        host_write((char *)root + ROOT_INSTALL_WORD, &zero, 4, "word 15 (+60) of the root, cleared");
    return last_result;
}

static void mouse_rows(char *list);

static uint32_t __stdcall mouse_list_install(void *list, void *gauge, void *address) {
    note610(SLOT_MOUSE_INSTALL, NULL, 0);
    if (gauge != running610->header) fail(7, "mouse_list_install was given another gauge header than its own");
    if (address != (char *)running610->install_record + 4)
        fail(7, "mouse_list_install was given %p, not the pointer in word 15 of the root advanced by 4 (%p)", address,
             (void *)((char *)running610->install_record + 4));
    mouse_rows(list);
    running610->mouse_installed = list;
    return last_result;
}

static uint32_t __stdcall mouse_list_register(void *list, void *gauge) {
    note610(SLOT_MOUSE_REGISTER, NULL, 0);
    if (gauge != running610->header || list == NULL || list != running610->mouse_installed || running610->mouse_registered)
        fail(7, "mouse_list_register was given a list that is not the one installed, or twice");
    running610->mouse_registered = list;
    return last_result;
}

static uint32_t __stdcall mouse_list_unregister(void *list, void *gauge) {
    note610(SLOT_MOUSE_UNREGISTER, NULL, 0);
    if (gauge != running610->header || list == NULL || list != running610->mouse_registered)
        fail(7, "mouse_list_unregister was given a list that is not registered");
    running610->mouse_registered = NULL;
    return last_result;
}

static uint32_t __stdcall trigger_key_event(uint32_t event, int32_t value) {
    if (event_count == (int)(sizeof events / sizeof events[0])) fail(7, "more than 4096 key events between `events`");
    events[event_count].event = event;
    events[event_count++].value = value;
    return 0;
}

static uint32_t __stdcall lookup_var(void *record) {
    if (record != NULL) fill_variable(record, "a record given to lookup_var", 0);
    return 0;
}

static void fill_table(void **t) {
    memcpy(t, trap_stubs, SLOTS * sizeof *t);
    for (int i = 0; i < 6; ++i) t[i] = NULL;  /* slots 0 to 5 are data words */
    t[SLOT_QUERY] = element_list_query;
    t[SLOT_INSTALL] = element_list_install;
    t[SLOT_INITIALIZE] = element_list_initialize;
    t[SLOT_UPDATE] = element_list_update;
    t[SLOT_GENERATE] = element_list_generate;
    t[SLOT_PLOT] = element_list_plot;
    t[SLOT_KILL] = element_list_kill;
    t[SLOT_MOUSE_INSTALL] = mouse_list_install;
    t[SLOT_MOUSE_REGISTER] = mouse_list_register;
    t[SLOT_MOUSE_UNREGISTER] = mouse_list_unregister;
    t[SLOT_KEY_EVENT] = trigger_key_event;
    t[SLOT_LOOKUP_VAR] = lookup_var;
}

void trapped_slot(int slot) { fail(5, "called services slot %d, which the host does not serve", slot); }
void stale_slot(int slot) {
    fail(5, "called services slot %d through a table address it kept: the host moved the table, and "
         "ImportTable's word 4 must be read at every call", slot);
}

/* --- Install: the host's words in the rows ------------------------------------- */
/* Any angle into [0, 360); NaN stays NaN, infinities become NaN. */
static double degrees(double d) {
    if (!(d > -360.0 && d < 360.0)) d = fmod(d, 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0) d -= 360.0;  /* -1e-20 + 360 rounds to 360 */
    return d == 0 ? 0 : d;
}

/* Degrees clockwise from pointing right (screen y grows downward), in [0, 360). */
static double direction(int32_t fx, int32_t fy, int32_t tx, int32_t ty) {
    if (fx == tx && fy == ty) return 0;
    return degrees(atan2((double)ty - fy, (double)tx - fx) * 180.0 / 3.14159265358979323846);
}

static void mouse_rows(char *list) {
    for (int i = 0; list != NULL; ++i) {
        char *row = list + i * MROW_ROW;
        uint32_t host = 0x4D000000u | (uint32_t)i;  /* the host's handle of the row */
        host_write(row + MROW_HOST, &host, 4, "word 40 of mouse row %d of the mouse rectangle list", i);
        if (sword(row, MROW_KIND) == 0) break;
        if (i == 4096) fail(7, "the mouse rectangle list has no end row");
    }
}

/* Each element's failure rows (third word) and each needle's table angles. */
static void install_element(char *e, int index) {
    const char *kind = kinds[sword(e, EL_KIND)].name;
    char *rows = ptr(e, EL_FAILURES);
    for (int i = 0; rows != NULL; ++i) {
        char *row = rows + i * FAILURE_ROW;
        uint32_t host = 0x46000000u | (uint32_t)index;
        host_write(row + FAILURE_HOST, &host, 4, "the third word (+8) of failure row %d of element %d (%s)", i, index, kind);
        if (sword(row, 0) == 0) break;
        if (i == 256) fail(7, "the failure rows of element %d have no end row", index);
    }
    if (sword(e, EL_KIND) != kNeedle) return;
    char *table = ptr(e, NEEDLE_TABLE);
    for (int i = 0; table != NULL && i < sword(e, NEEDLE_ROWS); ++i) {
        char *row = table + i * TABLE_ROW;
        double angle = direction(sword(e, EL_POSITION), sword(e, EL_POSITION + 4), sword(row, 0), sword(row, 4));
        host_write(row + TABLE_ANGLE, &angle, 8, "the angle (+16) of nonlinearity row %d of element %d (needle)", i, index);
    }
}

/* Draw order: an element before its children, children in list order. */
static void flatten(struct instance *g, char *e, int depth) {
    if (depth > 64 || g->count == MAX_ELEMENTS) fail(7, "the element tree is deeper than 64 or has more than 256 elements");
    const int kind = sword(e, EL_KIND);
    if (kind < 0 || kind >= kKinds || (g->version == 610 && kind > kNeedle))
        fail(7, "element %d has kind %d, which a version-%d host does not draw", g->count + 1, kind, g->version);
    g->el[g->count++].element = e;
    for (char *const *c = (char *const *)ptr(e, EL_CHILDREN); c != NULL && *c != NULL; ++c) flatten(g, *c, depth + 1);
}

static void install_rows(struct instance *g) {
    g->count = 0;
    char *const *list = (char *const *)ptr(g->header, HDR_ELEMENTS);
    if (list != NULL && list[0] != NULL) flatten(g, list[0], 0);
    for (int i = 0; i < g->count; ++i) install_element(g->el[i].element, i + 1);
}

/* --- Drawing -------------------------------------------------------------------- */
/* The host's words of the draw: previous position (the last drawn) and previous element. */
static void draw_words(struct instance *g, char *e, char *previous, int index) {
    const uint32_t now[2] = {word(e, EL_POSITION), word(e, EL_POSITION + 4)};
    host_write(e + EL_PREVIOUS_POSITION, g->drawn_before[index - 1] ? g->drawn_at[index - 1] : now, 8,
               "the previous position (+16) of element %d", index);
    host_word(e, EL_PREVIOUS, (uint32_t)(uintptr_t)previous, "the previous element", index);
    g->drawn_before[index - 1] = 1;
    memcpy(g->drawn_at[index - 1], now, 8);
}

/* A needle's rotation from its table, by the angles the host wrote at install. */
static double table_rotation(char *e, double value) {
    char *t = ptr(e, NEEDLE_TABLE);
    const int rows = sword(e, NEEDLE_ROWS);
    if (rows == 1) return dbl(t, TABLE_ANGLE);
    int seg = 0;
    while (seg < rows - 2 && value > dbl(t + (seg + 1) * TABLE_ROW, TABLE_VALUE)) ++seg;
    const char *a = t + seg * TABLE_ROW, *b = a + TABLE_ROW;
    const double span = dbl(b, TABLE_VALUE) - dbl(a, TABLE_VALUE);
    const double f = span != 0 ? (value - dbl(a, TABLE_VALUE)) / span : 0;
    return degrees(dbl(a, TABLE_ANGLE) + degrees(dbl(b, TABLE_ANGLE) - dbl(a, TABLE_ANGLE)) * f);
}

static void draw_string(struct element_state *s, int index) {
    char *e = s->element;
    const size_t count = word(e, STRING_CHARS) & 0xFFFF;
    if (s->buffer == NULL || s->buffer_chars != count) {
        free(s->buffer);
        if ((s->buffer = malloc(count + 1 + GUARD_BYTES)) == NULL) fail(1, "out of memory");
        s->buffer_chars = count;
    }
    memset(s->buffer, 0, count + 1);
    memset(s->buffer + count + 1, GUARD, GUARD_BYTES);
    host_word(e, STRING_TEXT, (uint32_t)(uintptr_t)s->buffer, "the text buffer", index);
    void *cb = ptr(e, kinds[kString].callback[0]);
    s->value = cb ? call(1, named("the string callback (+312) of element %d", index), cb, 1, e) : 0;
    host_word(e, STRING_TEXT, 0, "the text buffer, cleared", index);
    for (int i = 0; i < GUARD_BYTES; ++i)
        if ((unsigned char)s->buffer[count + 1 + i] != GUARD)
            fail(7, "string element %d wrote past its text buffer of %u characters", index, (unsigned)count);
    if (s->buffer[count] != 0) fail(7, "string element %d overwrote its text terminator", index);
    s->text_length = strnlen(s->buffer, count);
}

/* One element of a version-700 tree: sources filled, callbacks called, state computed. */
static void draw_element(struct element_state *s, int index) {
    char *e = s->element;
    const struct kind_info *k = &kinds[s->kind = sword(e, EL_KIND)];
    double v[3] = {0, 0, 0};
    s->bitmap = word(e, EL_BITMAP);
    s->drawn = 1;
    if (s->kind == kString) {
        for (int i = 0; i < 3; ++i) fill_variable(e + k->source[i], named("source variable %d (+%d)", i + 1, k->source[i]), index);
        draw_string(s, index);
    } else {
        for (int i = 0; i < k->sources; ++i) {
            fill_variable(e + k->source[i], named("the source variable (+%d)", k->source[i]), index);
            v[i] = dbl(e, k->source[i] + VAR_VALUE);
            void *cb = ptr(e, k->callback[i]);
            if (cb) v[i] = call(1, named("the %s callback (+%d) of element %d", k->name, k->callback[i], index), cb, 1, e);
        }
    }
    switch (s->kind) {
    case kNeedle:
        s->value = v[0];
        s->has_table = ptr(e, NEEDLE_TABLE) != NULL && sword(e, NEEDLE_ROWS) > 0;
        s->rotation = s->has_table ? table_rotation(e, v[0]) : degrees(v[0]);
        break;
    case kSlider:
        s->x = v[0], s->y = v[1];
        s->dx = v[0] * dbl(e, SLIDER_X_SCALE), s->dy = v[1] * dbl(e, SLIDER_Y_SCALE);
        break;
    case kIcon: {
        const double i = v[0] * dbl(e, ICON_SCALE);
        const int n = sword(e, ICON_IMAGES);
        s->value = v[0];
        s->image = !(i >= 0) || n <= 0 ? -1 : i >= n ? n - 1 : (int)i;
        s->drawn = s->image >= 0;
        break;
    }
    case kMoving: {
        const double lo[2] = {dbl(e, MOVING_X_MIN), dbl(e, MOVING_Y_MIN)}, hi[2] = {dbl(e, MOVING_X_MAX), dbl(e, MOVING_Y_MAX)};
        double f[2];
        for (int i = 0; i < 2; ++i) {
            f[i] = lo[i] == hi[i] ? 0 : (v[i] - lo[i]) / (hi[i] - lo[i]);
            f[i] = !(f[i] > 0) ? 0 : f[i] > 1 ? 1 : f[i];
        }
        s->x = v[0], s->y = v[1], s->fx = f[0], s->fy = f[1];
        break;
    }
    case kSprite:
        s->x = v[0], s->y = v[1], s->r = v[2];
        s->dx = v[0] * dbl(e, SPRITE_X_SCALE), s->dy = v[1] * dbl(e, SPRITE_Y_SCALE);
        s->rotation = degrees(-(v[2] * dbl(e, SPRITE_R_SCALE)));
        break;
    }
    s->flags = word(e, EL_IMAGE_FLAGS);  /* after the callbacks, which may set their own */
    if (s->flags & IMAGE_HIDDEN) s->drawn = 0;
}

/* Version 610, element_list_update: each needle's record filled, its variable
 * callback called with the record; the state kept until element_list_plot. */
static void walk610(struct instance *g, char *e, int depth, int *count) {
    if (depth > 64 || *count == MAX_ELEMENTS) fail(7, "the element tree is deeper than 64 or has more than 256 elements");
    const int index = ++*count;
    struct element_state *s = &g->pending[index - 1];
    draw_words(g, e, index > 1 ? g->pending[index - 2].element : NULL, index);
    s->element = e;
    s->kind = sword(e, EL_KIND);
    s->bitmap = word(e, EL_BITMAP);
    s->drawn = 1;
    if (s->kind == kNeedle) {
        fill_variable(e + NEEDLE_SOURCE, "the source variable (+60)", index);
        void *cb = ptr(e, NEEDLE_VARIABLE_CALLBACK);
        s->value = cb ? call(1, named("the variable callback (+88) of element %d", index), cb, 1, e + NEEDLE_SOURCE)
                      : dbl(e, NEEDLE_SOURCE + VAR_VALUE);
        s->rotation = degrees(s->value);
    }
    s->flags = word(e, EL_IMAGE_FLAGS);
    if (s->flags & IMAGE_HIDDEN) s->drawn = 0;
    for (char *const *c = (char *const *)ptr(e, EL_CHILDREN); c != NULL && *c != NULL; ++c) walk610(g, *c, depth + 1, count);
}

/* --- The gauge's life ----------------------------------------------------------- */
static void set_parameters(struct instance *g) {
    uint32_t text = g->parameters ? (uint32_t)(uintptr_t)g->parameters : g->module_parameters;
    host_write(g->header + HDR_PARAMETERS, &text, 4, "the parameter text's address (header +92)");
}

static void service(struct instance *g, int code, uint32_t extra) {
    void *cb = ptr(g->header, HDR_CALLBACK);
    if (cb == NULL) return;
    set_parameters(g);
    call(0, named("the gauge callback (+84), code %d", code), cb, 3, g->header, code, extra);
}

/* A version-610 routine: it must end with `last` and return what that returned. */
static void routine(struct instance *g, const char *name, int offset, int last, int nargs, uint32_t w) {
    void *fn = ptr(g->header, offset);
    if (fn == NULL) fail(7, "the header has no %s routine (+%d)", name, offset);
    struct instance *outer = running610;
    running610 = g;
    last_slot = -1;
    const uint32_t result = (uint32_t)call(0, named("the %s routine (+%d)", name, offset), fn, nargs, w);
    running610 = outer;
    if (last_slot != last) fail(7, "the %s routine did not end with services slot %d", name, last);
    if (result != last_result) fail(7, "the %s routine returned %lu, not what slot %d returned (%lu)", name,
                                    (unsigned long)result, last, (unsigned long)last_result);
}

static void show(struct instance *g) {
    current = g;
    current_call = "installing the gauge (show)";
    if (g->version == 610) {
        routine(g, "query", HDR_QUERY, SLOT_QUERY, 0, 0);
        routine(g, "install", HDR_INSTALL, SLOT_MOUSE_REGISTER, 1, (uint32_t)(uintptr_t)module);
        routine(g, "initialize", HDR_INITIALIZE, SLOT_INITIALIZE, 0, 0);
    } else {
        install_rows(g);
        mouse_rows(ptr(g->header, HDR_MOUSE));
        static const int codes[] = {0, 1, 2, 3, 4, 5, 14};
        for (int i = 0; i < 7; ++i) service(g, codes[i], codes[i] == 2 ? (uint32_t)(uintptr_t)module : 0);
    }
}

static void update(struct instance *g) {
    current = g;
    current_call = "drawing the gauge (update)";
    if (g->version == 610) {
        routine(g, "update", HDR_UPDATE, SLOT_UPDATE, 0, 0);
        routine(g, "generate", HDR_GENERATE, SLOT_GENERATE, 1, (uint32_t)g->id);
        routine(g, "draw", HDR_DRAW, SLOT_PLOT, 0, 0);
    } else {
        service(g, 6, 0);
        set_parameters(g);
        for (int i = 0; i < g->count; ++i) {
            draw_words(g, g->el[i].element, i > 0 ? g->el[i - 1].element : NULL, i + 1);
            draw_element(&g->el[i], i + 1);
        }
        for (int code = 7; code <= 11; ++code) service(g, code, 0);
    }
    g->updated = 1;
}

static void hide(struct instance *g) {
    current = g;
    current_call = "removing the gauge (hide)";
    if (g->version == 610) {
        routine(g, "kill", HDR_KILL, SLOT_KILL, 0, 0);
        if (g->mouse_registered) fail(7, "the kill routine left its mouse rectangle list registered");
    } else {
        service(g, 15, 0);
        service(g, 12, 0);
        service(g, 13, 0);
    }
    g->shown = 0;
    host_write(g->header + HDR_PARAMETERS, &g->module_parameters, 4, "the parameter text's address (header +92)");
}

/* --- Mouse ------------------------------------------------------------------------ */
/* The first child in list order that holds (x, y); parent boxes nest, a
 * child's box is relative to its parent's, the outermost (0, 0, 0, 0) parent
 * is the whole gauge, boxes are half-open. Returns the row, or -1. */
static int hit(char *list, int32_t x, int32_t y, int32_t *lx, int32_t *ly) {
    int32_t ox[33] = {0}, oy[33] = {0};
    int holds[33] = {1}, depth = 0;
    for (int i = 0; list != NULL && i < 4096; ++i) {
        const char *row = list + i * MROW_ROW;
        const int32_t bx = ox[depth] + sword(row, MROW_BOX), by = oy[depth] + sword(row, MROW_BOX + 4);
        const int32_t bw = sword(row, MROW_BOX + 8), bh = sword(row, MROW_BOX + 12);
        const int inside = x >= bx && x < bx + bw && y >= by && y < by + bh;
        switch (sword(row, MROW_KIND)) {
        case 0: return -1;
        case 1:
            if (depth == 32) fail(7, "mouse rectangle groups nest deeper than 32");
            ++depth;
            ox[depth] = bx, oy[depth] = by;
            holds[depth] = holds[depth - 1] &&
                           ((depth == 1 && !bx && !by && !bw && !bh) || inside);
            break;
        case 2:
            if (holds[depth] && inside) { *lx = x - bx, *ly = y - by; return i; }
            break;
        case 3:
            if (depth-- == 0) fail(7, "mouse row %d closes a group that is not open", i);
            break;
        default: fail(7, "mouse row %d has kind %d", i, sword(row, MROW_KIND));
        }
    }
    return -1;
}

static char *mouse_list(struct instance *g) {
    return g->version == 610 ? g->mouse_registered : ptr(g->header, HDR_MOUSE);
}

/* The host acts on a row only for an action whose flags share a bit with the row's. */
static void click(struct instance *g, int32_t x, int32_t y, uint32_t flags) {
    int32_t point[6] = {0};  /* the host's mouse record: the point in the child's box, then host words */
    const int row = hit(mouse_list(g), x, y, &point[0], &point[1]);
    const char *r = row >= 0 ? mouse_list(g) + row * MROW_ROW : NULL;
    const char *what = "none";
    current = g;
    current_call = "a click";
    if (r && !(word(r, MROW_FLAGS) & flags)) what = "ignored";
    else if (r && ptr(r, MROW_FUNCTION)) {
        what = "function";
        set_parameters(g);
        call(0, named("the mouse function (+36) of mouse row %d", row), ptr(r, MROW_FUNCTION), 2, point, flags);
    } else if (r && word(r, MROW_EVENT)) {
        what = "event";
        trigger_key_event(word(r, MROW_EVENT), 0);
    } else if (r) what = "nothing";
    printf("{\"click\": %d, \"hit\": \"%s\", \"row\": ", g->id, what);
    printf(row >= 0 ? "%d}\n" : "null}\n", row);
}

/* The child rectangles in gauge pixels (for the test to click their centres). */
static void print_mouse(struct instance *g) {
    char *list = mouse_list(g);
    int32_t ox[33] = {0}, oy[33] = {0};
    int depth = 0, first = 1;
    printf("{\"mouse\": %d, \"rows\": [", g->id);
    for (int i = 0; list != NULL && i < 4096 && sword(list + i * MROW_ROW, MROW_KIND) != 0; ++i) {
        const char *row = list + i * MROW_ROW;
        const int32_t bx = ox[depth] + sword(row, MROW_BOX), by = oy[depth] + sword(row, MROW_BOX + 4);
        const int kind = sword(row, MROW_KIND);
        if (kind == 1 && depth < 32) ++depth, ox[depth] = bx, oy[depth] = by;
        if (kind == 3 && depth > 0) --depth;
        if (kind != 2) continue;
        printf("%s{\"row\": %d, \"x\": %ld, \"y\": %ld, \"w\": %ld, \"h\": %ld, \"flags\": %lu, \"event\": %lu, "
               "\"function\": %s}", first ? "" : ", ", i, (long)bx, (long)by, (long)sword(row, MROW_BOX + 8),
               (long)sword(row, MROW_BOX + 12), (unsigned long)word(row, MROW_FLAGS),
               (unsigned long)word(row, MROW_EVENT), ptr(row, MROW_FUNCTION) ? "true" : "false");
        first = 0;
    }
    printf("]}\n");
}

/* --- Output ------------------------------------------------------------------------ */
static void number(const char *key, double v) {
    if (isfinite(v)) printf(", \"%s\": %.17g", key, v == 0 ? 0.0 : v);
    else printf(", \"%s\": null", key);
}

static void print_state(struct instance *g) {
    printf("{\"state\": %d, \"gauge\": \"%s\", \"elements\": [", g->id, g->name);
    for (int i = 0; i < g->count; ++i) {
        const struct element_state *s = &g->el[i];
        printf("%s{\"index\": %d, \"kind\": \"%s\", \"bitmap\": %ld, \"flags\": %lu, \"drawn\": %s", i ? ", " : "",
               i + 1, kinds[s->kind].name, (long)(int32_t)s->bitmap, (unsigned long)s->flags, s->drawn ? "true" : "false");
        switch (s->kind) {
        case kNeedle:
            number("value", s->value), number("rotation", s->rotation);
            printf(", \"table\": %s", s->has_table ? "true" : "false");
            break;
        case kString:
            printf(", \"text_hex\": \"");
            for (size_t j = 0; j < s->text_length; ++j) printf("%02X", (unsigned char)s->buffer[j]);
            printf("\"");
            number("value", s->value);
            break;
        case kSlider: number("x", s->x), number("y", s->y), number("dx", s->dx), number("dy", s->dy); break;
        case kIcon:
            number("value", s->value);
            printf(s->image >= 0 ? ", \"image\": %d" : ", \"image\": null", s->image);
            break;
        case kMoving: number("x", s->x), number("y", s->y), number("fx", s->fx), number("fy", s->fy); break;
        case kSprite:
            number("x", s->x), number("y", s->y), number("r", s->r), number("dx", s->dx), number("dy", s->dy);
            number("rotation", s->rotation);
            break;
        }
        printf("}");
    }
    printf("]}\n");
}

/* --- Script ------------------------------------------------------------------------- */
static int tokenize(char *line, char **tok, int max) {
    int n = 0;
    for (char *p = line; *p && n < max;) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') { ++p; continue; }
        if (*p == '#') break;
        if (*p == '"') {
            char *end = strchr(p + 1, '"');
            if (end == NULL) return -1;
            *end = 0;
            tok[n++] = p + 1;
            p = end + 1;
            continue;
        }
        tok[n++] = p;
        while (*p && !strchr(" \t\r\n#", *p)) ++p;
        if (*p == '#') { *p = 0; break; }
        if (*p) *p++ = 0;
    }
    return n;
}

static long long integer(const char *t, int line) {
    char *end;
    long long v = strtoll(t, &end, 0);
    if (*t == 0 || *end != 0) { say("script line %d: not a number: \"%s\"", line, t); exit(1); }
    return v;
}

static struct instance *instance_arg(const char *t, int line) {
    const long long id = integer(t, line);
    if (id < 1 || id > instance_count || !instances[id - 1].shown) { say("script line %d: no instance %s", line, t); exit(1); }
    return &instances[id - 1];
}

static char *gauge_header(const char *name) {
    for (char **g = (char **)(linkage + LINK_GAUGES); *g != NULL; ++g)
        if (ptr(*g, HDR_NAME) && strcmp(ptr(*g, HDR_NAME), name) == 0) return *g;
    return NULL;
}

static void run_line(char **tok, int n, int line) {
    const char *c = tok[0];
    if (!strcmp(c, "show") && (n == 2 || n == 3)) {
        char *header = gauge_header(tok[1]);
        if (header == NULL || instance_count == MAX_INSTANCES) { say("script line %d: no gauge \"%s\"", line, tok[1]); exit(1); }
        struct instance *g = &instances[instance_count];
        g->id = ++instance_count;
        g->shown = 1;
        g->header = header;
        g->name = ptr(header, HDR_NAME);
        g->version = sword(header, HDR_VERSION);
        g->parameters = n == 3 ? strdup(tok[2]) : NULL;
        g->module_parameters = word(header, HDR_PARAMETERS);
        for (int i = 0; i < g->id - 1; ++i)  /* the module's word, as the first show saw it */
            if (instances[i].header == header) g->module_parameters = instances[i].module_parameters;
        if (g->version != 610 && g->version != 700) { current = g; fail(7, "header version %d", g->version); }
        show(g);
        printf("{\"shown\": %d, \"gauge\": \"%s\"}\n", g->id, g->name);
    } else if (!strcmp(c, "hide") && n == 2) {
        hide(instance_arg(tok[1], line));
    } else if (!strcmp(c, "set") && n == 3) {
        char *end;
        const double v = strtod(tok[2], &end);
        if (*end != 0) { say("script line %d: not a number: \"%s\"", line, tok[2]); exit(1); }
        memcpy(variables[variable((int32_t)integer(tok[1], line), 1)].bytes, &v, 8);
    } else if (!strcmp(c, "seti") && n == 3) {
        int32_t v = (int32_t)integer(tok[2], line);
        unsigned char *b = variables[variable((int32_t)integer(tok[1], line), 1)].bytes;
        memset(b, 0, 8);
        memcpy(b, &v, 4);  /* an integer variable: the value's first four bytes */
    } else if (!strcmp(c, "update") && n <= 2) {
        for (long long k = n == 2 ? integer(tok[1], line) : 1; k > 0; --k)
            for (int i = 0; i < instance_count; ++i)
                if (instances[i].shown) update(&instances[i]);
    } else if (!strcmp(c, "click") && (n == 5 || n == 4)) {
        click(instance_arg(tok[1], line), (int32_t)integer(tok[2], line), (int32_t)integer(tok[3], line),
              n == 5 ? (uint32_t)integer(tok[4], line) : 0x20000000u);
    } else if (!strcmp(c, "state") && n == 2) {
        struct instance *g = instance_arg(tok[1], line);
        if (!g->updated) { say("script line %d: instance %d has not been updated", line, g->id); exit(1); }
        print_state(g);
    } else if (!strcmp(c, "mouse") && n == 2) {
        print_mouse(instance_arg(tok[1], line));
    } else if (!strcmp(c, "events") && n == 1) {
        printf("{\"events\": [");
        for (int i = 0; i < event_count; ++i)
            printf("%s{\"event\": %lu, \"value\": %ld}", i ? ", " : "", (unsigned long)events[i].event, (long)events[i].value);
        printf("]}\n");
        event_count = 0;
    } else if (!strcmp(c, "gauges") && n == 1) {
        printf("{\"gauges\": [");
        for (char **g = (char **)(linkage + LINK_GAUGES); *g != NULL; ++g)
            printf("%s{\"name\": \"%s\", \"version\": %ld, \"size\": %ld, \"callback\": %s}", g == (char **)(linkage + LINK_GAUGES) ? "" : ", ",
                   ptr(*g, HDR_NAME), (long)sword(*g, HDR_VERSION), (long)sword(*g, HDR_SIZE), word(*g, HDR_CALLBACK) ? "true" : "false");
        printf("]}\n");
    } else {
        say("script line %d: unknown command or wrong arguments: %s", line, c);
        exit(1);
    }
    fflush(stdout);
}

/* --- Loading ------------------------------------------------------------------------ */
static void load(const char *path) {
    module = LoadLibraryA(path);
    if (module == NULL) { say("cannot load %s (Windows error %lu)", path, (unsigned long)GetLastError()); exit(2); }
    const char *base = strrchr(path, '/') ? strrchr(path, '/') + 1 : strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
    snprintf(module_name, sizeof module_name, "%s", base);
    linkage = (char *)GetProcAddress(module, "Linkage");
    imports = (char *)GetProcAddress(module, "ImportTable");
    if (linkage == NULL || imports == NULL) { say("%s does not export Linkage and ImportTable", path); exit(2); }
    if (word(linkage, LINK_ID) != kModuleId) { say("%s: module id %lu, not 0x13", path, (unsigned long)word(linkage, LINK_ID)); exit(2); }
    if (word(imports, IMPORT_ID) != kImportPanelServices || word(imports, IMPORT_END_ID) != 0 || word(imports, IMPORT_END_WORD) != 0) {
        say("%s: ImportTable is not (0x0F, services, 0, 0)", path);
        exit(2);
    }
    int n = 0;
    while (n < 256 && word(linkage, LINK_GAUGES + 4 * n) != 0) ++n;
    if (n == 256) { say("%s: the gauge table has no null end", path); exit(2); }
}

int main(int argc, char **argv) {
    if (argc != 3) { fprintf(stderr, "usage: conformance_host MODULE.gau SCRIPT\n"); return 1; }
    SetUnhandledExceptionFilter(unhandled);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    FILE *script = fopen(argv[2], "rb");
    if (script == NULL) { say("cannot read %s", argv[2]); return 1; }
    load(argv[1]);
    fill_table(tables[0]);
    memcpy(tables[1], stale_stubs, sizeof tables[1]);
    host_write(imports + IMPORT_SERVICES, &(uint32_t){(uint32_t)(uintptr_t)tables[0]}, 4, "the services address (ImportTable +4)");
    if (ptr(linkage, LINK_INIT)) call(0, "the module's init routine (Linkage +4)", ptr(linkage, LINK_INIT), 0);

    char line[4096], *tok[8];
    for (int number = 1; fgets(line, sizeof line, script) != NULL; ++number) {
        const int n = tokenize(line, tok, 8);
        if (n < 0) { say("script line %d: unclosed double quote", number); return 1; }
        if (n > 0) run_line(tok, n, number);
    }
    fclose(script);
    for (int i = 0; i < instance_count; ++i)
        if (instances[i].shown) hide(&instances[i]);
    current = NULL;
    if (ptr(linkage, LINK_DEINIT)) call(0, "the module's deinit routine (Linkage +8)", ptr(linkage, LINK_DEINIT), 0);
    say("ok: %lu checked calls, %lu moves of the services table, %lu host words written", checked_calls, table_moves,
        host_words);
    return 0;
}
