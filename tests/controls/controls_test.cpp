// The standard controls: typing, taps, notifications, and how they look.
#include "tests/controls/fixture.h"

#include <cstdio>

using plat::ui::DialogTemplateBuilder;

namespace controls_test {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Longer text is cut to 255 characters and a terminator.
std::u16string Text(HWND h) {
  WCHAR buf[256];
  GetWindowTextW(h, buf, 256);
  return buf;
}

// Runs one edit through typing, caret moves, selection and direct setting, then compares it with a
// read-only and a password edit. Each step starts from the text and caret the last one left, so
// steps cannot be reordered without new expected values.
TEST_F(DialogTest, TypingRaisesChangeAndKeepsTheLimit) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 80, u"", 10, u"Tahoma");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 4, 4, 100, 12, 10, DLG_ATOM_EDIT, u"");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | ES_READONLY, 0, 4, 20, 100, 12, 11, DLG_ATOM_EDIT, u"fixed");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | ES_PASSWORD, 0, 4, 36, 100, 12, 12, DLG_ATOM_EDIT, u"");
  HWND dlg = Open(t);
  HWND edit = GetDlgItem(dlg, 10);
  // Typed keys go to the window with the focus, so nothing below would mean anything if the first
  // edit did not have it.
  ASSERT_EQ(GetFocus(), edit);
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  plat::testing::Type(u"abcdefg");
  Pump(dlg);
  EXPECT_EQ(Text(edit), u"abcde");
  // Of the seven letters, a to e are accepted and raise one change each; f and g meet the limit
  // and raise EN_MAXTEXT instead.
  EXPECT_EQ(seen_.Count(10, EN_CHANGE), 5);
  EXPECT_EQ(seen_.Count(10, EN_MAXTEXT), 2);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 5);

  // Backspace, caret moves and replacing a selection.
  plat::testing::Key(VK_LEFT);
  // The caret has moved from 5 to 4, between d and e, so backspace removes the d.
  plat::testing::Type(u"\b");
  Pump(dlg);
  EXPECT_EQ(Text(edit), u"abce");
  // The range 1 to 3 covers "bc", which the X replaces. The caret then stands after the X, so both
  // ends of the selection read 2.
  SendMessageW(edit, EM_SETSEL, 1, 3);
  plat::testing::Type(u"X");
  Pump(dlg);
  EXPECT_EQ(Text(edit), u"aXe");
  DWORD a, b;
  SendMessageW(edit, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 2u);
  // 0 to -1 selects the whole text. The selected text makes way first, so the full limit of five
  // is free for the new digits.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, FALSE, (LPARAM)u"0123456789");
  EXPECT_EQ(Text(edit), u"01234");  // replacing keeps the limit too

  // Setting the text changes it as typing does, past the limit, and notifies.
  const int before = seen_.Count(10, EN_CHANGE);
  // The count was taken just before, as the replacement above may have raised changes of its own.
  SetWindowTextW(edit, u"longer than five");
  EXPECT_EQ(seen_.Count(10, EN_CHANGE), before + 1);
  EXPECT_EQ(Text(edit), u"longer than five");
  WCHAR small[4];
  // The size of 4 includes the terminator, so three characters arrive.
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 4, (LPARAM)small), 3);
  EXPECT_EQ(std::u16string(small), u"lon");
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 16);

  // Read-only takes no typing; a password edit keeps its text.
  SetFocus(GetDlgItem(dlg, 11));
  plat::testing::Type(u"zz");
  // Pumping before the focus moves keeps these keys apart from those meant for the password edit.
  Pump(dlg);
  SetFocus(GetDlgItem(dlg, 12));
  plat::testing::Type(u"pw");
  Pump(dlg);
  EXPECT_EQ(Text(GetDlgItem(dlg, 11)), u"fixed");
  EXPECT_EQ(Text(GetDlgItem(dlg, 12)), u"pw");
  // The mask is only for display: the text read above is the real "pw", while the character shown
  // is the default '*'.
  EXPECT_EQ(SendDlgItemMessageW(dlg, 12, EM_GETPASSWORDCHAR, 0, 0), u'*');
  // The focus left the first edit once, for the read-only one. The later move between the other
  // two does not count for id 10.
  EXPECT_EQ(seen_.Count(10, EN_KILLFOCUS), 1);
}

// The edit is read-only, which stops typing but not EM_REPLACESEL, so a program can still add and
// remove lines.
TEST_F(DialogTest, MultiLineEditCountsAndScrollsLines) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 80, u"", 10, u"Tahoma");
  t.AddItem(kChild | WS_BORDER | ES_MULTILINE | ES_READONLY, 0, 4, 4, 100, 30, 10, DLG_ATOM_EDIT, u"");
  HWND dlg = Open(t);
  HWND pane = GetDlgItem(dlg, 10);
  // Lines appended at the end as a chat pane does.
  for (int i = 0; i < 6; i++) {
    const int len = (int)SendMessageW(pane, WM_GETTEXTLENGTH, 0, 0);
    // An empty selection at the end places the caret there, so the replacement appends instead of
    // overwriting.
    SendMessageW(pane, EM_SETSEL, len, len);
    char16_t line[16] = u"\r\nline 0";
    // Index 7 is the digit, after the line break, "line" and the space.
    line[7] = (char16_t)(u'0' + i);
    // The first line skips the two break characters; otherwise the pane would start with an empty
    // line and count 7.
    SendMessageW(pane, EM_REPLACESEL, FALSE, (LPARAM)(i == 0 ? line + 2 : line));
  }
  EXPECT_EQ(SendMessageW(pane, EM_GETLINECOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageW(pane, EM_LINEINDEX, 1, 0), 8);
  // The 8 is a character position, not a line number; the answer is the length of the line that
  // holds it.
  EXPECT_EQ(SendMessageW(pane, EM_LINELENGTH, 8, 0), 6);
  // The first line deleted, as when the pane holds too many.
  SendMessageW(pane, EM_SETSEL, 0, SendMessageW(pane, EM_LINEINDEX, 1, 0));
  SendMessageW(pane, EM_REPLACESEL, FALSE, (LPARAM)u"");
  EXPECT_EQ(SendMessageW(pane, EM_GETLINECOUNT, 0, 0), 5);
  // EM_GETLINE reads the buffer's capacity from its first element, so it must be set before the
  // call. The text is then taken by the returned count, not by a terminator.
  WCHAR buf[16] = {16};
  const LRESULT n = SendMessageW(pane, EM_GETLINE, 0, (LPARAM)buf);
  EXPECT_EQ(std::u16string(buf, n), u"line 1");
  // Scrolling too far stops with the last of the five lines, index 4, at the top.
  SendMessageW(pane, EM_LINESCROLL, 0, 100);
  EXPECT_EQ(SendMessageW(pane, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
}

// Follows one selection through taps, keys, scrolling, insertion and deletion. Notifications are
// counted from the start of the test, so each expected count includes the earlier steps.
TEST_F(DialogTest, ListBoxReportsSelectionByTap) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 100, u"", 10, u"Tahoma");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 4, 4, 100, 50, 30, DLG_ATOM_LISTBOX, u"");
  HWND dlg = Open(t);
  HWND list = GetDlgItem(dlg, 30);
  for (int i = 0; i < 12; i++) {
    char16_t name[8] = u"user 00";
    // Positions 5 and 6 are the two digits: i = 11 gives "user 11". The seven characters and the
    // terminator fill the array.
    name[5] = (char16_t)(u'0' + i / 10);
    name[6] = (char16_t)(u'0' + i % 10);
    const int at = (int)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)name);
    // The data is attached at the index the list returned, so it belongs to the right item
    // wherever that was placed.
    SendMessageW(list, LB_SETITEMDATA, at, 1000 + i);
  }
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 12);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  RECT item;
  SendMessageW(list, LB_GETITEMRECT, 2, (LPARAM)&item);
  // The item's rectangle is relative to the list, while taps use screen positions. A RECT is
  // converted as two points, hence the 2.
  MapWindowPoints(list, nullptr, (LPPOINT)&item, 2);
  plat::testing::Tap((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  Pump(dlg);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(seen_.Count(30, LBN_SELCHANGE), 1);
  // The tap also moves the focus to the list, which the arrow key further down depends on.
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 1002);
  WCHAR text[16];
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 2, (LPARAM)text), 7);
  EXPECT_EQ(std::u16string(text), u"user 02");

  // A second tap on the same item soon after is a double tap.
  plat::testing::Advance(100);
  plat::testing::Tap((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  Pump(dlg);
  EXPECT_EQ(seen_.Count(30, LBN_DBLCLK), 1);
  EXPECT_EQ(seen_.Count(30, LBN_SELCHANGE), 1);  // the selection did not change

  // The scroll bar's lower arrow scrolls by one line; keys move the selection.
  RECT lr;
  GetWindowRect(list, &lr);
  // Enough time passes that the next tap is not taken as part of a double tap.
  plat::testing::Advance(1000);
  // Six pixels in from the lower right corner lies on the scroll bar's arrow.
  plat::testing::Tap(lr.right - 6, lr.bottom - 6);
  Pump(dlg);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  // Scrolling left the selection at 2, so the key moves it to 3 and raises the second change.
  plat::testing::Key(VK_DOWN);
  Pump(dlg);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(seen_.Count(30, LBN_SELCHANGE), 2);

  // Deleting and inserting keep the selection on its item.
  SendMessageW(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  SendMessageW(list, LB_INSERTSTRING, 0, (LPARAM)u"first");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  // A start of -1 searches from the top, and case is ignored. "first" took the place of "user 00",
  // so "user 05" is at 5 again.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"USER 05"), 5);
  // Only 12 items exist, so index 40 is an error and text keeps its old content.
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 40, (LPARAM)text), LB_ERR);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

// The combo is opened three times: closed by choosing an item, by a tap elsewhere and by Escape.
// Only the first may change the selection.
TEST_F(DialogTest, ComboDropsDownAndTakesTheTappedItem) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 120, u"", 10, u"Tahoma");
  t.AddItem(kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 4, 4, 100, 80, 40, DLG_ATOM_COMBOBOX, u"");
  HWND dlg = Open(t);
  HWND combo = GetDlgItem(dlg, 40);
  const char16_t* skills[] = {u"RANDOM", u"AMATURE", u"SEMI PRO", u"PRO", u"TOP PRO"};
  for (const char16_t* s : skills) SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)s);
  // Selecting by message raises no CBN_SELCHANGE; the count of 1 further down comes from the tap
  // alone.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(Text(combo), u"RANDOM");
  plat::testing::TapWindow(combo);
  Pump(dlg);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The dropped list is a window of its own, so it is found by class and answers the list box
  // messages.
  HWND drop = plat::testing::FindByClass(u"ComboLBox");
  ASSERT_NE(drop, nullptr);
  RECT item;
  // Index 3 is "PRO", counted from 0.
  SendMessageW(drop, LB_GETITEMRECT, 3, (LPARAM)&item);
  MapWindowPoints(drop, nullptr, (LPPOINT)&item, 2);
  plat::testing::Tap((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  Pump(dlg);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Text(combo), u"PRO");
  EXPECT_EQ(seen_.Count(40, CBN_SELCHANGE), 1);
  EXPECT_EQ(seen_.Count(40, CBN_DROPDOWN), 1);
  EXPECT_EQ(seen_.Count(40, CBN_CLOSEUP), 1);
  EXPECT_EQ(GetFocus(), combo);

  // A tap outside the list closes it without a change; so does Escape, which
  // then does not cancel the dialog.
  plat::testing::TapWindow(combo);
  Pump(dlg);
  // This point must lie outside both the combo and its open list.
  plat::testing::Tap(230, 300);
  Pump(dlg);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(seen_.Count(40, CBN_SELCHANGE), 1);
  plat::testing::TapWindow(combo);
  Pump(dlg);
  // Confirms that the list is open, as Escape would otherwise go to the dialog and the check on
  // IDCANCEL would test something else.
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  plat::testing::Key(VK_ESCAPE);
  Pump(dlg);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(seen_.Count(IDCANCEL, BN_CLICKED), 0);
  plat::testing::Key(VK_DOWN);  // keys step through the items without the list
  Pump(dlg);
  // From 3 one step down reaches 4, the last item, and this time a change is reported.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(seen_.Count(40, CBN_SELCHANGE), 2);
}

// WS_GROUP on "One" starts the radio group and on "After" ends it, so the group is just "One" and
// "Two". Without the second mark the group would run on past its end.
TEST_F(DialogTest, ButtonsClickCheckAndStayQuietWhenDisabled) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 120, u"", 10, u"Tahoma");
  t.AddItem(kChild | WS_TABSTOP, 0, 4, 4, 40, 14, 50, DLG_ATOM_BUTTON, u"Push");
  t.AddItem(kChild | WS_TABSTOP | WS_DISABLED, 0, 50, 4, 40, 14, 51, DLG_ATOM_BUTTON, u"Off");
  t.AddItem(kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 22, 80, 10, 52, DLG_ATOM_BUTTON, u"Check");
  t.AddItem(kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 4, 36, 80, 10, 53, DLG_ATOM_BUTTON, u"One");
  t.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 4, 48, 80, 10, 54, DLG_ATOM_BUTTON, u"Two");
  t.AddItem(kChild | WS_GROUP | WS_TABSTOP, 0, 4, 62, 40, 14, 55, DLG_ATOM_BUTTON, u"After");
  HWND dlg = Open(t);
  plat::testing::TapWindow(GetDlgItem(dlg, 50));
  plat::testing::TapWindow(GetDlgItem(dlg, 51));
  plat::testing::TapWindow(GetDlgItem(dlg, 52));
  plat::testing::TapWindow(GetDlgItem(dlg, 53));
  Pump(dlg);
  EXPECT_EQ(seen_.Count(50, BN_CLICKED), 1);
  // The disabled button was tapped like the others but must not report it.
  EXPECT_EQ(seen_.Count(51, BN_CLICKED), 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 52), (UINT)BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 53), (UINT)BST_CHECKED);
  // Checking "Two" has to clear "One" without a message from the test. The check box next to it is
  // tapped a second time and goes back to unchecked.
  plat::testing::TapWindow(GetDlgItem(dlg, 54));
  plat::testing::TapWindow(GetDlgItem(dlg, 52));
  Pump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 53), 0u);  // one of a group
  EXPECT_EQ(IsDlgButtonChecked(dlg, 54), (UINT)BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 52), 0u);
  // A press that leaves the button before release does not click.
  HWND push = GetDlgItem(dlg, 50);
  POINT c = plat::testing::CenterOf(push);
  plat::testing::Press(c.x, c.y);
  // The pointer leaves with the button still held, so the release lands outside and the click
  // count stays at 1.
  plat::testing::Move(c.x + 100, c.y + 100);
  plat::testing::Release(c.x + 100, c.y + 100);
  Pump(dlg);
  EXPECT_EQ(seen_.Count(50, BN_CLICKED), 1);
  // A click by message counts like a tap, which brings the total to 2.
  SendMessageW(push, BM_CLICK, 0, 0);
  EXPECT_EQ(seen_.Count(50, BN_CLICKED), 2);
  EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 50), BM_GETCHECK, 0, 0), 0);  // push buttons hold no check
}

// Both controls hold their position within a range: values outside it are brought to the nearest
// end, and no error is raised.
TEST_F(DialogTest, ProgressAndUpDownKeepTheirRanges) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 80, u"", 10, u"Tahoma");
  t.AddItem(kChild, 0, 4, 4, 100, 10, 60, PROGRESS_CLASSW, u"");
  t.AddItem(kChild | WS_BORDER, 0, 4, 20, 60, 12, 61, DLG_ATOM_EDIT, u"");
  // UDS_AUTOBUDDY takes the control added just before as its partner, so this item must directly
  // follow the edit. UDS_SETBUDDYINT then writes the position into that edit as text.
  t.AddItem(kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 0, 0, 0, 10, 12, 62, UPDOWN_CLASSW, u"");
  HWND dlg = Open(t);
  HWND bar = GetDlgItem(dlg, 60);
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 200));
  // PBM_SETPOS returns the position it replaces: 0 first, then 50. The 500 is cut to the upper
  // end, 200.
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 50, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 500, 0), 50);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 200);
  HWND spin = GetDlgItem(dlg, 62);
  // The maximum comes first and the minimum second, so this sets 1 to 3.
  SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(3, 1));
  SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(2, 0));
  EXPECT_EQ(Text(GetDlgItem(dlg, 61)), u"2");
  RECT sr, er;
  GetWindowRect(spin, &sr);
  GetWindowRect(GetDlgItem(dlg, 61), &er);
  EXPECT_EQ(sr.left, er.right);  // placed at the right of its buddy
  // Two pixels below the top edge is the upper arrow. The first tap goes from 2 to 3; the second
  // finds the maximum and does not wrap round to 1.
  plat::testing::Tap((sr.left + sr.right) / 2, sr.top + 2);  // up
  Pump(dlg);
  plat::testing::Tap((sr.left + sr.right) / 2, sr.top + 2);  // at the top already
  Pump(dlg);
  EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 3);
  EXPECT_EQ(Text(GetDlgItem(dlg, 61)), u"3");
}

// The look of every kind, written as a picture to look at.
TEST_F(DialogTest, EveryKindOfControlOnOneDialog) {
  // Item positions are dialog units, not pixels, so the checks at the end ask each window for its
  // place instead of computing it.
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 0, 134, 146, u"", 8, u"Tahoma");
  t.AddItem(kChild | SS_LEFT, 0, 4, 4, 46, 8, 1, DLG_ATOM_STATIC, u"User name:");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 52, 2, 78, 11, 2, DLG_ATOM_EDIT, u"Myself");
  t.AddItem(kChild | SS_LEFT, 0, 4, 17, 46, 8, 3, DLG_ATOM_STATIC, u"Password:");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | ES_PASSWORD, 0, 52, 15, 78, 11, 4, DLG_ATOM_EDIT, u"secret");
  t.AddItem(kChild | BS_GROUPBOX, 0, 2, 28, 130, 30, 5, DLG_ATOM_BUTTON, u"Options");
  t.AddItem(kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 36, 56, 9, 6, DLG_ATOM_BUTTON, u"Sound");
  t.AddItem(kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 70, 36, 56, 9, 7, DLG_ATOM_BUTTON, u"Hints");
  t.AddItem(kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0, 8, 46, 56, 9, 8, DLG_ATOM_BUTTON, u"Stroke");
  t.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 70, 46, 56, 9, 9, DLG_ATOM_BUTTON, u"Match");
  t.AddItem(kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 2, 60, 130, 26, 10, DLG_ATOM_LISTBOX, u"");
  t.AddItem(kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 2, 88, 80, 60, 11, DLG_ATOM_COMBOBOX, u"");
  t.AddItem(kChild | SS_CENTER, 0, 84, 90, 48, 8, 12, DLG_ATOM_STATIC, u"Centred");
  t.AddItem(kChild, 0, 2, 101, 130, 6, 13, PROGRESS_CLASSW, u"");
  t.AddItem(kChild | WS_BORDER | ES_MULTILINE | ES_READONLY, 0, 2, 109, 100, 18, 14, DLG_ATOM_EDIT, u"");
  t.AddItem(kChild | WS_BORDER, 0, 106, 109, 26, 11, 15, DLG_ATOM_EDIT, u"");
  // Follows its edit directly, as the automatic pairing needs.
  t.AddItem(kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 0, 0, 0, 7, 11, 16, UPDOWN_CLASSW, u"");
  t.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 14, 130, 40, 13, IDOK, DLG_ATOM_BUTTON, u"OK");
  t.AddItem(kChild | WS_TABSTOP, 0, 60, 130, 40, 13, IDCANCEL, DLG_ATOM_BUTTON, u"Cancel");
  t.AddItem(kChild | WS_TABSTOP | WS_DISABLED, 0, 106, 130, 26, 13, 17, DLG_ATOM_BUTTON, u"Off");
  HWND dlg = Open(t);
  CheckDlgButton(dlg, 6, BST_CHECKED);
  CheckRadioButton(dlg, 8, 9, 8);
  for (const char16_t* s : {u"Albatross", u"Birdie", u"Bogey", u"Eagle", u"Par"})
    SendDlgItemMessageW(dlg, 10, LB_ADDSTRING, 0, (LPARAM)s);
  // Index 1, "Birdie", is the row whose highlight is checked at the end.
  SendDlgItemMessageW(dlg, 10, LB_SETCURSEL, 1, 0);
  SendDlgItemMessageW(dlg, 11, CB_ADDSTRING, 0, (LPARAM)u"SEMI PRO");
  SendDlgItemMessageW(dlg, 11, CB_SETCURSEL, 0, 0);
  // No range is set, so the default of 0 to 100 applies and the bar is filled to 60 percent: blue
  // near the left end, white near the right.
  SendDlgItemMessageW(dlg, 13, PBM_SETPOS, 60, 0);
  SetDlgItemTextW(dlg, 14, u"guest : hello\r\nhost : ready?");
  SendDlgItemMessageW(dlg, 16, UDM_SETRANGE, 0, MAKELPARAM(4, 1));
  SendDlgItemMessageW(dlg, 16, UDM_SETPOS, 0, MAKELPARAM(2, 0));
  SendDlgItemMessageW(dlg, 2, EM_SETSEL, 0, 2);
  // Lets pending work finish before the picture is taken, so that the pixels show the states set
  // above.
  plat::testing::RunUntilIdle();
  Pump(dlg);
  const std::string path = plat::testing::TempDir() + "/controls-every-kind.png";
  ASSERT_TRUE(plat::testing::SavePng(path));
  std::printf("screenshot: %s\n", path.c_str());

  // Plain controls: black frames on white, the selection in the highlight colour.
  RECT ok;
  GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
  EXPECT_EQ(plat::testing::Pixel(ok.left, (ok.top + ok.bottom) / 2), RGB(0, 0, 0));
  // Three pixels in lies past the frame but still clear of the centred label, so it shows the
  // button's face.
  EXPECT_EQ(plat::testing::Pixel(ok.left + 3, ok.top + 3), RGB(255, 255, 255));
  RECT item;
  SendDlgItemMessageW(dlg, 10, LB_GETITEMRECT, 1, (LPARAM)&item);
  MapWindowPoints(GetDlgItem(dlg, 10), nullptr, (LPPOINT)&item, 2);
  // Near the right edge the row is past the end of its text, so the pixel is the highlight and not
  // part of a letter.
  EXPECT_EQ(plat::testing::Pixel(item.right - 2, item.top + 1), RGB(0, 0, 128));
  RECT bar;
  GetWindowRect(GetDlgItem(dlg, 13), &bar);
  EXPECT_EQ(plat::testing::Pixel(bar.left + 4, (bar.top + bar.bottom) / 2), RGB(0, 0, 128));
  EXPECT_EQ(plat::testing::Pixel(bar.right - 4, (bar.top + bar.bottom) / 2), RGB(255, 255, 255));
}

}  // namespace
}  // namespace controls_test
