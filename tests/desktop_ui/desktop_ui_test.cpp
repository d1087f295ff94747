// Menus, window scroll bars, image lists, rebars and status bars on the window system.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base.h"
#include "platform/testing.h"

namespace {

// Looks the menu module up by name without loading it, so it must already be present in the
// process.
HINSTANCE Menus() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(u"desktop_ui_menus")); }

// A window class whose procedure notes selected messages and then lets the default handling run.
// Tests make a window, act on it, and read the notes through seen and Count.
struct Recorder {
  // One list for all windows of the class. Tests that count a single action clear it first, or it
  // still holds what came before.
  static inline std::vector<MSG> seen;
  static LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND || msg == WM_INITMENUPOPUP || msg == WM_VSCROLL || msg == WM_HSCROLL || msg == WM_SIZE)
      seen.push_back(MSG{h, msg, wp, lp, 0, {0, 0}});
    return DefWindowProcW(h, msg, wp, lp);
  }
  static HWND Make(DWORD style) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = u"DesktopUiRecorder";
    // The result is ignored: if the class is still registered from an earlier call, its name
    // serves just as well.
    RegisterClassW(&wc);
    // Cleared before the window exists, so messages sent during its creation are kept and counted.
    seen.clear();
    HWND h = CreateWindowExW(0, u"DesktopUiRecorder", u"Frame", style | WS_VISIBLE, 0, 0, 300, 240, nullptr, nullptr,
                             nullptr, nullptr);
    plat::testing::RunFor(10);
    return h;
  }
  static int Count(UINT msg) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const MSG& m : seen) n += m.message == msg;
    return n;
  }
};

class DesktopUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests tap at literal screen positions, so each starts from the same screen size.
    plat::screen::SetSize(640, 480);
    plat::testing::Begin();
  }
};

// Menu 300 has a popup and a plain item on its bar. The popup holds items 1 and 2, a separator and
// a nested popup, where item 3 lies.
TEST_F(DesktopUi, MenuResourceBuildsNestedMenusWithStates) {
  HMENU bar = LoadMenuW(Menus(), MAKEINTRESOURCEW(300));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 1u);
  EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);  // a popup
  EXPECT_EQ(GetMenuItemID(bar, 1), 4u);
  struct Case {
    UINT id;
    UINT flags;
  } cases[] = {{1, 0}, {2, MF_GRAYED}, {3, MF_CHECKED}, {4, 0}};
  // Lookup by command searches nested popups too, so items at any depth are found from the bar.
  for (const Case& c : cases) EXPECT_EQ(GetMenuState(bar, c.id, MF_BYCOMMAND), c.flags) << c.id;
  EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
  WCHAR text[16];
  // The result counts the characters copied without the terminator, 3 for "One".
  EXPECT_EQ(GetMenuStringW(bar, 3, text, 16, MF_BYCOMMAND), 3);
  EXPECT_EQ(std::u16string(text), u"One");
  // Enable and check report the previous state; unknown items -1.
  EXPECT_EQ(EnableMenuItem(bar, 2, MF_ENABLED), (UINT)MF_GRAYED);
  // The 0 is MF_ENABLED, the state left by the call before.
  EXPECT_EQ(EnableMenuItem(bar, 2, MF_GRAYED), 0u);
  EXPECT_EQ(CheckMenuItem(bar, 3, MF_UNCHECKED), (DWORD)MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar, 3, MF_BYCOMMAND), 0u);
  EXPECT_EQ(EnableMenuItem(bar, 99, MF_GRAYED), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuState(bar, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // its popups go with it
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  EXPECT_EQ(LoadMenuW(Menus(), MAKEINTRESOURCEW(301)), nullptr);
}

// A popup item must name a live menu other than the one it is added to. Once added, the popup
// belongs to that menu and is destroyed with its item.
TEST_F(DesktopUi, PopupsRefuseThemselvesAndDeletedPopupsGo) {
  HMENU bar = CreateMenu(), pop = CreatePopupMenu();
  EXPECT_FALSE(AppendMenuW(bar, MF_POPUP, (UINT_PTR)bar, u"Self"));
  EXPECT_FALSE(AppendMenuW(bar, MF_POPUP, (UINT_PTR)0x1234, u"Stale"));
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, (UINT_PTR)pop, u"Pop"));
  ASSERT_TRUE(AppendMenuW(pop, MF_STRING, 7, u"Seven"));
  // Inserting at position 0 pushes item 7 down, so item 6 comes first.
  ASSERT_TRUE(InsertMenuW(pop, 0, MF_BYPOSITION | MF_STRING, 6, u"Six"));
  EXPECT_EQ(GetMenuItemID(pop, 0), 6u);
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(pop));
  EXPECT_TRUE(DestroyMenu(bar));
  // The handle died with the first call, so a second destroy must fail instead of touching freed
  // state.
  EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(DesktopUi, MenuBarShrinksClientAndTapsOpenPopupsThatSendCommands) {
  HWND w = Recorder::Make(WS_OVERLAPPEDWINDOW);
  RECT before, after;
  GetClientRect(w, &before);
  HMENU bar = LoadMenuW(Menus(), MAKEINTRESOURCEW(300));
  ASSERT_TRUE(SetMenu(w, bar));
  GetClientRect(w, &after);
  EXPECT_EQ(before.bottom - after.bottom, 20);
  EXPECT_EQ(GetMenu(w), bar);
  // One WM_SIZE comes from creating the window and another from SetMenu, which shrinks the client
  // area.
  EXPECT_GE(Recorder::Count(WM_SIZE), 2);
  plat::testing::Tap(12, 31);  // "File" on the bar
  plat::testing::RunFor(20);
  ASSERT_EQ(Recorder::Count(WM_INITMENUPOPUP), 1);
  EXPECT_EQ((HMENU)Recorder::seen.back().wParam, GetSubMenu(bar, 0));
  HWND popup = plat::testing::FindByClass(u"MenuPopup");
  ASSERT_NE(popup, nullptr);
  RECT pr;
  GetWindowRect(popup, &pr);
  EXPECT_EQ(pr.top, 41);  // below the bar
  // Rows are 18 high under a 3 pixel edge, and 9 reaches the middle of a row. The second row is
  // therefore hit at 3 + 18 + 9 = 30 below the popup's top, and the first at 12.
  plat::testing::Tap(pr.left + 30, pr.top + 3 + 18 + 9);  // "Save": greyed
  plat::testing::RunFor(20);
  EXPECT_EQ(Recorder::Count(WM_COMMAND), 0);
  // Uses the same rectangle again, which relies on the popup staying open after the tap on a
  // greyed item.
  plat::testing::Tap(pr.left + 30, pr.top + 3 + 9);  // "Open"
  plat::testing::RunFor(20);
  EXPECT_EQ(plat::testing::FindByClass(u"MenuPopup"), nullptr);
  ASSERT_EQ(Recorder::Count(WM_COMMAND), 1);
  EXPECT_EQ(LOWORD(Recorder::seen.back().wParam), 1);
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar));  // the window's menu goes with it
}

// The highest position is the maximum less the page plus one: 99 - 10 + 1 = 90. So 91 and 1000
// both end at 90, and -3 is raised to 0.
TEST_F(DesktopUi, ScrollInfoKeepsPositionInRange) {
  HWND w = Recorder::Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  struct Case {
    int set, got;
  } cases[] = {{5, 5}, {-3, 0}, {90, 90}, {91, 90}, {1000, 90}};
  for (const Case& c : cases) {
    SetScrollPos(w, SB_VERT, c.set, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), c.got) << c.set;
  }
  // Only the page is in the mask, so the range of 0 to 99 stays. With no page the position may
  // reach 99 itself.
  SCROLLINFO noPage{sizeof(si), SIF_PAGE, 0, 0, 0, 0, 0};
  SetScrollInfo(w, SB_VERT, &noPage, TRUE);
  SetScrollPos(w, SB_VERT, 1000, TRUE);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 99);
  EXPECT_EQ(SetScrollPos(w, 7, 1, TRUE), 0);  // no such bar
  RECT c;
  GetClientRect(w, &c);
  ShowScrollBar(w, SB_VERT, FALSE);
  RECT c2;
  GetClientRect(w, &c2);
  // Hiding the bar gives its 16 pixels of width back to the client area.
  EXPECT_EQ(c2.right - c.right, 16);
  DestroyWindow(w);
}

TEST_F(DesktopUi, ScrollBarTapsSendLineAndPageCodes) {
  HWND w = Recorder::Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  RECT c;
  GetClientRect(w, &c);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  // The client area leaves the bar out, so the bar begins at c.right, and 8 more is the middle of
  // its 16 pixels.
  const int x = o.x + c.right + 8;
  struct Case {
    int y;
    WORD code;
  } cases[] = {{o.y + 4, SB_LINEUP}, {o.y + c.bottom - 4, SB_LINEDOWN}, {o.y + c.bottom - 24, SB_PAGEDOWN}};
  // The recorder never moves the thumb in answer to a scroll message, so it stays at the top and
  // each tap meets the same layout.
  for (const Case& k : cases) {
    Recorder::seen.clear();
    plat::testing::Tap(x, k.y);
    plat::testing::RunFor(10);
    // One tap gives two messages: the scroll code, then SB_ENDSCROLL on release.
    ASSERT_EQ(Recorder::Count(WM_VSCROLL), 2) << k.code;
    EXPECT_EQ(LOWORD(Recorder::seen[0].wParam), k.code);
    EXPECT_EQ(LOWORD(Recorder::seen[1].wParam), SB_ENDSCROLL);
  }
  // With the thumb at the end the track above it pages up.
  SetScrollPos(w, SB_VERT, 90, TRUE);
  Recorder::seen.clear();
  plat::testing::Tap(x, o.y + 24);
  plat::testing::RunFor(10);
  ASSERT_FALSE(Recorder::seen.empty());
  EXPECT_EQ(LOWORD(Recorder::seen[0].wParam), SB_PAGEUP);
  DestroyWindow(w);
}

// Makes a 32-bit bitmap of w by h filled with back, seen as square images h wide with a dot at (1,
// 1) in each. The caller owns the bitmap and must delete it.
HBITMAP Strip(int w, int h, COLORREF back, COLORREF dot) {
  BITMAPINFO bi{};
  // The negative height makes the rows run from the top down.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  RECT all{0, 0, w, h};
  HBRUSH br = CreateSolidBrush(back);
  FillRect(dc, &all, br);
  DeleteObject(br);
  // For a strip of 12 by 4 the dots fall at x = 1, 5 and 9.
  for (int i = 0; i * h < w; ++i) SetPixel(dc, i * h + 1, 1, dot);  // one dot in each image
  // The bitmap must leave this context before the caller can select it into another one or delete
  // it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return b;
}

TEST_F(DesktopUi, ImageListCutsStripsAndLeavesMaskColourOut) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK | ILC_COLOR24, 0, 4);
  ASSERT_NE(list, nullptr);
  HBITMAP strip = Strip(12, 4, RGB(255, 0, 0), RGB(0, 0, 255));
  // The strip is cut into 12 / 4 = 3 images and the index of the first is returned. The second add
  // therefore returns 3 and the list ends with 6.
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 0)), 0);
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 0)), 3);
  EXPECT_EQ(ImageList_GetImageCount(list), 6);
  HBITMAP narrow = Strip(3, 4, 0, 0);
  // A strip of 3 pixels is narrower than one image, so nothing is added.
  EXPECT_EQ(ImageList_AddMasked(list, narrow, 0), -1);
  EXPECT_EQ(ImageList_AddMasked(list, nullptr, 0), -1);
  HBITMAP target = Strip(8, 8, RGB(0, 255, 0), RGB(0, 255, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  // Index 4 is the middle image of the second strip. Drawn at (2, 2), its dot at (1, 1) lands on
  // (3, 3).
  ASSERT_TRUE(ImageList_Draw(list, 4, dc, 2, 2, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 255));  // the dot
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 255, 0));  // mask colour: the target shows
  ASSERT_TRUE(ImageList_Draw(list, 4, dc, 2, 2, ILD_NORMAL));
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 0, 0));  // drawn whole
  // With 6 images the valid indexes are 0 to 5, so 6 is the first one past the end.
  EXPECT_FALSE(ImageList_Draw(list, 6, dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(list, -1, dc, 0, 0, ILD_NORMAL));
  SelectObject(dc, old);
  DeleteDC(dc);
  // Adding a strip leaves the bitmap with the caller, so the test deletes all three itself. The
  // target was selected out of its context above, as a selected bitmap can't be deleted.
  for (HBITMAP b : {strip, narrow, target}) DeleteObject(b);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_Create(0, 4, 0, 0, 0), nullptr);
}

TEST_F(DesktopUi, RebarLaysBandsOutAndForwardsCommands) {
  HWND w = Recorder::Make(WS_OVERLAPPEDWINDOW);
  HWND rebar = CreateWindowExW(0, REBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | RBS_BANDBORDERS, 0, 0, 0, 0, w,
                               (HMENU)10, nullptr, nullptr);
  ASSERT_NE(rebar, nullptr);
  // Both buttons start as children of the frame. Inserting their bands moves them under the rebar,
  // which the GetParent check below confirms.
  HWND a = CreateWindowExW(0, u"BUTTON", u"A", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, w, (HMENU)11, nullptr, nullptr);
  HWND b = CreateWindowExW(0, u"BUTTON", u"B", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, w, (HMENU)12, nullptr, nullptr);
  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
  band.hwndChild = a;
  band.cxMinChild = 40;
  band.cyMinChild = 20;
  band.cx = 60;
  // An index of -1 appends the band after those already there.
  ASSERT_TRUE(SendMessageW(rebar, RB_INSERTBANDW, (WPARAM)-1, (LPARAM)&band));
  band.hwndChild = b;
  band.cxMinChild = 30;
  band.cyMinChild = 30;
  band.cx = 30;
  ASSERT_TRUE(SendMessageW(rebar, RB_INSERTBANDW, (WPARAM)-1, (LPARAM)&band));
  band.cbSize = 8;  // too small to hold a band
  EXPECT_FALSE(SendMessageW(rebar, RB_INSERTBANDW, (WPARAM)-1, (LPARAM)&band));
  EXPECT_EQ(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0), 2);
  // Both bands share one row, so the taller child decides: 30 + 4 = 34.
  EXPECT_EQ(SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0), 34);
  EXPECT_EQ(GetParent(a), rebar);
  RECT ra, rb, rr;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  GetWindowRect(rebar, &rr);
  EXPECT_EQ(rr.bottom - rr.top, 34);
  EXPECT_LT(ra.right, rb.left);
  EXPECT_EQ(rb.left - rr.left, 64 + 4);  // after the first band's 60 + 4
  Recorder::seen.clear();
  // A button reports to its parent, which is now the rebar. The frame sees the command only if the
  // rebar passes it on.
  plat::testing::TapWindow(a);
  plat::testing::RunFor(10);
  ASSERT_EQ(Recorder::Count(WM_COMMAND), 1);
  EXPECT_EQ(LOWORD(Recorder::seen.back().wParam), 11);
  DestroyWindow(w);
}

TEST_F(DesktopUi, StatusBarSitsAtBottomWithOnePane) {
  HWND w = Recorder::Make(WS_OVERLAPPEDWINDOW);
  HWND sb = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w, (HMENU)20, nullptr, nullptr);
  ASSERT_NE(sb, nullptr);
  RECT c, s;
  GetClientRect(w, &c);
  GetWindowRect(sb, &s);
  // The client area's bottom edge is turned into screen coordinates, to match what GetWindowRect
  // returns for the bar.
  POINT o{0, c.bottom};
  ClientToScreen(w, &o);
  EXPECT_EQ(s.bottom, o.y);
  EXPECT_EQ(s.right - s.left, c.right);
  EXPECT_TRUE(SendMessageW(sb, SB_SETTEXTW, 0, (LPARAM)u"Ready"));
  // No parts were set up, so only pane 0 exists and text for pane 1 is refused.
  EXPECT_FALSE(SendMessageW(sb, SB_SETTEXTW, 1, (LPARAM)u"Second"));
  WCHAR text[16];
  SendMessageW(sb, SB_GETTEXTW, 0, (LPARAM)text);
  EXPECT_EQ(std::u16string(text), u"Ready");
  // The parent's new size reaches the bar through WM_SIZE.
  SetWindowPos(w, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  // The recorder doesn't lay out its children, so the test sends the message on itself. The zero
  // size does no harm, as the bar must take its width from the parent.
  SendMessageW(sb, WM_SIZE, 0, 0);
  GetClientRect(w, &c);
  GetWindowRect(sb, &s);
  EXPECT_EQ(s.right - s.left, c.right);
  plat::testing::RunFor(10);
  ASSERT_TRUE(plat::testing::SavePng(plat::testing::TempDir() + "/status.png"));
  DestroyWindow(w);
}

}  // namespace
