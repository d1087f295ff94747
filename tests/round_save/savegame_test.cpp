/*
 * Plays a three-computer round into hole 2, saves it to a slot, and loads those bytes into a
 * freshly started round that then runs to its end. The other tests hand the loader damaged slot
 * files and check that a refused or failed save leaves the earlier file alone. Slots count from
 * zero while file names count from one, so slot 0 is 1.gam. SaveGameLoad answers nullptr on
 * success and an error text otherwise.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "renderer/geompool.h"
#include "renderer/util.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/savestate.h"
#include "round/screenmode.h"
#include "round/viewutil.h"
#include "shell/gamecommand.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/savegame.h"
#include "shell/scorecard.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/gamewindow.h"
#include "tests/round_logic/latermodules.h"
#include "tests/round_logic/windowfixture.h"
#include "tests/round_save/savegame_fixture.h"

namespace {

using savetest::SaveGameTest;

TEST_F(SaveGameTest, SavedOnHoleTwoLoadsInANewRunAndFinishes) {
  Start();
  // Save as the first turn of hole 2 begins, with one player already holed out on it.
  int hole1[3] = {};
  int16_t totals[3] = {};
  bool saved = false;
  // The save runs inside the polled condition, so it happens while the state just tested still
  // holds. A failed save leaves saved false and is tried again on the next poll.
  ASSERT_TRUE(plat::testing::RunUntil(
      [&] {
        if (g_Round.currentHole == 2 && (g_Players[0].flags & PF_HOLED_OUT) && !saved) {
          saved = SaveGameSave(0, SaveStateHook) == 1;
          for (int i = 0; i < 3; ++i) {
            // Both figures are kept because loading rolls back to the start of the hole. With 4
            // strokes on hole 1 and 5 on hole 2, the total is 9 at the save and must be 4 after
            // the load.
            hole1[i] = g_scoreCard.players[i].strokes[0];
            totals[i] = g_Players[i].totalStrokes;
          }
        }
        return saved;
      },
      60 * 60 * 1000));
  EXPECT_GT(totals[0], hole1[0]);  // hole 2 counted for the first player at the save
  const std::string file = Get("Darudir/1.gam");
  // Header, logo, mask, round header and three player records: 980 + 3 + 2 + 20 + 168 = 1173
  // bytes.
  ASSERT_EQ(file.size(), 980u + 3 + 2 + 20 + 3 * 56);
  SaveGameHeader h;
  std::memcpy(&h, file.data(), sizeof h);
  EXPECT_EQ(h.magic, SAVE_FILE_MAGIC);
  EXPECT_EQ(std::u16string(h.shortName), u"test");
  EXPECT_EQ(std::u16string(h.longName), u"Test Course");
  EXPECT_EQ(std::u16string(h.firstPlayer), u"Cpu one fifteen");
  EXPECT_EQ(h.logoSize, 3u);
  EXPECT_EQ(h.maskSize, 2u);
  const std::u16string desc = h.description;
  EXPECT_NE(desc.find(u" Hole 3/Par 4"), std::u16string::npos) << std::string(desc.begin(), desc.end());
  EXPECT_TRUE(SaveSlotValid(0));
  EXPECT_FALSE(SaveSlotValid(1));

  // A new run: quit this one, start again, load at the first turn.
  TearDown();
  SetUp();
  plat::SetDeviceRoot(root_);
  // The bytes were read before the teardown, so the new run gets the very same file.
  Put("Darudir/1.gam", file);
  Start();
  // The first turn's banner titles the main window.
  ASSERT_TRUE(plat::testing::RunUntil([] {
    WCHAR title[64] = {};
    GetWindowTextW(g_hwndMain, title, 64);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return std::u16string(title).rfind(u"Ulmex-", 0) == 0;
  }, 60000));
  ASSERT_EQ(SaveGameLoad(0, SaveStateHook), nullptr);
  EXPECT_EQ(g_Round.currentHole, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_scoreCard.players[i].strokes[0], hole1[i]) << i;
    EXPECT_EQ(g_scoreCard.players[i].strokes[1], 0) << i;  // hole 2 is played again
    EXPECT_EQ(g_Players[i].totalStrokes, hole1[i]) << i;
    EXPECT_FALSE(g_Players[i].flags & PF_HOLED_OUT);
  }
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(0)), u"Cpu one fifteen");
  ASSERT_TRUE(plat::testing::RunUntil([] { return plat::testing::QuitSeen(); }, 4 * 60 * 60 * 1000));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_scoreCard.players[i].strokes[0], hole1[i]);
    for (int hole = 0; hole < 18; ++hole) EXPECT_GE(g_scoreCard.players[i].strokes[hole], 1) << i << " " << hole;
    // Strokes added after the load must land on both the card and the running total, or the two
    // drift apart.
    EXPECT_EQ(g_Players[i].totalStrokes, Total(i)) << i;
  }
}

TEST_F(SaveGameTest, SlotsRefuseOtherMagicsShortFilesAndStrayCourseNames) {
  // As long as a real header, so the wrong magic alone is the reason for refusal.
  Put("Darudir/2.gam", std::string(980, 'x'));
  EXPECT_EQ(SaveSlotOpen(1, "rb"), nullptr);
  EXPECT_FALSE(SaveSlotValid(1));
  EXPECT_STREQ(SaveGameLoad(1, SaveStateHook), "Invalid data");
  SaveGameHeader h = {};
  h.magic = SAVE_FILE_MAGIC;
  auto put = [&](int slot, const SaveGameHeader& header, const std::string& tail) {
    Put("Darudir/" + std::to_string(slot + 1) + ".gam",
        std::string(reinterpret_cast<const char*>(&header), sizeof header) + tail);
  };
  // A short header, a logo longer than the file, a course name leaving the folder, a missing course.
  Put("Darudir/3.gam", std::string(reinterpret_cast<const char*>(&h), 500));
  // The magic is right here; the header just stops after 500 of its 980 bytes.
  EXPECT_FALSE(SaveSlotValid(2));
  EXPECT_STREQ(SaveGameLoad(2, SaveStateHook), "Invalid data");
  std::memcpy(h.shortName, u"test", 10);
  h.logoSize = 1000;
  put(3, h, "abc");
  EXPECT_FALSE(SaveSlotValid(3));
  EXPECT_STREQ(SaveGameLoad(3, SaveStateHook), "Invalid data");
  h.logoSize = 0;
  for (const char16_t* name : {u"..\\test", u"../x", u"..", u"nothere"}) {
    // The copy below brings no terminator. Without clearing, "../x" written over "..\test" would
    // read "../xest".
    std::memset(h.shortName, 0, sizeof h.shortName);
    std::memcpy(h.shortName, name, std::char_traits<char16_t>::length(name) * 2);
    put(3, h, "");
    // The slot check accepts these headers; the course name is judged only when the game is
    // loaded.
    EXPECT_TRUE(SaveSlotValid(3));
    EXPECT_STREQ(SaveGameLoad(3, SaveStateHook), "Invalid Coursefile");
  }
  // A round part of another version is refused with its own box after the course loaded.
  std::memcpy(h.shortName, u"test\0\0\0", 14);
  // No player record follows this header, yet the version box must appear, so the version is
  // judged before the records are read.
  RoundSaveHeader part = {999, 1, 18, 0, 1};
  put(3, h, std::string(reinterpret_cast<const char*>(&part), sizeof part));
  EXPECT_STREQ(SaveGameLoad(3, SaveStateHook), "Invalid data");
  bool version = false;
  // The returned text is the general one, so the precise reason can be found only among the
  // recorded boxes.
  for (const auto& box : plat::testing::MessageBoxes()) version |= box.text == u"Unsupported Version";
  EXPECT_TRUE(version);
}

TEST_F(SaveGameTest, NothingIsSavedAfterTheFirstPlayersLastHole) {
  ASSERT_EQ(CourseLoad(u"\\Darudir\\test.crs"), 1);
  ScoreCardClearPlayers();
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  Put("Darudir/4.gam", "old");
  for (int h = 0; h < 18; ++h) ScoreCardSetStrokes(h, u"Ann", 4);
  EXPECT_EQ(SaveGameSave(3, SaveStateHook), 0);
  EXPECT_EQ(Get("Darudir/4.gam"), "old");
  // A failing round part leaves the old slot as it was.
  ScoreCardSetStrokes(17, u"Ann", 0);
  // Clearing hole 18 gets the save past the finished-round refusal, so the hook's 0 is what stops
  // it.
  EXPECT_EQ(SaveGameSave(3, [](int32_t, MMFILE*, void*) -> int32_t { return 0; }), 0);
  EXPECT_EQ(Get("Darudir/4.gam"), "old");
  // Without a hook no round part is written, leaving the header plus 3 logo and 2 mask bytes.
  EXPECT_EQ(SaveGameSave(3, nullptr), 1);
  EXPECT_EQ(Get("Darudir/4.gam").size(), 980u + 5);
}

}  // namespace
