// Native stand-in: multimedia file I/O over memory. A file is a window on the
// caller's bytes (FOURCC_MEM with pchBuffer and cchBuffer, as a module opens
// a resource); it supports what reading a RIFF file needs: descending into
// chunks (the next one, or the first with a given id or RIFF form type),
// ascending past them and reading bytes. Sizes come from the file and are
// not trusted: every offset is checked against the file's end.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/standin_mmio.h"
#include "standin_internal.h"

namespace standin {
namespace {

struct MemoryFile {
    const unsigned char* bytes;
    std::uint64_t size;
    std::uint64_t position;
};

// Files not yet closed, so that what a module leaves open is counted.
std::vector<std::unique_ptr<MemoryFile>> g_files;

MemoryFile* file_of(HMMIO handle) {
    for (const auto& f : g_files)
        if (reinterpret_cast<HMMIO>(f.get()) == handle) return f.get();
    return nullptr;
}

DWORD word_at(const MemoryFile& f, std::uint64_t offset) {
    DWORD v;
    std::memcpy(&v, f.bytes + offset, sizeof v);  // RIFF words are little-endian, as is the host
    return v;
}

} // namespace

long live_memory_files() { return static_cast<long>(g_files.size()); }

} // namespace standin

extern "C" {

HMMIO mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD) {
    if (standin::call_fails("mmioOpenA")) return nullptr;
    // Only memory files over the caller's buffer: no disk files, no I/O procedures.
    if (name != nullptr || info == nullptr || info->fccIOProc != FOURCC_MEM || info->pIOProc != nullptr ||
        info->pchBuffer == nullptr || info->cchBuffer < 0)
        return nullptr;
    try {
        auto file = std::make_unique<standin::MemoryFile>(standin::MemoryFile{
            .bytes = reinterpret_cast<const unsigned char*>(info->pchBuffer),
            .size = static_cast<std::uint64_t>(info->cchBuffer),
            .position = 0,
        });
        HMMIO handle = reinterpret_cast<HMMIO>(file.get());
        standin::g_files.push_back(std::move(file));
        return handle;
    } catch (...) {
        return nullptr;
    }
}

MMRESULT mmioClose(HMMIO handle, UINT) {
    if (standin::call_fails("mmioClose")) return MMIOERR_CANNOTOPEN;
    auto& files = standin::g_files;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (reinterpret_cast<HMMIO>(it->get()) == handle) {
            files.erase(it);
            return MMSYSERR_NOERROR;
        }
    }
    return MMIOERR_CANNOTOPEN;
}

LONG mmioRead(HMMIO handle, HPSTR out, LONG bytes) {
    if (standin::call_fails("mmioRead")) return -1;
    standin::MemoryFile* f = standin::file_of(handle);
    if (f == nullptr || out == nullptr || bytes < 0) return -1;
    const std::uint64_t left = f->position < f->size ? f->size - f->position : 0;
    const std::uint64_t n = static_cast<std::uint64_t>(bytes) < left ? static_cast<std::uint64_t>(bytes) : left;
    std::memcpy(out, f->bytes + f->position, n);
    f->position += n;
    return static_cast<LONG>(n);
}

MMRESULT mmioDescend(HMMIO handle, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
    if (standin::call_fails("mmioDescend")) return MMIOERR_CHUNKNOTFOUND;
    standin::MemoryFile* f = standin::file_of(handle);
    if (f == nullptr || chunk == nullptr) return MMIOERR_CANNOTSEEK;
    // The search ends at the parent's end, or at the file's.
    std::uint64_t end = f->size;
    if (parent != nullptr) {
        const std::uint64_t parent_end = std::uint64_t{parent->dwDataOffset} + parent->cksize;
        if (parent_end < end) end = parent_end;
    }
    const bool find_form = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    const FOURCC wanted_id = (flags & MMIO_FINDRIFF) ? FOURCC_RIFF : (flags & MMIO_FINDLIST) ? FOURCC_LIST : chunk->ckid;
    const bool any = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST | MMIO_FINDCHUNK)) == 0;
    std::uint64_t at = f->position;
    while (at + 8 <= end) {
        const FOURCC id = standin::word_at(*f, at);
        const DWORD size = standin::word_at(*f, at + 4);
        const std::uint64_t data = at + 8;
        bool match = any || id == wanted_id;
        if (match && find_form) match = data + 4 <= f->size && standin::word_at(*f, data) == chunk->fccType;
        if (match) {
            const bool has_form = id == FOURCC_RIFF || id == FOURCC_LIST;
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->dwDataOffset = static_cast<DWORD>(data);
            chunk->dwFlags = 0;
            if (has_form) chunk->fccType = data + 4 <= f->size ? standin::word_at(*f, data) : 0;
            f->position = has_form ? data + 4 : data;
            return MMSYSERR_NOERROR;
        }
        at = data + size + (size & 1);  // chunks are padded to even sizes
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO handle, LPMMCKINFO chunk, UINT) {
    if (standin::call_fails("mmioAscend")) return MMIOERR_CANNOTSEEK;
    standin::MemoryFile* f = standin::file_of(handle);
    if (f == nullptr || chunk == nullptr) return MMIOERR_CANNOTSEEK;
    f->position = std::uint64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
    return MMSYSERR_NOERROR;
}

} // extern "C"
