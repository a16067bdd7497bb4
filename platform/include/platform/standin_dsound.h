// Native stand-in for the DirectSound interfaces that the modules call: the
// device object, its secondary buffers and the IUnknown that both derive from.
// Method names, argument order, values and results are those of DirectSound;
// only the methods the modules call are declared. Calls are not stdcall here.
#pragma once

#include "platform/standin.h"
#include "platform/standin_mmio.h"

#define STDMETHODCALLTYPE
// Fixed at 32 bits as on Windows, because a native unsigned long may be 64.
typedef std::uint32_t ULONG;
typedef DWORD* LPDWORD;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef const GUID& REFIID;
typedef const GUID* LPCGUID;

#define DS_OK 0
// The literal does not fit a signed 32-bit number, so the cast wraps it to a negative one:
// 0x80004005 becomes -2147467259. A failure is thus any result below zero.
#define DSERR_GENERIC (static_cast<HRESULT>(0x80004005))
#define DSERR_INVALIDPARAM (static_cast<HRESULT>(0x80070057))
#define DSERR_NODRIVER (static_cast<HRESULT>(0x88780078))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002))

#define DSSCL_NORMAL 0x00000001
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBSTATUS_PLAYING 0x00000001
#define DSBPLAY_LOOPING 0x00000001
// Hundredths of a decibel: -10000 is -100 dB, and 0 plays the sound as recorded, so volume only
// attenuates.
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0

// There is no virtual destructor: a holder gives up its reference with Release and must not delete
// through the interface.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

// The pointer makes the size depend on the build, 40 bytes with 64-bit pointers and 36 with 32-bit
// ones, so dwSize must come from sizeof.
struct DSBUFFERDESC {
    DWORD dwSize;            // sizeof(DSBUFFERDESC)
    DWORD dwFlags;           // DSBCAPS_*
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) = 0;
    // A DirectSound buffer is circular, so a range past its end comes back in two parts: 300 bytes
    // at offset 800 of a 1000-byte buffer give 200 in first and 100 in second.
    virtual HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD first_bytes,
                                           LPVOID* second, LPDWORD second_bytes, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unlock(LPVOID first, DWORD first_bytes, LPVOID second, DWORD second_bytes) = 0;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer,
                                                        LPUNKNOWN outer) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) = 0;
};
typedef IDirectSound* LPDIRECTSOUND;

extern "C" HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* object, LPUNKNOWN outer);
