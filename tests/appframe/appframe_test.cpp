// The application layer through a small desktop program: a frame with menu,
// accelerators, toolbars in a rebar, status bar, scroll view and a dialog,
// driven by taps and keys on the headless screen.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tests/appframe/demo_app.h"

// GoogleTest finds this by argument-dependent lookup, so it stays outside the unnamed namespace;
// failed comparisons then print the string's text.
void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.Ansi() << '"'; }

namespace {

using namespace demo;

// Each test gets its own application and main window. The frame and view pointers are borrowed
// from that application and are good only until TearDown destroys the window.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Screen size and hover input are set before any window exists, and AfxWinInit must come
    // before InitInstance, which makes the main window.
    plat::screen::SetSize(kDesktopTestScreenWidth, kDesktopTestScreenHeight);
    plat::testing::Begin();
    plat::ui::SetHoverInput(true);
    app_ = std::make_unique<CDemoApp>();
    ASSERT_TRUE(AfxWinInit((HINSTANCE)GetModuleHandleW(u"appframe_demo"), u""));
    ASSERT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<CDemoFrame*>(app_->m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    view_ = dynamic_cast<CDemoView*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    plat::testing::RunFor(50);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, so the main window may be missing. The
    // application object goes last, once the messages of the closing window have been handled.
    if (app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
    plat::testing::RunFor(10);
    app_.reset();
    plat::ui::SetHoverInput(false);
  }

  HMENU FilePopup() const { return GetSubMenu(GetMenu(frame_->m_hWnd), 0); }
  static HWND Popup() { return plat::testing::FindByClass(u"MenuPopup"); }
  // Opens File on the menu bar; the popup's window.
  HWND OpenFile() {
    // With the frame at the top of the screen, 1 of border, 20 of caption and half of the 20 high
    // menu bar give y = 31.
    plat::testing::Tap(12, 31);
    plat::testing::RunFor(20);
    return Popup();
  }
  // Taps item i of the open popup.
  void TapPopupItem(int i) {
    RECT r{};
    GetWindowRect(Popup(), &r);
    // Items are 18 high and start 3 below the popup's top; the 9 aims at the middle. Item 2 is
    // tapped at top + 3 + 36 + 9 = top + 48. The popup must be open.
    plat::testing::Tap(r.left + 30, r.top + 1 + 2 + 18 * i + 9);
    plat::testing::RunFor(20);
  }
  // GetItemRect answers in the toolbar's client coordinates while taps use screen coordinates,
  // hence the conversion.
  POINT ButtonCentre(CToolBar& bar, int index) {
    RECT r{};
    bar.GetItemRect(index, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar.m_hWnd, &p);
    return p;
  }
  // Control is held down around the key so that the accelerator lookup sees both, and released
  // before the messages run on.
  void Ctrl(UINT vk) {
    plat::testing::KeyDown(VK_CONTROL);
    plat::testing::Key(vk);
    plat::testing::KeyUp(VK_CONTROL);
    plat::testing::RunFor(20);
  }
  CString StatusText() {
    CString s;
    frame_->m_status.GetPaneText(0, s);
    return s;
  }
  // A failed assertion here leaves only this helper: the test is marked failed but carries on.
  void Shot(const char* name) { ASSERT_TRUE(plat::testing::SavePng(plat::testing::TempDir() + "/" + name)); }

  std::unique_ptr<CDemoApp> app_;
  CDemoFrame* frame_ = nullptr;
  CDemoView* view_ = nullptr;
};

TEST_F(DemoTest, FrameHoldsBarsViewAndCaption) {
  CString caption;
  frame_->GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"Rows - Demo Manager"));
  RECT fr, rebar, status, view;
  GetClientRect(frame_->m_hWnd, &fr);
  EXPECT_EQ(fr.bottom, 500 - 2 - 20 - 20);  // border, caption and menu bar
  EXPECT_EQ(GetParent(frame_->m_commandBar.m_hWnd), frame_->m_rebar.m_hWnd);
  EXPECT_EQ(GetParent(frame_->m_helpBar.m_hWnd), frame_->m_rebar.m_hWnd);
  GetWindowRect(frame_->m_rebar.m_hWnd, &rebar);
  GetWindowRect(frame_->m_status.m_hWnd, &status);
  GetWindowRect(view_->m_hWnd, &view);
  // The view must fill the space between rebar and status bar with no gap or overlap.
  EXPECT_EQ(view.top, rebar.bottom);
  EXPECT_EQ(view.bottom, status.top);
  // The frame ends at 500, and its bottom border takes the last pixel.
  EXPECT_EQ(status.bottom, 499);
  EXPECT_EQ(StatusText(), CString(u"Disconnected"));

  // The document's title follows into the caption.
  frame_->GetActiveDocument()->SetTitle(u"My Device");
  frame_->GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"My Device - Demo Manager"));
  Shot("frame.png");
}

TEST_F(DemoTest, MenuUpdateHandlersEnableAndCheck) {
  // The update handlers set the item states when the popup opens, so the states are read only
  // after that.
  ASSERT_NE(OpenFile(), nullptr);
  // Disconnected: Update is greyed, Connected unchecked; Exit has the application's handler.
  EXPECT_TRUE(GetMenuState(FilePopup(), kUpdate, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(FilePopup(), kConnect, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(FilePopup(), kExit, MF_BYCOMMAND) & MF_GRAYED);
  Shot("menu_disconnected.png");
  TapPopupItem(0);  // a greyed item does nothing and the popup stays
  EXPECT_EQ(frame_->m_updates, 0);
  EXPECT_NE(Popup(), nullptr);
  TapPopupItem(2);  // Connected
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_TRUE(frame_->m_connected);
  EXPECT_EQ(StatusText(), CString(u"Ready"));

  // The popup is opened again because the new connected state reaches the items through another
  // run of the update handlers.
  ASSERT_NE(OpenFile(), nullptr);
  EXPECT_FALSE(GetMenuState(FilePopup(), kUpdate, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(FilePopup(), kConnect, MF_BYCOMMAND) & MF_CHECKED);
  Shot("menu_connected.png");
  TapPopupItem(0);
  EXPECT_EQ(frame_->m_updates, 1);
}

TEST_F(DemoTest, MenuPromptsShowInStatusBarAndGoWhenClosed) {
  ASSERT_NE(OpenFile(), nullptr);
  RECT r{};
  GetWindowRect(Popup(), &r);
  plat::testing::Move(r.left + 30, r.top + 3 + 18 * 1 + 9);  // over Settings
  plat::testing::RunFor(20);
  EXPECT_EQ(StatusText(), CString(u"Change the settings"));
  plat::testing::Tap(700, 550);  // outside: the popup closes
  plat::testing::RunFor(20);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(StatusText(), CString(u"Disconnected"));
}

TEST_F(DemoTest, AcceleratorsReachHandlersOnlyWhenEnabled) {
  // Each row sets the connection state and clears both counters, so the rows do not depend on each
  // other. A key must do nothing while disconnected, and run its own handler once, and not the
  // other, while connected.
  struct Case {
    bool connected;
    UINT key;
    int updates, deletes;
  } cases[] = {{false, 'U', 0, 0}, {false, 'D', 0, 0}, {true, 'U', 1, 0}, {true, 'D', 0, 1}};
  for (const Case& c : cases) {
    frame_->m_connected = c.connected;
    frame_->m_updates = frame_->m_deletes = 0;
    Ctrl(c.key);
    EXPECT_EQ(frame_->m_updates, c.updates) << c.connected << " " << c.key;
    EXPECT_EQ(frame_->m_deletes, c.deletes) << c.connected << " " << c.key;
  }
  // A plain U is no accelerator.
  frame_->m_updates = 0;
  plat::testing::Key('U');
  plat::testing::RunFor(20);
  EXPECT_EQ(frame_->m_updates, 0);
}

TEST_F(DemoTest, ToolbarButtonsFollowUpdatePassAndSendCommands) {
  CToolBar& bar = frame_->m_commandBar;
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, kUpdate));
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, kSettings));
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, kSpare));  // no handler anywhere
  EXPECT_TRUE(frame_->m_helpBar.SendMessage(TB_ISBUTTONENABLED, kAbout));
  POINT update = ButtonCentre(bar, 0);
  // This tap lands on the disabled button and must not count; the same point is tapped again once
  // the button is enabled.
  plat::testing::Tap(update.x, update.y);
  plat::testing::RunFor(20);
  EXPECT_EQ(frame_->m_updates, 0);

  // Posted, not sent, so that it passes through the message loop, whose idle pass refreshes the
  // toolbar.
  frame_->PostMessage(WM_COMMAND, MAKEWPARAM(kConnect, 0));
  plat::testing::RunFor(20);  // the idle pass after it enables the button
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, kUpdate));
  plat::testing::Tap(update.x, update.y);
  plat::testing::RunFor(20);
  EXPECT_EQ(frame_->m_updates, 1);
  POINT about = ButtonCentre(frame_->m_helpBar, 0);
  plat::testing::Tap(about.x, about.y);
  plat::testing::RunFor(20);
  EXPECT_EQ(app_->m_abouts, 1);  // routed on to the application
}

TEST_F(DemoTest, RestingPointerShowsPromptAndTip) {
  POINT p = ButtonCentre(frame_->m_commandBar, 2);
  plat::testing::Move(p.x, p.y);
  // The status prompt is due after this short rest, while the tip is looked for only after a
  // further 600.
  plat::testing::RunFor(100);
  EXPECT_EQ(StatusText(), CString(u"Change the settings"));
  plat::testing::RunFor(600);
  HWND tip = plat::testing::FindByClass(TOOLTIPS_CLASSW);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindowVisible(tip));
  WCHAR text[64];
  GetWindowTextW(tip, text, 64);
  EXPECT_EQ(std::u16string(text), u"Settings");
  Shot("toolbar_tip.png");
  plat::testing::Move(700, 550);
  plat::testing::RunFor(300);
  // The tip window is hidden, not destroyed, so the handle found earlier can still be asked.
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(StatusText(), CString(u"Disconnected"));
}

TEST_F(DemoTest, ScrollBarMovesViewAndChildren) {
  RECT vr, client;
  GetWindowRect(view_->m_hWnd, &vr);
  GetClientRect(view_->m_hWnd, &client);
  ASSERT_TRUE(GetWindowLongW(view_->m_hWnd, GWL_STYLE) & WS_VSCROLL);
  // A page is four rows, and the last position is the one where the content's end meets the bottom
  // of the client area.
  const int page = 4 * kRowHeight, maxPos = kRows * kRowHeight - client.bottom;
  POINT origin{0, 0};
  ClientToScreen(view_->m_hWnd, &origin);
  // The client area leaves out the scroll bar, so 8 past its right edge lies on the bar.
  const int barX = origin.x + client.right + 8;
  // The taps build on each other: down a line to row 1, down a page to row 5, up a line to row 4.
  struct Step {
    int x, y;  // screen point on the bar
    int pos;   // the view's position after it
  } steps[] = {
      {barX, origin.y + client.bottom - 8, kRowHeight},              // down arrow: a line
      {barX, origin.y + client.bottom - 20, kRowHeight + page},      // track below the thumb: a page
      {barX, origin.y + 8, page},                                    // up arrow
  };
  RECT button0;
  GetWindowRect(view_->m_rowButton, &button0);
  for (const Step& s : steps) {
    plat::testing::Tap(s.x, s.y);
    plat::testing::RunFor(30);
    EXPECT_EQ(view_->GetScrollPosition().y, s.pos);
    EXPECT_EQ(GetScrollPos(view_->m_hWnd, SB_VERT), s.pos);
    RECT b;
    GetWindowRect(view_->m_rowButton, &b);
    // The child button must move up by the whole scroll distance from where it stood before the
    // first tap.
    EXPECT_EQ(b.top, button0.top - s.pos);
    // The row at the view's top edge is the one at the scroll position.
    EXPECT_EQ(plat::testing::Pixel(origin.x + 2, origin.y + 1), RowColour(s.pos / kRowHeight));
  }
  Shot("scrolled.png");
  // Positions out of range are held at the ends: 100000 becomes maxPos and -5 becomes 0.
  view_->ScrollToPosition(CPoint(0, 100000));
  EXPECT_EQ(view_->GetScrollPosition().y, maxPos);
  view_->ScrollToPosition(CPoint(0, -5));
  EXPECT_EQ(view_->GetScrollPosition().y, 0);
}

TEST_F(DemoTest, DialogExchangesValuesBothWays) {
  bool shot = false;
  // The dialog is modal, so the SendMessage below returns only after it closes. The steps inside
  // it are therefore queued first and run from the dialog's own loop.
  plat::testing::After(50, [&] {
    HWND dlg = plat::testing::FindByText(u"Settings");
    // The text may belong to a window inside the dialog, so this climbs until a window holds the
    // name field, stopping short of the frame.
    while (dlg && GetParent(dlg) && GetParent(dlg) != frame_->m_hWnd && GetDlgItem(dlg, kNameEdit) == nullptr)
      dlg = GetParent(dlg);
    ASSERT_NE(GetDlgItem(dlg, kNameEdit), nullptr);
    WCHAR name[32];
    GetDlgItemTextW(dlg, kNameEdit, name, 32);
    EXPECT_EQ(std::u16string(name), u"Ann");  // the members went into the controls
    EXPECT_EQ(GetDlgItemInt(dlg, kCountEdit, nullptr, TRUE), 3u);
    SetDlgItemTextW(dlg, kNameEdit, u"Bob");
    // The field is emptied first, so the typed 12 does not join the 3 already there; the tap gives
    // it the focus that typing needs.
    SetDlgItemTextW(dlg, kCountEdit, u"");
    plat::testing::TapWindow(GetDlgItem(dlg, kCountEdit));
    plat::testing::Type(u"12");
    plat::testing::TapWindow(GetDlgItem(dlg, kNotifyCheck));
  });
  // Runs later than the first step, so OK is pressed with the fields already changed.
  plat::testing::After(150, [&] {
    shot = plat::testing::SavePng(plat::testing::TempDir() + "/dialog.png");
    plat::testing::TapWindow(GetDlgItem(GetActiveWindow(), IDOK));
  });
  frame_->SendMessage(WM_COMMAND, MAKEWPARAM(kSettings, 0), 0);
  // Proves that the second step ran and the picture was saved.
  EXPECT_TRUE(shot);
  EXPECT_EQ(frame_->m_name, CString(u"Bob"));
  EXPECT_EQ(frame_->m_count, 12);
  EXPECT_EQ(frame_->m_notify, 1);
}

TEST_F(DemoTest, DialogRefusesBadNumberAndCancelKeepsValues) {
  // OK is pressed with a count that is not a number. The later step then expects the same dialog
  // still active, with the focus back in the refused field, and leaves by Cancel.
  plat::testing::After(50, [&] {
    HWND dlg = GetActiveWindow();
    SetDlgItemTextW(dlg, kNameEdit, u"Eve");
    SetDlgItemTextW(dlg, kCountEdit, u"12x");
    plat::testing::TapWindow(GetDlgItem(dlg, IDOK));
  });
  plat::testing::After(150, [&] {
    HWND dlg = GetActiveWindow();
    EXPECT_NE(GetDlgItem(dlg, kCountEdit), nullptr);  // still open
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCountEdit));
    plat::testing::TapWindow(GetDlgItem(dlg, IDCANCEL));
  });
  frame_->SendMessage(WM_COMMAND, MAKEWPARAM(kSettings, 0), 0);
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Please enter an integer.");
  // The name Eve was acceptable in itself, but after Cancel nothing from the dialog may reach the
  // frame.
  EXPECT_EQ(frame_->m_name, CString(u"Ann"));
  EXPECT_EQ(frame_->m_count, 3);
}

}  // namespace
