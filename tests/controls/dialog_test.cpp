// Dialog templates, modal loops and the keyboard interface of dialogs.
#include <cstring>

#include "platform/base.h"
#include "tests/controls/fixture.h"

using plat::ui::DialogTemplateBuilder;

namespace controls_test {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Positions and sizes are in dialog units, so tests have to run them through MapDialogRect before
// comparing with pixels. The seven items share a left edge of 8 and stack downwards. Only the
// font's point size varies between calls, so two dialogs built here differ in the size of their
// units and nothing else.
DialogTemplateBuilder EveryKind(WORD points) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 4, 6, 150, 190, u"", points, u"Tahoma");
  t.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 8, 8, 50, 14, IDOK, DLG_ATOM_BUTTON, u"OK");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 8, 28, 100, 12, 100, DLG_ATOM_EDIT, u"text");
  t.AddItem(kChild | SS_LEFT, 0, 8, 44, 60, 8, 200, DLG_ATOM_STATIC, u"Label");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 8, 56, 100, 40, 300, DLG_ATOM_LISTBOX,
            u"");
  t.AddItem(kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 8, 100, 100, 60, 400, DLG_ATOM_COMBOBOX, u"");
  t.AddItem(kChild, 0, 8, 120, 100, 10, 500, PROGRESS_CLASSW, u"");
  t.AddItem(kChild | SBS_HORZ, 0, 8, 134, 100, 10, 600, DLG_ATOM_SCROLLBAR, u"");
  return t;
}

TEST_F(DialogTest, TemplateItemsBecomeControlsAtTheirPixelRectangles) {
  DialogTemplateBuilder t = EveryKind(10);
  HWND dlg = Open(t);
  ASSERT_NE(dlg, nullptr);
  // The rectangles hold edges while AddItem takes a width and height: the OK button at 8,8 sized
  // 50 by 14 becomes {8, 8, 58, 22}. The combo box, id 400, is left out because its window is not
  // as tall as its template entry; it has its own checks below.
  struct Item {
    int id;
    const char16_t* cls;
    RECT dlu;
  } items[] = {{IDOK, u"BUTTON", {8, 8, 58, 22}},          {100, u"EDIT", {8, 28, 108, 40}},
               {200, u"STATIC", {8, 44, 68, 52}},          {300, u"LISTBOX", {8, 56, 108, 96}},
               {500, u"msctls_progress32", {8, 120, 108, 130}}, {600, u"SCROLLBAR", {8, 134, 108, 144}}};
  for (const Item& it : items) {
    HWND c = GetDlgItem(dlg, it.id);
    ASSERT_NE(c, nullptr) << it.id;
    WCHAR cls[32];
    GetClassNameW(c, cls, 32);
    EXPECT_EQ(std::u16string(cls), std::u16string(it.cls));
    // MapDialogRect converts in place, so it works on a copy of the const table entry. Both
    // rectangles are then pixels in the dialog's client area and can be compared edge by edge.
    RECT want = it.dlu;
    ASSERT_TRUE(MapDialogRect(dlg, &want));
    RECT got = RectInParent(c);
    EXPECT_TRUE(EqualRect(&got, &want)) << it.id << ": " << got.left << "," << got.top << "," << got.right << ","
                                        << got.bottom << " want " << want.left << "," << want.top << ","
                                        << want.right << "," << want.bottom;
  }
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, 100)), 100);
  WCHAR text[16];
  // The count returned excludes the terminating null, so "text" gives 4.
  EXPECT_EQ(GetDlgItemTextW(dlg, 100, text, 16), 4u);
  EXPECT_EQ(std::u16string(text), u"text");

  // Dialog units follow the font: the client area is the template's size in them.
  RECT size{0, 0, 150, 190}, client;
  MapDialogRect(dlg, &size);
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  EXPECT_GT(size.right, 150);  // more than a pixel per unit across: about 6 pixels per 4 units
  RECT at;
  GetWindowRect(dlg, &at);
  // A popup template's position counts from its owner's client area, while GetWindowRect answers
  // in screen coordinates. Only the corner matters here, so the other two edges stay zero.
  RECT origin{4, 6, 0, 0};
  MapDialogRect(dlg, &origin);
  EXPECT_EQ(at.left, origin.left);  // the main window's client area starts at the screen's corner
  EXPECT_EQ(at.top, origin.top);

  // The combo box keeps the height of its field; the template's height is how far it drops.
  HWND combo = GetDlgItem(dlg, 400);
  // The template gives the combo box 60 units of height, from 100 to 160. The field has to start
  // at that top edge but be shorter than the whole.
  RECT full{8, 100, 108, 160};
  MapDialogRect(dlg, &full);
  RECT field = RectInParent(combo);
  EXPECT_EQ(field.top, full.top);
  EXPECT_LT(field.bottom - field.top, full.bottom - full.top);
  // The dropped rectangle comes back in screen coordinates, so only its height is compared with
  // the client rectangle.
  RECT dropped;
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
  EXPECT_EQ(dropped.bottom - dropped.top, full.bottom - full.top);

  // A larger font makes larger dialog units.
  DialogTemplateBuilder big = EveryKind(16);
  HWND dlg2 = Open(big);
  // Both dialogs are open at once and hold the same button in dialog units, so any difference in
  // pixels comes from the font, 10 points against 16.
  RECT b1 = RectInParent(GetDlgItem(dlg, IDOK)), b2 = RectInParent(GetDlgItem(dlg2, IDOK));
  EXPECT_GT(b2.right - b2.left, b1.right - b1.left);
  EXPECT_GT(b2.bottom - b2.top, b1.bottom - b1.top);
}

// The static is first in the template but has no WS_TABSTOP, so the focus has to skip it and land
// on the edit, id 11. RecordingProc answers TRUE to WM_INITDIALOG, which leaves the choice of
// focus to the dialog manager.
TEST_F(DialogTest, InitDialogGetsItsParameterAndFocusGoesToTheFirstTabStop) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 60, u"", 10, u"Tahoma");
  t.AddItem(kChild, 0, 4, 4, 40, 8, 10, DLG_ATOM_STATIC, u"x");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER, 0, 4, 20, 60, 12, 11, DLG_ATOM_EDIT, u"abc");
  HWND dlg = Open(t);
  // Open passes &seen_ as the creation parameter and RecordingProc stores it in DWLP_USER, so
  // finding it there shows that WM_INITDIALOG carried it.
  EXPECT_EQ((Seen*)GetWindowLongW(dlg, DWLP_USER), &seen_);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  // Starting both at 9 keeps a message that writes nothing from passing as a selection of 0 to 3.
  DWORD a = 9, b = 9;
  SendDlgItemMessageW(dlg, 11, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
  EXPECT_EQ(a, 0u);  // the text of an edit given the focus this way is selected
  EXPECT_EQ(b, 3u);
  // The notification is counted only if the focus moves after WM_INITDIALOG, since RecordingProc
  // drops commands that arrive before it has the pointer to seen_.
  EXPECT_EQ(seen_.Count(11, EN_SETFOCUS), 1);
}

// A dialog procedure returns whether it handled a message, not the answer for the sender. The
// answer goes into DWLP_MSGRESULT, except for messages such as the WM_CTLCOLOR family, whose
// return value is passed on directly.
INT_PTR ResultProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) {
    SetWindowLongW(dlg, DWLP_MSGRESULT, 77);
    return TRUE;
  }
  if (msg == WM_APP + 1) return TRUE;  // handled without a result
  if (msg == WM_CTLCOLORSTATIC) return (INT_PTR)GetStockObject(BLACK_BRUSH);
  if (msg == WM_DRAWITEM) {
    const DRAWITEMSTRUCT* di = (const DRAWITEMSTRUCT*)lp;
    // Control type and id are packed into one number, which stays unambiguous while ids are below
    // 1000. The test unpacks nothing; it compares with ODT_BUTTON * 1000 + 21.
    SetWindowLongW(dlg, DWLP_USER, (LONG_PTR)(di->CtlType * 1000 + di->CtlID));
    FillRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
    return TRUE;
  }
  (void)wp;
  // TRUE for WM_INITDIALOG accepts the default focus; FALSE for the rest hands them to the default
  // dialog handling.
  return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, ProceduresAnswerThroughTheMessageResult) {
  // Controls made by code before any dialog exist from the start.
  HWND e = CreateWindowExW(0, u"edit", u"by code", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 40, 80, 20, main_,
                           (HMENU)22, nullptr, nullptr);
  ASSERT_NE(e, nullptr);
  // The class was asked for as "edit" in lower case, since class names ignore case. A length of 7,
  // for "by code", shows that a real edit control answers and holds its text.
  EXPECT_EQ(SendMessageW(e, WM_GETTEXTLENGTH, 0, 0), 7);
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 60, u"", 10, u"Tahoma");
  t.AddItem(kChild | BS_OWNERDRAW, 0, 4, 4, 40, 14, 21, DLG_ATOM_BUTTON, u"");
  HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), main_, ResultProc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(SendMessageW(dlg, WM_APP, 0, 0), 77);
  // This follows the message that stored 77, so a result of 0 also shows that an earlier answer
  // does not carry over to a message handled without one.
  EXPECT_EQ(SendMessageW(dlg, WM_APP + 1, 0, 0), 0);
  // Colour messages return the procedure's brush itself.
  EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORSTATIC, 0, 0), (LRESULT)GetStockObject(BLACK_BRUSH));
  // WM_DRAWITEM comes out of painting, so the queue has to drain before DWLP_USER and the pixel
  // can be read.
  plat::testing::RunUntilIdle();
  EXPECT_EQ(GetWindowLongW(dlg, DWLP_USER), ODT_BUTTON * 1000 + 21);  // the owner drew the button
  POINT c = plat::testing::CenterOf(GetDlgItem(dlg, 21));
  EXPECT_EQ(plat::testing::Pixel(c.x, c.y), RGB(0, 0, 0));
}

// A dialog whose procedure runs a second modal dialog from a posted message and
// ends with that one's result plus one.
struct Nest {
  // The test owns this record on its stack and passes its address to both procedures as the
  // creation parameter. That works because the outer DialogBoxIndirectParamW call returns only
  // after both dialogs have ended.
  HWND main;
  // Filled in by OuterProc at WM_INITDIALOG, before the inner dialog exists, because InnerProc
  // reads it in its own WM_INITDIALOG.
  HWND outer = nullptr;
  bool ownersDisabled = false;
  // Borrowed from the test's builder, which has to outlive the outer dialog.
  const DLGTEMPLATE* inner;
};

INT_PTR InnerProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    Nest* n = (Nest*)lp;
    // Sampled while both modal calls are active: the outer one holds the main window disabled and
    // the inner one holds the outer dialog disabled. After the calls return this could no longer
    // be observed.
    n->ownersDisabled = !IsWindowEnabled(n->main) && !IsWindowEnabled(n->outer);
    HWND ok = GetDlgItem(dlg, IDOK);
    // The tap is delayed because the inner modal loop has not started during WM_INITDIALOG. The
    // lambda copies the button's handle, as the local is gone by the time it runs.
    plat::testing::After(30, [ok] { plat::testing::TapWindow(ok); });
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    // EndDialog only records the result and marks the dialog as finished; the modal call returns
    // 41 once this handler has gone back to the loop.
    EndDialog(dlg, 41);
    return TRUE;
  }
  return FALSE;
}

INT_PTR OuterProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongW(dlg, DWLP_USER, lp);
    ((Nest*)lp)->outer = dlg;
    // Posting puts the inner dialog off until the outer modal loop takes WM_APP from the queue, so
    // the second loop really runs inside the first.
    PostMessageW(dlg, WM_APP, 0, 0);
    return TRUE;
  }
  if (msg == WM_APP) {
    Nest* n = (Nest*)GetWindowLongW(dlg, DWLP_USER);
    // This call blocks inside the handler and pumps messages for both dialogs until InnerProc ends
    // the inner one. Its 41 becomes 42 for the outer dialog, while a failed call's -1 would become
    // 0, so the test can tell them apart.
    const INT_PTR r = DialogBoxIndirectParamW(nullptr, n->inner, dlg, InnerProc, (LPARAM)n);
    EndDialog(dlg, r + 1);
    return TRUE;
  }
  (void)wp;
  return FALSE;
}

TEST_F(DialogTest, ModalResultComesBackThroughNestedLoops) {
  // Neither template has WS_VISIBLE; a modal call shows its dialog anyway, which the tap on the OK
  // button relies on.
  DialogTemplateBuilder outer(WS_POPUP | WS_BORDER, 0, 10, 10, 120, 80, u"", 10, u"Tahoma");
  DialogTemplateBuilder inner(WS_POPUP | WS_BORDER, 0, 20, 20, 80, 40, u"", 10, u"Tahoma");
  inner.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 10, 40, 14, IDOK, DLG_ATOM_BUTTON, u"OK");
  Nest n{main_, nullptr, false, inner.Get()};
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, outer.Get(), main_, OuterProc, (LPARAM)&n), 42);
  EXPECT_TRUE(n.ownersDisabled);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_FALSE(IsWindow(n.outer));
}

// The quit message is posted during WM_INITDIALOG, so it is waiting when the modal loop begins.
// The procedure has no call to EndDialog, which leaves the quit as the one thing that can end the
// loop.
INT_PTR QuitProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    PostQuitMessage(7);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, QuitEndsAModalLoopAndIsPostedAgain) {
  DialogTemplateBuilder t(WS_POPUP, 0, 0, 0, 60, 40, u"", 10, u"Tahoma");
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), main_, QuitProc, 0), 0);
  // The modal loop took WM_QUIT from the queue to end itself. Pumping here finds it a second time,
  // with its exit code of 7 kept, so that an outer loop would end as well.
  plat::testing::RunUntilIdle();
  int code = 0;
  EXPECT_TRUE(plat::testing::QuitSeen(&code));
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(DialogTest, TabEnterAndEscapeWorkThroughIsDialogMessage) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 100, u"", 10, u"Tahoma");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER, 0, 4, 4, 80, 12, 10, DLG_ATOM_EDIT, u"");
  t.AddItem(kChild, 0, 4, 20, 80, 8, 11, DLG_ATOM_STATIC, u"no stop");
  t.AddItem(kChild | WS_TABSTOP | WS_DISABLED | WS_BORDER, 0, 4, 30, 80, 12, 12, DLG_ATOM_EDIT, u"");
  t.AddItem(kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 46, 80, 10, 13, DLG_ATOM_BUTTON, u"Check");
  t.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 4, 60, 40, 14, IDOK, DLG_ATOM_BUTTON, u"OK");
  t.AddItem(kChild | WS_TABSTOP, 0, 50, 60, 40, 14, IDCANCEL, DLG_ATOM_BUTTON, u"Cancel");
  HWND dlg = Open(t);
  ASSERT_EQ(GetFocus(), GetDlgItem(dlg, 10));
  // Starting from the edit, id 10, the fourth Tab wraps from Cancel back to it.
  const int order[] = {13, IDOK, IDCANCEL, 10};  // the static and the disabled edit are passed over
  for (int id : order) {
    plat::testing::Key(VK_TAB);
    // Key only queues the input; the focus moves when Pump hands the message to IsDialogMessageW.
    Pump(dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, id)) << id;
  }
  // Shift is down and up again before anything is pumped, so moving backwards depends on the key
  // state that belongs to the Tab message and not on the state at the end of the queue. From the
  // first stop it wraps to Cancel.
  plat::testing::KeyDown(VK_SHIFT);
  plat::testing::Key(VK_TAB);
  plat::testing::KeyUp(VK_SHIFT);
  Pump(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));

  // Enter in the edit presses the default button; Escape cancels.
  SetFocus(GetDlgItem(dlg, 10));
  // Everything is queued before one Pump, so the order of the keys is kept. Escape does not close
  // the dialog: it sends IDCANCEL, and RecordingProc merely records that, which lets the later
  // checks use the same window.
  plat::testing::Type(u"ab");
  plat::testing::Key(VK_RETURN);
  plat::testing::Key(VK_ESCAPE);
  Pump(dlg);
  EXPECT_EQ(seen_.Count(IDOK, BN_CLICKED), 1);
  EXPECT_EQ(seen_.Count(IDCANCEL, BN_CLICKED), 1);
  WCHAR buf[8];
  GetDlgItemTextW(dlg, 10, buf, 8);
  EXPECT_EQ(std::u16string(buf), u"ab");  // no CR typed into a single-line edit

  // Space on the focused check box clicks it.
  SetFocus(GetDlgItem(dlg, 13));
  plat::testing::Key(VK_SPACE);
  Pump(dlg);
  // BS_AUTOCHECKBOX flips its own state on a click, so the check appears although the procedure
  // does nothing with the notification.
  EXPECT_EQ(IsDlgButtonChecked(dlg, 13), (UINT)BST_CHECKED);
  EXPECT_EQ(seen_.Count(13, BN_CLICKED), 1);
  EXPECT_FALSE(IsDialogMessageW(dlg, nullptr));
  // The main window owns the dialog but is neither the dialog nor one of its children, so its Tab
  // is left for the normal dispatch.
  MSG other{main_, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageW(dlg, &other));  // not the dialog's message
}

TEST_F(DialogTest, ItemHelpersReadAndWriteControls) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 100, u"", 10, u"Tahoma");
  t.AddItem(kChild | WS_BORDER, 0, 4, 4, 80, 12, 10, DLG_ATOM_EDIT, u"");
  t.AddItem(kChild | BS_RADIOBUTTON | WS_GROUP, 0, 4, 20, 80, 10, 20, DLG_ATOM_BUTTON, u"A");
  t.AddItem(kChild | BS_RADIOBUTTON, 0, 4, 32, 80, 10, 21, DLG_ATOM_BUTTON, u"B");
  t.AddItem(kChild | BS_RADIOBUTTON, 0, 4, 44, 80, 10, 22, DLG_ATOM_BUTTON, u"C");
  HWND dlg = Open(t);
  // Each row is a text, how to read it, and the value and success flag expected. Spaces around a
  // number are accepted, but trailing letters, an empty text or a minus sign in an unsigned read
  // fail and give 0. 4294967295 is the largest unsigned value and the next number fails;
  // 2147483648 is one past the largest signed value.
  struct IntCase {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  } ints[] = {{u"42", FALSE, 42, TRUE},     {u" -17 ", TRUE, (UINT)-17, TRUE}, {u"-17", FALSE, 0, FALSE},
              {u"12x", TRUE, 0, FALSE},     {u"", TRUE, 0, FALSE},           {u"4294967295", FALSE, 4294967295u, TRUE},
              {u"4294967296", FALSE, 0, FALSE}, {u"2147483648", TRUE, 0, FALSE}};
  for (const IntCase& c : ints) {
    SetDlgItemTextW(dlg, 10, c.text);
    // A value that is neither TRUE nor FALSE shows up a call that leaves the flag unwritten.
    BOOL ok = 7;
    EXPECT_EQ(GetDlgItemInt(dlg, 10, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  // The sign travels through an unsigned parameter: -5 goes in as 4294967291, and the TRUE makes
  // it appear as "-5".
  SetDlgItemInt(dlg, 10, (UINT)-5, TRUE);
  BOOL ok;
  EXPECT_EQ((int)GetDlgItemInt(dlg, 10, &ok, TRUE), -5);
  // The call checks one button and clears the others with ids from 20 to 22. The second call is
  // needed to show that the earlier choice, 21, is cleared.
  CheckRadioButton(dlg, 20, 22, 21);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 20), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 21), (UINT)BST_CHECKED);
  CheckRadioButton(dlg, 20, 22, 22);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 21), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 22), (UINT)BST_CHECKED);
  // No control has id 99, so the message has nowhere to go and the answer is 0.
  EXPECT_EQ(SendDlgItemMessageW(dlg, 99, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(DialogTest, ResourceTemplatesAreReadWithinTheirSize) {
  DialogTemplateBuilder t(WS_POPUP, 0, 0, 0, 60, 40, u"Res", 10, u"Tahoma");
  t.AddItem(kChild, 0, 4, 4, 40, 8, 10, DLG_ATOM_STATIC, u"item text");
  // The resource entries point straight into these vectors, so both have to be filled before
  // data() and size() are taken and must not be resized afterwards. Static storage keeps bytes and
  // table alive beyond the test body.
  static std::vector<BYTE> whole, cut;
  whole.assign((const BYTE*)t.Get(), (const BYTE*)t.Get() + t.SizeBytes());
  cut.assign(whole.begin(), whole.end() - 8);  // the item's text runs past the end
  static const plat::ResourceEntry entries[] = {
      {nullptr, 5, nullptr, 301, whole.data(), (DWORD)whole.size()},
      {nullptr, 5, nullptr, 302, cut.data(), (DWORD)cut.size()},
  };
  HMODULE mod = plat::RegisterResourceModule("controls_test", entries, 2);
  HWND d = CreateDialogParamW(mod, MAKEINTRESOURCEW(301), main_, RecordingProc, 0);
  ASSERT_NE(d, nullptr);
  WCHAR buf[16];
  EXPECT_EQ(GetDlgItemTextW(d, 10, buf, 16), 9u);
  DestroyWindow(d);
  // Failure looks different by call: creating a modeless dialog gives a null handle, while a modal
  // call gives -1. The cases are a cut template, an id that is not registered and a null template.
  EXPECT_EQ(CreateDialogParamW(mod, MAKEINTRESOURCEW(302), main_, RecordingProc, 0), nullptr);
  EXPECT_EQ(DialogBoxParamW(mod, MAKEINTRESOURCEW(302), main_, RecordingProc, 0), -1);
  EXPECT_EQ(DialogBoxParamW(mod, MAKEINTRESOURCEW(999), main_, RecordingProc, 0), -1);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, main_, RecordingProc, 0), -1);
  // A modal call disables its owner, so one that fails must not leave the main window disabled.
  EXPECT_TRUE(IsWindowEnabled(main_));
}

}  // namespace
}  // namespace controls_test
