// Release comparison, synchronisation and update of course files.
#include <string>
#include <vector>

#include "coursemanager/coursesync.h"
#include "library/recordpack.h"
#include "tests/coursemanager/cm_fixture.h"

namespace {
// Builds one pack record: a 12-byte head with the data size at offset 0, four zero bytes and the
// four-character id at 8, then the data. The size leaves out the head.
std::string Record(const char* id, const std::string& data) {
  std::string head(12, '\0');
  DWORD size = DWORD(data.size());
  std::memcpy(&head[0], &size, 4);
  std::memcpy(&head[8], id, 4);
  return head + data;
}
// A course pack of `total` bytes, "RELE" first when release >= 0.
std::string Course(int release, size_t total = 2000) {
  std::string pack;
  if (release >= 0) pack = Record("RELE", std::string(reinterpret_cast<char*>(&release), 4));
  // The padding record has a head too: 2000 bytes with a release leave 2000 - 16 - 12 = 1972 of
  // padding. A total too small for the heads gives empty padding instead of wrapping below zero.
  size_t pad = total > pack.size() + 12 ? total - pack.size() - 12 : 0;
  // The fill letter follows the release, 'c' for 1 and 'e' for 3, so comparing bytes also tells
  // which release a file holds.
  pack += Record("PADD", std::string(pad, char('a' + release % 20 + 1)));
  return pack;
}
CourseChoice Choice(const char* file, bool selected) {
  CourseChoice c{};
  std::strcpy(c.fileName, file);
  std::strcpy(c.name, file);
  c.selected = selected;
  return c;
}
}  // namespace

// Holds one connection reference through each test, so the sync and update calls find the link
// open; the base TearDown lets it go. Update keeps the last figures its progress callback
// received.
class CourseSync : public CourseManagerRoots {
 protected:
  void SetUp() override {
    CourseManagerRoots::SetUp();
    ASSERT_EQ(RapiConnect(1), 0);
  }
  int Update(const std::vector<CourseChoice>& courses, std::atomic<bool>* cancel = nullptr) {
    std::atomic<bool> none{false};
    UpdateProgress progress;
    progress.bars = [this](double total, double done, double, double) {
      lastTotal_ = total;
      lastDone_ = done;
    };
    return UpdateDeviceCourses(courses, progress, cancel ? *cancel : none);
  }
  double lastTotal_ = 0, lastDone_ = 0;
};

TEST_F(CourseSync, CompareCourseReleaseTable) {
  struct Case {
    int desk, dev;
    size_t deskSize, devSize;
    int result;
    // The size of the file that would travel: 2100 from the desktop when that is newer, 2200 from
    // the device when that is, 0 when the releases match. Release 0 still beats a pack with no
    // release record, and 1023 bytes on either side give -1.
    DWORD size;
  } cases[] = {
      {3, 3, 2000, 2000, 0, 0},     {4, 3, 2100, 2000, 1, 2100}, {3, 4, 2000, 2200, 2, 2200},
      {0, -1, 2000, 2000, 1, 2000}, {2, 3, 1023, 2000, -1, 0},   {2, 3, 2000, 1023, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    PutDesk("c/Courses/a.crs", Course(c.desk, c.deskSize));
    Put("Games/a.crs", Course(c.dev, c.devSize));
    // Starts at a value no row expects, so a size of 0 has to be written by the call.
    DWORD size = 99;
    EXPECT_EQ(CompareCourseRelease("a.crs", &size), c.result);
    if (c.result >= 0) {
      EXPECT_EQ(size, c.size);
    }
  }
  DWORD size;
  EXPECT_EQ(CompareCourseRelease("missing.crs", &size), -1);
}

TEST_F(CourseSync, SyncCopiesWhatTheDesktopLacksAndListsTheDevice) {
  Put("Games/new.crs", Course(1, 9000));
  // Differs from the desktop's have.crs in case as well as release, and the name still counts as
  // present.
  Put("Games/Have.crs", Course(5));
  PutDesk("c/Courses/have.crs", Course(1));
  Put("Games/" + std::string(40, 'n') + ".crs", Course(1));  // too long for the table
  int blocks = 0;
  EXPECT_EQ(SyncDeviceCourses([&](DWORD, LPCSTR, int) { ++blocks; }), 0);
  EXPECT_EQ(GetDesk("c/Courses/new.crs"), Course(1, 9000));
  EXPECT_EQ(GetDesk("c/Courses/have.crs"), Course(1));  // any release: not copied
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(DeviceCourseCount(), 2);
  EXPECT_TRUE(IsCourseOnDevice("HAVE.CRS"));
  // 9000 + 2000: the long-named file is in neither the count nor the sum.
  EXPECT_EQ(SumDeviceCourseSizes(), 11000u);
}

TEST_F(CourseSync, FailedSyncCopyLeavesNoPartialFile) {
  Put("Games/big.crs", Course(1, 20000));
  plat::rapi::FailReadAfter(2);
  EXPECT_EQ(SyncDeviceCourses(nullptr), RESULT_SYNC_FAILED);
  EXPECT_EQ(GetDesk("c/Courses/big.crs"), "");
  EXPECT_EQ(GetDesk("c/Courses/big.crs.part"), "");
}

TEST_F(CourseSync, UpdateDeletesCopiesAndUpdatesByRelease) {
  Put("Games/gone.crs", Course(1));
  PutDesk("c/Courses/gone.crs", Course(1));
  Put("Games/same.crs", Course(2));
  PutDesk("c/Courses/same.crs", Course(2));
  Put("Games/older.crs", Course(1));
  PutDesk("c/Courses/older.crs", Course(3, 5000));
  Put("Games/newer.crs", Course(7, 3000));
  PutDesk("c/Courses/newer.crs", Course(6));
  PutDesk("c/Courses/fresh.crs", Course(1, 4500));
  // Every device course here has a desktop namesake, so this copies nothing and the update starts
  // from the files as written.
  ASSERT_EQ(SyncDeviceCourses(nullptr), 0);
  // gone is unselected and leaves the device only, older (1 against 3) goes to the device, newer
  // (7 against 6) comes to the desktop, and fresh exists on the desktop alone.
  std::vector<CourseChoice> courses = {Choice("gone.crs", false), Choice("same.crs", true),
                                       Choice("older.crs", true), Choice("newer.crs", true),
                                       Choice("fresh.crs", true)};
  EXPECT_EQ(Update(courses), 0);
  EXPECT_FALSE(Exists("Games/gone.crs"));
  EXPECT_EQ(GetDesk("c/Courses/gone.crs"), Course(1));
  EXPECT_EQ(Get("Games/older.crs"), Course(3, 5000));
  EXPECT_EQ(GetDesk("c/Courses/newer.crs"), Course(7, 3000));
  EXPECT_EQ(Get("Games/fresh.crs"), Course(1, 4500));
  // Equal releases count for nothing.
  EXPECT_EQ(lastTotal_, 5000 + 3000 + 4500);
  EXPECT_EQ(lastDone_, lastTotal_);
}

TEST_F(CourseSync, UpdateStopsOnShortFilesAndCancelLeavesNoPartialCopy) {
  Put("Games/short.crs", Course(1, 1023));
  PutDesk("c/Courses/short.crs", Course(2));
  PutDesk("c/Courses/big.crs", Course(1, 30000));
  ASSERT_EQ(SyncDeviceCourses(nullptr), 0);
  EXPECT_EQ(Update({Choice("big.crs", true), Choice("short.crs", true)}), RESULT_DEVICE_ERROR);
  EXPECT_FALSE(Exists("Games/big.crs"));  // nothing copied before the check
  std::atomic<bool> cancel{false};
  UpdateProgress progress;
  // Cancelling from inside the progress call stops the copy partway, with at least 8192 of the
  // 30000 bytes done.
  progress.bars = [&](double, double done, double, double) {
    if (done >= 8192) cancel = true;
  };
  EXPECT_EQ(UpdateDeviceCourses({Choice("big.crs", true)}, progress, cancel), RESULT_CANCELLED);
  EXPECT_FALSE(Exists("Games/big.crs"));
  EXPECT_FALSE(Exists("Games/big.crs.part"));
}

TEST_F(CourseSync, FailedUpdateCopyKeepsTheOldDesktopFile) {
  Put("Games/newer.crs", Course(7, 20000));
  PutDesk("c/Courses/newer.crs", Course(6));
  // Runs before the failure is armed, so that its own reads don't use up the three allowed.
  ASSERT_EQ(SyncDeviceCourses(nullptr), 0);
  plat::rapi::FailReadAfter(3);  // the two heads, then one block
  EXPECT_EQ(Update({Choice("newer.crs", true)}), RESULT_DEVICE_ERROR);
  EXPECT_EQ(GetDesk("c/Courses/newer.crs"), Course(6));
  EXPECT_EQ(GetDesk("c/Courses/newer.crs.part"), "");
}

TEST(DeviceCourses, TableBoundsAndFileNames) {
  ClearDeviceCourses();
  // 31 characters and the terminator fill a 32-byte name; one more is refused.
  EXPECT_FALSE(AddDeviceCourse(std::string(32, 'x').c_str(), 1));
  EXPECT_TRUE(AddDeviceCourse(std::string(31, 'x').c_str(), 1));
  // The 31-character name already took a slot, hence the start at 1. Repeated names are accepted,
  // each in a slot of its own.
  for (int i = 1; i < MAX_DEVICE_COURSES; ++i) EXPECT_TRUE(AddDeviceCourse("c.crs", 2));
  EXPECT_FALSE(AddDeviceCourse("d.crs", 1));
  EXPECT_EQ(DeviceCourseCount(), MAX_DEVICE_COURSES);
  ClearDeviceCourses();
  char name[32];
  EXPECT_TRUE(FileNameFromWidePath(name, sizeof(name), u"\\Games\\a.crs"));
  EXPECT_STREQ(name, "a.crs");
  EXPECT_TRUE(FileNameFromWidePath(name, sizeof(name), u"plain.crs"));
  EXPECT_STREQ(name, "plain.crs");
}
