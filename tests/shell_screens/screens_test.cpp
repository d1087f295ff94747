// The title, course select and player setup screens on the game's own banks and courses: the
// buttons each shows, the data-version wipe, browsing the courses, setting up the players, and
// the exit codes that carry the flow through the dispatcher.
#include <algorithm>

#include "tests/shell_screens/screens_fixture.h"

namespace {

bool Has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

TEST_F(ScreensTest, TitleShowsTheNetworkButtonOnlyWithPortnum) {
  for (bool network : {true, false}) {
    SCOPED_TRACE(network ? "with Portnum" : "without Portnum");
    if (!network) DeleteValue(u"PortNum");  // names are compared without regard to case
    Start();
    ASSERT_NE(Screen<CTitleScreen>(), nullptr);
    EXPECT_EQ(Screen<CTitleScreen>()->defaultButton, DWORD(IDB_TITLE_START));
    const std::vector<int> ids = VisibleButtons();
    EXPECT_EQ(ids.size(), network ? 4u : 3u);
    for (int id : {301, 303, 304}) EXPECT_TRUE(Has(ids, id)) << id;
    EXPECT_EQ(Has(ids, 302), network);
    // The rows stay where they are: Exit is the last row either way.
    EXPECT_EQ(ClientCentre(303).y, 259);
    EXPECT_EQ(latermodules::Count("SwingCalibrateSpeed"), 1);
    EXPECT_TRUE(BankLoaded(BMC_START));
    TapAt(54, 259);  // Exit
    EXPECT_TRUE(plat::testing::QuitSeen());
    EXPECT_EQ(g_hwndScreen, nullptr);
    EXPECT_FALSE(BankLoaded(BMC_START));
    TearDown();
    SetUp();
  }
}

TEST_F(ScreensTest, NetworkStaysOnTheTitleWhenTheLoginFails) {
  Start();
  TapAt(54, 211);
  EXPECT_EQ(latermodules::Count("NetStart"), 1);
  ASSERT_NE(Screen<CTitleScreen>(), nullptr);
  latermodules::NetStartAnswer() = 1;
  TapAt(54, 211);
  EXPECT_EQ(latermodules::Count("NetStart"), 2);
  EXPECT_EQ(g_hwndScreen, nullptr);  // finished with 302: the lobby's turn
  EXPECT_FALSE(BankLoaded(BMC_START));
}

TEST_F(ScreensTest, AnOlderDataVersionWipesSavedGamesScoresAndRecords) {
  const struct {
    const char* name;
    bool setVersion;
    DWORD version;
    bool wiped;
  } cases[] = {{"VER missing", false, 0, true}, {"VER 100", true, 100, true}, {"VER 101", true, 101, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    if (c.setVersion)
      RegSetValueExW(key, u"VER", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.version), 4);
    else
      RegDeleteValueW(key, u"VER");
    RegCloseKey(key);
    for (const char16_t* v : {u"NetworkUser", u"UDHS", u"UDLH", u"UDST", u"UDSTUT"}) SetString(v, u"x");
    for (const char* f : {"1.gam", "4.gam", "golfscore.sco", "test.sco", "notes.txt", "keep.gamx"}) Put(std::string("Darudir/") + f, "x");
    Start();
    ASSERT_NE(Screen<CTitleScreen>(), nullptr);
    for (const char16_t* v : {u"NetworkUser", u"UDHS", u"UDLH", u"UDST", u"UDSTUT"}) EXPECT_EQ(HasValue(v), !c.wiped);
    for (const char* f : {"1.gam", "4.gam", "golfscore.sco", "test.sco"}) EXPECT_EQ(Exists(std::string("Darudir/") + f), !c.wiped) << f;
    // Other files and values stay.
    for (const char* f : {"notes.txt", "keep.gamx", "oxdefault.crs", "start.bmc"}) EXPECT_TRUE(Exists(std::string("Darudir/") + f)) << f;
    for (const char16_t* v : {u"Sound", u"Server", u"InstallDir", u"Screen"}) EXPECT_TRUE(HasValue(v));
    TearDown();
    SetUp();
  }
}

TEST_F(ScreensTest, CourseSelectWrapsAndHandsTheShownPathToPlayerSetup) {
  Start();
  TapAt(54, 187);  // Start
  CCourseSelectScreen* cs = Screen<CCourseSelectScreen>();
  ASSERT_NE(cs, nullptr);
  EXPECT_FALSE(BankLoaded(BMC_START));
  EXPECT_TRUE(BankLoaded(BMC_CSEL));
  ASSERT_EQ(cs->count, 3);  // the build's three courses
  EXPECT_EQ(cs->index, 0);
  ASSERT_NE(cs->logo, nullptr);
  EXPECT_EQ(cs->logoRect.left, (240 - cs->logo->width) / 2);
  EXPECT_EQ(cs->logoRect.top, 90);
  const int next[] = {1, 2, 0}, previous[] = {2, 1, 0};
  for (int want : next) {
    TapAt(204, 205);
    EXPECT_EQ(cs->index, want);
    EXPECT_NE(cs->logo, nullptr);
  }
  for (int want : previous) {
    TapAt(37, 205);
    EXPECT_EQ(cs->index, want);
  }
  TapAt(204, 205);
  const std::u16string chosen = cs->paths[1];
  TapAt(183, 282);  // OK
  ASSERT_NE(Screen<CPlayerSetupScreen>(), nullptr);
  EXPECT_FALSE(BankLoaded(BMC_CSEL));
  EXPECT_TRUE(BankLoaded(BMC_PSEL));
  const WCHAR* buffer = reinterpret_cast<const WCHAR*>(GetWindowLongPtrW(g_hwndMain, GWL_USERDATA));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::u16string(buffer), chosen);
  // Back, Back, the title; each screen gone before the next.
  TapAt(212, 11);
  ASSERT_NE(Screen<CCourseSelectScreen>(), nullptr);
  TapAt(212, 11);
  ASSERT_NE(Screen<CTitleScreen>(), nullptr);
  int screens = 0;
  for (const auto& w : plat::testing::WindowTree()) screens += w.cls == WC_DIALOG;
  EXPECT_EQ(screens, 1);
}

TEST_F(ScreensTest, CourseListIsBoundedAndDamagedFilesShowNoLogo) {
  // More files than the list holds, all damaged: a record head running past the end.
  for (int i = 0; i < kCourseListMax + 5; ++i) Put("Darudir/junk" + std::to_string(i) + ".crs", std::string("\x40\0\0\0\0\0\0\0LNAM", 12));
  Start();
  TapAt(54, 187);
  CCourseSelectScreen* cs = Screen<CCourseSelectScreen>();
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->count, kCourseListMax);
  for (int i = 0; i < kCourseListMax + 2; ++i) {
    TapAt(204, 205);
    EXPECT_EQ(cs->logo, nullptr);
    EXPECT_EQ(cs->longName, nullptr);
  }
  EXPECT_EQ(CourseSelectShowCourse(cs, g_hwndScreen, kCourseListMax), 0);  // past the list
  // A course whose logo is damaged but whose name is fine shows an empty logo area too.
  TearDown();
  SetUp();
  for (const char* f : {"saltmere.crs", "mirage.crs"}) std::remove((root_ + "/Darudir/" + f).c_str());
  std::string one = Get("Darudir/oxdefault.crs");
  const size_t logo = one.find("LOGO");
  ASSERT_NE(logo, std::string::npos);
  one[logo + 4 + 2] ^= 0x55;  // inside the BMP's file header
  Put("Darudir/oxdefault.crs", one);
  Start();
  TapAt(54, 187);
  cs = Screen<CCourseSelectScreen>();
  ASSERT_NE(cs, nullptr);
  ASSERT_EQ(cs->count, 1);
  EXPECT_EQ(cs->logo, nullptr);
  TapAt(204, 205);
  TapAt(37, 205);
  EXPECT_EQ(cs->index, 0);
  TapAt(183, 282);
  EXPECT_NE(Screen<CPlayerSetupScreen>(), nullptr);  // it can still be chosen
}

TEST_F(ScreensTest, NoCourseFileSaysSoAndGoesBackToTheTitle) {
  for (const char* f : {"oxdefault.crs", "saltmere.crs", "mirage.crs"}) std::remove((root_ + "/Darudir/" + f).c_str());
  Start();
  plat::testing::ClearMessageBoxes();
  TapAt(54, 187);
  EXPECT_NE(Screen<CTitleScreen>(), nullptr);
  ASSERT_EQ(plat::testing::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::testing::MessageBoxes()[0].text, u"No course file found");
}

TEST_F(ScreensTest, ABankThatCannotLoadLeavesNoScreen) {
  std::remove((root_ + "/Darudir/start.bmc").c_str());
  Start();
  EXPECT_EQ(g_hwndScreen, nullptr);
  EXPECT_EQ(TitleScreenOpen(g_hwndMain), 0);
  int dialogs = 0;
  for (const auto& w : plat::testing::WindowTree()) dialogs += w.cls == WC_DIALOG;
  EXPECT_EQ(dialogs, 0);
  // The other screens still open; one whose window is destroyed goes with its bank.
  EXPECT_EQ(PlayerSetupOpen(g_hwndMain), 1);
  EXPECT_TRUE(BankLoaded(BMC_PSEL));
  DestroyWindow(g_hwndScreen);
  EXPECT_EQ(g_hwndScreen, nullptr);
  EXPECT_FALSE(BankLoaded(BMC_PSEL));
}

class PlayerSetupTest : public ScreensTest {
 protected:
  void Open() {
    Start();
    TapAt(54, 187);
    TapAt(183, 282);
    setup_ = Screen<CPlayerSetupScreen>();
    ASSERT_NE(setup_, nullptr);
  }
  std::u16string BoxText(int i) {
    WCHAR t[32] = {};
    GetWindowTextW(setup_->edits[i], t, 32);
    return t;
  }
  void Name(const std::u16string& name) {
    SetWindowTextW(setup_->edits[setup_->current], name.c_str());
    plat::testing::RunFor(20);
  }
  bool Shown(int id) { return IsWindowVisible(GetDlgItem(g_hwndScreen, id)) != 0; }
  CPlayerSetupScreen* setup_ = nullptr;
};

TEST_F(PlayerSetupTest, TheFirstPlayerTakesTheDefaultNameCutTo15) {
  const struct {
    const char16_t* networkUser;
    const char16_t* want;
  } cases[] = {{u"Adelaide-Longname", u"Adelaide-Longna"}, {nullptr, u"Myself"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.networkUser ? "NetworkUser" : "no name set");
    // "VER" is 101 as installed, so the title keeps "NetworkUser".
    if (c.networkUser)
      SetString(u"NetworkUser", c.networkUser);
    else
      DeleteValue(u"NetworkUser");
    Open();
    EXPECT_EQ(setup_->count, 1);
    EXPECT_EQ(std::u16string(setup_->entries[0].name), c.want);
    EXPECT_EQ(BoxText(0), c.want);
    // The name shows: ink inside the box beyond its border (no other box lies over it).
    RECT box;
    GetWindowRect(setup_->edits[0], &box);
    int ink = 0;
    for (COLORREF px : plat::testing::Pixels(box)) ink += px != RGB(255, 255, 255);
    EXPECT_GT(ink, 2 * ((box.right - box.left) + (box.bottom - box.top)) + 40);
    EXPECT_TRUE(Shown(IDB_PLAYER_START));
    EXPECT_TRUE(Shown(IDB_PLAYER_ADD));
    EXPECT_FALSE(Shown(IDB_PLAYER_REMOVE));
    TearDown();
    SetUp();
  }
}

TEST_F(PlayerSetupTest, OneToFourPlayersAndRemovingTheSecondMovesTheOthersUp) {
  Open();
  Name(u"Ann");
  const char16_t* names[] = {u"Ann", u"Bob", u"Cy", u"Dee"};
  for (int i = 1; i < 4; ++i) {
    TapAt(129, 281);  // Add
    EXPECT_EQ(setup_->count, i + 1);
    EXPECT_EQ(setup_->current, i);
    EXPECT_FALSE(Shown(IDB_PLAYER_START));  // the new player has no name yet
    Name(names[i]);
    EXPECT_TRUE(Shown(IDB_PLAYER_START));
    if (i >= 2) TapAt(214, 246);  // players 3 and 4 are computers
    TapAt(72 + 48 * i, 185);      // golfer i
  }
  EXPECT_FALSE(Shown(IDB_PLAYER_ADD));
  TapAt(129, 281);
  EXPECT_EQ(setup_->count, 4);
  // Only the current player's box shows.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IsWindowVisible(setup_->edits[i]) != 0, i == 3);
  TapAt(27 * 1 + 14, 281);  // tab 2
  EXPECT_EQ(setup_->current, 1);
  TapAt(174, 281);  // Remove
  EXPECT_EQ(setup_->count, 3);
  EXPECT_TRUE(Shown(IDB_PLAYER_ADD));
  const struct {
    const char16_t* name;
    int computer, golfer;
  } want[] = {{u"Ann", 0, 0}, {u"Cy", 1, 2}, {u"Dee", 1, 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::u16string(setup_->entries[i].name), want[i].name) << i;
    EXPECT_EQ(BoxText(i), want[i].name) << i;
    EXPECT_EQ(setup_->entries[i].computer, want[i].computer) << i;
    EXPECT_EQ(setup_->entries[i].golfer, want[i].golfer) << i;
  }
  EXPECT_EQ(std::u16string(setup_->entries[3].name), u"");
  for (int k = 0; k < 2; ++k) TapAt(174, 281);
  EXPECT_EQ(setup_->count, 1);
  EXPECT_FALSE(Shown(IDB_PLAYER_REMOVE));
  TapAt(174, 281);
  EXPECT_EQ(setup_->count, 1);
}

TEST_F(PlayerSetupTest, NamesMustBeGivenAndDifferIgnoringCase) {
  Open();
  Name(u"Ann");
  TapAt(129, 281);
  plat::testing::ClearMessageBoxes();
  const struct {
    const char16_t* name;
    bool start;
    bool warned;
  } cases[] = {{u"   ", false, false}, {u"aNN", false, true}, {u"Anne", true, false}, {u"", false, false}};
  for (const auto& c : cases) {
    plat::testing::ClearMessageBoxes();
    Name(c.name);
    EXPECT_EQ(Shown(IDB_PLAYER_START), c.start);
    bool warned = false;
    for (const auto& b : plat::testing::MessageBoxes()) warned |= b.text == u"You've already used this name";
    EXPECT_EQ(warned, c.warned);
  }
  // A blank name stored for player 1 keeps Start hidden for the others.
  Name(u"Bob");
  TapAt(14, 281);
  Name(u"  ");
  TapAt(41, 281);
  EXPECT_EQ(std::u16string(setup_->entries[0].name), u"");
  EXPECT_FALSE(PlayerSetupUpdateStart(setup_, g_hwndScreen));
  // Equal names at Start stay on the screen with the stop box.
  TapAt(14, 281);
  Name(u"BOB");
  SendMessageW(g_hwndScreen, WM_COMMAND, IDB_PLAYER_START, 0);
  ASSERT_NE(Screen<CPlayerSetupScreen>(), nullptr);
  bool stopped = false;
  for (const auto& b : plat::testing::MessageBoxes()) stopped |= b.text == u"You've used same names!" && b.caption == u"Can't Start";
  EXPECT_TRUE(stopped);
}

TEST_F(PlayerSetupTest, TheGolferChoiceAndKindGoOnTheScoreCardAtStart) {
  Open();
  Name(u"Ann");
  const int slots[] = {3, 1, 2};
  for (int k : slots) {
    TapAt(72 + 48 * k, 185);
    EXPECT_EQ(setup_->entries[0].golfer, k);
  }
  TapAt(30, 185);  // outside the slots: no change
  EXPECT_EQ(setup_->entries[0].golfer, 2);
  TapAt(129, 281);
  Name(u"Cpu");
  TapAt(214, 246);  // computer
  EXPECT_EQ(setup_->entries[1].computer, 1);
  TapAt(214, 246);  // pressed again it stays a computer
  EXPECT_EQ(setup_->entries[1].computer, 1);
  TapAt(220, 281);  // Start
  EXPECT_EQ(g_hwndScreen, nullptr);
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(0)), u"Ann");
  EXPECT_EQ(ScoreCardPlayerType(0), PLAYER_LOCAL);
  EXPECT_EQ(ScoreCardGolfer(0), GolferInfoGet(2));
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(1)), u"Cpu");
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_COMPUTER);
  EXPECT_EQ(ScoreCardGolfer(1), GolferInfoGet(0));
  EXPECT_FALSE(BankLoaded(BMC_PSEL));
}

}  // namespace
