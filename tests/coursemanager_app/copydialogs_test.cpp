// The progress dialogs and their worker threads: the synchronisation copy,
// the update with Cancel honoured mid-copy, and the request dialogs' two ways
// of handing their result over. Built under ThreadSanitizer in CI.
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "coursemanager/harblin.h"
#include "coursemanager/onlinedlg.h"
#include "coursemanager/syncdlg.h"
#include "tests/coursemanager/cm_fixture.h"
#include "tests/coursemanager_app/dialog_script.h"

namespace {
using namespace harblin;

// Runs the dialogs modally while a worker thread copies or waits, then checks what DoModal
// returned, the files left on both sides, the message boxes and the count of RAPI references.
// Device files are laid down with Put and desktop ones with PutDesk before the dialog starts. The
// fixture sets up the folders first, then the screen and the test clock, then the app object, and
// TearDown lets go in reverse. A cancelled or failed copy must leave neither the course nor its
// .part file behind.
class CopyDialogs : public CourseManagerRoots {
 protected:
  void SetUp() override {
    CourseManagerRoots::SetUp();
    plat::screen::SetSize(kDesktopTestScreenWidth, kDesktopTestScreenHeight);
    plat::testing::Begin();
    app_ = std::make_unique<CHarblinApp>();
    ASSERT_TRUE(AfxWinInit((HINSTANCE)GetModuleHandleW(u"harblin"), u""));
  }
  void TearDown() override {
    plat::testing::RunFor(10);
    app_.reset();
    CourseManagerRoots::TearDown();
  }
  static std::string Bytes(size_t n, char seed) {
    std::string s(n, '\0');
    // The pattern repeats every 251 bytes, which does not divide 4096: byte 36 is seed + 1 (252 %
    // 251), and each following 4096-byte block starts 80 places further into the pattern.
    // Neighbouring blocks swapped or one written twice therefore show up in the comparison.
    for (size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7 % 251);
    return s;
  }
  // A selected course of `size` bytes in the desktop folder.
  CourseChoice DesktopCourse(const char* file, const char* name, size_t size, char seed) {
    PutDesk(std::string("c/Courses/") + file, Bytes(size, seed));
    CourseChoice c{};
    std::strcpy(c.fileName, file);
    std::strcpy(c.name, name);
    c.selected = true;
    return c;
  }
  bool ExistsDesk(const std::string& rel) { return ::access((desk_ + "/" + rel).c_str(), F_OK) == 0; }
  std::unique_ptr<CHarblinApp> app_;
};

TEST_F(CopyDialogs, SyncCopiesOnItsWorkerAndCountsEveryByte) {
  Put("Games/new.crs", Bytes(3 * 4096 + 100, 'a'));
  Put("Games/old.crs", Bytes(5000, 'b'));
  // Differs from the device's file in length and content, so its survival shows that a name
  // already on the desktop is not overwritten.
  PutDesk("c/Courses/old.crs", "kept");
  CSyncDeviceDlg sync(nullptr);
  EXPECT_EQ(sync.DoModal(), 0);
  EXPECT_EQ(GetDesk("c/Courses/new.crs"), Bytes(3 * 4096 + 100, 'a'));
  EXPECT_EQ(GetDesk("c/Courses/old.crs"), "kept");
  // The total counts both device files, 12388 + 5000 = 17388, while only the missing one is
  // copied, so m_copied ends at 12388. The 100 odd bytes make the last block a short one that must
  // count by its real length.
  EXPECT_EQ(sync.m_total, DWORD(3 * 4096 + 100 + 5000));
  EXPECT_EQ(sync.m_copied, DWORD(3 * 4096 + 100));
  EXPECT_EQ(DeviceCourseCount(), 2);
  EXPECT_EQ(RapiReferenceCount(), 0);
}

TEST_F(CopyDialogs, SyncFailuresLeaveNoFileAndNoReference) {
  Put("Games/new.crs", Bytes(3 * 4096, 'a'));
  plat::rapi::FailReadAfter(1);
  {
    // The inner scope destroys the dialog first, so the checks below see what remains after its
    // destructor too.
    CSyncDeviceDlg sync(nullptr);
    EXPECT_EQ(sync.DoModal(), RESULT_SYNC_FAILED);
  }
  EXPECT_FALSE(ExistsDesk("c/Courses/new.crs"));
  EXPECT_FALSE(ExistsDesk("c/Courses/new.crs.part"));
  EXPECT_EQ(RapiReferenceCount(), 0);
  // The read failure is disarmed before the unplug, so that the second dialog can only fail on the
  // connection and return the other error code.
  plat::rapi::FailReadAfter(-1);
  plat::rapi::Unplug();
  plat::testing::ClearMessageBoxes();
  CSyncDeviceDlg unplugged(nullptr);
  EXPECT_EQ(unplugged.DoModal(), RESULT_DEVICE_ERROR);
  ASSERT_EQ(plat::testing::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::testing::MessageBoxes()[0].text, u"Can't connect to device");
  EXPECT_EQ(plat::testing::MessageBoxes()[0].caption, u"Syncronization");
  EXPECT_EQ(RapiReferenceCount(), 0);
}

// Presses Cancel (posted to the dialog's thread) as soon as the first block is copied.
class CancellingUpdate : public CUpdateDeviceDlg {
 public:
  using CUpdateDeviceDlg::CUpdateDeviceDlg;
  void SetProgress(double total, double done, double fileSize, double fileDone) override {
    CUpdateDeviceDlg::SetProgress(total, done, fileSize, fileDone);
    // Only the first call finds false in the exchange, so one Cancel is posted. Posting returns at
    // once and the worker goes on copying until it sees the cancel, which is why more than one
    // block may be counted.
    if (!posted_.exchange(true)) ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    blocks_++;
  }
  std::atomic<bool> posted_{false};
  std::atomic<int> blocks_{0};
};

TEST_F(CopyDialogs, UpdateCancelledMidCopyLeavesNoPartialFile) {
  const size_t size = 256 * 4096;
  CourseChoice big = DesktopCourse("big.crs", "Big Course", size, 'c');
  CancellingUpdate update(nullptr, {big});
  EXPECT_EQ(update.DoModal(), IDCANCEL);
  EXPECT_GE(update.blocks_.load(), 1);
  // The file is 256 blocks long; fewer calls than that prove the copy stopped early, though where
  // exactly depends on the threads.
  EXPECT_LT(update.blocks_.load(), 256);
  EXPECT_FALSE(Exists("Games/big.crs"));
  EXPECT_FALSE(Exists("Games/big.crs.part"));
  EXPECT_EQ(RapiReferenceCount(), 0);

  // Not cancelled: the whole file arrives and the dialog ends with 0.
  CUpdateDeviceDlg whole(nullptr, {big});
  EXPECT_EQ(whole.DoModal(), 0);
  EXPECT_EQ(Get("Games/big.crs"), Bytes(size, 'c'));
  plat::rapi::Unplug();
  CUpdateDeviceDlg unplugged(nullptr, {big});
  EXPECT_EQ(unplugged.DoModal(), RESULT_DEVICE_ERROR);
  EXPECT_EQ(RapiReferenceCount(), 0);
}

TEST_F(CopyDialogs, UpdateDialogShowsTheCopyUnderWayAndItsCancel) {
  // A worker busy on files holds the driven clock: the scripted Cancel comes on the real one.
  plat::testing::BeginOnRealClock();
  // 16 MiB keeps the copy going long enough for the script's 20 ms polling to find the dialog; if
  // it ended first, DoModal would return 0 and the step would stay untaken.
  CourseChoice huge = DesktopCourse("huge.crs", "Huge Course", 4096 * 4096, 'd');
  CUpdateDeviceDlg update(nullptr, {huge});
  DialogScript script;
  script.Add({u"Huge Course", {}, IDCANCEL, {}, {}, "update_progress.png"});  // the file label shows
  script.Start();
  EXPECT_EQ(update.DoModal(), IDCANCEL);
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_FALSE(Exists("Games/huge.crs"));
  EXPECT_FALSE(Exists("Games/huge.crs.part"));
}

TEST_F(CopyDialogs, RequestDialogsHandTheirResultOverAndHonourCancel) {
  struct Case {
    UINT id;
    bool workerEnds;
  } cases[] = {{156, true}, {157, true}, {158, false}};
  for (const Case& c : cases) {
    std::atomic<int> ran{0};
    CRequestProgressDlg done(c.id, nullptr,
                             [&](const std::atomic<bool>&) {
                               ran++;
                               return 42;
                             },
                             c.workerEnds);
    EXPECT_EQ(done.DoModal(), 42) << c.id;
    EXPECT_EQ(ran.load(), 1);

    // A request that runs until cancelled: Cancel ends the dialog with 101,
    // and the dialog returns only once its worker has seen it.
    std::atomic<bool> finished{false};
    CRequestProgressDlg held(c.id, nullptr,
                             [&](const std::atomic<bool>& cancel) {
                               while (!cancel.load()) Sleep(10);
                               // Set on the worker's thread and read right after DoModal. The
                               // lambda refers to locals of this loop, so the worker must be done
                               // before they go out of scope.
                               finished = true;
                               // Deliberately not the cancel code: DoModal must report
                               // EXCHANGE_CANCELLED whatever the worker returns after a Cancel.
                               return EXCHANGE_NETWORK_ERROR;
                             },
                             c.workerEnds);
    DialogScript script;
    script.Add({u"Contacting Server...", {}, IDCANCEL, {}, {}, "request_progress_" + std::to_string(c.id) + ".png"});
    script.Start();
    EXPECT_EQ(held.DoModal(), EXCHANGE_CANCELLED) << c.id;
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(script.Left(), 0u);
  }
}

}  // namespace
