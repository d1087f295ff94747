// The load/save dialog on the game's banks over a running round: what each slot shows,
// loading and saving by taps, questions, messages, cancel, and a round saved and loaded again.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "library/bitmapmanager.h"
#include "platform/testing.h"
#include "round/savestate.h"
#include "shell/banks.h"
#include "shell/menubar.h"
#include "shell/savegame.h"
#include "shell/textbuttons.h"
#include "tests/round_save/savegame_fixture.h"
#include "tools/gfxlib/bmpwrite.h"

namespace {

using savetest::Str;

struct Box {
  std::u16string caption, text;
};

class LoadSaveDialogTest : public savetest::SaveGameTest {
 protected:
  void SetUp() override {
    logf_ = Logo(false);
    logm_ = Logo(true);
    SaveGameTest::SetUp();
    for (const char* bank : {"control.bmc", "chat.bmc", "loadgame.bmc", "savegame.bmc"}) {
      std::ifstream in(std::string(OX_GAMEDATA_DIR) + "/" + bank, std::ios::binary);
      ASSERT_TRUE(in) << bank;
      Put(std::string("Darudir/") + bank, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    ASSERT_EQ(AppRegisterBitmapBanks(hwnd_, nullptr), 1);
    g_soundMutedSaved = 1;
    plat::testing::ClearMessageBoxes();
  }
  void TearDown() override {
    BankReleaseAll();
    SaveGameTest::TearDown();
  }

  // The dialog's slot buttons (100-103) and its Cancel button (200), while it is up.
  static HWND Control(int id) {
    for (const auto& w : plat::testing::WindowTree())
      if (w.id == id && (w.cls == kLSButtonClass || (id == 200 && w.cls == u"Zentrik_Button_Control"))) return w.hwnd;
    return nullptr;
  }
  static const LSButtonRecord* Slot(int slot) {
    HWND b = Control(100 + slot);
    return b ? reinterpret_cast<const LSButtonRecord*>(GetWindowLongPtrW(b, GWL_USERDATA)) : nullptr;
  }
  static void TapSlot(int slot) {
    HWND b = Control(100 + slot);
    ASSERT_NE(b, nullptr) << slot;
    plat::testing::TapWindow(b);
  }
  static void Cancel() {
    HWND b = Control(200);
    ASSERT_NE(b, nullptr);
    plat::testing::TapWindow(b);
  }
  // Opens the dialog by open() and runs the steps 50 ms apart inside its loop; a dialog still
  // up after them is cancelled (the test then fails on what it expected). Steps of a dialog
  // that has ended never reach the next one.
  int32_t Steps(std::vector<std::function<void()>> steps, const std::function<int32_t()>& open) {
    steps.push_back([] {
      if (Control(200)) Cancel();
    });
    const int run = ++run_;
    DWORD at = 50;
    for (auto& s : steps) {
      plat::testing::After(at, [this, run, s] {
        if (run == run_) s();
      });
      at += 50;
    }
    savetest::g_roundHeld = true;
    const int32_t result = open();
    savetest::ReleaseRound(hwnd_);
    ++run_;
    return result;
  }
  int32_t Run(int32_t save, std::vector<std::function<void()>> steps, SaveStateHookFn hook = SaveStateHook) {
    return Steps(std::move(steps), [&] { return LoadSaveDialogRun(nullptr, hwnd_, hook, save); });
  }
  // The dialog from the in-game menu's command.
  void Menu(UINT command, std::vector<std::function<void()>> steps) {
    Steps(std::move(steps), [&] { return MainWndOnMenuViewCommand(hwnd_, command); });
  }
  static std::vector<Box> Boxes() {
    std::vector<Box> out;
    for (const auto& b : plat::testing::MessageBoxes()) out.push_back({b.caption, b.text});
    plat::testing::ClearMessageBoxes();
    return out;
  }

  // A slot file: the header, the logo and mask bytes, then the round part.
  static SaveGameHeader Header(const char16_t* shortName, const char16_t* longName = u"Test Course") {
    SaveGameHeader h = {};
    h.magic = SAVE_FILE_MAGIC;
    std::memcpy(h.shortName, shortName, std::char_traits<char16_t>::length(shortName) * 2);
    std::memcpy(h.longName, longName, std::char_traits<char16_t>::length(longName) * 2);
    std::memcpy(h.description, u"Mar5,2001 Hole 7/Par 4", 22 * 2);
    std::memcpy(h.firstPlayer, u"Ann", 6);
    return h;
  }
  void PutSlot(int slot, SaveGameHeader h, const std::string& logo, const std::string& mask,
               const std::string& round = "") {
    h.logoSize = uint32_t(logo.size());
    h.maskSize = uint32_t(mask.size());
    Put("Darudir/" + std::to_string(slot + 1) + ".gam",
        std::string(reinterpret_cast<const char*>(&h), sizeof h) + logo + mask + round);
  }
  std::string SlotFile(int slot) { return Get("Darudir/" + std::to_string(slot + 1) + ".gam"); }

  // A 32 x 24 flag logo and its mask (white outside a round badge).
  static std::string Logo(bool mask) {
    gfxlib::Image img = gfxlib::MakeImage(32, 24, 8, 0);
    img.palette = {0x000000, 0xFFFFFF, 0x20A040, 0xE02020, 0xF0F0F0};
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        const int dx = x - 16, dy = y - 12;
        const bool inside = dx * dx + dy * dy * 2 < 200;
        img.At(x, y) = mask ? (inside ? 0 : 1) : !inside ? 0 : (x >= 14 && x <= 15) ? 4 : (x > 15 && y < 10 && y > 3) ? 3 : 2;
      }
    return Str(gfxlib::WriteBmp(img));
  }
  // No message of the round is up (it would cover the dialog).
  static bool Quiet() {
    for (const auto& w : plat::testing::WindowTree())
      if (w.depth == 0 && w.cls == u"#32770" && w.visible) return false;
    return true;
  }
  // Waits for the round to be under way on the hole, between its messages.
  void RunToHole(int hole) {
    ASSERT_TRUE(plat::testing::RunUntil(
        [&] { return g_Round.playerCount == 3 && g_Round.currentHole == hole && Quiet(); },
        60 * 60 * 1000)) << "hole " << int(g_Round.currentHole) << " players " << int(g_Round.playerCount) << " quit " << plat::testing::QuitSeen() << " mode " << g_appMode;
  }
  int run_ = 0;
  void Shot(const std::string& name) {
    const std::string path = plat::testing::TempDir() + "/" + name;
    ASSERT_TRUE(plat::testing::SavePng(path));
    std::printf("screenshot: %s\n", path.c_str());
  }
};

TEST_F(LoadSaveDialogTest, EachSlotShowsWhatItsFileHolds) {
  ASSERT_EQ(CourseLoad(u"\\Darudir\\test.crs"), 1);
  const std::string logo = Logo(false), mask = Logo(true);
  SaveGameHeader shortHeader = Header(u"test");
  const std::string cut(reinterpret_cast<const char*>(&shortHeader), 500);
  SaveGameHeader tooLong = Header(u"test");
  tooLong.logoSize = 4000;
  struct Case {
    const char* what;
    std::function<void(int)> put;
    bool full, thumbnail, enabled;
  };
  const Case cases[] = {
      {"no file", [](int) {}, false, false, true},
      {"another magic", [&](int s) { Put("Darudir/" + std::to_string(s + 1) + ".gam", std::string(980, 'x')); }, false,
       false, true},
      {"short header", [&](int s) { Put("Darudir/" + std::to_string(s + 1) + ".gam", cut); }, false, false, true},
      {"logo past the end",
       [&](int s) {
         Put("Darudir/" + std::to_string(s + 1) + ".gam",
             std::string(reinterpret_cast<const char*>(&tooLong), sizeof tooLong) + "abc");
       },
       false, false, true},
      {"logo and mask", [&](int s) { PutSlot(s, Header(u"test"), logo, mask); }, true, true, true},
      {"no logo", [&](int s) { PutSlot(s, Header(u"test"), "", ""); }, true, false, true},
      {"logo without mask", [&](int s) { PutSlot(s, Header(u"test"), logo, ""); }, true, false, true},
      {"logo not a picture", [&](int s) { PutSlot(s, Header(u"test"), "\1\2\3", "\4\5"); }, true, false, true},
      {"course gone", [&](int s) { PutSlot(s, Header(u"gone"), logo, mask); }, true, true, false},
      {"course outside the folder", [&](int s) { PutSlot(s, Header(u"..\\test"), "", ""); }, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int s = 0; s < kSaveSlots; ++s) std::remove((root_ + "/Darudir/" + std::to_string(s + 1) + ".gam").c_str());
    c.put(1);
    plat::testing::AnswerMessageBoxes({IDNO});
    LSButtonRecord shown = {};
    bool others = true;
    EXPECT_EQ(Run(0, {[&] {
                        ASSERT_NE(Slot(1), nullptr);
                        shown = *Slot(1);
                        for (int s : {0, 2, 3}) others &= std::u16string(Slot(s)->lines[0]) == u"Empty";
                        TapSlot(1);
                      }}),
              0);
    EXPECT_TRUE(others);
    if (c.full) {
      EXPECT_EQ(std::u16string(shown.lines[0]), u"Test Course");
      EXPECT_EQ(std::u16string(shown.lines[1]), u"Mar5,2001 Hole 7/Par 4");
      EXPECT_EQ(std::u16string(shown.lines[2]), u"Ann");
    } else {
      EXPECT_EQ(std::u16string(shown.lines[0]), u"Empty");
      EXPECT_EQ(shown.lines[1][0], 0);
      EXPECT_EQ(shown.lines[2][0], 0);
    }
    EXPECT_EQ(shown.thumbnail != nullptr, c.thumbnail);
    EXPECT_EQ((shown.flags & LSBF_DISABLED) == 0, c.enabled);
    // Only a full slot of a present course asks before it loads; the answer here is No. A logo
    // that is no picture is reported by the picture reader as the slot is shown.
    const std::vector<Box> boxes = Boxes();
    const size_t reported = c.full && !c.thumbnail && c.enabled && std::strcmp(c.what, "logo not a picture") == 0;
    if (c.full && c.enabled) {
      ASSERT_EQ(boxes.size(), reported + 1);
      EXPECT_EQ(boxes.back().text, u"Sure to load ?");
      EXPECT_EQ(boxes.back().caption, u"Load Game");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  EXPECT_EQ(LSButtonSharedUses(), 0);
}

TEST_F(LoadSaveDialogTest, SaveWritesTheChosenSlotAndAsksBeforeOverwriting) {
  Start();
  RunToHole(2);
  const std::string logo = Logo(false), mask = Logo(true);
  PutSlot(0, Header(u"test", u"Kept Course"), logo, mask, "old round");
  Put("Darudir/2.gam", std::string(980, 'x'));
  const std::string old = SlotFile(0);
  // No to the question keeps slot 1 as it was; a slot of another magic asks nothing.
  plat::testing::AnswerMessageBoxes({IDNO});
  bool stillOpen = false;
  EXPECT_EQ(Run(1, {[] { TapSlot(0); }, [&] { stillOpen = Control(200) != nullptr; }, [] { TapSlot(1); }}), 1);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(SlotFile(0), old);
  std::vector<Box> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Overwrite ?");
  EXPECT_EQ(boxes[0].caption, u"Save Game");
  const std::string saved = SlotFile(1);
  SaveGameHeader h;
  std::memcpy(&h, saved.data(), sizeof h);
  EXPECT_EQ(h.magic, SAVE_FILE_MAGIC);
  EXPECT_EQ(std::u16string(h.shortName), u"test");
  EXPECT_EQ(std::u16string(h.firstPlayer), u"Cpu one fifteen");
  EXPECT_EQ(h.logoSize, logf_.size());
  EXPECT_EQ(h.maskSize, logm_.size());
  ASSERT_GE(saved.size(), sizeof h + h.logoSize + h.maskSize + sizeof(RoundSaveHeader));
  EXPECT_EQ(saved.substr(sizeof h, h.logoSize), logf_);
  RoundSaveHeader part;
  std::memcpy(&part, saved.data() + sizeof h + h.logoSize + h.maskSize, sizeof part);
  EXPECT_EQ(part.version, kRoundSaveVersion);
  EXPECT_EQ(part.currentHole, 2);

  // A round part that fails leaves the old slot whole and the dialog open, with no message.
  plat::testing::AnswerMessageBoxes({IDYES});
  stillOpen = false;
  EXPECT_EQ(Run(1, {[] { TapSlot(0); }, [&] { stillOpen = Control(200) != nullptr; }},
                [](int32_t, MMFILE*, void*) -> int32_t { return 0; }),
            0);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(SlotFile(0), old);
  EXPECT_FALSE(Exists("Darudir/1.gam.new"));
  ASSERT_EQ(Boxes().size(), 1u);  // the question only

  // From the menu: Yes overwrites slot 1, and the menu says so.
  plat::testing::AnswerMessageBoxes({IDYES, IDOK});
  Menu(IDM_SAVE_GAME, {[] { TapSlot(0); }});
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Overwrite ?");
  EXPECT_EQ(boxes[1].text, u"Game Saved");
  EXPECT_EQ(boxes[1].caption, u"Info");
  EXPECT_EQ(SlotFile(0).size(), saved.size());
  EXPECT_TRUE(SaveSlotValid(0));

  // After the first player's eighteenth hole nothing is saved and the dialog stays.
  for (int hole = 0; hole < 18; ++hole) g_scoreCard.players[0].strokes[hole] = 4;
  std::remove((root_ + "/Darudir/3.gam").c_str());
  stillOpen = false;
  EXPECT_EQ(Run(1, {[] { TapSlot(2); }, [&] { stillOpen = Control(200) != nullptr; }}), 0);
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(Exists("Darudir/3.gam"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoadSaveDialogTest, DamagedSlotsAreRefusedWithTheirMessageAndTheDialogStays) {
  Start();
  RunToHole(1);
  Put("Darudir/bad.crs", "not a course");
  const RoundSaveHeader version = {999, 1, 18, 0, 1};
  const RoundSaveHeader players = {kRoundSaveVersion, 3, 18, 0, 2};  // no player records follow
  PutSlot(0, Header(u"test"), "", "", std::string(reinterpret_cast<const char*>(&version), sizeof version));
  // A round part as the running round would write it.
  RoundSaveImage image;
  RoundSaveCapture(&image);
  std::string good(reinterpret_cast<const char*>(&image.header), sizeof image.header);
  for (int i = 0; i < image.header.playerCount; ++i)
    good += std::string(reinterpret_cast<const char*>(&image.players[i]), sizeof image.players[i]);
  PutSlot(1, Header(u"bad"), "", "", good);
  PutSlot(2, Header(u"test"), "", "", std::string(reinterpret_cast<const char*>(&players), sizeof players));
  struct Case {
    int slot;
    std::vector<std::u16string> boxes;  // after "Sure to load ?"
  };
  const Case cases[] = {
      {0, {u"Unsupported Version", u"Invalid data"}},
      {1, {u"Invalid Coursefile"}},
      {2, {u"Invalid data"}},
  };
  const ScoreCardInfo card = g_scoreCard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const std::string before = SlotFile(c.slot);
    if (c.boxes.size() == 1)
      plat::testing::AnswerMessageBoxes({IDYES, IDOK});
    else
      plat::testing::AnswerMessageBoxes({IDYES, IDOK, IDOK});
    bool stillOpen = false;
    EXPECT_EQ(Run(0, {[&] { TapSlot(c.slot); }, [&] { stillOpen = Control(200) != nullptr; }}), 0);
    EXPECT_TRUE(stillOpen);
    const std::vector<Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.boxes.size() + 1);
    EXPECT_EQ(boxes[0].text, u"Sure to load ?");
    for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(boxes[i + 1].text, c.boxes[i]);
    EXPECT_EQ(boxes.back().caption, u"Load Game");
    EXPECT_EQ(SlotFile(c.slot), before);
    // Nothing of the round changed: course, card and hole are those of the running round.
    EXPECT_EQ(std::u16string(g_currentCourse.shortName), u"test");
    EXPECT_EQ(std::memcmp(&card, &g_scoreCard, sizeof card), 0);
    EXPECT_EQ(g_Round.currentHole, 1);
  }
}

TEST_F(LoadSaveDialogTest, CancelChangesNothing) {
  Start();
  RunToHole(2);
  PutSlot(0, Header(u"test"), Logo(false), Logo(true), "round");
  const std::string slot0 = SlotFile(0);
  for (int save : {0, 1}) {
    SCOPED_TRACE(save);
    const ScoreCardInfo card = g_scoreCard;
    const int hole = g_Round.currentHole;
    Menu(save ? IDM_SAVE_GAME : IDM_LOAD_GAME, {[] { Cancel(); }});
    EXPECT_EQ(Control(200), nullptr);  // the dialog is gone
    EXPECT_TRUE(Boxes().empty());      // no question, no "Game Saved"
    EXPECT_EQ(SlotFile(0), slot0);
    for (int s = 1; s < kSaveSlots; ++s) EXPECT_FALSE(Exists("Darudir/" + std::to_string(s + 1) + ".gam")) << s;
    EXPECT_EQ(std::memcmp(&card, &g_scoreCard, sizeof card), 0);
    EXPECT_EQ(g_Round.currentHole, hole);
  }
  EXPECT_EQ(LSButtonSharedUses(), 0);
}

TEST_F(LoadSaveDialogTest, WithoutItsBankTheDialogDoesNotOpen) {
  BankReleaseAll();
  std::remove((root_ + "/Darudir/savegame.bmc").c_str());
  ASSERT_EQ(AppRegisterBitmapBanks(hwnd_, nullptr), 1);
  EXPECT_EQ(LoadSaveDialogRun(nullptr, hwnd_, SaveStateHook, 1), 0);
  EXPECT_EQ(Control(200), nullptr);
  for (int s = 0; s < kSaveSlots; ++s) EXPECT_FALSE(Exists("Darudir/" + std::to_string(s + 1) + ".gam")) << s;
  // The other dialog still opens, and a second run after a failed one does too.
  bool opened = false;
  EXPECT_EQ(Run(0, {[&] {
              opened = Control(200) != nullptr;
              Cancel();
            }}),
            0);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(LSButtonSharedUses(), 0);
}

// What the hook wrote last, seen when the save happened.
struct Snapshot {
  int16_t totals[3];
  int16_t hole1[3];
  int hole;
};
Snapshot g_atSave;

int32_t SnapshotHook(int32_t isSave, MMFILE* stream, void* context) {
  if (isSave) {
    for (int i = 0; i < 3; ++i) {
      g_atSave.totals[i] = g_Players[i].totalStrokes;
      g_atSave.hole1[i] = int16_t(g_scoreCard.players[i].strokes[0]);
    }
    g_atSave.hole = g_Round.currentHole;
  }
  return SaveStateHook(isSave, stream, context);
}

TEST_F(LoadSaveDialogTest, ARoundSavedOnHoleTwoLoadsBackWithTheSameTotalsAndPlaysOn) {
  Start();
  // Saved on hole 2 once the first player has holed out there: that hole is played again.
  ASSERT_TRUE(plat::testing::RunUntil(
      [] { return g_Round.currentHole == 2 && (g_Players[0].flags & PF_HOLED_OUT) && Quiet(); },
                                      60 * 60 * 1000));
  EXPECT_EQ(Run(1, {[] { TapSlot(2); }}, SnapshotHook), 1);
  ASSERT_EQ(g_atSave.hole, 2);
  EXPECT_GT(g_atSave.totals[0], g_atSave.hole1[0]);
  RunToHole(3);
  // Loaded by the menu: back on hole 2 with the totals of hole 1, and the round plays on.
  PutSlot(0, Header(u"test", u"Another Course"), "", "", "junk");
  plat::testing::AnswerMessageBoxes({IDYES});
  Menu(IDM_LOAD_GAME, {[] {
         EXPECT_EQ(std::u16string(Slot(0)->lines[0]), u"Another Course");
         EXPECT_EQ(std::u16string(Slot(2)->lines[0]), u"Test Course");
         EXPECT_EQ(std::u16string(Slot(2)->lines[2]), u"Cpu one fifteen");
         TapSlot(2);
       }});
  const std::vector<Box> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Sure to load ?");
  EXPECT_EQ(g_Round.currentHole, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_Players[i].totalStrokes, g_atSave.hole1[i]) << i;
    EXPECT_EQ(g_scoreCard.players[i].strokes[0], g_atSave.hole1[i]) << i;
    EXPECT_EQ(g_scoreCard.players[i].strokes[1], 0) << i;
    EXPECT_FALSE(g_Players[i].flags & PF_HOLED_OUT) << i;
  }
  RunToHole(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_scoreCard.players[i].strokes[0], g_atSave.hole1[i]) << i;
    EXPECT_GE(g_scoreCard.players[i].strokes[1], 1) << i;
    EXPECT_EQ(g_Players[i].totalStrokes, g_scoreCard.players[i].strokes[0] + g_scoreCard.players[i].strokes[1]) << i;
  }
}

// Counts of a colour on a slot button's area of the screen.
int SlotPixels(int slot, COLORREF colour) {
  int n = 0;
  for (const auto& w : plat::testing::WindowTree())
    if (w.cls == kLSButtonClass && w.id == 100 + slot)
      for (COLORREF c : plat::testing::Pixels(w.rect)) n += c == colour;
  return n;
}

TEST_F(LoadSaveDialogTest, BothDialogsDrawTheirSlots) {
  ASSERT_EQ(CourseLoad(u"\\Darudir\\test.crs"), 1);
  PutSlot(0, Header(u"test", u"Test Course"), Logo(false), Logo(true));
  SaveGameHeader b = Header(u"gone", u"Harbour Links");
  std::memcpy(b.description, u"Dec24,2026 Hole 12/Par 3", 25 * 2);
  std::memcpy(b.firstPlayer, u"Bryn the Long", 14 * 2);
  PutSlot(2, b, "", "");
  for (int save : {0, 1}) {
    SCOPED_TRACE(save);
    int badge = 0, white[4] = {}, grey[4] = {};
    Run(save, {[&] {
          Shot(save ? "savegame_dialog.png" : "loadgame_dialog.png");
          badge = SlotPixels(0, RGB(0x20, 0xA0, 0x40));
          for (int s = 0; s < kSaveSlots; ++s) {
            white[s] = SlotPixels(s, RGB(255, 255, 255));
            grey[s] = SlotPixels(s, RGB(128, 128, 128));
          }
        }});
    EXPECT_GT(badge, 100);  // the logo as the first slot's thumbnail
    for (int s : {0, 1, 3}) {
      EXPECT_GT(white[s], 50) << s;  // texts of enabled slots in white
      EXPECT_EQ(grey[s], 0) << s;
    }
    EXPECT_GT(grey[2], 50);  // the slot of a missing course greyed
    EXPECT_EQ(white[2], 0);
  }
}

}  // namespace
