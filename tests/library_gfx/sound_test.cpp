/*
 * Checks the wave parser on files built in memory, then the sound player on the same kind of data
 * registered as resources. The parser tests vary chunk order, padding and sizes and look at the
 * returned fields or the failure code. The player tests call SoundPlay and then read what reached
 * the recording audio device and which message boxes were shown. Player state is global, so the
 * fixture stops and unmutes it around each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "library/ssound.h"
#include "platform/base.h"
#include "tests/library_gfx/gfxtest.h"
#include "tools/gfxlib/wavewrite.h"

using namespace gfxlib;

namespace {

// Format tag 1 (PCM), one channel, 8000 samples a second, 8 bits: one byte is one sample, and 8000
// bytes last a second.
const WaveFormat kFormat{1, 1, 8000, 8};

Bytes Samples(size_t n, uint8_t v) { return Bytes(n, v); }

// RIFF pads odd chunks to an even length, but some files don't. WaveParse gets no hint about which
// kind it has, so it has to find the next chunk head from the bytes alone.
TEST(WaveParse, AcceptsStandardAndUnpaddedChunks) {
  struct Case {
    const char* name;
    WaveOptions options;
    size_t samples;
  };
  WaveOptions listFirst;
  listFirst.before.push_back({"LIST", Bytes{1, 2, 3}});  // odd: padded
  WaveOptions unpadded = listFirst;
  unpadded.padOdd = false;  // the next head follows the odd chunk directly
  WaveOptions between;
  // Five bytes without a pad, so the "data" head starts at an odd offset.
  between.between.push_back({"fact", Bytes{4, 0, 0, 0, 9}});
  between.padOdd = false;
  WaveOptions otherForm;
  otherForm.form = "ABCD";
  WaveOptions zeroStart;  // an odd chunk whose pad is followed by a chunk
  zeroStart.before.push_back({"junk", Bytes{0}});
  const Case cases[] = {
      {"plain", {}, 100},       {"odd chunk padded", listFirst, 101}, {"odd chunk unpadded", unpadded, 101},
      {"chunk between", between, 7}, {"other form type", otherForm, 10}, {"odd chunk of a zero", zeroStart, 5},
  };
  for (const Case& c : cases) {
    Bytes samples = Samples(c.samples, 0x80);
    // A marker in the last byte: a start or length that is off by one would miss it.
    samples.back() = 0x7F;
    Bytes file = WriteWave(kFormat, samples, c.options);
    WaveInfo info;
    ASSERT_EQ(WaveParse(&info, file.data(), DWORD(file.size())), 1) << c.name;
    EXPECT_EQ(std::memcmp(info.riff, "RIFF", 4), 0);
    EXPECT_EQ(info.format.wf.wFormatTag, 1) << c.name;
    EXPECT_EQ(info.format.wf.nSamplesPerSec, 8000u) << c.name;
    EXPECT_EQ(info.format.wBitsPerSample, 8) << c.name;
    EXPECT_EQ(info.sampleBytes, c.samples) << c.name;
    ASSERT_NE(info.samples, nullptr);
    EXPECT_EQ(info.samples[c.samples - 1], 0x7F) << c.name;
    // The samples are not copied: info.samples points into the file's buffer, which must outlive
    // info. They end at the end of the file, less one pad byte when the count is odd and padding
    // is on: 101 padded leaves one byte, 101 unpadded none.
    EXPECT_EQ(info.samples + c.samples, file.data() + file.size() - ((c.options.padOdd && (c.samples & 1)) ? 1 : 0))
        << c.name;
  }
}

// Apart from the empty and cut files, each case breaks one thing, so a failure names the check
// that was lost.
TEST(WaveParse, MalformedFilesFail) {
  const Bytes good = WriteWave(kFormat, Samples(40, 1));
  struct Case {
    const char* name;
    Bytes file;
  };
  WaveOptions noData;
  noData.writeData = false;
  WaveOptions noFmt;
  noFmt.writeFmt = false;
  Bytes notRiff = good;
  std::memcpy(notRiff.data(), "RIFX", 4);
  Bytes dataTooLong = good;
  // Offset 40 is the size field of "data": 12 bytes of RIFF head, 8 of "fmt " head, 16 of format,
  // 4 of chunk name. It claims 41 bytes where 40 follow.
  SetU32(dataTooLong, 12 + 8 + 16 + 4, 41);
  Bytes fmtHuge = good;
  // Added to the body's offset of 20 in 32 bits, this size wraps round to 4, so a plain
  // end-of-chunk comparison would let it pass.
  SetU32(fmtHuge, 16, 0xFFFFFFF0u);
  Bytes shortFmt = WriteRiff("WAVE", {{"fmt ", Bytes(14, 1)}, {"data", Bytes(4, 1)}}, true);
  Bytes dataFirst = WriteRiff("WAVE", {{"data", Bytes(4, 1)}, {"fmt ", WaveFormatBytes(kFormat)}}, true);
  Bytes cut = good;
  // The format body runs from 20 to 36, so 10 of its 16 bytes are left.
  cut.resize(30);
  const Case cases[] = {
      {"no data chunk", WriteWave(kFormat, {}, noData)},
      {"no fmt chunk", WriteWave(kFormat, Samples(4, 1), noFmt)},
      {"data ahead of fmt", dataFirst},
      {"not RIFF", notRiff},
      {"data longer than the file", dataTooLong},
      {"chunk size near 4 GB", fmtHuge},
      {"fmt under 16 bytes", shortFmt},
      {"cut inside fmt", cut},
      {"head only", Bytes(good.begin(), good.begin() + 12)},
      {"empty", Bytes()},
  };
  for (const Case& c : cases) {
    WaveInfo info;
    EXPECT_EQ(WaveParse(&info, c.file.data(), DWORD(c.file.size())), 0) << c.name;
  }
}

// WAVE resources of this test program.
class SoundTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The buffers and the table are static because the entries point into
  // them and have to stay valid after this function returns.
  static void SetUpTestSuite() {
    static Bytes first = WriteWave(kFormat, Samples(8000, 0x90));  // one second
    static Bytes second = WriteWave(kFormat, Samples(400, 0x70));
    static Bytes broken = WriteWave(kFormat, {}, [] {
      WaveOptions o;
      o.writeData = false;
      return o;
    }());
    static Bytes unplayable = WriteWave({1, 3, 8000, 8}, Samples(30, 1));
    static const plat::ResourceEntry entries[] = {
        {u"WAVE", 0, nullptr, 144, first.data(), DWORD(first.size())},
        {u"WAVE", 0, nullptr, 145, second.data(), DWORD(second.size())},
        {u"WAVE", 0, nullptr, 146, broken.data(), DWORD(broken.size())},
        {u"WAVE", 0, nullptr, 147, unplayable.data(), DWORD(unplayable.size())},
    };
    // The count must be kept equal to the number of entries.
    module = plat::RegisterResourceModule("library_gfx_sound", entries, 4);
  }
  // Stopping comes before clearing the record, so a sound left over from earlier can't show up in
  // this test's list.
  void SetUp() override {
    SoundSetMute(0);
    SoundStopIfPlaying();
    plat::media::ClearPlayed();
    TakeBoxes();
  }
  void TearDown() override {
    SoundStopIfPlaying();
    SoundSetMute(0);
  }
  static HMODULE module;
};
HMODULE SoundTest::module = nullptr;

TEST_F(SoundTest, SecondSoundStopsTheFirst) {
  ASSERT_NE(module, nullptr);
  SoundPlay(module, 144);
  // A snapshot; it is fetched again after each SoundPlay to see the change.
  auto played = plat::media::Played();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].samples.size(), 8000u);
  EXPECT_EQ(played[0].format.nSamplesPerSec, 8000u);
  EXPECT_FALSE(played[0].finished);
  SoundPlay(module, 145);
  played = plat::media::Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_TRUE(played[0].finished);
  // The first sound lasts 1000 ms and was ended early, so finished means ended, not played
  // through.
  EXPECT_LT(played[0].playedMs, played[0].durationMs);
  EXPECT_NE(played[1].device, played[0].device);
  EXPECT_EQ(played[1].samples.size(), 400u);
  EXPECT_EQ(played[1].samples[0], 0x70);
  EXPECT_TRUE(TakeBoxes().empty());
}

// The steps run from silent refusals to a reported one and back. TakeBoxes empties the list as it
// reads, so each check counts the boxes of its own step.
TEST_F(SoundTest, MutedMissingBrokenAndUnplayable) {
  SoundSetMute(1);
  SoundPlay(module, 144);
  EXPECT_TRUE(plat::media::Played().empty());
  SoundSetMute(0);

  SoundPlay(module, 999);  // no such resource: nothing, silently
  EXPECT_TRUE(plat::media::Played().empty());
  EXPECT_TRUE(TakeBoxes().empty());

  SoundPlay(module, 146);  // no "data" chunk
  EXPECT_TRUE(plat::media::Played().empty());
  auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "ssound");
  // Says skips the bracketed prefix, so the test doesn't depend on where in the library the error
  // was raised.
  EXPECT_TRUE(boxes[0].Says("Invalid Wave File Format"));

  SoundPlay(module, 147);  // three channels: the device refuses it, quietly
  EXPECT_TRUE(plat::media::Played().empty());
  EXPECT_TRUE(TakeBoxes().empty());
  SoundPlay(module, 145);  // and the next sound plays
  EXPECT_EQ(plat::media::Played().size(), 1u);
}

}  // namespace
