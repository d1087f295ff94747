/*
 * Gives dialog and control tests a main window, a way to open dialogs over it and a record of the
 * commands they send. SetUp creates the window first, because Open uses it as the owner. Open
 * passes seen_ as the creation parameter, and RecordingProc keeps that pointer in DWLP_USER and
 * appends WM_COMMAND pairs to it. Input that a test queues takes effect when Pump runs.
 */
#include "tests/controls/fixture.h"

namespace controls_test {
namespace {
LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
}  // namespace

INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongW(dlg, DWLP_USER, lp);
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    // The pointer is null before WM_INITDIALOG and in dialogs created with a parameter of 0; their
    // commands are handled but not recorded.
    if (Seen* s = (Seen*)GetWindowLongW(dlg, DWLP_USER)) s->commands.push_back({LOWORD(wp), HIWORD(wp)});
    return TRUE;
  }
  return FALSE;
}

void DialogTest::SetUp() {
  plat::testing::Begin();
  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"ControlsTestMain";
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  RegisterClassW(&wc);
  main_ = CreateWindowExW(0, u"ControlsTestMain", u"Main", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                          nullptr);
  ASSERT_NE(main_, nullptr);
  plat::testing::RunUntilIdle();
}

void DialogTest::TearDown() {
  if (IsWindow(main_)) DestroyWindow(main_);
  // Sweeps up top-level windows that did not go with main_. IsWindow is asked again for each one
  // because destroying a window also destroys those it owns, which may be later in this list.
  for (const auto& w : plat::testing::WindowTree()) {
    if (w.depth == 0 && IsWindow(w.hwnd)) DestroyWindow(w.hwnd);
  }
  plat::testing::RunUntilIdle();
}

void DialogTest::Pump(HWND dlg) {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // Checked for each message, since the one before may have destroyed the dialog. With no dialog
    // this is a plain message loop.
    if (!dlg || !IsWindow(dlg) || !IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
}

HWND DialogTest::Open(const plat::ui::DialogTemplateBuilder& t) {
  HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), main_, RecordingProc, (LPARAM)&seen_);
  EXPECT_NE(dlg, nullptr);
  Pump(dlg);
  return dlg;
}

RECT DialogTest::RectInParent(HWND ctl) {
  RECT r;
  GetWindowRect(ctl, &r);
  // The RECT is passed as two points, its corners, hence the count of 2.
  MapWindowPoints(nullptr, GetParent(ctl), (LPPOINT)&r, 2);
  return r;
}

}  // namespace controls_test
