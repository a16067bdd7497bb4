// Native stand-in: a DirectSound device and secondary buffers that really play
// in simulated time. A buffer holds its bytes and its wave format; Play starts
// it at the current simulated time, and it reports playing until its length
// in samples at its format's rate, from the position it started at, has
// passed (standin::advance_time moves the clock). A buffer that plays to its
// end stops there and its position returns to 0, as a non-looping buffer does.
//
// Every call is checked as DirectSound checks it (buffer description and
// format, lock regions, volume range, cooperative level before buffers) and
// recorded for the bench; each may be made to fail (standin::fail_call).
// Release is counted by reference and cannot fail. A call on an object
// already released ends the process with a message: that is a module bug.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/standin_dsound.h"
#include "platform/standin_mixer.h"
#include "standin_internal.h"

namespace standin {
namespace {

[[noreturn]] void misuse(const char* call) {
    std::fprintf(stderr, "platform stand-in: %s called on a released DirectSound object\n", call);
    std::fflush(stderr);
    std::abort();
}

// FNV-1a of a buffer's bytes: lets a test see what the module copied in.
long checksum(const std::vector<unsigned char>& bytes) {
    std::uint32_t h = 2166136261u;
    for (unsigned char b : bytes) h = (h ^ b) * 16777619u;
    return static_cast<long>(h);
}

struct Device;

// One stretch of play of a buffer: its bytes as they were when it started.
struct Voice {
    PlayedVoice shown;
    WAVEFORMATEX format{};
    std::vector<unsigned char> bytes;
    DWORD start_byte = 0;
};
std::vector<Voice> g_voices;
// Voices are kept only once a sound track is asked for (clear_played): each
// holds a copy of its bytes, and only the mixer reads them.
bool g_keep_voices = false;

struct Buffer final : IDirectSoundBuffer {
    Device* device = nullptr;
    int sound = 0;               // the WAVE resource it was made for
    ULONG references = 1;
    DWORD flags = 0;             // DSBCAPS_*
    WAVEFORMATEX format{};
    std::vector<unsigned char> bytes;
    DWORD position = 0;          // bytes from the start
    bool playing = false;
    bool looping = false;
    double started = 0;          // simulated time of Play
    DWORD started_at = 0;        // position at Play
    LONG volume = 0;             // hundredths of a decibel
    long voice = -1;             // its voice in g_voices while it plays
    bool locked = false;
    void* lock_first = nullptr;
    DWORD lock_first_bytes = 0;
    void* lock_second = nullptr;
    DWORD lock_second_bytes = 0;

    bool alive() const { return references > 0; }

    double seconds_from(DWORD from) const {
        const double samples = static_cast<double>(bytes.size() - from) / format.nBlockAlign;
        return samples / format.nSamplesPerSec;
    }

    // Brings the play state up to the simulated time.
    void catch_up() {
        if (!playing || looping) return;
        if (now() - started >= seconds_from(started_at)) {
            playing = false;
            position = 0;
            voice = -1;
        }
    }

    // Where play is now, in bytes (only while playing).
    DWORD play_position() const {
        const double frames = (now() - started) * format.nSamplesPerSec;
        const double total = static_cast<double>(bytes.size()) / format.nBlockAlign;
        double at = started_at / format.nBlockAlign + std::floor(frames);
        if (looping) at = std::fmod(at, total);
        return at >= total ? 0 : static_cast<DWORD>(at) * format.nBlockAlign;
    }

    // The sound track: a voice starts with play, from the buffer's position.
    void start_voice() {
        voice = -1;
        if (!g_keep_voices) return;
        try {
            Voice v;
            v.shown = {.sound = sound,
                       .start = now(),
                       .end = looping ? std::numeric_limits<double>::infinity() : now() + seconds_from(started_at),
                       .volume = volume,
                       .looping = looping};
            v.format = format;
            v.bytes = bytes;
            v.start_byte = started_at;
            g_voices.push_back(std::move(v));
            voice = static_cast<long>(g_voices.size()) - 1;
        } catch (...) {
            voice = -1;  // the track goes without it; the play itself stands
        }
    }

    // The voice stops now (the buffer stopped or goes on differently).
    void stop_voice() {
        if (voice >= 0 && static_cast<std::size_t>(voice) < g_voices.size()) {
            PlayedVoice& v = g_voices[static_cast<std::size_t>(voice)].shown;
            v.end = std::min(v.end, now());
        }
        voice = -1;
    }

    void log(const char* op, std::initializer_list<LoggedField> more = {}) {
        LoggedOp o{.op = op};
        o.add({.key = "sound", .number = sound});
        for (const LoggedField& f : more) o.add(f);
        record(o);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        if (!alive()) misuse("IDirectSoundBuffer::QueryInterface");
        if (object != nullptr) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        if (!alive()) misuse("IDirectSoundBuffer::AddRef");
        return ++references;
    }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
        if (!alive()) misuse("IDirectSoundBuffer::GetStatus");
        if (call_fails("IDirectSoundBuffer::GetStatus")) return DSERR_GENERIC;
        if (status == nullptr) return DSERR_INVALIDPARAM;
        catch_up();
        *status = playing ? DSBSTATUS_PLAYING | (looping ? 4u : 0u) : 0u;
        log("status", {{.key = "playing", .number = playing ? 1 : 0}});
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD count, LPVOID* first, LPDWORD first_bytes, LPVOID* second,
                                   LPDWORD second_bytes, DWORD lock_flags) override {
        if (!alive()) misuse("IDirectSoundBuffer::Lock");
        if (call_fails("IDirectSoundBuffer::Lock")) return DSERR_GENERIC;
        const DWORD size = static_cast<DWORD>(bytes.size());
        if (lock_flags != 0 || locked || first == nullptr || first_bytes == nullptr || offset >= size ||
            count == 0 || count > size)
            return DSERR_INVALIDPARAM;
        // A region that runs past the end goes on at the start (the buffer is circular).
        const DWORD head = count < size - offset ? count : size - offset;
        *first = bytes.data() + offset;
        *first_bytes = head;
        const DWORD tail = count - head;
        if (tail > 0 && (second == nullptr || second_bytes == nullptr)) return DSERR_INVALIDPARAM;
        if (second != nullptr) *second = tail > 0 ? bytes.data() : nullptr;
        if (second_bytes != nullptr) *second_bytes = tail;
        locked = true;
        lock_first = *first;
        lock_first_bytes = head;
        lock_second = tail > 0 ? bytes.data() : nullptr;
        lock_second_bytes = tail;
        log("lock", {{.key = "offset", .number = static_cast<long>(offset)},
                     {.key = "bytes", .number = static_cast<long>(count)}});
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD play_flags) override {
        if (!alive()) misuse("IDirectSoundBuffer::Play");
        if (call_fails("IDirectSoundBuffer::Play")) return DSERR_GENERIC;
        if (reserved != 0 || priority != 0 || (play_flags & ~DWORD{DSBPLAY_LOOPING}) != 0) return DSERR_INVALIDPARAM;
        catch_up();
        const bool loop = (play_flags & DSBPLAY_LOOPING) != 0;
        if (playing && loop != looping) {
            // Plays on from where it is, looping now or not.
            started_at = play_position();
            started = now();
            stop_voice();
            looping = loop;
            start_voice();
        } else if (!playing) {
            playing = true;
            started = now();
            started_at = position;
            looping = loop;
            start_voice();
        }
        log("play", {{.key = "flags", .number = static_cast<long>(play_flags)}});
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD new_position) override {
        if (!alive()) misuse("IDirectSoundBuffer::SetCurrentPosition");
        if (call_fails("IDirectSoundBuffer::SetCurrentPosition")) return DSERR_GENERIC;
        if (new_position >= bytes.size()) return DSERR_INVALIDPARAM;
        catch_up();
        position = new_position;
        if (playing) {
            started = now();
            started_at = position;
            stop_voice();
            start_voice();
        }
        log("position", {{.key = "position", .number = static_cast<long>(new_position)}});
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) override {
        if (!alive()) misuse("IDirectSoundBuffer::SetVolume");
        if (call_fails("IDirectSoundBuffer::SetVolume")) return DSERR_GENERIC;
        if ((flags & DSBCAPS_CTRLVOLUME) == 0 || volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        catch_up();
        if (playing && volume != this->volume) {
            started_at = play_position();
            started = now();
            stop_voice();
            this->volume = volume;
            start_voice();
        }
        this->volume = volume;
        log("volume", {{.key = "volume", .number = volume}});
        return DS_OK;
    }

    HRESULT STDMETHODCALLTYPE Unlock(LPVOID first, DWORD first_bytes, LPVOID second, DWORD second_bytes) override {
        if (!alive()) misuse("IDirectSoundBuffer::Unlock");
        if (call_fails("IDirectSoundBuffer::Unlock")) return DSERR_GENERIC;
        if (!locked || first != lock_first || first_bytes != lock_first_bytes || second != lock_second ||
            second_bytes != lock_second_bytes)
            return DSERR_INVALIDPARAM;
        locked = false;
        log("unlock", {{.key = "bytes", .number = static_cast<long>(first_bytes + second_bytes)},
                       {.key = "checksum", .number = checksum(bytes)}});
        return DS_OK;
    }
};

struct Device final : IDirectSound {
    long id = 0;                 // 1, 2, ... in the order made
    ULONG references = 1;
    DWORD level = 0;             // 0 until SetCooperativeLevel succeeds

    bool alive() const { return references > 0; }

    void log(const char* op, std::initializer_list<LoggedField> more = {}) {
        LoggedOp o{.op = op};
        o.add({.key = "device", .number = id});
        for (const LoggedField& f : more) o.add(f);
        record(o);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        if (!alive()) misuse("IDirectSound::QueryInterface");
        if (object != nullptr) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        if (!alive()) misuse("IDirectSound::AddRef");
        return ++references;
    }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer,
                                                LPUNKNOWN outer) override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD new_level) override {
        if (!alive()) misuse("IDirectSound::SetCooperativeLevel");
        if (call_fails("IDirectSound::SetCooperativeLevel")) return DSERR_GENERIC;
        // As on Windows: the level belongs to a real top-level window.
        const long which = window == nullptr ? 0 : window == host_window_handle() ? 1 : -1;
        if (which != 1 || new_level < 1 || new_level > 4) return DSERR_INVALIDPARAM;
        level = new_level;
        log("level", {{.key = "level", .number = static_cast<long>(new_level)},
                      {.key = "window", .number = which}});
        return DS_OK;
    }
};

// Every object made stays listed, released or not: the counts come from here,
// and a module's stale slot still points at memory of ours. A released object
// gives its bytes back at once and its place to the next object of its kind
// (as DirectSound's memory is reused), so that a long run holds no more than
// the objects alive at any one time.
std::vector<std::unique_ptr<Device>> g_devices;
std::vector<std::unique_ptr<Buffer>> g_buffers;
long g_devices_made = 0;

// A released object's place, or a new one at the end of the list.
template <class Object>
Object& fresh_object(std::vector<std::unique_ptr<Object>>& list) {
    for (const auto& o : list) {
        if (!o->alive()) {
            *o = Object();
            return *o;
        }
    }
    return *list.emplace_back(std::make_unique<Object>());
}

void drop(Buffer& b) {
    b.catch_up();
    b.stop_voice();  // a released buffer is silent from now on
    b.references = 0;
    std::vector<unsigned char>().swap(b.bytes);
}

ULONG STDMETHODCALLTYPE Buffer::Release() {
    if (!alive()) misuse("IDirectSoundBuffer::Release");
    if (references > 1) return --references;
    log("release");
    drop(*this);
    return 0;
}

ULONG STDMETHODCALLTYPE Device::Release() {
    if (!alive()) misuse("IDirectSound::Release");
    if (--references > 0) return references;
    log("release");
    // Its buffers go with it, as DirectSound frees a device's buffers.
    for (const auto& b : g_buffers)
        if (b->device == this && b->alive()) drop(*b);
    return 0;
}

bool valid_format(const WAVEFORMATEX* f) {
    return f != nullptr && f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels >= 1 && f->nChannels <= 2 &&
           (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
           f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 && f->nSamplesPerSec >= 100 &&
           f->nSamplesPerSec <= 200000 && f->nAvgBytesPerSec == f->nSamplesPerSec * f->nBlockAlign;
}

HRESULT STDMETHODCALLTYPE Device::CreateSoundBuffer(LPCDSBUFFERDESC d, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) {
    if (!alive()) misuse("IDirectSound::CreateSoundBuffer");
    if (call_fails("IDirectSound::CreateSoundBuffer")) return DSERR_GENERIC;
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    constexpr DWORD kMinBytes = 4, kMaxBytes = 0x0FFFFFFF;
    if (level == 0 || outer != nullptr || d == nullptr || d->dwSize != sizeof(DSBUFFERDESC) || d->dwReserved != 0 ||
        !valid_format(d->lpwfxFormat) || d->dwBufferBytes < kMinBytes || d->dwBufferBytes > kMaxBytes ||
        d->dwBufferBytes % d->lpwfxFormat->nBlockAlign != 0)
        return DSERR_INVALIDPARAM;
    Buffer* b = nullptr;
    try {
        b = &fresh_object(g_buffers);
        b->device = this;
        b->sound = last_wave_resource();
        b->flags = d->dwFlags;
        b->format = *d->lpwfxFormat;
        // New buffer memory holds whatever it held: a pattern, so that bytes the
        // module never copied show in the checksum.
        b->bytes.assign(d->dwBufferBytes, 0xCD);
        b->log("load", {{.key = "bytes", .number = static_cast<long>(d->dwBufferBytes)},
                        {.key = "rate", .number = static_cast<long>(b->format.nSamplesPerSec)},
                        {.key = "bits", .number = b->format.wBitsPerSample},
                        {.key = "channels", .number = b->format.nChannels},
                        {.key = "flags", .number = static_cast<long>(d->dwFlags)}});
        *out = b;
    } catch (...) {
        if (b != nullptr) drop(*b);
        *out = nullptr;
        return DSERR_GENERIC;
    }
    return DS_OK;
}

// One frame of a voice's bytes as a value in [-1, 1), its channels averaged.
double frame_value(const Voice& v, std::size_t frame) {
    const std::size_t at = frame * v.format.nBlockAlign;
    double sum = 0;
    for (int c = 0; c < v.format.nChannels; ++c) {
        if (v.format.wBitsPerSample == 8) {
            sum += (v.bytes[at + c] - 128) / 128.0;
        } else {
            const std::size_t i = at + 2 * static_cast<std::size_t>(c);
            sum += static_cast<std::int16_t>(v.bytes[i] | (v.bytes[i + 1] << 8)) / 32768.0;
        }
    }
    return sum / v.format.nChannels;
}

} // namespace

std::vector<PlayedVoice> played_voices() {
    std::vector<PlayedVoice> out;
    for (const Voice& v : g_voices) out.push_back(v.shown);
    return out;
}

int played_rate() { return g_voices.empty() ? 0 : static_cast<int>(g_voices.front().format.nSamplesPerSec); }

void clear_played() {
    g_keep_voices = true;
    std::vector<Voice>().swap(g_voices);
    for (const auto& b : g_buffers) b->voice = -1;
}

std::vector<std::int16_t> mix_played(double from, std::size_t count, int rate) {
    std::vector<double> sum(count, 0.0);
    if (rate <= 0) return std::vector<std::int16_t>(count, 0);
    // A voice starts (and stops) at the first output sample at or after its
    // time, counted from `from`; a hair of clock rounding is no sample later.
    const auto sample_at = [rate, from](double t) {
        return static_cast<long long>(std::ceil((t - from) * rate - 1e-6));
    };
    for (const Voice& v : g_voices) {
        const std::size_t frames = v.bytes.size() / v.format.nBlockAlign;
        if (frames == 0) continue;
        const double gain = std::pow(10.0, v.shown.volume / 2000.0);
        const long long start = sample_at(v.shown.start);
        const long long end = std::isinf(v.shown.end) ? std::numeric_limits<long long>::max() : sample_at(v.shown.end);
        const long long begin = std::max(start, 0LL);
        const long long stop = std::min<long long>(end, static_cast<long long>(count));
        const std::size_t start_frame = v.start_byte / v.format.nBlockAlign;
        for (long long n = begin; n < stop; ++n) {
            // The voice's own frame for output sample n: exact when the rates agree.
            std::size_t frame = start_frame + static_cast<std::size_t>((n - start) * v.format.nSamplesPerSec / rate);
            if (frame >= frames) {
                if (!v.shown.looping) break;
                frame %= frames;
            }
            sum[static_cast<std::size_t>(n)] += gain * frame_value(v, frame);
        }
    }
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(sum[i] * 32767.0), -32768L, 32767L));
    return out;
}

void count_sound_objects(LiveObjects& live) {
    for (const auto& d : g_devices) live.devices += d->alive() ? 1 : 0;
    for (const auto& b : g_buffers) live.buffers += b->alive() ? 1 : 0;
}

} // namespace standin

extern "C" HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* object, LPUNKNOWN outer) {
    if (object != nullptr) *object = nullptr;
    if (standin::call_fails("DirectSoundCreate")) return DSERR_NODRIVER;
    if (object == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
    if (device != nullptr) return DSERR_NODRIVER;  // only the default device
    try {
        standin::Device& d = standin::fresh_object(standin::g_devices);
        d.id = ++standin::g_devices_made;
        d.log("create");
        *object = &d;
    } catch (...) {
        return DSERR_GENERIC;
    }
    return DS_OK;
}
