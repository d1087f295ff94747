// WAVE sound on one waveOut voice.
#include "library/ssound.h"

#include <cstring>

#include "library/criticalerror.h"

static const char kModule[] = "ssound";
// A macro, so that __LINE__ is the line of the failing call.
#define SOUND_ERROR(text) ShowCriticalError(kModule, __LINE__, text)

// A nonzero device means the voice is open and its header is in use; the functions below keep the
// two in step.
static CSoundPlayer g_soundPlayer;

CSoundPlayer::CSoundPlayer() : muted(0), device(0) { std::memset(&header, 0, sizeof header); }

// Stops the voice of g_soundPlayer, whichever object is being destroyed.
CSoundPlayer::~CSoundPlayer() { SoundStopIfPlaying(); }

// Little-endian, byte by byte, so p needs no alignment: 10 00 00 00 in hex reads as 16.
static DWORD ReadU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

int WaveParse(WaveInfo* out, const void* data, DWORD size) {
  std::memset(out, 0, sizeof *out);
  const BYTE* p = static_cast<const BYTE*>(data);
  if (!p || size < 12 || std::memcmp(p, "RIFF", 4) != 0) return 0;
  std::memcpy(out->riff, p, 12);
  bool haveFormat = false;
  DWORD pos = 12;
  // pos never passes size, so the unsigned subtraction cannot wrap.
  while (size - pos >= 8) {
    const BYTE* head = p + pos;
    const DWORD chunkSize = ReadU32(head + 4);
    const DWORD dataPos = pos + 8;
    // Compared with what is left, because dataPos + chunkSize could overflow for a huge chunk
    // size.
    if (chunkSize > size - dataPos) return 0;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      // A longer format chunk is accepted, but only its first 16 bytes are kept.
      if (chunkSize < sizeof(PCMWAVEFORMAT)) return 0;
      std::memcpy(&out->format, p + dataPos, sizeof(PCMWAVEFORMAT));
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) return 0;
      // Points into the caller's data; nothing is copied.
      out->samples = p + dataPos;
      out->sampleBytes = chunkSize;
      return 1;
    }
    pos = dataPos + chunkSize;
    // An odd chunk is followed by a pad byte in standard files; files without
    // it go straight on with the next head, whose id never starts with 0.
    if ((chunkSize & 1) && pos < size && p[pos] == 0) ++pos;
  }
  return 0;
}

void SoundStop() {
  CSoundPlayer& s = g_soundPlayer;
  if (!s.device) return;
  // The order matters: the reset hands the buffer back, a header can be unprepared only once it is
  // back, and the device closes only with no buffer queued. If the second try fails too, device
  // stays set so that a later call can try again.
  waveOutReset(s.device);
  if (waveOutUnprepareHeader(s.device, &s.header, sizeof s.header) == WAVERR_STILLPLAYING) {
    waveOutReset(s.device);
    if (waveOutUnprepareHeader(s.device, &s.header, sizeof s.header) != MMSYSERR_NOERROR) {
      SOUND_ERROR(u"Damn..");
      return;
    }
  }
  if (waveOutClose(s.device) != MMSYSERR_NOERROR) SOUND_ERROR(u"Shit!");
  s.device = 0;
}

void SoundStopIfPlaying() {
  if (g_soundPlayer.device) SoundStop();
}

// Affects later plays only; a sound already running goes on.
void SoundSetMute(DWORD muted) { g_soundPlayer.muted = muted; }

void SoundPlayStream(MMFILE* stream) {
  CSoundPlayer& s = g_soundPlayer;
  if (s.muted || !stream) return;
  WaveInfo info;
  // Parsed before the running sound is stopped, so a bad file does not cut it off.
  if (!WaveParse(&info, stream->buffer, stream->size)) {
    SOUND_ERROR(u"Invalid Wave File Format");
    return;
  }
  if (s.device) SoundStop();
  WAVEFORMATEX fmt;
  std::memset(&fmt, 0, sizeof fmt);
  fmt.wFormatTag = info.format.wf.wFormatTag;
  fmt.nChannels = info.format.wf.nChannels;
  fmt.nSamplesPerSec = info.format.wf.nSamplesPerSec;
  fmt.nAvgBytesPerSec = info.format.wf.nAvgBytesPerSec;
  fmt.nBlockAlign = info.format.wf.nBlockAlign;
  fmt.wBitsPerSample = info.format.wBitsPerSample;
  fmt.cbSize = 0;
  HWAVEOUT device = 0;
  // No callback, so nothing closes the device when the sound ends; it stays open until the next
  // SoundStop. A failed open is silent.
  if (waveOutOpen(&device, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return;
  s.device = device;
  std::memset(&s.header, 0, sizeof s.header);
  s.header.lpData = reinterpret_cast<LPSTR>(const_cast<BYTE*>(info.samples));
  s.header.dwBufferLength = info.sampleBytes;
  if (waveOutPrepareHeader(device, &s.header, sizeof s.header) != MMSYSERR_NOERROR) {
    waveOutClose(device);
    s.device = 0;
    return;
  }
  if (waveOutWrite(device, &s.header, sizeof s.header) != MMSYSERR_NOERROR) {
    // Undone in reverse order, leaving device at 0 as if nothing had been opened.
    waveOutUnprepareHeader(device, &s.header, sizeof s.header);
    waveOutClose(device);
    s.device = 0;
  }
}

void SoundPlay(HINSTANCE instance, UINT id) {
  // Tested before the resource is opened, to spare the load.
  if (g_soundPlayer.muted) return;
  MMFILE* stream = mmopenres(instance, MAKEINTRESOURCEW(LOWORD(id)), u"WAVE");
  if (!stream) return;
  SoundPlayStream(stream);
  mmclose(stream);
}
