// The built course files through the shell's course readers, from a device's install folder.
#include <gtest/gtest.h>

#include <string>

#include "library/maskedbitmap.h"
#include "library/recordpack.h"
#include "shell/scorecard.h"
#include "tests/shell_records/device_root.h"
#include "tools/courses/artwork.h"
#include "tools/courses/holedesign.h"
#include "tools/packlib/packlib.h"

namespace {

using CourseOnDevice = ShellRoot;

// Puts each built course file into the device folder and reads it two ways: CourseLoad makes it
// the current course, while CourseReadInfo takes the path and fills separate outputs. Both must
// agree with the design.
TEST_F(CourseOnDevice, EveryCourseLoadsWithItsNamesParsAndLogos) {
  for (const courses::CourseDesign& c : courses::AllCourses()) {
    SCOPED_TRACE(c.file);
    packlib::Bytes file;
    std::string error;
    ASSERT_TRUE(packlib::ReadHostFile(std::string(OX_COURSE_DIR) + "/" + c.file, &file, &error)) << error;
    Put("Darudir/" + c.file, file);
    std::u16string path = u"\\Darudir\\";
    // The cast widens one char at a time, which is enough for plain ASCII names such as
    // oxdefault.crs.
    for (char ch : c.file) path.push_back(char16_t(ch));

    ASSERT_EQ(CourseLoad(path.c_str()), 1);
    WCHAR shortName[64], longName[64];
    int32_t pars[18];
    CourseGetInfo(shortName, 64, longName, 64, pars);
    EXPECT_EQ(std::u16string(shortName), c.shortName);
    EXPECT_EQ(std::u16string(longName), c.longName);
    int total = 0;
    for (size_t h = 0; h < 18; ++h) {
      EXPECT_EQ(pars[h], c.holes[h].par);
      total += c.holes[h].par;
    }
    EXPECT_EQ(CourseTotalPar(), total);
    // The current course keeps the serial as a WORD, so just the low 16 bits are compared: 0x12345
    // would be held as 0x2345. CourseReadInfo below must return the full value.
    EXPECT_EQ(g_currentCourse.serial, WORD(c.serial));

    CPlainBitmap logo;
    CMaskedBitmap small;
    WCHAR listName[64];
    DWORD nameBytes = 0, serial = 0;
    int listPar = 0;
    ASSERT_EQ(CourseReadInfo(path.c_str(), nullptr, &logo, &small, listName, 64, &nameBytes, &listPar, &serial), 1);
    EXPECT_EQ(logo.width, courses::kLogoWidth);
    EXPECT_EQ(logo.height, courses::kLogoHeight);
    EXPECT_EQ(small.width, courses::kSmallLogoSide);
    EXPECT_NE(small.mask, nullptr);
    EXPECT_EQ(listPar, total);
    EXPECT_EQ(serial, c.serial);
    logo.Free();
    small.Free();

    // Every hole record, as the course view reads it.
    for (int n = 1; n <= 18; ++n) {
      DWORD size = 0;
      // No path is passed here, so CourseLoad must have run first. The id has two digits: hole 7
      // gives HL07, hole 12 gives HL12. The caller frees the chunk with delete[].
      BYTE* chunk = CourseReadChunk(PACK_ID('H', 'L', '0' + n / 10, '0' + n % 10), &size);
      EXPECT_NE(chunk, nullptr) << "hole " << n;
      EXPECT_GT(size, 1000u);
      delete[] chunk;
    }
  }
}

}  // namespace
