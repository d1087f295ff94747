// Resources written as text: each kind compiled by ox_rescomp and read back
// through the platform's readers; the tool's errors name the file and line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base.h"
#include "platform/testing.h"
#include "platform/ui.h"

namespace {

// Looks up the compiled sample module by name and compares what the platform's readers return with
// values fixed here. Several tests go further: they copy the raw bytes of a good resource, shorten
// or alter the copy, and expect the reader to refuse it. The fixture registers the window class
// the sample dialog needs before each test and clears the windows away afterwards. The last test
// needs no module; it runs the tool as a child process and checks its exit code and messages.
HINSTANCE Sample() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(u"rescomp_sample")); }

// Returns a copy of the resource's raw bytes, so a test may damage them without touching the
// module's own data. A resource that is not found gives an empty vector, which is why callers
// check the size before they index into it.
std::vector<BYTE> Bytes(LPCWSTR name, LPCWSTR type) {
  HMODULE m = GetModuleHandleW(u"rescomp_sample");
  HRSRC r = FindResourceW(m, name, type);
  if (!r) return {};
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(m, r)));
  return std::vector<BYTE>(p, p + SizeofResource(m, r));
}

LRESULT PanelProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }
// Returning true for WM_INITDIALOG lets the dialog manager set the initial focus; other messages
// return false and get its default handling.
INT_PTR DlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The sample dialog holds a control of class Sample_Panel, and a dialog cannot be created while
// the class of one of its controls is unknown. The class is therefore registered before each test
// body runs.
class TextResources : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::Begin();
    WNDCLASSW wc{};
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = u"Sample_Panel";
    RegisterClassW(&wc);
    ASSERT_NE(Sample(), nullptr);
  }
  // The order matters: a window class cannot be unregistered while a window of that class exists.
  // Top-level windows go first and take their children with them, then pending messages are
  // drained. The IsWindow check skips handles in the list that have already been destroyed along
  // with another window.
  void TearDown() override {
    for (const auto& w : plat::testing::WindowTree())
      if (w.depth == 0 && IsWindow(w.hwnd)) DestroyWindow(w.hwnd);
    plat::testing::RunUntilIdle();
    UnregisterClassW(u"Sample_Panel", nullptr);
  }
};

TEST_F(TextResources, DialogItemsClassesFontAndBitmapItem) {
  HWND dlg = CreateDialogParamW(Sample(), MAKEINTRESOURCEW(156), nullptr, DlgProc, 0);
  ASSERT_NE(dlg, nullptr);
  // The dialog has to be shown before the items are checked, because IsWindowVisible also requires
  // every parent to be visible. Otherwise the hidden Cancel button could not be told from the
  // others.
  ShowWindow(dlg, SW_SHOW);
  WCHAR text[64];
  GetWindowTextW(dlg, text, 64);
  EXPECT_EQ(std::u16string(text), u"Login");
  EXPECT_TRUE(GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  struct Want {
    int id;
    const char16_t* cls;
    const char16_t* text;
    bool visible;
  };
  for (Want w : {Want{1045, u"Edit", u"", true}, Want{1, u"Button", u"OK", true}, Want{2, u"Button", u"Cancel", false},
                 Want{1055, u"Sample_Panel", u"panel", true}, Want{1060, u"msctls_progress32", u"", true}}) {
    SCOPED_TRACE(w.id);
    HWND c = GetDlgItem(dlg, w.id);
    ASSERT_NE(c, nullptr);
    GetClassNameW(c, text, 64);
    // Window class names are matched without regard to case, so the spelling of the reported name
    // is not held against the template.
    EXPECT_EQ(_wcsicmp(text, w.cls), 0);
    GetWindowTextW(c, text, 64);
    EXPECT_EQ(std::u16string(text), w.text);
    EXPECT_EQ(IsWindowVisible(c) != FALSE, w.visible);
  }
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dlg, 1), GWL_STYLE) & BS_DEFPUSHBUTTON);
  // Positions are dialog units of the template's font.
  RECT unit{30, 4, 90, 16};
  // Turns dialog units into pixels in place. The rectangle is left 30, top 4, right 90, bottom 16,
  // the place where the edit control is expected; its left and bottom edges are compared below.
  MapDialogRect(dlg, &unit);
  RECT edit;
  GetWindowRect(GetDlgItem(dlg, 1045), &edit);
  POINT origin{0, 0};
  // GetWindowRect reports screen coordinates, while the template counts from the dialog's client
  // area. Taking this origin away makes the two comparable, and adding it below turns spots in the
  // image into screen pixels.
  ClientToScreen(dlg, &origin);
  EXPECT_EQ(edit.left - origin.x, unit.left);
  EXPECT_EQ(edit.bottom - origin.y, unit.bottom);

  // The bitmap item shows image 130: four coloured quarters from its top-left.
  plat::testing::RunUntilIdle();
  const std::string shot = plat::testing::TempDir() + "/rescomp-dialog.png";
  ASSERT_TRUE(plat::testing::SavePng(shot));
  std::printf("screenshot: %s\n", shot.c_str());
  struct Spot {
    int x, y;
    COLORREF c;
  };
  // The image is 20 by 10 and changes colour at x 10 and y 5, so each spot lies in a different
  // quarter. An image drawn upside down would swap red with blue and green with white.
  for (Spot s : {Spot{2, 2, RGB(255, 0, 0)}, Spot{12, 2, RGB(0, 255, 0)}, Spot{2, 7, RGB(0, 0, 255)},
                 Spot{17, 8, RGB(255, 255, 255)}}) {
    EXPECT_EQ(plat::testing::Pixel(origin.x + s.x, origin.y + s.y), s.c) << s.x << "," << s.y;
  }
  DestroyWindow(dlg);
}

TEST_F(TextResources, StringsAcrossBlocks) {
  struct Case {
    UINT id;
    const char16_t* text;
  };
  WCHAR buf[64];
  // String resources are stored in blocks of 16 ids: 15 ends the first block, 17 lies in the
  // second and 100 in the seventh, which covers 96 to 111. Id 2 is absent from a block that
  // exists, and 300 belongs to a block that has no strings at all. Both must give length 0 and an
  // empty text, and for id 2 the buffer still holds the previous case's string until the call
  // clears it.
  for (Case c : {Case{1, u"Hello"}, Case{15, u"Last of the first block"}, Case{17, u"Second block, \"quoted\""},
                 Case{100, u"\u00dcn\u00efc\u00f6d\u00e9"}, Case{2, u""}, Case{300, u""}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(LoadStringW(Sample(), c.id, buf, 64), (int)std::u16string(c.text).size());
    EXPECT_EQ(std::u16string(buf), c.text);
  }
}

TEST_F(TextResources, BitmapsAndIcons) {
  HBITMAP b = LoadBitmapW(Sample(), MAKEINTRESOURCEW(130));
  ASSERT_NE(b, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectW(b, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 20);
  EXPECT_EQ(bm.bmHeight, 10);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));  // the top row stays on top
  EXPECT_EQ(GetPixel(dc, 19, 9), RGB(255, 255, 255));
  // The old bitmap goes back first, since a bitmap should not be deleted while it is selected into
  // a device context.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
  // Ids 131 and, for icons, 102 are not in the module, so a missing resource must give null and
  // not some other image.
  EXPECT_EQ(LoadBitmapW(Sample(), MAKEINTRESOURCEW(131)), nullptr);
  EXPECT_NE(LoadImageW(Sample(), MAKEINTRESOURCEW(130), IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_NE(LoadImageW(Sample(), MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImageW(Sample(), MAKEINTRESOURCEW(102), IMAGE_ICON, 0, 0, 0), nullptr);
}

TEST_F(TextResources, BitmapFilesLoadWholeAndCutOnesAreRefused) {
  const std::string root = plat::testing::TempDir() + "/bmp-root";
  std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str());
  // Device paths such as \panel.bmp are looked up below this host folder. The setting is global,
  // so the end of the test resets it.
  plat::SetDeviceRoot(root);
  std::ifstream in(std::string(RESCOMP_IMAGES) + "/panel.bmp", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(file.size(), 54u);
  std::ofstream(root + "/panel.bmp", std::ios::binary) << file;
  HANDLE b = LoadImageW(nullptr, u"\\panel.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(b, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 12, 7), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 12, 2), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
  // The cuts fall at telling places: an empty file, one byte short of the 14-byte file header,
  // both headers (14 and 40 bytes) with nothing after them, and a file lacking just its last byte.
  for (size_t n : {size_t(0), size_t(13), size_t(54), file.size() - 1}) {
    // The temporary stream is destroyed at the end of this statement, so the bytes are on disk
    // before LoadImageW opens the file.
    std::ofstream(root + "/cut.bmp", std::ios::binary | std::ios::trunc) << file.substr(0, n);
    EXPECT_EQ(LoadImageW(nullptr, u"\\cut.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << n;
  }
  EXPECT_EQ(LoadImageW(nullptr, u"\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  plat::SetDeviceRoot("");
}

TEST_F(TextResources, DamagedBitmapsAndIconsAreRefused) {
  const std::vector<BYTE> good = Bytes(MAKEINTRESOURCEW(130), RT_BITMAP);
  ASSERT_GT(good.size(), 40u);
  HBITMAP whole = plat::ui::BitmapFromPackedDib(good.data(), good.size());
  EXPECT_NE(whole, nullptr);
  DeleteObject(whole);
  // Every shorter piece is refused.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_EQ(plat::ui::BitmapFromPackedDib(good.data(), n), nullptr) << n;
  struct Edit {
    size_t at;
    uint32_t value;
  };
  // Each edit spoils one header field at its byte offset: header size at 0, width at 4, height at
  // 8, bits per pixel at 14, compression at 16 and colours used at 32. The values are sizes that
  // do not fit, zero or huge dimensions, a depth of 7, run-length compression, and 257 palette
  // entries, one more than 8 bits can index.
  for (Edit e : {Edit{0, 12}, Edit{0, 0x10000}, Edit{4, 0}, Edit{4, 100000}, Edit{8, 0}, Edit{14, 7}, Edit{16, 1},
                 Edit{32, 257}}) {
    std::vector<BYTE> bad = good;
    // The depth field is two bytes wide; a four-byte copy would run on into the compression field
    // at 16 and spoil two fields at once.
    if (e.at == 14) {
      bad[14] = BYTE(e.value);
      bad[15] = 0;
    } else {
      std::memcpy(&bad[e.at], &e.value, 4);
    }
    EXPECT_EQ(plat::ui::BitmapFromPackedDib(bad.data(), bad.size()), nullptr) << e.at << "=" << e.value;
  }
  // An icon group whose image is cut short, or whose count runs past its end.
  std::vector<BYTE> group = Bytes(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
  std::vector<BYTE> image = Bytes(MAKEINTRESOURCEW(101), RT_ICON);
  // A group with one icon is a 6-byte header and one 14-byte entry. The offsets patched below rely
  // on this: the count is at 4, and the entry's image id at 6 + 12 = 18.
  ASSERT_EQ(group.size(), 20u);
  std::vector<BYTE> manyGroup = group;
  // Two entries would need 6 + 2 * 14 = 34 bytes, but the data still ends after 20.
  manyGroup[4] = 2;
  std::vector<BYTE> shortImage(image.begin(), image.end() - 1);
  // Type 14 is an icon group and type 3 a single icon image. The entries point into the vectors
  // above, so those have to outlive the loads below.
  const plat::ResourceEntry damaged[] = {
      {nullptr, 14, nullptr, 1, manyGroup.data(), DWORD(manyGroup.size())},
      {nullptr, 3, nullptr, 101, image.data(), DWORD(image.size())},
      {nullptr, 14, nullptr, 2, group.data(), DWORD(group.size())},
      {nullptr, 3, nullptr, 102, shortImage.data(), DWORD(shortImage.size())},
  };
  // The second group names image 101; point a copy at the short image 102.
  std::vector<BYTE> toShort = group;
  toShort[18] = 102;
  const plat::ResourceEntry damaged2[] = {{nullptr, 14, nullptr, 3, toShort.data(), DWORD(toShort.size())}};
  HMODULE m = plat::RegisterResourceModule("rescomp_damaged", damaged, 4);
  plat::RegisterResourceModule("rescomp_damaged", damaged2, 1);
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(m);
  EXPECT_EQ(LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, 0), nullptr);
  // Group 2 is undamaged and must load, even after the second registration under the same name.
  // This shows that groups 1 and 3 are refused for their damage and not because the module cannot
  // be read.
  EXPECT_NE(LoadImageW(inst, MAKEINTRESOURCEW(2), IMAGE_ICON, 0, 0, 0), nullptr);
  EXPECT_EQ(LoadImageW(inst, MAKEINTRESOURCEW(3), IMAGE_ICON, 0, 0, 0), nullptr);
}

TEST_F(TextResources, MenuReadsBackAndEveryCutIsRefused) {
  const std::vector<BYTE> menu = Bytes(MAKEINTRESOURCEW(200), RT_MENU);
  std::vector<plat::ui::MenuTemplateItem> items;
  ASSERT_TRUE(plat::ui::ReadMenuTemplate(menu.data(), menu.size(), &items));
  struct Want {
    int depth;
    WORD flags;
    WORD id;
    const char16_t* text;
  };
  // Items come in the order they are stored, each popup directly before its children, with depth
  // telling where they belong. The end flag that closes each level is not reported: "One" and
  // "E&xit" are last in theirs, yet only the checked and grayed flags are expected.
  const Want want[] = {{0, MF_POPUP, 0, u"&File"},    {1, 0, 100, u"&Open"},        {1, MF_SEPARATOR, 0, u""},
                       {1, MF_POPUP, 0, u"Recent"},  {2, MF_CHECKED, 110, u"One"}, {0, MF_GRAYED, 101, u"E&xit"}};
  ASSERT_EQ(items.size(), std::size(want));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].depth, want[i].depth);
    EXPECT_EQ(items[i].flags, want[i].flags);
    EXPECT_EQ(items[i].id, want[i].id);
    EXPECT_EQ(items[i].text, want[i].text);
  }
  for (size_t n = 0; n < menu.size(); ++n) EXPECT_FALSE(plat::ui::ReadMenuTemplate(menu.data(), n, &items)) << n;
  std::vector<BYTE> noEnd = menu;
  // The last item takes 16 bytes: two for flags, two for the id and twelve for five characters and
  // a terminator in UTF-16. The byte 16 from the end is thus the low byte of its flags, and the
  // mask clears the end bit 0x80.
  noEnd[noEnd.size() - 16] &= 0x7F;  // "E&xit" loses its end flag: the items run out
  EXPECT_FALSE(plat::ui::ReadMenuTemplate(noEnd.data(), noEnd.size(), &items));
}

// Filled by the window procedure below with the parameters of each WM_COMMAND; the test clears it
// before sending keys.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;
LRESULT CommandProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_commands.push_back({wp, lp});
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(TextResources, AcceleratorsTranslateKeysAndCharacters) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CommandProc;
  wc.lpszClassName = u"AccelTarget";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"AccelTarget", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HACCEL a = LoadAcceleratorsW(Sample(), MAKEINTRESOURCEW(300));
  ASSERT_NE(a, nullptr);
  g_commands.clear();
  // The messages are built by hand and never posted, so no message loop is needed. The letter q
  // arrives as WM_CHAR because its table entry is a character, while F1 and S are virtual keys.
  MSG f1{w, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
  MSG s{w, WM_KEYDOWN, 'S', 0, 0, {0, 0}};
  MSG q{w, WM_CHAR, 'q', 0, 0, {0, 0}};
  MSG other{w, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorW(w, a, &f1), 1);
  EXPECT_EQ(TranslateAcceleratorW(w, a, &s), 0);  // Ctrl+Shift not held
  EXPECT_EQ(TranslateAcceleratorW(w, a, &q), 1);
  EXPECT_EQ(TranslateAcceleratorW(w, a, &other), 0);
  // Two commands from four messages: a key that is not translated must not send anything either.
  ASSERT_EQ(g_commands.size(), 2u);
  // The high word 1 marks a command that comes from an accelerator; a menu would send 0. The low
  // word is the command id, 400 for F1 and 402 for q.
  EXPECT_EQ(g_commands[0].first, MAKEWPARAM(400, 1));
  EXPECT_EQ(g_commands[1].first, MAKEWPARAM(402, 1));
  EXPECT_TRUE(DestroyAcceleratorTable(a));
  // The same F1 message worked earlier, so the 0 here comes from the destroyed table.
  EXPECT_EQ(TranslateAcceleratorW(w, a, &f1), 0);
  EXPECT_EQ(LoadAcceleratorsW(Sample(), MAKEINTRESOURCEW(301)), nullptr);
  DestroyWindow(w);
  UnregisterClassW(u"AccelTarget", nullptr);
}

// The tool on a description: its exit code and what it said.
int RunTool(const std::string& text, std::string* said) {
  const std::string dir = plat::testing::TempDir();
  const std::string in = dir + "/bad.txt";
  std::ofstream(in) << text;
  // popen reads only standard output, so the errors are redirected into it.
  const std::string cmd = std::string(RESCOMP_TOOL) + " --module m --symbol s --out " + dir + "/bad.cpp " + in +
                          " 2>&1";
  said->clear();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) *said += buf;
  const int status = pclose(p);
  // Only a normal exit yields the tool's own code. A tool killed by a signal gives -1, as does a
  // failed start of the pipe, so neither can pass for the expected 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceTool, BadDescriptionsFailNamingFileAndLine) {
  const std::string images = RESCOMP_IMAGES;
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* says;
  };
  // Lines count from 1 and include blank lines and comments. A duplicate is reported where it
  // appears the second time, but a block without its end is reported at the line that opens it.
  const Case cases[] = {
      {"unknown class", "dialog 1 0 0 10 10\n  control Nowhere 1 0 0 5 5 \"x\"\nend\n", 2, "unknown class"},
      {"missing bitmap file", "bitmap 5 \"" + images + "/none.bmp\"\n", 1, "missing image"},
      {"image not described", "dialog 1 0 0 10 10\n\n  control STATIC 1 0 0 5 5 #9 style SS_BITMAP\nend\n", 3,
       "missing image"},
      {"not a BMP", "bitmap 5 \"" + images + "/sample.txt\"\n", 1, "not a BMP"},
      {"duplicate dialog", "dialog 1 0 0 10 10\nend\ndialog 1 0 0 10 10\nend\n", 3, "duplicate dialog 1"},
      {"duplicate control", "dialog 1 0 0 9 9\n control EDIT 4 0 0 1 1 \"\"\n control EDIT 4 0 0 1 1 \"\"\nend\n", 3,
       "duplicate control id 4"},
      {"duplicate string", "strings\n 7 \"a\"\n 7 \"b\"\nend\n", 3, "duplicate string 7"},
      {"duplicate bitmap", "bitmap 5 \"" + images + "/panel.bmp\"\nbitmap 5 \"" + images + "/panel.bmp\"\n", 2,
       "duplicate bitmap 5"},
      {"unknown style", "dialog 1 0 0 9 9 style WS_POPUP | WS_NOSUCH\nend\n", 1, "unknown name 'WS_NOSUCH'"},
      {"no end", "strings\n 1 \"a\"\n", 1, "without its 'end'"},
      {"open string", "strings\n 1 \"a\nend\n", 2, "closing quote"},
      {"unknown statement", "\n// fine\nwidget 3\n", 3, "unknown statement"},
      {"number out of range", "bitmap 70000 \"x.bmp\"\n", 1, "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string said;
    EXPECT_EQ(RunTool(c.text, &said), 1);
    EXPECT_NE(said.find("bad.txt:" + std::to_string(c.line) + ": "), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  std::string said;
  // A description without statements is valid, which also shows that the tool does not simply fail
  // on every input.
  EXPECT_EQ(RunTool("// nothing but a comment\n", &said), 0) << said;
}

}  // namespace
