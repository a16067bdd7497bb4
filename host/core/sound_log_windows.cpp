// panelhost.exe's sound log: what a module asks of the real DirectSound, in
// the form the native stand-in records it, so that one script prints the same
// `sounds` and `objects` on both benches.
//
// How: right after LoadLibrary the bench rewrites seven slots of the module's
// import address table (its own copy of the addresses the loader bound):
//   dsound.dll   DirectSoundCreate   the device it returns is wrapped
//   KERNEL32     FindResourceA       notes the "WAVE" resource found last
//   KERNEL32     GlobalAlloc/Free    counts the blocks held
//   WINMM        mmioOpenA/Close     counts the memory files open
//   USER32       FindWindowA         finds this process's windows only
// A wrapped device hands out wrapped buffers. Each wrapper is a COM object of
// ours with the interface's whole method table: every call goes on to the
// real object (Wine's DirectSound, or Windows'), and what succeeds is logged
// with the fields the stand-in logs:
//   create (device), level (level, window), load (sound, bytes, rate, bits,
//   channels, flags), lock (offset, bytes), unlock (bytes, checksum),
//   position, volume, play (flags), status (playing), stop, release.
// Three fields are the bench's own reading rather than the device's:
// - `sound` is the "WAVE" resource that the module's FindResourceA found last
//   before it made the buffer (the module fills a buffer from the resource
//   it just found), as natively.
// - `checksum` is FNV-1a over a copy of the buffer that the bench keeps: it
//   starts as bytes 0xCD (natively, new buffer memory) and takes what the
//   module wrote into each locked region when it unlocks. The real memory is
//   never read outside a lock.
// - `playing`, and what the module is told: a buffer plays, as natively, for
//   its length at its rate in the bench's clock (the update time per update
//   cycle), from the position it started at, and then stands at 0. The real
//   GetStatus is still called (its failure is passed on), but a device plays
//   at its own pace (Wine's null device faster than real time), and a script
//   must tell the module the same on every run. With --real-time both clocks
//   keep pace.
// `window` in `level` is 1 for a simulator main window (top-level, of class
// FS98MAIN or MSCFSMAIN), 0 for none, -1 for any other. The module finds that
// window by class (FindWindowA); on a machine running several benches at once
// (parallel Wine tests share one desktop) it would find another bench's,
// which may close under it, so the bench answers the module's FindWindowA as
// a machine with one simulator would: with a window of this process only. Stop, which the
// modules do not call and the stand-in lacks, is logged as `stop`. Interfaces
// other than IDirectSound and IDirectSoundBuffer (QueryInterface for a newer
// one) go to the real object unwatched.
#include "host/core/sound_log_windows.h"

#include <dsound.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "host/core/platform.h"

namespace panelhost {
namespace {

// --- The log ---------------------------------------------------------------------

std::deque<SoundOp> g_log;
long g_dropped = 0;
double g_now = 0;  // the bench's clock, in seconds

// Called from module code through the wrappers: nothing may throw out. The
// fields are the object's own (device or sound) and then the operation's.
void record(const char* op, std::initializer_list<SoundField> object, std::initializer_list<SoundField> more = {}) {
    try {
        SoundOp o{.op = op, .fields = object};
        o.fields.insert(o.fields.end(), more);
        if (g_log.size() == kKeptSoundOps) {
            g_log.pop_front();
            ++g_dropped;
        }
        g_log.push_back(std::move(o));
    } catch (...) {
        ++g_dropped;  // counted as one the log could not keep
    }
}

[[noreturn]] void misuse(const char* object, const char* method) {
    std::fprintf(stderr, "panelhost: %s::%s called on a released DirectSound object\n", object, method);
    std::fflush(stderr);
    std::abort();
}

// As the stand-in's: an unsigned 32-bit number.
std::int64_t fnv1a(const std::vector<unsigned char>& bytes) {
    std::uint32_t h = 2166136261u;
    for (unsigned char b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

// --- The real functions, as the module's imports held them -----------------------

decltype(&DirectSoundCreate) g_direct_sound_create = nullptr;
decltype(&FindResourceA) g_find_resource = nullptr;
decltype(&GlobalAlloc) g_global_alloc = nullptr;
decltype(&GlobalFree) g_global_free = nullptr;
decltype(&mmioOpenA) g_mmio_open = nullptr;
decltype(&mmioClose) g_mmio_close = nullptr;

int g_last_wave = 0;                 // the "WAVE" resource found last
std::set<HGLOBAL> g_global_blocks;   // allocated by a module, not freed
std::set<HMMIO> g_memory_files;      // opened by a module, not closed

// The interface identifiers, written out so that no GUID library is needed.
constexpr GUID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kIDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID kIDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

bool same_guid(REFIID a, const GUID& b) { return std::memcmp(&a, &b, sizeof b) == 0; }

// A simulator's main window: top-level, of class FS98MAIN or MSCFSMAIN.
bool is_host_window(HWND window) {
    char name[16] = {};
    if (!IsWindow(window) || GetAncestor(window, GA_ROOT) != window || GetClassNameA(window, name, sizeof name) == 0)
        return false;
    return std::strcmp(name, "FS98MAIN") == 0 || std::strcmp(name, "MSCFSMAIN") == 0;
}

// --- The wrappers ----------------------------------------------------------------

// What both wrappers share: the real object, the count of the module's
// references, and the interface's own QueryInterface and AddRef.
template <class Interface>
struct Watched : Interface {
    Interface* real = nullptr;
    ULONG references = 1;

    static const char* name();
    static const GUID& id();
    bool alive() const { return references > 0; }
    // The real object, for a call of the module on this one.
    Interface* pass(const char* method) const {
        if (!alive()) misuse(name(), method);
        return real;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        Interface* to = pass("QueryInterface");
        if (object == nullptr || !(same_guid(iid, kIUnknown) || same_guid(iid, id())))
            return to->QueryInterface(iid, object);
        *object = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        pass("AddRef")->AddRef();
        return ++references;
    }
};
template <> const char* Watched<IDirectSound>::name() { return "IDirectSound"; }
template <> const GUID& Watched<IDirectSound>::id() { return kIDirectSound; }
template <> const char* Watched<IDirectSoundBuffer>::name() { return "IDirectSoundBuffer"; }
template <> const GUID& Watched<IDirectSoundBuffer>::id() { return kIDirectSoundBuffer; }

struct WatchedDevice;

struct WatchedBuffer final : Watched<IDirectSoundBuffer> {
    WatchedDevice* device = nullptr;
    int sound = 0;
    WAVEFORMATEX format{};
    std::vector<unsigned char> copy;  // what the module wrote, over 0xCD
    // Play in the bench's clock.
    DWORD position = 0;
    bool playing = false, looping = false;
    double started = 0;
    DWORD started_at = 0;
    LONG volume = 0;
    // The region of the lock that is open.
    DWORD lock_offset = 0;
    void* lock_first = nullptr;
    DWORD lock_first_bytes = 0;
    void* lock_second = nullptr;
    DWORD lock_second_bytes = 0;

    void log(const char* op, std::initializer_list<SoundField> more = {}) {
        record(op, {{.key = "sound", .number = sound}}, more);
    }

    double seconds_from(DWORD from) const {
        const double samples = static_cast<double>(copy.size() - from) / format.nBlockAlign;
        return samples / format.nSamplesPerSec;
    }
    void catch_up() {
        if (playing && !looping && g_now - started >= seconds_from(started_at)) {
            playing = false;
            position = 0;
        }
    }
    DWORD play_position() const {
        const double frames = (g_now - started) * format.nSamplesPerSec;
        const double total = static_cast<double>(copy.size()) / format.nBlockAlign;
        double at = started_at / format.nBlockAlign + std::floor(frames);
        if (looping) at = std::fmod(at, total);
        return at >= total ? 0 : static_cast<DWORD>(at) * format.nBlockAlign;
    }
    // Plays on from where it is now (a new volume or looping mode).
    void restart_here() {
        started_at = play_position();
        started = g_now;
    }

    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS caps) override { return pass("GetCaps")->GetCaps(caps); }
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override {
        return pass("GetCurrentPosition")->GetCurrentPosition(play, write);
    }
    HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX f, DWORD bytes, LPDWORD written) override {
        return pass("GetFormat")->GetFormat(f, bytes, written);
    }
    HRESULT STDMETHODCALLTYPE GetVolume(LPLONG v) override { return pass("GetVolume")->GetVolume(v); }
    HRESULT STDMETHODCALLTYPE GetPan(LPLONG pan) override { return pass("GetPan")->GetPan(pan); }
    HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD frequency) override {
        return pass("GetFrequency")->GetFrequency(frequency);
    }
    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
        pass("GetStatus");
        const HRESULT result = real->GetStatus(status);
        if (FAILED(result) || status == nullptr) return result;
        catch_up();
        *status = playing ? DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0u) : 0u;
        log("status", {{.key = "playing", .number = playing ? 1 : 0}});
        return result;
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTSOUND ds, LPCDSBUFFERDESC d) override {
        return pass("Initialize")->Initialize(ds, d);
    }
    HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD count, LPVOID* first, LPDWORD first_bytes, LPVOID* second,
                                   LPDWORD second_bytes, DWORD flags) override {
        pass("Lock");
        const HRESULT result = real->Lock(offset, count, first, first_bytes, second, second_bytes, flags);
        if (FAILED(result)) return result;
        lock_offset = (flags & DSBLOCK_ENTIREBUFFER) ? 0 : offset;
        lock_first = first ? *first : nullptr;
        lock_first_bytes = first_bytes ? *first_bytes : 0;
        lock_second = second ? *second : nullptr;
        lock_second_bytes = second_bytes ? *second_bytes : 0;
        log("lock", {{.key = "offset", .number = static_cast<long>(offset)},
                     {.key = "bytes", .number = static_cast<long>(count)}});
        return result;
    }
    HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) override {
        pass("Play");
        const HRESULT result = real->Play(reserved, priority, flags);
        if (FAILED(result)) return result;
        catch_up();
        const bool loop = (flags & DSBPLAY_LOOPING) != 0;
        if (playing && loop != looping) {
            restart_here();
            looping = loop;
        } else if (!playing) {
            playing = true;
            started = g_now;
            started_at = position;
            looping = loop;
        }
        log("play", {{.key = "flags", .number = static_cast<long>(flags)}});
        return result;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD at) override {
        pass("SetCurrentPosition");
        const HRESULT result = real->SetCurrentPosition(at);
        if (FAILED(result)) return result;
        catch_up();
        position = at < copy.size() ? at : 0;
        if (playing) {
            started = g_now;
            started_at = position;
        }
        log("position", {{.key = "position", .number = static_cast<long>(at)}});
        return result;
    }
    HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX f) override { return pass("SetFormat")->SetFormat(f); }
    HRESULT STDMETHODCALLTYPE SetVolume(LONG new_volume) override {
        pass("SetVolume");
        const HRESULT result = real->SetVolume(new_volume);
        if (FAILED(result)) return result;
        catch_up();
        if (playing && new_volume != volume) restart_here();
        volume = new_volume;
        log("volume", {{.key = "volume", .number = new_volume}});
        return result;
    }
    HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override { return pass("SetPan")->SetPan(pan); }
    HRESULT STDMETHODCALLTYPE SetFrequency(DWORD frequency) override {
        return pass("SetFrequency")->SetFrequency(frequency);
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        pass("Stop");
        const HRESULT result = real->Stop();
        if (FAILED(result)) return result;
        catch_up();
        if (playing) position = play_position();
        playing = false;
        log("stop");
        return result;
    }
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID first, DWORD first_bytes, LPVOID second, DWORD second_bytes) override {
        pass("Unlock");
        // What the module wrote, taken while the lock still holds.
        if (first == lock_first && first != nullptr && lock_offset < copy.size()) {
            const std::size_t n = std::min<std::size_t>({first_bytes, lock_first_bytes, copy.size() - lock_offset});
            std::memcpy(copy.data() + lock_offset, first, n);
        }
        if (second == lock_second && second != nullptr) {
            const std::size_t n = std::min<std::size_t>({second_bytes, lock_second_bytes, copy.size()});
            std::memcpy(copy.data(), second, n);
        }
        const HRESULT result = real->Unlock(first, first_bytes, second, second_bytes);
        if (FAILED(result)) return result;
        lock_first = lock_second = nullptr;
        log("unlock", {{.key = "bytes", .number = static_cast<long>(first_bytes + second_bytes)},
                       {.key = "checksum", .number = fnv1a(copy)}});
        return result;
    }
    HRESULT STDMETHODCALLTYPE Restore() override { return pass("Restore")->Restore(); }
};

struct WatchedDevice final : Watched<IDirectSound> {
    long id = 0;  // 1, 2, ... in the order made

    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC d, LPLPDIRECTSOUNDBUFFER out,
                                                IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS caps) override { return pass("GetCaps")->GetCaps(caps); }
    HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER out) override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override {
        pass("SetCooperativeLevel");
        const HRESULT result = real->SetCooperativeLevel(window, level);
        if (FAILED(result)) return result;
        const long which = window == nullptr ? 0 : is_host_window(window) ? 1 : -1;
        record("level", {{.key = "device", .number = id}},
               {{.key = "level", .number = static_cast<long>(level)}, {.key = "window", .number = which}});
        return result;
    }
    HRESULT STDMETHODCALLTYPE Compact() override { return pass("Compact")->Compact(); }
    HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD config) override {
        return pass("GetSpeakerConfig")->GetSpeakerConfig(config);
    }
    HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD config) override {
        return pass("SetSpeakerConfig")->SetSpeakerConfig(config);
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPCGUID guid) override { return pass("Initialize")->Initialize(guid); }
};

// Every wrapper made stays listed, released or not, so that a module's stale
// pointer still reaches memory of ours (and ends the run with a message).
std::vector<std::unique_ptr<WatchedDevice>> g_devices;
std::vector<std::unique_ptr<WatchedBuffer>> g_buffers;
long g_devices_made = 0;

// At exit, the real objects that the modules still hold (a module that
// turned its sound off keeps its device) are released, buffers first: Wine
// ended the bench with a segmentation fault, now and then, when the process
// exited with a device playing on in its mixer thread.
void release_left_objects() {
    for (const auto& b : g_buffers)
        if (b->alive()) b->real->Release();
    for (const auto& d : g_devices)
        if (d->alive()) d->real->Release();
}

ULONG STDMETHODCALLTYPE WatchedBuffer::Release() {
    pass("Release");
    real->Release();
    if (--references > 0) return references;
    log("release");
    std::vector<unsigned char>().swap(copy);
    return 0;
}

ULONG STDMETHODCALLTYPE WatchedDevice::Release() {
    pass("Release");
    real->Release();
    if (--references > 0) return references;
    record("release", {{.key = "device", .number = id}});
    // Its buffers go with it, as DirectSound frees a device's buffers.
    for (const auto& b : g_buffers) {
        if (b->device == this && b->alive()) {
            b->references = 0;
            std::vector<unsigned char>().swap(b->copy);
        }
    }
    return 0;
}

// A wrapper for a real buffer that the device just made, or null (and the
// real one released) when the bench cannot keep one.
WatchedBuffer* watch_buffer(WatchedDevice* device, IDirectSoundBuffer* real, const WAVEFORMATEX& format,
                            DWORD bytes, int sound) {
    try {
        auto b = std::make_unique<WatchedBuffer>();
        b->real = real;
        b->device = device;
        b->sound = sound;
        b->format = format;
        if (b->format.nBlockAlign == 0) b->format.nBlockAlign = 1;
        if (b->format.nSamplesPerSec == 0) b->format.nSamplesPerSec = 1;
        b->copy.assign(bytes, 0xCD);
        return g_buffers.emplace_back(std::move(b)).get();
    } catch (...) {
        real->Release();
        return nullptr;
    }
}

HRESULT STDMETHODCALLTYPE WatchedDevice::CreateSoundBuffer(LPCDSBUFFERDESC d, LPLPDIRECTSOUNDBUFFER out,
                                                           IUnknown* outer) {
    pass("CreateSoundBuffer");
    const HRESULT result = real->CreateSoundBuffer(d, out, outer);
    if (FAILED(result) || out == nullptr || *out == nullptr || d == nullptr) return result;
    const WAVEFORMATEX format = d->lpwfxFormat ? *d->lpwfxFormat : WAVEFORMATEX{};
    WatchedBuffer* b = watch_buffer(this, *out, format, d->dwBufferBytes, g_last_wave);
    *out = b;
    if (b == nullptr) return DSERR_OUTOFMEMORY;
    b->log("load", {{.key = "bytes", .number = static_cast<long>(d->dwBufferBytes)},
                    {.key = "rate", .number = static_cast<long>(format.nSamplesPerSec)},
                    {.key = "bits", .number = format.wBitsPerSample},
                    {.key = "channels", .number = format.nChannels},
                    {.key = "flags", .number = static_cast<long>(d->dwFlags)}});
    return result;
}

HRESULT STDMETHODCALLTYPE WatchedDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                                              LPLPDIRECTSOUNDBUFFER out) {
    pass("DuplicateSoundBuffer");
    WatchedBuffer* from = nullptr;
    for (const auto& b : g_buffers)
        if (static_cast<IDirectSoundBuffer*>(b.get()) == original) from = b.get();
    if (from == nullptr) return real->DuplicateSoundBuffer(original, out);
    from->pass("DuplicateSoundBuffer");
    const HRESULT result = real->DuplicateSoundBuffer(from->real, out);
    if (FAILED(result) || out == nullptr || *out == nullptr) return result;
    WatchedBuffer* b = watch_buffer(this, *out, from->format, static_cast<DWORD>(from->copy.size()), from->sound);
    *out = b;
    if (b == nullptr) return DSERR_OUTOFMEMORY;
    b->copy = from->copy;
    return result;
}

// --- The module's imports --------------------------------------------------------

HRESULT WINAPI watched_direct_sound_create(LPCGUID guid, LPDIRECTSOUND* object, LPUNKNOWN outer) {
    const HRESULT result = g_direct_sound_create(guid, object, outer);
    if (FAILED(result) || object == nullptr || *object == nullptr) return result;
    // DirectSound stays loaded to the end, for the release at exit, even once
    // the module that loaded it is gone.
    HMODULE pinned = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(g_direct_sound_create), &pinned);
    try {
        auto d = std::make_unique<WatchedDevice>();
        d->real = *object;
        d->id = ++g_devices_made;
        *object = g_devices.emplace_back(std::move(d)).get();
    } catch (...) {
        (*object)->Release();
        *object = nullptr;
        return DSERR_OUTOFMEMORY;
    }
    record("create", {{.key = "device", .number = g_devices_made}});
    return result;
}

HRSRC WINAPI watched_find_resource(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC found = g_find_resource(module, name, type);
    if (found != nullptr && IS_INTRESOURCE(name) && !IS_INTRESOURCE(type) && std::strcmp(type, "WAVE") == 0)
        g_last_wave = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    return found;
}

HGLOBAL WINAPI watched_global_alloc(UINT flags, SIZE_T bytes) {
    HGLOBAL block = g_global_alloc(flags, bytes);
    try {
        if (block != nullptr) g_global_blocks.insert(block);
    } catch (...) {
    }
    return block;
}

HGLOBAL WINAPI watched_global_free(HGLOBAL block) {
    HGLOBAL result = g_global_free(block);
    if (result == nullptr) g_global_blocks.erase(block);
    return result;
}

HMMIO WINAPI watched_mmio_open(LPSTR name, LPMMIOINFO info, DWORD flags) {
    HMMIO file = g_mmio_open(name, info, flags);
    try {
        if (file != nullptr) g_memory_files.insert(file);
    } catch (...) {
    }
    return file;
}

MMRESULT WINAPI watched_mmio_close(HMMIO file, UINT flags) {
    const MMRESULT result = g_mmio_close(file, flags);
    if (result == MMSYSERR_NOERROR) g_memory_files.erase(file);
    return result;
}

HWND(WINAPI* g_find_window)(LPCSTR, LPCSTR) = nullptr;

// FindWindowA among this process's top-level windows only. EnumWindows works
// on a snapshot of the list, so another process's windows closing meanwhile
// cannot end the search early.
struct OwnWindowSearch {
    LPCSTR window_class;
    LPCSTR title;
    DWORD self;
    HWND found;
};

BOOL CALLBACK match_own_window(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<OwnWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.self) return TRUE;
    char text[256] = {};
    if (search.window_class != nullptr &&
        (GetClassNameA(window, text, sizeof text) == 0 || _stricmp(text, search.window_class) != 0))
        return TRUE;
    if (search.title != nullptr && (GetWindowTextA(window, text, sizeof text), std::strcmp(text, search.title) != 0))
        return TRUE;
    search.found = window;
    return FALSE;
}

HWND WINAPI watched_find_window(LPCSTR window_class, LPCSTR title) {
    // A class given as an atom is the system's to compare.
    if (IS_INTRESOURCE(window_class)) return g_find_window(window_class, title);
    OwnWindowSearch search{window_class, title, GetCurrentProcessId(), nullptr};
    EnumWindows(match_own_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct Watch {
    const char* dll;
    const char* name;
    void* watcher;
    void** real;
};

template <class Function>
Watch watch(const char* dll, const char* name, Function watcher, Function& real) {
    return {dll, name, reinterpret_cast<void*>(watcher), reinterpret_cast<void**>(&real)};
}

} // namespace

void watch_module_imports(HMODULE module) {
    static const bool at_exit = std::atexit(release_left_objects) == 0;
    (void)at_exit;
    const Watch watches[] = {
        watch("dsound.dll", "DirectSoundCreate", &watched_direct_sound_create, g_direct_sound_create),
        watch("kernel32.dll", "FindResourceA", &watched_find_resource, g_find_resource),
        watch("kernel32.dll", "GlobalAlloc", &watched_global_alloc, g_global_alloc),
        watch("kernel32.dll", "GlobalFree", &watched_global_free, g_global_free),
        watch("winmm.dll", "mmioOpenA", &watched_mmio_open, g_mmio_open),
        watch("winmm.dll", "mmioClose", &watched_mmio_close, g_mmio_close),
        watch("user32.dll", "FindWindowA", &watched_find_window, g_find_window),
    };
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0;
         ++d) {
        // The names are in the lookup table; the loader bound the addresses
        // into the address table beside it.
        if (d->OriginalFirstThunk == 0) continue;
        const char* dll = reinterpret_cast<const char*>(base + d->Name);
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const char* function = reinterpret_cast<const char*>(by_name->Name);
            for (const Watch& w : watches) {
                if (_stricmp(dll, w.dll) != 0 || std::strcmp(function, w.name) != 0) continue;
                void* bound = reinterpret_cast<void*>(slots->u1.Function);
                if (bound == w.watcher) continue;  // a module loaded again: watched already
                if (*w.real == nullptr) *w.real = bound;
                DWORD protection = 0;
                if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
                    continue;
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(w.watcher);
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            }
        }
    }
}

std::vector<SoundOp> take_sound_ops() {
    std::vector<SoundOp> taken;
    if (g_dropped > 0) taken.push_back({.op = "dropped", .fields = {{.key = "ops", .number = g_dropped}}});
    for (SoundOp& op : g_log) taken.push_back(std::move(op));
    g_log.clear();
    g_dropped = 0;
    return taken;
}

HeldObjects held_objects() {
    HeldObjects held;
    for (const auto& d : g_devices) held.devices += d->alive() ? 1 : 0;
    for (const auto& b : g_buffers) held.buffers += b->alive() ? 1 : 0;
    held.memory_files = static_cast<long>(g_memory_files.size());
    held.global_blocks = static_cast<long>(g_global_blocks.size());
    return held;
}

void advance_sound_clock(double seconds) { g_now += seconds; }

} // namespace panelhost
