// The sound layer over Win32 resources, multimedia memory files and
// DirectSound. A recording is a "WAVE" resource of the module: a RIFF file of
// form "WAVE" whose "fmt " chunk is the wave format record and whose "data"
// chunk holds the samples (the module's are 8-bit mono at 11,025 Hz). Loading
// parses it in place through a memory file, stages the samples in global
// memory and copies them into a secondary buffer of the same format.
#include "sound/sound.h"

#include <cstring>

#include "platform/win32.h"

namespace vandor {

std::int32_t sound_usable = 1;

namespace {

// Buffer description flags: frequency, pan and volume control, and the
// buffer keeps playing while another application has the focus.
constexpr DWORD sound_buffer_caps = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DSBUFFERDESC) == 36, "buffer description with the 3D algorithm identifier: 36 bytes");
static_assert(sizeof(WAVEFORMATEX) == 18, "wave format record: 18 bytes");
#endif

// A failure while the buffer slot still holds nothing of this load.
std::uint32_t load_failed() {
    sound_usable = 0;
    return 0;
}

// A failure once the buffer exists: the slot is emptied, the buffer is not
// released.
std::uint32_t buffer_failed(SoundBuffer* buffer) {
    *buffer = nullptr;
    sound_usable = 0;
    return 0;
}

bool is_folder_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

} // namespace

int classify_host_executable() {
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Base name: after the last folder separator, before the last dot.
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (is_folder_separator(*p)) base = p + 1;
    std::size_t length = std::strlen(base);
    for (std::size_t i = length; i > 0; --i) {
        if (base[i - 1] == '.') {
            length = i - 1;
            break;
        }
    }
    // A position past the end of the name matches nothing.
    if (length > 3 && base[3] == '2') return 4;
    if (length > 0 && base[0] == 'C') return 2;
    if (length > 2 && base[2] == '2') return 3;
    return 1;
}

WindowHandle find_host_window() {
    const int kind = classify_host_executable();
    const char* window_class = kind == 2 || kind == 4 ? "MSCFSMAIN" : "FS98MAIN";
    return FindWindowA(window_class, nullptr);
}

int create_sound_device(WindowHandle window, SoundDevice* device) {
    *device = nullptr;
    // No host window, no sound, on every platform (some DirectSounds accept a
    // null window for the cooperative level).
    if (window == nullptr) {
        sound_usable = 0;
        return 0;
    }
    if (DirectSoundCreate(nullptr, device, nullptr) != DS_OK) {
        *device = nullptr;
        sound_usable = 0;
        return 0;
    }
    if ((*device)->SetCooperativeLevel(window, DSSCL_NORMAL) != DS_OK) {
        *device = nullptr;
        sound_usable = 0;
        return 0;
    }
    return 1;
}

std::uint32_t load_wave_resource(SoundDevice* device, SoundBuffer* buffer, std::uint16_t number,
                                 ModuleHandle module) {
    if (!sound_usable) return 0;
    *buffer = nullptr;

    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(number), "WAVE");
    if (found == nullptr) return load_failed();
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return load_failed();
    void* bytes = LockResource(loaded);
    if (bytes == nullptr) return load_failed();
    const DWORD size = SizeofResource(module, found);

    // A memory file over the resource's bytes, read and write, with an I/O
    // buffer of its own. On failure from here on the file stays open.
    MMIOINFO file_info = {};
    file_info.fccIOProc = FOURCC_MEM;
    file_info.pchBuffer = static_cast<HPSTR>(bytes);
    file_info.cchBuffer = static_cast<LONG>(size);
    HMMIO file = mmioOpenA(nullptr, &file_info, MMIO_READWRITE | MMIO_ALLOCBUF);
    if (file == nullptr) return load_failed();

    MMCKINFO riff = {};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return load_failed();

    // The wave format: as much of the 18-byte record as the chunk holds, the
    // rest 0 (a 16-byte PCM chunk has no extra-size word).
    MMCKINFO chunk = {};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return load_failed();
    WAVEFORMATEX format = {};
    const LONG format_bytes = chunk.cksize < sizeof format ? static_cast<LONG>(chunk.cksize) : LONG{sizeof format};
    if (mmioRead(file, reinterpret_cast<HPSTR>(&format), format_bytes) == -1) return load_failed();
    mmioAscend(file, &chunk, 0);

    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return load_failed();
    const DWORD sample_bytes = chunk.cksize;
    if (sample_bytes == 0) return load_failed();

    HGLOBAL staging = GlobalAlloc(GMEM_MOVEABLE, sample_bytes);
    if (staging == nullptr) return load_failed();
    void* samples = GlobalLock(staging);
    if (samples == nullptr) return load_failed();
    // A short read (a data chunk larger than the file) would leave staging
    // bytes unset: it fails like a failed read.
    const LONG read = mmioRead(file, static_cast<HPSTR>(samples), static_cast<LONG>(sample_bytes));
    if (read == -1 || static_cast<DWORD>(read) != sample_bytes) return load_failed();
    mmioClose(file, 0);

    DSBUFFERDESC description = {};
    description.dwSize = sizeof description;
    description.dwFlags = sound_buffer_caps;
    description.dwBufferBytes = sample_bytes;
    description.dwReserved = 0;
    description.lpwfxFormat = &format;
    if (*device == nullptr || (*device)->CreateSoundBuffer(&description, buffer, nullptr) != DS_OK)
        return buffer_failed(buffer);

    void* first = nullptr;
    void* second = nullptr;
    DWORD first_bytes = 0;
    DWORD second_bytes = 0;
    if ((*buffer)->Lock(0, sample_bytes, &first, &first_bytes, &second, &second_bytes, 0) != DS_OK)
        return buffer_failed(buffer);
    // The first region holds the whole buffer; never copy past what it holds.
    std::memcpy(first, samples, first_bytes < sample_bytes ? first_bytes : sample_bytes);
    // The samples are in the buffer: the staging memory goes.
    GlobalUnlock(staging);
    GlobalFree(staging);
    if ((*buffer)->Unlock(first, first_bytes, second, second_bytes) != DS_OK) return buffer_failed(buffer);
    if ((*buffer)->SetCurrentPosition(0) != DS_OK) return buffer_failed(buffer);
    return sample_bytes;
}

int set_sound_volume(SoundBuffer* buffer, std::int32_t volume) {
    if (!sound_usable || *buffer == nullptr) return 0;
    if ((*buffer)->SetVolume(volume) != DS_OK) return static_cast<int>(buffer_failed(buffer));
    return 1;
}

int play_sound_buffer(SoundBuffer* buffer, std::uint32_t flags) {
    if (!sound_usable || *buffer == nullptr) return 0;
    if ((*buffer)->Play(0, 0, flags) != DS_OK) return static_cast<int>(buffer_failed(buffer));
    return 1;
}

int sound_buffer_playing(SoundBuffer* buffer) {
    if (!sound_usable || *buffer == nullptr) return 0;
    DWORD status = 0;
    if ((*buffer)->GetStatus(&status) != DS_OK) return static_cast<int>(buffer_failed(buffer));
    return (status & DSBSTATUS_PLAYING) != 0 ? 1 : 0;
}

namespace {

template <class Object>
void release_slot(Object** slot) {
    if (!sound_usable || *slot == nullptr) return;
    (*slot)->Release();
    *slot = nullptr;
}

} // namespace

void release_sound_object(SoundDevice* device) { release_slot(device); }
void release_sound_object(SoundBuffer* buffer) { release_slot(buffer); }

} // namespace vandor
