// waveOut over SDL2 audio: the audio thread pulls the queued buffers in order
// and marks each done once its last byte went to the device.
#include <SDL2/SDL.h>

#include <cstring>
#include <mutex>

#include "platform/media/device.h"

namespace plat::media {
namespace {

bool AudioReady() {
  // SDL audio is started at most once per process, and a failure is remembered: later calls return
  // the same answer without trying again.
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
  return ready;
}

// Scales samples by the device volume (the louder channel's level for mono).
void ApplyVolume(const Device* d, Uint8* data, int bytes) {
  if (d->volume == 0xFFFFFFFFu) return;
  const unsigned left = d->volume & 0xffff, right = d->volume >> 16;
  const bool stereo = d->format.nChannels == 2;
  if (d->format.wBitsPerSample == 16) {
    Sint16* s = reinterpret_cast<Sint16*>(data);
    for (int i = 0; i < bytes / 2; i++) {
      unsigned v = stereo ? (i & 1 ? right : left) : (left > right ? left : right);
      // Multiplies before dividing to keep precision: 1000 at level 32768 gives 500. The extreme,
      // -32768 * 65535, still fits in an int.
      s[i] = (Sint16)((int)s[i] * (int)v / 65535);
    }
  } else {
    for (int i = 0; i < bytes; i++) {
      unsigned v = stereo ? (i & 1 ? right : left) : (left > right ? left : right);
      // Unsigned 8-bit samples rest at 128, so the distance from 128 is scaled: 228 at level 32768
      // becomes 178.
      data[i] = (Uint8)(128 + ((int)data[i] - 128) * (int)v / 65535);
    }
  }
}

// SDL calls this on its audio thread for length bytes. With 2048 wanted and buffers of 1500 and
// 1000 queued, the first is finished and the second gives 548 and stays in front with that offset.
// An empty buffer is finished at once.
void Pull(void* user, Uint8* stream, int length) {
  Device* d = static_cast<Device*>(user);
  std::vector<WAVEHDR*> done;
  {
    std::lock_guard<std::mutex> l(d->lock);
    const Uint8 silence = d->format.wBitsPerSample == 8 ? 0x80 : 0;
    int pos = 0;
    while (pos < length && !d->paused && !d->queue.empty()) {
      Device::Queued& q = d->queue.front();
      const DWORD left = q.header->dwBufferLength - q.offset;
      const int n = (int)left < length - pos ? (int)left : length - pos;
      if (n > 0) {
        std::memcpy(stream + pos, q.header->lpData + q.offset, n);
        ApplyVolume(d, stream + pos, n);
      }
      pos += n;
      q.offset += n;
      if (q.offset >= q.header->dwBufferLength) {
        FinishHeader(d, q.header);
        done.push_back(q.header);
        d->queue.pop_front();
      }
    }
    // Whatever the queue could not fill must be written too, as SDL2 does not clear the stream.
    if (pos < length) std::memset(stream + pos, silence, (size_t)(length - pos));
  }
  // Made after the lock is left, since a callback that queues the next buffer takes the same lock.
  for (WAVEHDR* h : done) Notify(d, WOM_DONE, h);
}

}  // namespace

bool SdlAvailable() { return AudioReady(); }

bool SdlOpen(Device* d) {
  if (!AudioReady()) return false;
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = (int)d->format.nSamplesPerSec;
  want.format = d->format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = (Uint8)d->format.nChannels;
  want.samples = 512;
  want.callback = Pull;
  want.userdata = d;
  // The final 0 allows no format changes: SDL converts if the hardware differs, so Pull can count
  // in the device's own format.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return false;
  d->sdlId = id;
  // SDL opens devices paused. From here Pull may run at once, and it plays silence while the queue
  // is empty.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void SdlClose(Device* d) {
  if (d->sdlId) SDL_CloseAudioDevice(d->sdlId);
  d->sdlId = 0;
}

void SdlPause(Device* d, bool paused) {
  if (d->sdlId) SDL_PauseAudioDevice(d->sdlId, paused ? 1 : 0);
}

}  // namespace plat::media
