// Window system and graphics of the platform layer: windows, messages, timers,
// message boxes, device contexts, bitmaps, palettes, pens, brushes and fonts.
// The one header game and desktop code include for these calls.
#pragma once

#include <string>

#include "platform/base/types.h"

// ---------------------------------------------------------------------------
// Basic window types

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Arguments are the window, WM_TIMER, the timer id and the tick time. A timer set with such a
// procedure calls it from DispatchMessageW, so it fires only while messages are being dispatched.
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Returning FALSE ends the enumeration early; the LPARAM is the caller's own value passed through.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // May also be a system colour index plus one cast to HBRUSH. The added one keeps
  // COLOR_SCROLLBAR, which is 0, apart from a null brush.
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
typedef WNDCLASSW* LPWNDCLASSW;

// What WM_NCCREATE and WM_CREATE point to in lParam. The fields stand in the reverse order of
// CreateWindowExW's parameters, so height comes before width and y before x; aggregate
// initialisation must follow that order.
struct CREATESTRUCTW {
  // The last argument of CreateWindowExW. A window procedure usually picks up its object pointer
  // here and stores it under GWL_USERDATA.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  // Signed here but a DWORD in CreateWindowExW, so a WS_POPUP window shows a negative style; test
  // bits rather than comparing sizes.
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCTW* LPCREATESTRUCTW;

// One queue entry. hwnd is null for messages posted to a thread, which DispatchMessageW has no
// window procedure for, so the loop must handle those itself.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;
typedef MSG* PMSG;

// Filled by BeginPaint and handed back unchanged to EndPaint. rcPaint is the part that needs
// drawing, in client coordinates.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Travels with WM_WINDOWPOSCHANGING, where a handler may edit it to change the move, and with
// WM_WINDOWPOSCHANGED afterwards. The SWP_ bits in flags say which of the other fields count.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

// ---------------------------------------------------------------------------
// Window messages

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
// The same number as WM_SETTINGCHANGE, so a switch cannot have a case for both.
#define WM_WININICHANGE WM_SETTINGCHANGE
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_STYLECHANGED 0x007D
// Arrives before WM_CREATE although its number is higher. WM_NCDESTROY likewise comes after
// WM_DESTROY, which makes it the place to free per-window data.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// Bounds for message filters rather than a message of its own: passing WM_KEYFIRST and WM_KEYLAST
// to PeekMessageW selects 0x0100 to 0x0108, characters included.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
// The WM_CTLCOLOR messages run from 0x0132 to 0x0138. The handler sets text colours in the DC from
// wParam and returns a brush, which stays the handler's to delete.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// With WM_MOUSELAST this spans 0x0200 to 0x020A, so a filter on the pair takes in the wheel as
// well as moves and buttons.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINTCLIENT 0x0318
#define WM_APP 0x8000
// Start of the numbers a window class may define for itself, up to 0x7FFF. Standard controls use
// this range too, so messages shared across an application belong at WM_APP and above.
#define WM_USER 0x0400

// WM_ACTIVATE
#define WA_INACTIVE 0
// Both active values are nonzero, so the low word of wParam can be tested as a flag; compare with
// WA_CLICKACTIVE only when the cause matters.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Mouse key state in wParam
#define MK_LBUTTON 0x0001
// These bits are not virtual keys: MK_MBUTTON and VK_SHIFT are both 0x10. Test them against wParam
// of mouse messages, not with GetKeyState.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_NCHITTEST
#define HTERROR (-2)
// Negative, so the result must be kept in a signed type. It passes the hit on to a window of the
// same thread that lies underneath.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// PeekMessage
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is 0 and cannot be found with a bit test; the absence of this bit means that the
// message stays queued.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ---------------------------------------------------------------------------
// Window styles

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// The union of WS_BORDER and WS_DLGFRAME. Testing (style & WS_CAPTION) != 0 is also true for a
// plain border, so compare the masked value with WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. The group and tab
// meanings apply to controls, the box meanings to windows with a caption.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing because it is 0, so it can't be tested for; an
// overlapped window is one with neither WS_POPUP nor WS_CHILD.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
// The same value as WS_TABSTOP in the ordinary styles. Extended styles are a separate word, read
// with GWL_EXSTYLE, and must not be mixed into the style argument.
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_NOACTIVATE 0x08000000L

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// The smallest int, which no sensible coordinate takes. Arithmetic on it before creating the
// window would lose the special meaning.
#define CW_USEDEFAULT ((int)0x80000000)

// Get/SetWindowLong indices (pointer-width values)
#define GWL_WNDPROC (-4)
// Negative indices name built-in fields, which leaves 0 and up for the extra bytes reserved
// through cbWndExtra.
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// The pointer-named indices are plain aliases, because GetWindowLongW already carries LONG_PTR
// values here.
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_HINSTANCE GWL_HINSTANCE
#define GWLP_USERDATA GWL_USERDATA
#define GWLP_ID GWL_ID

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos
#define SWP_NOSIZE 0x0001
// Most of these bits switch something off. Flags of 0 therefore move, resize and reorder together,
// while NOSIZE, NOMOVE and NOZORDER combined (0x0007) leave the placement alone and ignore those
// arguments.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
// This and the next three are markers for the insertAfter argument, not windows. HWND_TOP is null,
// so a forgotten handle there raises the window unless SWP_NOZORDER is set.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOERASE 0x0020
#define RDW_ALLCHILDREN 0x0080
// Paints before RedrawWindow returns, where RDW_INVALIDATE alone only marks the area for a later
// WM_PAINT.
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200

// System metrics and parameters
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME

#define SPI_SETWORKAREA 47
// Fills a RECT through pvParam, so the argument must point to one.
#define SPI_GETWORKAREA 48

// Cursors
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
// The same id as IDC_ARROW. Icons and cursors are separate resource types, so the loader called,
// LoadIconW or LoadCursorW, decides which one is meant.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)

// Virtual keys
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The ten digits are consecutive up to VK_NUMPAD9, so vk - VK_NUMPAD0 is the digit: 0x65 gives 5.
// The row above the letters uses the codes of '0' to '9' instead.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Consecutive to VK_F12, so function key n is VK_F1 + n - 1; for 12 that is 0x70 + 11 = 0x7B.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The sided codes are for key state queries. WM_KEYDOWN carries the plain VK_SHIFT, VK_CONTROL or
// VK_MENU in wParam.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
// The handheld's application buttons.
#define VK_APP1 0xC1
// The application buttons run without a gap from 0xC1 to 0xC6, so vk - VK_APP1 works as an index
// from 0 to 5.
#define VK_APP2 0xC2
#define VK_APP3 0xC3
#define VK_APP4 0xC4
#define VK_APP5 0xC5
#define VK_APP6 0xC6
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Message boxes
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
// Splits the type argument with the other masks. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is
// 0x124: this mask gives 4, MB_ICONMASK gives 0x20 and MB_DEFMASK gives 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// The icon values are numbers within a field, not single bits: 0x30 contains both MB_ICONHAND and
// MB_ICONQUESTION. Mask first, then compare for equality.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// The results of MessageBoxW, also used as the ids of dialog buttons. They are all nonzero, IDNO
// and IDCANCEL included, so a bare truth test on the answer can't tell a yes from a no.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// ---------------------------------------------------------------------------
// Windows, classes and the window tree

ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE inst);
BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR className, LPWNDCLASSW wc);
int GetClassNameW(HWND hwnd, LPWSTR buf, int max);
// WM_NCCREATE and WM_CREATE are sent before this returns, so the window procedure can't yet rely
// on the variable the result goes into. For a child window the menu argument carries the control
// id, which GetDlgItem later looks up.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
// Forwards with no extended style; the remaining arguments keep their order.
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, inst, param);
}
// Takes child and owned windows down with it, so their handles are dead afterwards too. It must be
// called on the thread that created the window.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Looks at the ancestors as well. A child may have WS_VISIBLE set and still give FALSE because its
// parent is hidden.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
// True for descendants at any depth, not just direct children, and false when both handles are the
// same window.
BOOL IsChild(HWND parent, HWND hwnd);
// The result tells whether the window was visible before; it does not report success.
BOOL ShowWindow(HWND hwnd, int cmd);
// Takes a width and height, not a right and bottom edge. A rectangle from GetWindowRect needs
// subtracting, and for a child also converting to the parent's client coordinates.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, LPRECT rect);  // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// A null window stands for the screen. A RECT can be converted as two points with a count of 2,
// since its four values lie as left, top, right, bottom.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
// max counts the terminator: a buffer for the whole text needs GetWindowTextLengthW + 1 units, and
// text that does not fit is cut.
int GetWindowTextW(HWND hwnd, LPWSTR buf, int max);
int GetWindowTextLengthW(HWND hwnd);
LONG_PTR GetWindowLongW(HWND hwnd, int index);
// Returns the value that was there before, which may properly be 0. When replacing GWL_WNDPROC,
// keep the result and pass unhandled messages to it through CallWindowProcW.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetWindowLongW(hwnd, index); }
inline LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongW(hwnd, index, value); }
// For a top-level window this gives the owner rather than a parent, so it can't be used alone to
// tell a child from an owned popup.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);  // client coordinates of parent
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns TRUE when the window was disabled before
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Sends mouse input to this window even outside its bounds until ReleaseCapture. The window that
// loses capture gets WM_CAPTURECHANGED, where a drag in progress should be ended.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
HCURSOR LoadCursorW(HINSTANCE inst, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIconW(HINSTANCE inst, LPCWSTR name);
BOOL DestroyIcon(HICON icon);

// Images and accelerators from the module's resources.
DECLARE_HANDLE(HACCEL);
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_CREATEDIBSECTION 0x2000
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000
// A bitmap resource (RT_BITMAP: a BMP without its file header) as a DIB
// section; NULL when it is missing or damaged.
HBITMAP LoadBitmapW(HINSTANCE inst, LPCWSTR name);
// IMAGE_BITMAP from a resource, or with LR_LOADFROMFILE from a BMP file (a
// device path); IMAGE_ICON from an icon group resource. The size is the image's own.
HANDLE LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags);

// Without this flag an entry's key is a character code, with it a virtual key. A Ctrl shortcut on
// a virtual key is FVIRTKEY | FCONTROL, 0x09.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
// An accelerator table (RT_ACCELERATOR: 8-byte entries, the last flagged 0x80).
HACCEL LoadAcceleratorsW(HINSTANCE inst, LPCWSTR name);
BOOL DestroyAcceleratorTable(HACCEL accel);
// A key down (virtual keys, with Shift, Ctrl and Alt as GetKeyState shows them)
// or a character matching an entry sends WM_COMMAND (command, 1) to hwnd: 1.
int TranslateAcceleratorW(HWND hwnd, HACCEL accel, LPMSG msg);
// The top bit means down, so the SHORT is negative then; the lowest bit is the toggle of keys such
// as VK_CAPITAL. It reflects the messages taken from the queue so far, while GetAsyncKeyState
// looks at the moment of the call.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetCursorPos(LPPOINT pt);
BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// Messages, the queue and timers

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Returns at once, FALSE when nothing matches. Both filters at 0 select all messages. WM_QUIT
// comes back as an ordinary message here, so the loop must check for it.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL WaitMessage();
// Does not wait for the receiver, so a pointer in the parameters must stay valid until the message
// is handled; the address of a local is no use here.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // any thread
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns only after the window procedure has finished. Two threads sending to each other can
// therefore block unless the waiting side handles sent messages, which WaitHandlingSentMessages is
// for.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Makes GetMessageW return 0, with the code in the message's wParam. It only asks the loop to end;
// code after the call still runs.
void PostQuitMessage(int exitCode);
// Posts a WM_CHAR for a key-down that yields a character and leaves the message as it is. It
// belongs before DispatchMessageW in the loop, or text input never arrives.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
// The fallback for messages a procedure does not handle. Among other things it turns WM_CLOSE into
// DestroyWindow and validates on WM_PAINT, so leaving it out stops those from working.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL InSendMessage();
// Packs x in the low word and y in the high word, both signed; take them out as 16-bit signed
// values.
DWORD GetMessagePos();
LONG GetMessageTime();
// A second call with the same window and id replaces the timer and restarts its interval. With a
// null window the id is chosen by the system, and the returned value is the one KillTimer needs.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

#define QS_POSTMESSAGE 0x0008
#define QS_SENDMESSAGE 0x0040
#define QS_INPUT 0x0407
// Covers the three masks above: QS_INPUT, posted and sent messages together are 0x044F, which lies
// within 0x04FF.
#define QS_ALLINPUT 0x04FF
// Waits for one of the handles (WAIT_OBJECT_0 + i) or for a message of the mask
// in the calling thread's queue (WAIT_OBJECT_0 + count); waitAll is not offered.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask);
// As WaitForMultipleObjects (any one), but messages that other threads send to
// the caller's windows are handled meanwhile, so that a window waiting for a
// worker serves the worker's SendMessage, SetWindowText and EndDialog calls.
DWORD WaitHandlingSentMessages(DWORD count, const HANDLE* handles, DWORD ms);

// ---------------------------------------------------------------------------
// Painting

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Removes area from what waits to be painted. A WM_PAINT handler that neither validates nor calls
// BeginPaint gets the message again and again.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT directly, ahead of the queue, and only if something is invalid; without a prior
// InvalidateRect it does nothing.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
// For use inside WM_PAINT, paired with EndPaint. It validates the update area and clips the DC to
// it, so drawing outside rcPaint has no effect.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// ---------------------------------------------------------------------------
// Message boxes: a modal box on the screen with its own message loop.

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---------------------------------------------------------------------------
// Rectangles

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT r);
BOOL CopyRect(LPRECT dst, const RECT* src);
// Empty means right <= left or bottom <= top, so an inverted rectangle counts as empty too.
BOOL IsRectEmpty(const RECT* r);
BOOL EqualRect(const RECT* a, const RECT* b);
// Left and top are inside, right and bottom are not: (0, 0, 10, 10) holds (9, 9) but not (10, 9).
// Adjacent rectangles thus never both claim a point.
BOOL PtInRect(const RECT* r, POINT pt);
BOOL OffsetRect(LPRECT r, int dx, int dy);
// Moves each side, so the size changes by twice the amount: (10, 10, 20, 20) with 2 and 2 becomes
// (8, 8, 22, 22). Negative values shrink.
BOOL InflateRect(LPRECT r, int dx, int dy);
// Returns FALSE and an empty result when the two do not overlap; rectangles that merely share an
// edge do not.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// Cuts only when b spans a fully in one direction, as the result must be a rectangle: (0, 0, 10,
// 10) less (5, 0, 10, 10) is (0, 0, 5, 10). A corner overlap leaves a unchanged.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);

// ---------------------------------------------------------------------------
// GDI structures

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  // Two bytes, followed directly by bfSize at offset 2. With natural alignment a gap would follow
  // and the structure would be 16 bytes, no longer matching the file.
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of the file, this header included, so subtract 14 when the file header
  // has been dropped, as it is in a bitmap resource.
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes");

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Positive means that rows are stored bottom up, negative top down. Take the absolute value for
  // sizes; each row is padded to 4 bytes, so 10 pixels at 24 bits take 32 bytes, not 30.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // 0 stands for the full table at 8 bits or fewer: 256 colours at 8 bits, 16 at 4 bits. Code that
  // sizes the table must replace the 0 first.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

// Blue comes first, whereas PALETTEENTRY starts with red and a COLORREF has red in its low byte.
// Copying between them needs the channels swapped, although RGBQUAD and PALETTEENTRY are both 4
// bytes.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD is 4 bytes");

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Declared with one entry but followed by as many as the format needs. A full 8-bit table takes
  // 40 + 256 * 4 = 1064 bytes, so sizeof(BITMAPINFO) is too small for it.
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  // GetObjectW gives a pixel pointer here for a DIB section; for other bitmaps it is null and the
  // pixels are read with GetDIBits.
  LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;
typedef BITMAP* PBITMAP;

// Starts with a BITMAP, so code that asks GetObjectW for the shorter structure sees the same
// leading fields. The size returned tells a DIB section from an ordinary bitmap.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
// Three DWORD colour masks for red, green and blue follow the 40-byte header, and pixel data
// begins after them.
#define BI_BITFIELDS 3L

#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit indices into the palette selected in the DC rather than
// RGBQUAD values, so its entries are half as large.
#define DIB_PAL_COLORS 1

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4, "PALETTEENTRY is 4 bytes");
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // The first of palNumEntries entries. A palette of 256 needs 4 + 256 * 4 = 1028 bytes, allocated
  // by the caller.
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define LF_FACESIZE 32
struct LOGFONTW {
  // Negative asks for a character height, positive for a cell height that includes internal
  // leading, and 0 for a default. At 96 dots per inch a 9 point font is -(9 * 96 / 72) = -12.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Room for 31 characters and the terminator. The 28 bytes before it and 64 here make up the 92
  // checked below.
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes");
typedef LOGFONTW* LPLOGFONTW;
typedef LOGFONTW* PLOGFONTW;

struct TEXTMETRICW {
  LONG tmHeight;
  // Measured from the baseline up; with tmDescent it adds up to tmHeight. Line spacing is tmHeight
  // plus tmExternalLeading.
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
typedef LOGBRUSH* LPLOGBRUSH;
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

struct LOGPEN {
  UINT lopnStyle;
  // A POINT of which only x is the width; y is ignored.
  POINT lopnWidth;
  COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// ---------------------------------------------------------------------------
// GDI constants

// Ternary raster operations
#define SRCCOPY 0x00CC0020u
// Bits 16 to 23 are the truth table of the operation, with source 0xCC, pattern 0xF0 and
// destination 0xAA. SRCPAINT is 0xCC | 0xAA = 0xEE, SRCAND is 0x88 and SRCINVERT is 0x66.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Binary raster operations (SetROP2)
#define R2_BLACK 1
#define R2_NOT 6
// Drawing the same shape twice restores the screen, which suits drag outlines; the second pass
// must use the same coordinates and pen.
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// GetObjectType / GetCurrentObject
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// Text alignment
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Includes the bit of TA_RIGHT, as TA_BASELINE (24) includes TA_BOTTOM (8). Mask with TA_CENTER
// and compare for equality instead of testing single bits.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Takes effect only together with DT_SINGLELINE, and so does DT_BOTTOM.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures without drawing: the rectangle is adjusted to the text, and the width given is the
// limit for DT_WORDBREAK.
#define DT_CALCRECT 0x00000400
// Without it an ampersand is swallowed and underlines the next character, so text from users or
// files usually needs this flag.
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_END_ELLIPSIS 0x00008000

// Regions
#define ERROR 0
// An empty region is a successful result and not 0; only ERROR signals failure.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Polygon fill modes
#define ALTERNATE 1
#define WINDING 2

// StretchBlt modes (all stretching here is nearest-pixel)
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// GetDeviceCaps
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RASTERCAPS 38
#define SIZEPALETTE 104
#define RC_PALETTE 0x0100

// Not a colour RGB() can make, since that leaves the top byte 0. White is 0x00FFFFFF, so the two
// stay distinct.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu

// System colours
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_STATIC 25
#define COLOR_STATICTEXT 26
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// DrawEdge / DrawFocusRect
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// Each edge joins an outer and an inner line: raised is 0x5, sunken 0xA, etched 0x6 and bump 0x9.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)

// ---------------------------------------------------------------------------
// Device contexts and objects

HDC GetDC(HWND hwnd);        // client area; NULL: the whole screen
HDC GetWindowDC(HWND hwnd);  // the whole window, frame included
// The counterpart of GetDC and GetWindowDC. A DC from CreateCompatibleDC is ended with DeleteDC
// instead, and one from BeginPaint with EndPaint.
int ReleaseDC(HWND hwnd, HDC hdc);
// A new memory DC holds a 1 by 1 monochrome bitmap. Select a real one before drawing, and create
// it from the screen's DC, or CreateCompatibleBitmap makes a monochrome bitmap.
HDC CreateCompatibleDC(HDC hdc);  // NULL: compatible with the screen
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
// A negative number counts back from the latest save, so -1 undoes one SaveDC; a positive one is
// the value SaveDC returned.
BOOL RestoreDC(HDC hdc, int saved);
// Returns the object it replaces. Put that back before deleting your own, since an object still
// selected in a DC must not be deleted.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
int GetObjectW(HGDIOBJ obj, int size, LPVOID out);
DWORD GetObjectType(HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HGDIOBJ GetStockObject(int index);
int GetDeviceCaps(HDC hdc, int index);
HWND WindowFromDC(HDC hdc);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Bitmaps
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Stores the address of the pixels in *bits. They belong to the bitmap and go with DeleteObject,
// so the pointer must not be freed or used after that.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset);
int GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
int StretchDIBits(HDC hdc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int xDst, int yDst, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* bmi, UINT usage);
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
// Works on the DIB section selected in the DC, so select the bitmap first.
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);

// Palettes
HPALETTE CreatePalette(const LOGPALETTE* pal);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
// Makes the palette selected by SelectPalette take effect; selecting alone maps no colours.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries);

// Blits and pixels
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop);
// Has no source, so only operations on pattern and destination fit, such as PATCOPY, PATINVERT,
// DSTINVERT, BLACKNESS and WHITENESS.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HGDIOBJ src, int xSrc, int ySrc, int wSrc,
                      int hSrc, COLORREF transparent);  // src: a DC or a bitmap
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// Pens, brushes and shapes
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// Leaves out the right and bottom edges, so neighbouring rectangles can be filled without overlap.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);  // brush may be (HBRUSH)(COLOR_x + 1)
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Draws from the current position up to but not including the end point, then moves there. Joined
// lines thus touch each pixel once, and the last point needs a stroke of its own.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
// Joins the last point to the first and fills the inside with the current brush; Polyline does
// neither.
BOOL Polygon(HDC hdc, const POINT* pts, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
int SetPolyFillMode(HDC hdc, int mode);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);

// Clipping, origins and regions
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// dst must already be a region, for instance an empty one from CreateRectRgn, and may be the same
// as a or b. RGN_COPY reads only a.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int GetRgnBox(HRGN rgn, LPRECT rect);
BOOL PtInRegion(HRGN rgn, int x, int y);
// Works on a copy, so the caller still owns the region and may delete it at once. A null region
// removes the clipping.
int SelectClipRgn(HDC hdc, HRGN rgn);
// Can only make the clip area smaller; to widen it again, use RestoreDC or SelectClipRgn.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rect);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);

// Text
HFONT CreateFontIndirectW(const LOGFONTW* lf);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm);
int GetTextFaceW(HDC hdc, int count, LPWSTR face);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
// Writes to fit how many characters stay within maxExtent, and to dx the running width after each
// one, so dx needs room for count values.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size);
// ETO_OPAQUE fills the rectangle with the background colour even when count is 0, which gives a
// quick solid fill. dx, when given, sets the advance of each character in place of the font's.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);  // count -1: NUL-terminated

// ---------------------------------------------------------------------------
// Host side of the screen (not part of the platform's interface).

namespace plat::screen {
// The composed screen: one per program, 240 x 320 on the handheld.
int Width();
int Height();
// Sets the screen size; only before the first window or DC exists.
void SetSize(int width, int height);
// The size a program's own window asks for (a desktop frame): taken only when
// neither SetSize nor OX_SCREEN chose one.
void SetDefaultSize(int width, int height);
// The screen's colour at (x, y) as a COLORREF; CLR_INVALID outside.
COLORREF Pixel(int x, int y);
// Writes the screen to a PNG file; false on failure.
bool WritePng(const std::string& path);
// The name of the backend in use: "headless" or "sdl".
const char* BackendName();
// Frames handed to the backend since the program started.
unsigned long PresentCount();
}  // namespace plat::screen

namespace plat::ui {
// Publishes this process's top-level windows (class and title) in the device
// root, held by a lock for the life of the process, so that FindWindowW in
// another process on the same root finds them; SetForegroundWindow there on such
// a window asks this process to bring it to the front. Programs started through
// plat_entry share their windows; FindWindowW looks at the other processes of
// the root whenever no window of its own matches.
void ShareWindows();
}  // namespace plat::ui

// Dialogs, the standard controls and the handheld shell.
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/commctrl.h"
