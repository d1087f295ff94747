// The Course Manager with a handheld in the cradle: connection, course list,
// gauge, the automatic update request, Delete, Refresh Device and the unplug.
#include "tests/coursemanager_app/dialog_script.h"
#include "tests/coursemanager_app/harblin_fixture.h"

namespace {
using namespace harblin;
using harblin_test::Harblin;

// Drives the started program through mouse and key messages and direct calls to the frame's
// command handlers, then checks the course list, the gauge, the registry values and the files on
// both sides. Start launches it and waits for the first connection, whose synchronisation
// completes the desktop folder: the fixture leaves out the last course there and puts only the
// first and last on the device. Handlers that open modal windows block, so their answers are
// queued beforehand. The gauge layout and the size text are tested apart, as plain functions fed
// from tables.
TEST_F(Harblin, ConnectsSynchronisesListsAndNoticesTheUnplug) {
  Start();
  ASSERT_EQ(frame_->m_connected, 1);
  // The device's course the desktop lacked was copied and is listed, checked.
  EXPECT_EQ(GetDesk("c/Courses/" + courses_.back()), Get("Games/" + courses_.back()));
  std::vector<CourseItemIterator> items = Items();
  ASSERT_EQ(items.size(), courses_.size());
  int checked = 0;
  for (const CourseItemIterator& it : items) {
    bool onDevice = it.fileName == courses_[0] || it.fileName == courses_.back();
    EXPECT_EQ(it.selected != 0, onDevice) << it.fileName;
    checked += it.selected != 0;
  }
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(g_gauge->m_storeBytes, 16u * 1024 * 1024);
  // Only the courses on the device are checked at this point, so the selected bytes must equal the
  // sum of their sizes.
  EXPECT_EQ(g_gauge->m_selectedBytes, SumDeviceCourseSizes());
  Shot("harblin_connected.png");
  plat::rapi::Unplug();
  // The wait also ends at its time limit, so the state is checked again afterwards.
  plat::testing::RunUntil([&] { return frame_->m_connected == 0; }, 4000);
  EXPECT_EQ(frame_->m_connected, 0);
  EXPECT_EQ(CourseItemCount(), 0);
  EXPECT_EQ(RapiReferenceCount(), 0);
  Shot("harblin_disconnected.png");
}

TEST_F(Harblin, UpdateRequestOnTheCommandLineRunsOncePerLetter) {
  Start("/uu");
  // Two letters after the slash give two runs; the test below passes "u" without a slash and gets
  // none.
  EXPECT_EQ(frame_->m_updateRuns, 2);
  // The listed device courses stay and nothing else was installed.
  EXPECT_TRUE(Exists("Games/" + courses_[0]));
  // This course is on the desktop but not on the device, so it is listed unchecked and the update
  // runs must pass it over.
  EXPECT_FALSE(Exists("Games/" + courses_[1]));
  // A reconnection does not repeat the request.
  frame_->SetConnectState(1);
  EXPECT_EQ(frame_->m_updateRuns, 2);
}

TEST_F(Harblin, CheckingACourseAndUpdatingInstallsIt) {
  Start("u");
  EXPECT_EQ(frame_->m_updateRuns, 0);
  // Tick the second course's box and run Update Device.
  HWND item = CourseItemWindow(1);
  ASSERT_NE(item, nullptr);
  // The point (15, 30) lies in the item's check box. The box changes on the button press, and the
  // release must not change it back.
  SendMessageW(item, WM_LBUTTONDOWN, 0, MAKELPARAM(15, 30));
  SendMessageW(item, WM_LBUTTONUP, 0, MAKELPARAM(15, 30));
  std::vector<CourseItemIterator> items = Items();
  ASSERT_TRUE(items[1].selected);
  frame_->OnUpdateDevice();
  EXPECT_EQ(Get("Games/" + courses_[1]), GetDesk("c/Courses/" + courses_[1]));
  EXPECT_EQ(frame_->m_connected, 1);
  EXPECT_TRUE(Items()[1].selected);  // listed again from the device
}

TEST_F(Harblin, DeleteRemovesTheFocusedCourseOnBothSides) {
  Start();
  plat::testing::ClearMessageBoxes();
  // Nothing has the focus among the courses after the start, so the handler only shows its message
  // and deletes nothing.
  frame_->OnDeleteCourse();
  ASSERT_EQ(plat::testing::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::testing::MessageBoxes()[0].text, u"Select course first");
  SetFocus(CourseItemWindow(0));
  // The question appears inside OnDeleteCourse, which does not return until it is answered, so the
  // Yes has to be queued first.
  plat::testing::AnswerMessageBoxes({IDYES});
  frame_->OnDeleteCourse();
  EXPECT_FALSE(Exists("Games/" + courses_[0]));
  EXPECT_EQ(GetDesk("c/Courses/" + courses_[0]), "");
  EXPECT_EQ(CourseItemCount(), int(courses_.size()) - 1);
}

TEST_F(Harblin, EngravingKeepsBestRoundsAndRefreshResetsTheUploadTime) {
  Start();
  DevWrite("UDHS", REG_BINARY, "12345678", 8);
  DevWrite("UDLH", REG_BINARY, "12345678", 8);
  DWORD t = 77;
  DevWrite("UTIME", REG_DWORD, &t, 4);
  DialogScript script;
  // Steps are taken in order: the first answers EngraveUserId, the next two the two
  // OnRefreshDevice calls.
  script.Add({u"Ulmex ID applied to your Pocket PC!", {}, IDOK});
  script.Add({u"Refresh Device...", {}, IDCANCEL});
  script.Add({u"Refresh Device...", {}, IDOK, {}, {}, "online_refresh_device.png"});
  script.Start();
  // The length 7 includes the terminating zero, which is stored in both registries as well.
  EXPECT_EQ(frame_->EngraveUserId("golfer", 7), 1);
  EXPECT_EQ(DevRead("NetworkUser"), std::string("golfer", 7));
  EXPECT_EQ(DeskRead(CM_DESKTOP_KEY, "NetworkUser"), std::string("golfer", 7));
  EXPECT_EQ(DevRead("UDHS"), "12345678");
  EXPECT_EQ(DevRead("UDLH"), "<absent>");
  EXPECT_EQ(DevRead("UTIME"), "<absent>");
  // Engraving removed the value, so it is written again to give the cancelled refresh something to
  // leave alone. A confirmed refresh stores four zero bytes instead of deleting it.
  DevWrite("UTIME", REG_DWORD, &t, 4);
  plat::testing::ClearMessageBoxes();
  frame_->OnRefreshDevice();  // Cancel: nothing changes
  EXPECT_EQ(DevRead("UTIME"), std::string(reinterpret_cast<char*>(&t), 4));
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
  frame_->OnRefreshDevice();
  EXPECT_EQ(DevRead("UTIME"), std::string(4, '\0'));
  EXPECT_EQ(script.Left(), 0u);
  ASSERT_EQ(plat::testing::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::testing::MessageBoxes()[0].text, u"Update time has been refreshed. Please press 'Go Online'");
}
}  // namespace

namespace {
TEST_F(Harblin, CheckingACourseThatWouldFillTheStoreIsRefused) {
  Start();
  // Room for exactly the selected courses and the second one: refused.
  DWORD second = DWORD(GetDesk("c/Courses/" + courses_[1]).size());
  // The check is strict: with other + selected + second equal to the store size the course is
  // refused, and one byte more, added below, lets it in.
  g_gauge->m_storeBytes = g_gauge->m_otherBytes + g_gauge->m_selectedBytes + second;
  plat::testing::ClearMessageBoxes();
  HWND item = CourseItemWindow(1);
  SendMessageW(item, WM_LBUTTONDOWN, 0, MAKELPARAM(15, 30));
  SendMessageW(item, WM_LBUTTONUP, 0, MAKELPARAM(15, 30));
  EXPECT_FALSE(Items()[1].selected);
  ASSERT_EQ(plat::testing::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::testing::MessageBoxes()[0].text, u"There's no room for it! Enlarge your storage memory.");
  ++g_gauge->m_storeBytes;
  // The press alone is enough here, as the selection changes before the release.
  SendMessageW(item, WM_LBUTTONDOWN, 0, MAKELPARAM(15, 30));
  EXPECT_TRUE(Items()[1].selected);
}

TEST_F(Harblin, ArrowKeysMoveTheFocusAndStopAtTheEnds) {
  Start();
  SetFocus(CourseItemWindow(0));
  struct Step {
    UINT key;
    int focused;
  } steps[] = {{VK_UP, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 2}, {VK_UP, 1}};
  for (const Step& s : steps) {
    // The focus is asked for anew each time, because the key must go to the item the previous step
    // moved to.
    SendMessageW(GetFocus(), WM_KEYDOWN, s.key, 0);
    CourseItemIterator it;
    ASSERT_TRUE(FindFocusedCourseItem(&it));
    EXPECT_EQ(std::string(it.fileName), courses_[size_t(s.focused)]);
  }
}
}  // namespace

namespace {
using namespace harblin;

TEST(GaugeLayout, BarsTicksAndWhereThePercentageGoes) {
  const RECT client{0, 0, 108, 40};  // frame 4..104: 100 pixels wide
  // Bar ends are the frame's left plus whole pixels: 400 of 1000 gives 4 + 40 = 44, and 100 more
  // gives 54. For 999 and 1 the shares cut down separately are 99 and 0, hence 103 twice, while
  // the text takes the sum and says 100%.
  struct Case {
    DWORD store, other, selected;
    bool bars;
    int otherEnd, selectedEnd;
    const char* text;
    bool inside;
  } cases[] = {
      {1000, 400, 100, true, 44, 54, "50%", true},    // white inside the bar, right-aligned at its end
      {1000, 400, 90, true, 44, 53, "49%", false},    // black just after it
      {1000, 300, 0, true, 34, 34, "30%", false},     // no selected bar
      {1000, 999, 1, true, 103, 103, "100%", true},
      {0, 400, 100, false, 5, 5, "", false},          // an unknown store size draws no bars
  };
  for (const Case& c : cases) {
    GaugeLayout g = LayoutGauge(client, 12, c.store, c.other, c.selected);
    EXPECT_EQ(g.frame.left, 4);
    EXPECT_EQ(g.frame.top, 17);
    EXPECT_EQ(g.frame.right, 104);
    EXPECT_EQ(g.frame.bottom, 38);
    EXPECT_EQ(g.bars, c.bars) << c.text;
    EXPECT_EQ(g.otherEnd, c.otherEnd) << c.text;
    EXPECT_EQ(g.selectedEnd, c.selectedEnd) << c.text;
    EXPECT_STREQ(g.text, c.text);
    EXPECT_EQ(g.inside, c.inside) << c.text;
  }
  // Seven short ticks at every eighth of the width, in integers.
  GaugeLayout g = LayoutGauge(RECT{0, 0, 109, 40}, 12, 1, 0, 0);
  // The frame is 101 wide here and 101 / 8 is cut to 12 before multiplying, so the last tick is 4
  // + 7 * 12 = 88. Multiplying first would put it at 92.
  const int ticks[7] = {16, 28, 40, 52, 64, 76, 88};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g.ticks[i], ticks[i]);
}

TEST(CourseSizeText, KilobytesRoundedAndShareOfTheStore) {
  // Kilobytes round at the half: 1536 gives 2k, 1535 gives 1k. The share is cut down, so 1023 of
  // 1024 is 99%, and a store of 0 gives 0% without a division. The largest size needs arithmetic
  // wider than 32 bits, since adding 512 to it would wrap and print 0k.
  struct Case {
    DWORD size, store;
    const char* text;
  } cases[] = {
      {1536, 0, "2k : 0% of storage if downloaded"},
      {1535, 3070, "1k : 50% of storage if downloaded"},
      {1023, 1024, "1k : 99% of storage if downloaded"},
      {0, 100, "0k : 0% of storage if downloaded"},
      {0xFFFFFFFFu, 0xFFFFFFFFu, "4194304k : 100% of storage if downloaded"},
  };
  for (const Case& c : cases) {
    char text[64];
    CourseSizeText(text, sizeof text, c.size, c.store);
    EXPECT_STREQ(text, c.text);
  }
}
}  // namespace
