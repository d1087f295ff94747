// The library's desktop build: 8-bit desktop paths, device files through
// "ce:", the 8-bit font face and silent errors.
#include "library/criticalerror.h"
#include "library/desktop/desktoplib.h"
#include "library/rotation.h"
#include "platform/testing.h"
#include "tests/desktop_platform/desktop_fixture.h"

using DesktopStreams = DesktopRoots;

TEST_F(DesktopStreams, DeviceFilesReadThroughCe) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(char(i * 7));
  Put("Darudir/Caf\xC3\xA9.crs", bytes);
  const char path[] = "\\Darudir\\caf\xE9.crs";  // 8-bit, any case
  EXPECT_EQ(mmopen(path, "ce:rb"), nullptr);  // no connection yet
  Connect();
  MMFILE* s = mmopen(path, "ce:rb");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->flags & MMF_DEVICE);
  ASSERT_EQ(s->size, bytes.size());
  EXPECT_EQ(std::string((const char*)s->buffer, s->size), bytes);
  mmclose(s);
  // Modes: "ce:" anywhere among the letters; a lone "c" fails.
  struct Case {
    const char* mode;
    bool opens;
  } cases[] = {{"rbce:", true}, {"ce: r", true}, {"c:rb", false}, {"cerb", false}, {"crb", false}, {"ce:", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    MMFILE* m = mmopen(path, c.mode);
    EXPECT_EQ(m != nullptr, c.opens);
    mmclose(m);
  }
  // A device path of 128 characters or more is refused, not cut.
  Put("Darudir/" + std::string(118, 'x'), "x");
  std::string p127 = "\\Darudir\\" + std::string(118, 'x');
  ASSERT_EQ(p127.size(), 127u);
  MMFILE* m = mmopen(p127.c_str(), "ce:r");
  EXPECT_NE(m, nullptr);
  mmclose(m);
  EXPECT_EQ(mmopen((p127 + "y").c_str(), "ce:r"), nullptr);
  // Written on the device when closed; gone with the device.
  MMFILE* w = mmopen("\\Darudir\\new.crs", "ce:wb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(mmwrite("abc", 1, 3, w), 3u);
  mmclose(w);
  EXPECT_EQ(Get("Darudir/new.crs"), "abc");
  EXPECT_FALSE(Exists("c/Darudir/new.crs"));
  plat::rapi::Unplug();
  EXPECT_EQ(mmopen(path, "ce:rb"), nullptr);
}

TEST_F(DesktopStreams, DesktopFilesUseDesktopPaths) {
  ASSERT_TRUE(CreateDirectoryA("C:\\Courses", nullptr));
  MMFILE* w = mmopen("C:\\Courses\\M\xFCnchen.crs", "wb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(mmwrite("course", 1, 6, w), 6u);
  mmclose(w);
  EXPECT_EQ(GetDesk("c/Courses/M\xC3\xBCnchen.crs"), "course");
  MMFILE* r = mmopen("c:\\courses\\m\xFCnchen.crs", "rb");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string((const char*)r->buffer, r->size), "course");
  EXPECT_FALSE(r->flags & MMF_DEVICE);
  mmclose(r);
  EXPECT_EQ(mmopen("C:\\..\\..\\x.crs", "wb"), nullptr);
  EXPECT_EQ(mmopen("\\Darudir\\x.crs", "rb"), nullptr);  // a desktop path: no such file on drive C
}

TEST_F(DesktopStreams, FontFaceIsEightBitAndErrorsAreSilent) {
  plat::testing::Begin();
  HFONT f = RotCreateFont("Caf\xE9 Sans", -12, 700, TRUE, 3);
  ASSERT_NE(f, nullptr);
  LOGFONTW lf;
  ASSERT_EQ(GetObjectW(f, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Caf\u00e9 Sans");
  EXPECT_EQ(lf.lfEscapement, RotFontEscapement(3));
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  // An 8-bit text makes the same bitmap as its UTF-16 form.
  HDC dc = CreateCompatibleDC(nullptr);
  f = RotCreateFont("Tahoma", -12, 400, FALSE, 0);
  CPlainBitmap a, b;
  ASSERT_TRUE(BitmapCreateText(&a, "Caf\xE9 \xFC", dc, f, RGB(0, 0, 0), RGB(255, 255, 255)));
  ASSERT_TRUE(b.CreateText(u"Caf\u00e9 \u00fc", dc, f, RGB(0, 0, 0), RGB(255, 255, 255)));
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_GT(a.width, 0);
  a.Free();
  b.Free();
  DeleteDC(dc);
  DeleteObject(f);
  CPlainBitmap none;
  EXPECT_EQ(BitmapLoadResource(&none, nullptr, "NOSUCHBITMAP"), 0);
  DesktopLibraryInit();
  EXPECT_EQ(ShowCriticalError("Lzhcomp", 10, u"bad header"), 0);
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
  CriticalErrorSetSilent(FALSE);
}
