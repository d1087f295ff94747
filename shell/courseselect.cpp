// The course select screen: the course files of the install folder shown one at a time by
// their logos, previous and next wrapping round, OK and Back taking the shown course's path.
#include <cstring>
#include <memory>
#include <string>

#include "library/messagehook.h"
#include "shell/banks.h"
#include "shell/gamecommand.h"
#include "shell/mainwnd.h"
#include "shell/screens.h"
#include "shell/settings.h"

namespace {

constexpr DWORD kButtonStyle = BBS_NOBEVEL | BBS_NOOUTLINE | BBS_TWOSTATE;
constexpr int kLogoTop = 90;

struct CourseButton {
  DWORD id;
  RECT rect;
  // This is the image at rest; the pressed one follows at image + 1.
  int image;  // offset from 4000
};
// Images 0 and 5 belong to no button: OnEraseBkgnd draws them as the background and the strip at
// row 268.
constexpr CourseButton kCourseButtons[4] = {
    {IDB_COURSE_PREVIOUS, {18, 186, 57, 225}, 3},
    {IDB_COURSE_NEXT, {185, 186, 224, 225}, 1},
    {IDB_COURSE_OK, {127, 271, 240, 293}, 6},
    {IDB_COURSE_BACK, {187, 1, 238, 21}, 8},
};

void FreeLogo(CCourseSelectScreen* s) {
  if (s->logo != nullptr) {
    s->logo->Free();
    delete s->logo;
    s->logo = nullptr;
  }
  delete[] s->longName;
  s->longName = nullptr;
}

void FillBlack(HDC hdc, int l, int t, int r, int b) {
  const RECT rc = {l, t, r, b};
  FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

// The buffer stays the caller's and must hold kCoursePathChars characters; with null no path is
// handed out.
CCourseSelectScreen::CCourseSelectScreen(HINSTANCE inst, WCHAR* buffer) : CAppScreen(inst), pathBuffer(buffer) {
  defaultButton = IDB_COURSE_OK;
}

CCourseSelectScreen::~CCourseSelectScreen() {
  // The buttons go before the base destructor unloads the bank whose bitmaps they were made with.
  AppScreenDestroyButtons(buttons, 4);
  FreeLogo(this);
  delete[] paths;
}

void CCourseSelectScreen::SetBitmaps(CBitmapBank* bank) { AppScreenFindBitmaps(bank, 4000, bitmaps, 10); }

void CCourseSelectScreen::OnEraseBkgnd(HDC hdc) {
  if (bitmaps[0] != nullptr) bitmaps[0]->Draw(hdc, 0, 0);
  if (bitmaps[5] != nullptr) bitmaps[5]->Draw(hdc, 0, 268);
  FillBlack(hdc, 0, 294, 240, 320);
  // Drawn after the strip, this blackens its right part, where the OK button sits.
  FillBlack(hdc, 121, 268, 240, 294);
}

void CCourseSelectScreen::OnInitDialog(HWND hwnd) {
  for (int i = 0; i < 4; ++i) {
    const CourseButton& b = kCourseButtons[i];
    buttons[i] = AppScreenButton(this, hwnd, b.rect, b.id, kButtonStyle, bitmaps[b.image], bitmaps[b.image + 1]);
  }
}

void CCourseSelectScreen::OnPaint(HWND, HDC hdc) {
  if (logo != nullptr) logo->Draw(hdc, logoRect.left, logoRect.top);
}

void CCourseSelectScreen::OnCommand(HWND hwnd, WPARAM wParam) {
  const DWORD id = LOWORD(wParam);
  if (count <= 0) return;
  switch (id) {
    case IDB_COURSE_PREVIOUS:
    case IDB_COURSE_NEXT: {
      // Adding count before the remainder keeps the value from going negative: from index 0 of 5,
      // previous gives (0 + 5 - 1) % 5 = 4.
      const int32_t next = id == IDB_COURSE_NEXT ? (index + 1) % count : (index + count - 1) % count;
      const RECT before = logoRect;
      const bool hadLogo = logo != nullptr;
      CourseSelectShowCourse(this, hwnd, next);
      // The new logo covers the old one only when it has its size; else the area is erased.
      RECT area;
      // When the new course has no usable logo, logoRect still holds the old place, so the union
      // covers it and the erase clears the old picture.
      UnionRect(&area, &before, &logoRect);
      const bool cover = hadLogo && logo != nullptr && EqualRect(&before, &logoRect);
      RedrawRect(hwnd, &area, cover ? FALSE : TRUE);
      return;
    }
    case IDB_COURSE_OK:
    case IDB_COURSE_BACK:
      // The path is copied out first, because AppScreenFinish deletes this screen and its paths
      // with it.
      if (pathBuffer != nullptr) {
        std::memcpy(pathBuffer, paths[index], sizeof paths[index]);
        pathBuffer[kCoursePathChars - 1] = 0;
      }
      AppScreenFinish(this, hwnd, static_cast<int32_t>(id));
      return;
    default:
      return;
  }
}

// Fills paths in two passes over the folder: the first counts the names that fit, the second
// copies up to that many. The folder must end with a separator, since the pattern is joined
// straight to it. When a step fails, count stays 0.
int32_t CourseSelectListCourses(CCourseSelectScreen* screen, LPCWSTR folder) {
  delete[] screen->paths;
  screen->paths = nullptr;
  screen->count = 0;
  const std::u16string base(folder);
  const std::u16string pattern = base + u"*.crs";
  // A name fits when folder and name leave room for the terminator.
  auto fits = [&](const WIN32_FIND_DATAW& f) {
    size_t n = 0;
    while (n < MAX_PATH && f.cFileName[n] != 0) ++n;
    return n < MAX_PATH && base.size() + n < size_t(kCoursePathChars);
  };
  WIN32_FIND_DATAW found;
  int32_t total = 0;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (fits(found)) ++total;
  } while (total < kCourseListMax && FindNextFileW(find, &found));
  FindClose(find);
  if (total == 0) return 0;
  screen->paths = new (std::nothrow) WCHAR[total][kCoursePathChars];
  if (screen->paths == nullptr) return 0;
  find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int32_t n = 0;
  do {
    if (!fits(found)) continue;
    const std::u16string path = base + found.cFileName;
    std::memset(screen->paths[n], 0, sizeof screen->paths[n]);
    std::memcpy(screen->paths[n], path.c_str(), path.size() * sizeof(WCHAR));
    ++n;
  } while (n < total && FindNextFileW(find, &found));
  FindClose(find);
  // The folder may change between the passes: n < total keeps extra files from running past the
  // array, and count takes the number really copied.
  screen->count = n;
  return n;
}

int32_t CourseSelectShowCourse(CCourseSelectScreen* screen, HWND hwnd, int32_t index) {
  if (index < 0 || index >= screen->count) return 0;
  // The index moves on even when the course cannot be read, so the user can page past it; the
  // screen then has no logo.
  screen->index = index;
  FreeLogo(screen);
  auto name = std::make_unique<WCHAR[]>(kCourseNameChars);
  auto logo = std::make_unique<CPlainBitmap>();
  HDC dc = GetDC(hwnd);
  const int ok = CourseReadInfo(screen->paths[index], dc, logo.get(), nullptr, name.get(), kCourseNameChars, nullptr,
                                nullptr, nullptr);
  if (dc != nullptr) ReleaseDC(hwnd, dc);
  if (!ok || logo->width == 0 || logo->height == 0) {
    logo->Free();
    return 0;
  }
  // The logo is centred in 240 columns: a width of 160 gives left 40 and right 200, while 300 is
  // cut to 240 and starts at 0.
  const int width = logo->width > 240 ? 240 : logo->width;
  screen->logoRect.left = (240 - width) / 2;
  screen->logoRect.top = kLogoTop;
  screen->logoRect.right = screen->logoRect.left + width;
  screen->logoRect.bottom = kLogoTop + logo->height;
  // Ownership passes to the screen only here, on success; FreeLogo releases both later.
  screen->logo = logo.release();
  screen->longName = name.release();
  return 1;
}

int32_t CourseSelectOpen(HWND mainWindow, WCHAR* pathBuffer) {
  SetWindowTextW(mainWindow, u"Zentrik Ulmex");
  auto screen = std::make_unique<CCourseSelectScreen>(g_hInstance, pathBuffer);
  std::unique_ptr<WCHAR[]> folder(SettingsGetInstallDir());
  if (!folder) return 0;
  if (CourseSelectListCourses(screen.get(), folder.get()) == 0) {
    // Nothing to choose: say so and go back to the title.
    MessageBoxW(mainWindow, u"No course file found", u"Zentrik Ulmex", MB_OK | MB_ICONEXCLAMATION);
    PostMessageW(mainWindow, WM_GAME_COMMAND, GCMD_TITLE_KEEP, 0);
    return 0;
  }
  // The first course is read before the dialog exists, so the first paint already has its logo.
  // The main window only lends its device context, and an unreadable first course does not stop
  // the screen from opening.
  CourseSelectShowCourse(screen.get(), mainWindow, 0);
  // AppScreenOpen takes over the screen, hence the release.
  return AppScreenOpen(screen.release(), mainWindow, BMC_CSEL);
}
