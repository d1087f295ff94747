// Waveform audio output (waveOut): the one header game and desktop code
// include for sound. One output device: SDL2 audio on screen runs, a null
// device in headless runs (OX_BACKEND=headless) or when the host has no audio.
// The null device plays each buffer for its duration on the clock behind
// GetTickCount (so on the driven clock in tests) and records what it played.
//
// Buffers are played from the caller's memory, which stays the caller's: it
// must stay valid until the header is marked WHDR_DONE. Completion is seen by
// the next waveOut call on the device (the null device has no thread of its
// own); the SDL device marks buffers done from its audio thread as it plays.
#pragma once

#include <vector>

#include "platform/base/types.h"

typedef UINT MMRESULT;
typedef UINT MMVERSION;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34
#define WAVERR_SYNC 35

#define WAVE_MAPPER ((UINT)-1)
#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_QUERY 0x0001
#define WAVE_ALLOWSYNC 0x0002

#define CALLBACK_TYPEMASK 0x00070000
#define CALLBACK_NULL 0x00000000
#define CALLBACK_WINDOW 0x00010000  // not supported: MMSYSERR_INVALFLAG
#define CALLBACK_THREAD 0x00020000  // not supported: MMSYSERR_INVALFLAG
#define CALLBACK_FUNCTION 0x00030000
#define CALLBACK_EVENT 0x00050000  // SetEvent on open, each done buffer and close

#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD
#define WOM_OPEN MM_WOM_OPEN
#define WOM_CLOSE MM_WOM_CLOSE
#define WOM_DONE MM_WOM_DONE

#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004  // loops are not supported: buffers play once
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010

#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004

// Format records with the platform's packing (2-byte).
#pragma pack(push, 2)
struct WAVEFORMAT {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
};
struct PCMWAVEFORMAT {
  WAVEFORMAT wf;
  WORD wBitsPerSample;
};
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMAT) == 14);
static_assert(sizeof(PCMWAVEFORMAT) == 16);
static_assert(sizeof(WAVEFORMATEX) == 18);
typedef WAVEFORMATEX* PWAVEFORMATEX;
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
typedef PCMWAVEFORMAT* LPPCMWAVEFORMAT;

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
typedef WAVEHDR* PWAVEHDR;
typedef WAVEHDR* LPWAVEHDR;

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    DWORD ticks;
  } u;
};
typedef MMTIME* LPMMTIME;

struct WAVEOUTCAPSW {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  WCHAR szPname[32];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};
typedef WAVEOUTCAPSW* LPWAVEOUTCAPSW;

#define WAVE_FORMAT_1M08 0x00000001
#define WAVE_FORMAT_1S08 0x00000002
#define WAVE_FORMAT_1M16 0x00000004
#define WAVE_FORMAT_1S16 0x00000008
#define WAVE_FORMAT_2M08 0x00000010
#define WAVE_FORMAT_2S08 0x00000020
#define WAVE_FORMAT_2M16 0x00000040
#define WAVE_FORMAT_2S16 0x00000080
#define WAVE_FORMAT_4M08 0x00000100
#define WAVE_FORMAT_4S08 0x00000200
#define WAVE_FORMAT_4M16 0x00000400
#define WAVE_FORMAT_4S16 0x00000800
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008
#define WAVECAPS_POSITION 0x0020

typedef HWAVEOUT* LPHWAVEOUT;
typedef void(CALLBACK* LPWAVECALLBACK)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                       DWORD_PTR param2);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, LPWAVEOUTCAPSW caps, UINT capsSize);
// PCM only: 1 or 2 channels of 8 or 16 bits, 1000 to 96000 samples per second,
// nBlockAlign = channels * bytes per sample. Device 0 or WAVE_MAPPER.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT device);  // WAVERR_STILLPLAYING while buffers are queued
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);  // STILLPLAYING if queued
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutReset(HWAVEOUT device);  // every queued buffer done, position 0
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT timeSize);
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);  // low word left, high word right

namespace plat::media {

// A buffer the null device played, in order of writing.
struct PlayedSound {
  int device;  // serial number of the waveOutOpen, from 1
  WAVEFORMATEX format;
  std::vector<BYTE> samples;  // the buffer's bytes when it was written
  DWORD startMs;              // clock time at which it began to play
  DWORD durationMs;           // its length at the format's rate, rounded up
  DWORD playedMs;             // how long it played (less than its duration when reset cut it)
  bool finished;              // done: played out or reset
};

std::vector<PlayedSound> Played();
void ClearPlayed();
// True when waveOutOpen opens the null device.
bool NullDeviceInUse();

}  // namespace plat::media
