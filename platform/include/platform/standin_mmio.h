// Native stand-in for the Windows multimedia file I/O that the modules call:
// memory files over a resource's bytes, RIFF chunk descent and ascent, reads;
// and the wave format record that a "fmt " chunk holds. Names, values and
// layouts are those of the Win32 declarations.
#pragma once

#include "platform/standin.h"

typedef DWORD FOURCC;
typedef char* HPSTR;
typedef UINT MMRESULT;
typedef std::intptr_t LPARAM;
struct HMMIO__;
typedef HMMIO__* HMMIO;
typedef LRESULT(CALLBACK* LPMMIOPROC)(LPSTR info, UINT message, LPARAM first, LPARAM second);

#define mmioFOURCC(a, b, c, d)                                                                   \
    (static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) | \
     (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040

#define MMSYSERR_NOERROR 0
#define MMIOERR_CANNOTOPEN 259
#define MMIOERR_CANNOTSEEK 262
#define MMIOERR_CHUNKNOTFOUND 265

struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;      // FOURCC_MEM: a memory file over pchBuffer
    LPMMIOPROC pIOProc;
    UINT wErrorRet;
    HANDLE htask;
    LONG cchBuffer;        // bytes of the memory file
    HPSTR pchBuffer;
    HPSTR pchNext;
    HPSTR pchEndRead;
    HPSTR pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;
    DWORD adwInfo[3];
    DWORD dwReserved1;
    DWORD dwReserved2;
    HMMIO hmmio;
};
typedef MMIOINFO* LPMMIOINFO;

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;          // bytes of the chunk's data (a RIFF chunk's include its form type)
    FOURCC fccType;        // form type of a RIFF or LIST chunk
    DWORD dwDataOffset;    // file offset of the chunk's data
    DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;      // bytes of one sample of every channel
    WORD wBitsPerSample;
    WORD cbSize;           // bytes of extra format data that follow
};
#pragma pack(pop)
typedef WAVEFORMATEX* LPWAVEFORMATEX;
static_assert(sizeof(WAVEFORMATEX) == 18, "wave format record: 18 bytes");

extern "C" {
HMMIO mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
LONG mmioRead(HMMIO file, HPSTR out, LONG bytes);
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags);
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
}
