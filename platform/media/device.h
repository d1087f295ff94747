// The state of one open waveOut device, shared by the null and SDL outputs.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/media.h"

namespace plat::media {

struct Device {
  std::mutex lock;
  int serial = 0;
  WAVEFORMATEX format{};
  DWORD callbackType = CALLBACK_NULL;
  DWORD_PTR callback = 0;
  DWORD_PTR instance = 0;
  bool null = true;
  bool paused = false;
  DWORD volume = 0xFFFFFFFFu;
  uint64_t bytesDone = 0;  // bytes of finished buffers since open or reset

  struct Queued {
    WAVEHDR* header;
    DWORD start, end;  // null device: device time (clock time less the time paused)
    DWORD offset;      // SDL device: bytes already played
    int record;        // null device: index in the record, -1 for none
    uint64_t generation;
  };
  std::deque<Queued> queue;

  // Null device clock.
  DWORD pausedAt = 0;
  DWORD pausedTotal = 0;

  uint32_t sdlId = 0;
};

// Marks a header played and counts its bytes; the caller holds the lock.
void FinishHeader(Device* d, WAVEHDR* h);
// Tells the caller's callback; called without the lock.
void Notify(Device* d, UINT message, WAVEHDR* h);

// SDL output. SdlAvailable: the host's audio started; SdlOpen: false when it
// cannot play the device's format.
bool SdlAvailable();
bool SdlOpen(Device* d);
void SdlClose(Device* d);
void SdlPause(Device* d, bool paused);

}  // namespace plat::media
