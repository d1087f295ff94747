// waveOut on the null device (driven clock) and on SDL's dummy audio driver.
#include "platform/media.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/base.h"
#include "platform/base/clock.h"

namespace {

// Fills in the derived fields so that they agree with each other: 16-bit stereo gives a block of 4
// bytes, and at 22050 Hz that is 88200 bytes a second. The block size must be set before the byte
// rate, which is computed from it.
WAVEFORMATEX Pcm(DWORD rate, WORD bits, WORD channels) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = (WORD)(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Runs waveOut on the null device with the clock under the test's control, so a second of sound
// passes by calling Advance and not by waiting.
class NullDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::media::NullDeviceInUse());
    plat::clock::SetDriven(true);
    plat::media::ClearPlayed();
  }
  // Hands real time back, since the SDL test below waits on a real clock.
  void TearDown() override { plat::clock::SetDriven(false); }

  // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void. A
  // failed open returns the null handle.
  HWAVEOUT Open(const WAVEFORMATEX& f) {
    HWAVEOUT h = nullptr;
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
    return h;
  }
  // The header points at the vector's bytes, so the caller must keep both alive and not resize the
  // vector until the buffer is done. A failed ASSERT leaves this helper, not the test that called
  // it.
  static void Queue(HWAVEOUT h, WAVEHDR* w, std::vector<BYTE>* samples) {
    *w = WAVEHDR{};
    w->lpData = reinterpret_cast<LPSTR>(samples->data());
    w->dwBufferLength = (DWORD)samples->size();
    ASSERT_EQ(waveOutPrepareHeader(h, w, sizeof *w), (MMRESULT)MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, w, sizeof *w), (MMRESULT)MMSYSERR_NOERROR);
  }
};

// Follows one buffer of 11025 bytes at 11025 bytes a second, just before and just after its 1000
// ms are up.
TEST_F(NullDevice, BufferIsStillPlayingUntilItsDurationPassed) {
  HWAVEOUT h = Open(Pcm(11025, 8, 1));
  std::vector<BYTE> samples(11025);  // one second
  // A repeating 0 to 255 pattern, so the later comparison with the recorded samples would notice
  // shifted or missing bytes.
  for (size_t i = 0; i < samples.size(); i++) samples[i] = (BYTE)i;
  WAVEHDR w;
  const DWORD t0 = plat::clock::Now();
  Queue(h, &w, &samples);
  EXPECT_EQ(w.dwFlags & (WHDR_INQUEUE | WHDR_DONE), (DWORD)WHDR_INQUEUE);
  EXPECT_EQ(waveOutUnprepareHeader(h, &w, sizeof w), (MMRESULT)WAVERR_STILLPLAYING);
  // A refused close leaves the handle open; the calls below go on using it.
  EXPECT_EQ(waveOutClose(h), (MMRESULT)WAVERR_STILLPLAYING);

  plat::clock::Advance(990);
  EXPECT_EQ(waveOutUnprepareHeader(h, &w, sizeof w), (MMRESULT)WAVERR_STILLPLAYING);
  EXPECT_FALSE(w.dwFlags & WHDR_DONE);
  MMTIME pos{TIME_MS, {0}};
  EXPECT_EQ(waveOutGetPosition(h, &pos, sizeof pos), (MMRESULT)MMSYSERR_NOERROR);
  // 990 ms have passed; the limits leave some room for rounding to the device's steps.
  EXPECT_GE(pos.u.ms, 980u);
  EXPECT_LT(pos.u.ms, 1000u);

  // Now 1010 ms in total, past the end.
  plat::clock::Advance(20);
  EXPECT_EQ(waveOutUnprepareHeader(h, &w, sizeof w), (MMRESULT)MMSYSERR_NOERROR);
  // Unprepare clears the prepared flag but leaves the done flag standing.
  EXPECT_EQ(w.dwFlags & (WHDR_DONE | WHDR_PREPARED | WHDR_INQUEUE), (DWORD)WHDR_DONE);
  EXPECT_EQ(waveOutClose(h), (MMRESULT)MMSYSERR_NOERROR);
  // After a close the handle is dead and is reported as such.
  EXPECT_EQ(waveOutReset(h), (MMRESULT)MMSYSERR_INVALHANDLE);

  auto played = plat::media::Played();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].samples, samples);
  EXPECT_EQ(played[0].format.nSamplesPerSec, 11025u);
  EXPECT_EQ(played[0].durationMs, 1000u);
  // Stops at the buffer's length although the clock went 10 ms further.
  EXPECT_EQ(played[0].playedMs, 1000u);
  EXPECT_GE(played[0].startMs, t0);
  EXPECT_LT(played[0].startMs, t0 + 10);
  EXPECT_TRUE(played[0].finished);
}

TEST_F(NullDevice, QueuedBuffersPlayOneAfterAnother) {
  HWAVEOUT h = Open(Pcm(22050, 16, 2));
  std::vector<BYTE> a(22050 * 4 / 2), b(22050 * 4 / 10);  // 500 ms and 100 ms
  WAVEHDR wa, wb;
  Queue(h, &wa, &a);
  Queue(h, &wb, &b);
  // The first buffer ended at 500 ms and the second is 10 ms into its 100, so it can't be
  // unprepared yet.
  plat::clock::Advance(510);
  EXPECT_EQ(waveOutUnprepareHeader(h, &wa, sizeof wa), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutUnprepareHeader(h, &wb, sizeof wb), (MMRESULT)WAVERR_STILLPLAYING);
  plat::clock::Advance(100);
  EXPECT_EQ(waveOutUnprepareHeader(h, &wb, sizeof wb), (MMRESULT)MMSYSERR_NOERROR);
  auto played = plat::media::Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].durationMs, 500u);
  EXPECT_EQ(played[1].durationMs, 100u);
  // The second starts where the first ends, not when it was queued, so there is no gap between
  // them.
  EXPECT_EQ(played[1].startMs, played[0].startMs + 500);
  EXPECT_EQ(waveOutClose(h), (MMRESULT)MMSYSERR_NOERROR);
}

// A one-second buffer is cut off after 300 ms while a second one waits behind it.
TEST_F(NullDevice, ResetEndsBuffersAndRecordsHowLongTheyPlayed) {
  HWAVEOUT h = Open(Pcm(8000, 8, 1));
  std::vector<BYTE> a(8000), b(4000);
  WAVEHDR wa, wb;
  Queue(h, &wa, &a);
  Queue(h, &wb, &b);
  plat::clock::Advance(300);
  // The stop sequence of a player: reset, unprepare, close.
  EXPECT_EQ(waveOutReset(h), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_TRUE(wa.dwFlags & WHDR_DONE);
  // Reset also completes a buffer that never began; without that it could not be unprepared and
  // the close would be refused.
  EXPECT_TRUE(wb.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutUnprepareHeader(h, &wa, sizeof wa), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutUnprepareHeader(h, &wb, sizeof wb), (MMRESULT)MMSYSERR_NOERROR);
  MMTIME pos{TIME_BYTES, {0}};
  EXPECT_EQ(waveOutGetPosition(h, &pos, sizeof pos), (MMRESULT)MMSYSERR_NOERROR);
  // Reset sets the position back to zero.
  EXPECT_EQ(pos.u.cb, 0u);
  EXPECT_EQ(waveOutClose(h), (MMRESULT)MMSYSERR_NOERROR);
  auto played = plat::media::Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_GE(played[0].playedMs, 300u);
  EXPECT_LT(played[0].playedMs, 320u);
  // The waiting buffer is recorded as finished with no time played, so finished alone doesn't tell
  // whether anything was heard.
  EXPECT_EQ(played[1].playedMs, 0u);
  EXPECT_TRUE(played[1].finished);
}

TEST_F(NullDevice, PauseHoldsTheBuffer) {
  HWAVEOUT h = Open(Pcm(11025, 8, 1));
  std::vector<BYTE> a(11025 / 10);  // 100 ms
  WAVEHDR w;
  Queue(h, &w, &a);
  plat::clock::Advance(50);
  EXPECT_EQ(waveOutPause(h), (MMRESULT)MMSYSERR_NOERROR);
  // Far longer than the buffer's 100 ms: time spent paused must not count as playing.
  plat::clock::Advance(5000);
  EXPECT_EQ(waveOutUnprepareHeader(h, &w, sizeof w), (MMRESULT)WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutRestart(h), (MMRESULT)MMSYSERR_NOERROR);
  // With the 50 ms before the pause this makes 110 ms of playing, enough to end it.
  plat::clock::Advance(60);
  EXPECT_EQ(waveOutUnprepareHeader(h, &w, sizeof w), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), (MMRESULT)MMSYSERR_NOERROR);
}

TEST_F(NullDevice, RefusesBadFormatsHeadersAndHandles) {
  struct Case {
    WAVEFORMATEX f;
    MMRESULT expect;
  };
  // Each starts from a consistent format and departs in one point: the tag, three channels, 12
  // bits, a rate of 500 Hz, or a block size that doesn't match.
  WAVEFORMATEX nonPcm = Pcm(11025, 8, 1), three = Pcm(11025, 8, 3), twelve = Pcm(11025, 12, 1),
               slow = Pcm(500, 8, 1), align = Pcm(11025, 16, 2);
  nonPcm.wFormatTag = 2;
  // 16-bit stereo needs 4 bytes a block.
  align.nBlockAlign = 2;
  const Case cases[] = {{Pcm(11025, 8, 1), MMSYSERR_NOERROR}, {Pcm(44100, 16, 2), MMSYSERR_NOERROR},
                        {nonPcm, WAVERR_BADFORMAT},           {three, WAVERR_BADFORMAT},
                        {twelve, WAVERR_BADFORMAT},           {slow, WAVERR_BADFORMAT},
                        {align, WAVERR_BADFORMAT}};
  for (const Case& c : cases) {
    // A format query opens nothing, so no handle needs to be passed.
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.f, 0, 0, WAVE_FORMAT_QUERY), c.expect);
  }
  WAVEFORMATEX good = Pcm(11025, 8, 1);
  HWAVEOUT h = nullptr;
  EXPECT_EQ(waveOutOpen(&h, 3, &good, 0, 0, 0), (MMRESULT)MMSYSERR_BADDEVICEID);
  EXPECT_EQ(waveOutOpen(&h, 0, &good, 0, 0, CALLBACK_WINDOW), (MMRESULT)MMSYSERR_INVALFLAG);
  EXPECT_EQ(waveOutOpen(&h, 0, nullptr, 0, 0, 0), (MMRESULT)MMSYSERR_INVALPARAM);
  // ASSERT, as the rest of the test needs an open handle.
  ASSERT_EQ(waveOutOpen(&h, 0, &good, 0, 0, 0), (MMRESULT)MMSYSERR_NOERROR);
  std::vector<BYTE> s(100);
  WAVEHDR w{};
  w.lpData = reinterpret_cast<LPSTR>(s.data());
  w.dwBufferLength = 100;
  EXPECT_EQ(waveOutWrite(h, &w, sizeof w), (MMRESULT)WAVERR_UNPREPARED);
  EXPECT_EQ(waveOutPrepareHeader(h, &w, sizeof w - 1), (MMRESULT)MMSYSERR_INVALPARAM);
  // A real address that isn't an open device must be refused, not followed.
  EXPECT_EQ(waveOutPrepareHeader(reinterpret_cast<HWAVEOUT>(&w), &w, sizeof w), (MMRESULT)MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutPrepareHeader(h, &w, sizeof w), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutWrite(h, &w, sizeof w), (MMRESULT)MMSYSERR_NOERROR);
  // A header still in the queue can't be queued a second time.
  EXPECT_EQ(waveOutWrite(h, &w, sizeof w), (MMRESULT)WAVERR_STILLPLAYING);
  // The clock hasn't moved, so the buffer is still queued; reset ends it so that the close is
  // accepted.
  EXPECT_EQ(waveOutReset(h), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), (MMRESULT)MMSYSERR_NOERROR);
  // The refused writes leave no record; just the accepted one does.
  EXPECT_EQ(plat::media::Played().size(), 1u);
}

// Messages and their first parameters in order of arrival; both lists share an index.
struct Events {
  std::vector<UINT> messages;
  std::vector<DWORD_PTR> params;
};
// The instance value given to waveOutOpen carries the Events pointer. That object must outlive the
// handle, because closing sends one more message.
void CALLBACK OnWave(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
  Events* e = reinterpret_cast<Events*>(instance);
  e->messages.push_back(message);
  e->params.push_back(p1);
}

TEST_F(NullDevice, CallbackHearsOpenDoneAndClose) {
  Events e;
  WAVEFORMATEX f = Pcm(11025, 8, 1);
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, 0, &f, (DWORD_PTR)&OnWave, (DWORD_PTR)&e, CALLBACK_FUNCTION),
            (MMRESULT)MMSYSERR_NOERROR);
  std::vector<BYTE> s(1103);
  WAVEHDR w;
  Queue(h, &w, &s);
  plat::clock::Advance(200);
  MMTIME pos{TIME_SAMPLES, {0}};
  EXPECT_EQ(waveOutGetPosition(h, &pos, sizeof pos), (MMRESULT)MMSYSERR_NOERROR);
  // 200 ms would be 2205 samples, but the position stops at the end of what was queued.
  EXPECT_EQ(pos.u.sample, 1103u);
  EXPECT_EQ(waveOutClose(h), (MMRESULT)MMSYSERR_NOERROR);
  ASSERT_EQ(e.messages, (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
  // Index 1 is WOM_DONE, whose parameter tells which header was completed.
  EXPECT_EQ(e.params[1], (DWORD_PTR)&w);
}

// Plays in real time, outside the NullDevice fixture. The backend is chosen through the
// environment, which has to be set before the library is asked which device it uses.
TEST(SdlDevice, DummyDriverPlaysFromTheCallersBuffer) {
  setenv("OX_BACKEND", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (plat::media::NullDeviceInUse()) {
    // Set back on this way out too, since the NullDevice tests assert that the null device is in
    // use.
    setenv("OX_BACKEND", "headless", 1);
    GTEST_SKIP() << "no SDL audio";
  }
  plat::media::ClearPlayed();
  WAVEFORMATEX f = Pcm(22050, 16, 1);
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
  std::vector<BYTE> s(22050 * 2 / 20);  // 50 ms
  WAVEHDR w{};
  w.lpData = reinterpret_cast<LPSTR>(s.data());
  w.dwBufferLength = (DWORD)s.size();
  ASSERT_EQ(waveOutPrepareHeader(h, &w, sizeof w), (MMRESULT)MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(h, &w, sizeof w), (MMRESULT)MMSYSERR_NOERROR);
  // Polls for the done flag for up to about 10 seconds, so a slow machine passes and a stuck
  // driver fails instead of hanging.
  for (int i = 0; i < 1000 && !(w.dwFlags & WHDR_DONE); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(w.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutUnprepareHeader(h, &w, sizeof w), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), (MMRESULT)MMSYSERR_NOERROR);
  EXPECT_TRUE(plat::media::Played().empty());  // only the null device records
  setenv("OX_BACKEND", "headless", 1);
}

}  // namespace
