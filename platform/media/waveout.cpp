// waveOut devices: handles, headers and the queue, and the null device that
// plays on the clock behind GetTickCount and records what it played.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/base.h"
#include "platform/base/clock.h"
#include "platform/media/device.h"

namespace plat::media {
namespace {

// Never destroyed: a sound still open when the program exits is closed by the destructors of
// other static objects, which may run after this file's.
std::mutex& DevicesLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::set<Device*>& Devices() {
  static std::set<Device*>* devices = new std::set<Device*>;
  return *devices;
}
int g_serial = 0;

// Never destroyed either, for the same reason.
std::mutex& g_recordLock = *new std::mutex;
std::vector<PlayedSound>& g_record = *new std::vector<PlayedSound>;
uint64_t g_generation = 1;  // a new one at each ClearPlayed

// Compares the handle with the open devices before anything reads through it, so a null, closed or
// invented handle gives null. The list's lock is released on return and does not keep the device
// open.
Device* Find(HWAVEOUT h) {
  std::lock_guard<std::mutex> l(DevicesLock());
  Device* d = reinterpret_cast<Device*>(h);
  return Devices().count(d) ? d : nullptr;
}

bool Headless() {
  const char* b = std::getenv("OX_BACKEND");
  return b && std::strcmp(b, "headless") == 0;
}

// True once now has reached t, also across the wrap of the 32-bit clock: now 5 and t 0xFFFFFFFB
// differ by 10, so t has passed. It holds while the two are less than 2^31 ms apart.
bool After(DWORD now, DWORD t) { return (int32_t)(now - t) >= 0; }

// Time that stands still during a pause. Paused at 1000 and restarted at 1500, the device has
// pausedTotal 500, so clock time 1600 is device time 1100. Queue times are kept on this scale and
// need no change when a pause ends.
DWORD DeviceNow(const Device* d) {
  return (d->paused ? d->pausedAt : plat::clock::Now()) - d->pausedTotal;
}

// Whole frames only, rounded up to a millisecond: 44100 bytes of 16-bit stereo at 22050 Hz are
// 11025 frames, or 500 ms, and a single frame takes 1 ms. The 64-bit product keeps long buffers
// from overflowing.
DWORD DurationMs(const WAVEFORMATEX& f, DWORD bytes) {
  const uint64_t frames = bytes / f.nBlockAlign;
  return (DWORD)((frames * 1000 + f.nSamplesPerSec - 1) / f.nSamplesPerSec);
}

void SetRecord(const Device::Queued& q, DWORD playedMs) {
  if (q.record < 0) return;
  std::lock_guard<std::mutex> l(g_recordLock);
  // ClearPlayed may have emptied the record while this buffer was queued. Its index would then
  // point at nothing or at a later sound, so an entry of an older generation is left alone.
  if (q.generation != g_generation || q.record >= (int)g_record.size()) return;
  g_record[q.record].playedMs = playedMs;
  g_record[q.record].finished = true;
}

// Null device: finishes the buffers whose time has passed. Holds the lock.
void Advance(Device* d, std::vector<WAVEHDR*>* done) {
  if (!d->null) return;
  const DWORD now = DeviceNow(d);
  // Buffers run back to back, so the first one still playing ends the search. One late call can
  // finish several.
  while (!d->queue.empty() && After(now, d->queue.front().end)) {
    Device::Queued q = d->queue.front();
    d->queue.pop_front();
    SetRecord(q, q.end - q.start);
    FinishHeader(d, q.header);
    done->push_back(q.header);
  }
}

// Runs a device operation with the device's clock brought up to date and the
// callbacks of the buffers finished meanwhile made after the lock is left.
template <typename F>
MMRESULT WithDevice(HWAVEOUT h, F f) {
  Device* d = Find(h);
  if (!d) return MMSYSERR_INVALHANDLE;
  std::vector<WAVEHDR*> done;
  MMRESULT r;
  {
    std::lock_guard<std::mutex> l(d->lock);
    Advance(d, &done);
    r = f(d, &done);
  }
  // The callback may call waveOut functions on this device, which would block on the lock if it
  // were still held.
  for (WAVEHDR* w : done) Notify(d, WOM_DONE, w);
  return r;
}

bool ValidHeader(const WAVEHDR* h, UINT size) { return h && size >= sizeof(WAVEHDR); }

}  // namespace

void FinishHeader(Device* d, WAVEHDR* h) {
  // WHDR_PREPARED is kept, so the caller can write the same header again without preparing it
  // anew.
  h->dwFlags = (h->dwFlags & ~(DWORD)WHDR_INQUEUE) | WHDR_DONE;
  d->bytesDone += h->dwBufferLength;
}

// Function callbacks get the header as the first parameter, null for open and close. An event
// carries no message, so its owner has to look at the header flags to see what finished.
void Notify(Device* d, UINT message, WAVEHDR* h) {
  if (d->callbackType == CALLBACK_FUNCTION && d->callback) {
    reinterpret_cast<LPWAVECALLBACK>(d->callback)(reinterpret_cast<HWAVEOUT>(d), message, d->instance,
                                                   reinterpret_cast<DWORD_PTR>(h), 0);
  } else if (d->callbackType == CALLBACK_EVENT && d->callback) {
    SetEvent(reinterpret_cast<HANDLE>(d->callback));
  }
}

std::vector<PlayedSound> Played() {
  // Buffers whose time has passed are finished first, as a call on their device would.
  std::vector<Device*> devices;
  {
    std::lock_guard<std::mutex> l(DevicesLock());
    devices.assign(Devices().begin(), Devices().end());
  }
  // The empty operation is enough: WithDevice advances the clock and makes the due callbacks. A
  // device no longer in the list is skipped as an invalid handle.
  for (Device* d : devices) WithDevice(reinterpret_cast<HWAVEOUT>(d), [](Device*, auto*) { return 0u; });
  std::lock_guard<std::mutex> l(g_recordLock);
  return g_record;
}

void ClearPlayed() {
  std::lock_guard<std::mutex> l(g_recordLock);
  g_record.clear();
  g_generation++;
}

// The environment is tested first, so a headless run does not start SDL audio.
bool NullDeviceInUse() { return Headless() || !SdlAvailable(); }

}  // namespace plat::media

using namespace plat::media;

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, LPWAVEOUTCAPSW caps, UINT capsSize) {
  if (deviceId != 0 && deviceId != (UINT_PTR)WAVE_MAPPER && !Find(reinterpret_cast<HWAVEOUT>(deviceId))) {
    return MMSYSERR_BADDEVICEID;  // a device id, or an open handle
  }
  if (!caps || capsSize < sizeof(WAVEOUTCAPSW)) return MMSYSERR_INVALPARAM;
  std::memset(caps, 0, sizeof *caps);
  caps->vDriverVersion = 0x0100;
  const char16_t name[] = u"Audio Output";
  std::memcpy(caps->szPname, name, sizeof name);
  caps->dwFormats = 0xfff;  // 11, 22 and 44 kHz; mono and stereo; 8 and 16 bits
  caps->wChannels = 2;
  caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_POSITION;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  if (!format) return MMSYSERR_INVALPARAM;
  const DWORD type = flags & CALLBACK_TYPEMASK;
  if (type != CALLBACK_NULL && type != CALLBACK_FUNCTION && type != CALLBACK_EVENT) return MMSYSERR_INVALFLAG;
  if (flags & ~(DWORD)(CALLBACK_TYPEMASK | WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC)) return MMSYSERR_INVALFLAG;
  const WAVEFORMATEX& f = *format;
  if (f.wFormatTag != WAVE_FORMAT_PCM || (f.nChannels != 1 && f.nChannels != 2) ||
      (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 96000 ||
      f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) {
    return WAVERR_BADFORMAT;
  }
  // A query ends here with the format accepted; it needs no device pointer and opens nothing.
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!device) return MMSYSERR_INVALPARAM;
  *device = nullptr;

  Device* d = new Device;
  d->format = f;
  d->format.cbSize = 0;
  // Worked out from the checked fields; the caller's own value is not used.
  d->format.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  d->callbackType = type;
  d->callback = callback;
  d->instance = instance;
  // A host that cannot open the format gets the null device, and the open still succeeds.
  d->null = Headless() || !SdlOpen(d);
  {
    std::lock_guard<std::mutex> l(DevicesLock());
    d->serial = ++g_serial;
    Devices().insert(d);
  }
  *device = reinterpret_cast<HWAVEOUT>(d);
  // Comes after the handle is stored and listed, so a callback can already use it.
  Notify(d, WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT h) {
  Device* d = nullptr;
  MMRESULT r = WithDevice(h, [&](Device* dev, auto*) -> MMRESULT {
    if (!dev->queue.empty()) return WAVERR_STILLPLAYING;
    // d is set only when the queue is empty; on any other result the device stays open and listed.
    d = dev;
    return MMSYSERR_NOERROR;
  });
  if (r != MMSYSERR_NOERROR) return r;
  {
    std::lock_guard<std::mutex> l(DevicesLock());
    // The order matters: the device leaves the list so new calls fail, then its audio stops
    // because Pull uses it, then the close is reported, and only then is it freed.
    Devices().erase(d);
  }
  SdlClose(d);
  Notify(d, WOM_CLOSE, nullptr);
  delete d;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT h, LPWAVEHDR header, UINT headerSize) {
  return WithDevice(h, [&](Device*, auto*) -> MMRESULT {
    if (!ValidHeader(header, headerSize) || (!header->lpData && header->dwBufferLength)) return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT h, LPWAVEHDR header, UINT headerSize) {
  return WithDevice(h, [&](Device*, auto*) -> MMRESULT {
    if (!ValidHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~(DWORD)WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutWrite(HWAVEOUT h, LPWAVEHDR header, UINT headerSize) {
  return WithDevice(h, [&](Device* d, auto*) -> MMRESULT {
    if (!ValidHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~(DWORD)WHDR_DONE) | WHDR_INQUEUE;
    header->lpNext = nullptr;
    Device::Queued q{header, 0, 0, 0, -1, 0};
    if (d->null) {
      const DWORD now = DeviceNow(d);
      // Starts where the last queued buffer ends, or now if none is left: a 500 ms buffer written
      // at 1000 ends at 1500, and one written at 1200 starts at 1500.
      q.start = d->queue.empty() ? now : d->queue.back().end;
      q.end = q.start + DurationMs(d->format, header->dwBufferLength);
      PlayedSound p;
      p.device = d->serial;
      p.format = d->format;
      p.samples.assign(reinterpret_cast<const BYTE*>(header->lpData),
                       reinterpret_cast<const BYTE*>(header->lpData) + header->dwBufferLength);
      // Turns device time back into clock time by adding the pauses taken so far.
      p.startMs = q.start + d->pausedTotal;
      p.durationMs = q.end - q.start;
      p.playedMs = 0;
      p.finished = false;
      std::lock_guard<std::mutex> l(g_recordLock);
      q.record = (int)g_record.size();
      q.generation = g_generation;
      g_record.push_back(std::move(p));
    }
    d->queue.push_back(q);
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutReset(HWAVEOUT h) {
  return WithDevice(h, [&](Device* d, std::vector<WAVEHDR*>* done) -> MMRESULT {
    const DWORD now = DeviceNow(d);
    for (const Device::Queued& q : d->queue) {
      // Buffers that had not started get 0, the one playing gets the time since its start. Advance
      // has already removed those that played out.
      if (d->null) SetRecord(q, After(now, q.start) ? now - q.start : 0);
      FinishHeader(d, q.header);
      done->push_back(q.header);
    }
    d->queue.clear();
    // Must follow the loop, as FinishHeader adds each buffer's full length to the count.
    d->bytesDone = 0;
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutPause(HWAVEOUT h) {
  Device* target = nullptr;
  MMRESULT r = WithDevice(h, [&](Device* d, auto*) -> MMRESULT {
    // A second pause must not move pausedAt, or the time since the first would count as played.
    if (!d->paused) {
      d->pausedAt = plat::clock::Now();
      d->paused = true;
      target = d;
    }
    return MMSYSERR_NOERROR;
  });
  // Called without the device's lock, which the audio thread needs in Pull. For a null device it
  // does nothing, as sdlId is 0.
  if (target) SdlPause(target, true);
  return r;
}

MMRESULT waveOutRestart(HWAVEOUT h) {
  Device* target = nullptr;
  MMRESULT r = WithDevice(h, [&](Device* d, auto*) -> MMRESULT {
    if (d->paused) {
      d->pausedTotal += plat::clock::Now() - d->pausedAt;
      d->paused = false;
      target = d;
    }
    return MMSYSERR_NOERROR;
  });
  if (target) SdlPause(target, false);
  return r;
}

MMRESULT waveOutGetPosition(HWAVEOUT h, LPMMTIME time, UINT timeSize) {
  return WithDevice(h, [&](Device* d, auto*) -> MMRESULT {
    if (!time || timeSize < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    uint64_t bytes = d->bytesDone;
    if (!d->queue.empty()) {
      const Device::Queued& q = d->queue.front();
      if (d->null) {
        const DWORD now = DeviceNow(d);
        if (After(now, q.start)) {
          // Divides down to whole frames before turning them into bytes: 250 ms at 22050 Hz is
          // 5512 frames, or 22048 bytes in 16-bit stereo.
          const uint64_t played = (uint64_t)(now - q.start) * d->format.nSamplesPerSec / 1000 * d->format.nBlockAlign;
          // Capped at the buffer's length, because its duration was rounded up and may run
          // slightly past the data.
          bytes += played < q.header->dwBufferLength ? played : q.header->dwBufferLength;
        }
      } else {
        bytes += q.offset;
      }
    }
    const uint64_t frames = bytes / d->format.nBlockAlign;
    if (time->wType == TIME_MS) {
      time->u.ms = (DWORD)(frames * 1000 / d->format.nSamplesPerSec);
    } else if (time->wType == TIME_SAMPLES) {
      time->u.sample = (DWORD)frames;
    } else {
      // Units other than milliseconds and samples are answered in bytes, and wType is rewritten so
      // the caller can tell.
      time->wType = TIME_BYTES;
      time->u.cb = (DWORD)bytes;
    }
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutGetVolume(HWAVEOUT h, LPDWORD volume) {
  return WithDevice(h, [&](Device* d, auto*) -> MMRESULT {
    if (!volume) return MMSYSERR_INVALPARAM;
    *volume = d->volume;
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutSetVolume(HWAVEOUT h, DWORD volume) {
  return WithDevice(h, [&](Device* d, auto*) -> MMRESULT {
    // Takes effect at the next Pull, for buffers already queued as well. The null device only
    // stores it, and its recorded samples stay unscaled.
    d->volume = volume;
    return MMSYSERR_NOERROR;
  });
}
