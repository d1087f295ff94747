// WAVE sounds from the program's resources, one at a time on one voice.
#pragma once

#include "library/mmfile.h"
#include "platform/media.h"

// What WaveParse finds in a RIFF WAVE file held in memory.
struct WaveInfo {
  BYTE riff[12];          // "RIFF", RIFF size, form type
  PCMWAVEFORMAT format;   // the first 16 bytes of "fmt "
  const BYTE* samples;    // the "data" chunk's bytes
  DWORD sampleBytes;
};

// The module state: one static object; its exit handler stops the sound.
class CSoundPlayer {
 public:
  CSoundPlayer();
  ~CSoundPlayer();

  DWORD muted;
  WAVEHDR header;
  HWAVEOUT device;
};

// Plays WAVE resource `id` (type "WAVE") unless muted; a new sound stops the
// one playing.
void SoundPlay(HINSTANCE instance, UINT id);
void SoundPlayStream(MMFILE* stream);
void SoundStop();
void SoundStopIfPlaying();
void SoundSetMute(DWORD muted);
// 1 when the data is RIFF with a "fmt " chunk (of 16 bytes or more) ahead of a
// "data" chunk, all within the size. Chunks of odd size may be followed by a
// pad byte or directly by the next chunk.
int WaveParse(WaveInfo* out, const void* data, DWORD size);
