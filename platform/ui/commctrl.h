// Common controls of desktop frames: image lists with a mask colour, toolbars
// with text buttons and normal and hot images, rebars of bands, one-pane status
// bars and tool tips.
#pragma once

#include "platform/base/types.h"

// ---------------------------------------------------------------------------
// Notifications

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

// ---------------------------------------------------------------------------
// Image lists: equal-sized images cut from bitmaps; ILC_MASK lists draw
// without the mask colour's pixels.

DECLARE_HANDLE(HIMAGELIST);
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds every cx-wide image of the bitmap (the caller keeps it); the index of
// the first, -1 on failure (a bitmap narrower than one image or lower than cy).
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
int ImageList_Add(HIMAGELIST list, HBITMAP bitmap, HBITMAP maskBitmap);  // maskBitmap unused: NULL
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1: all

// ---------------------------------------------------------------------------
// Tool tips: a small top-most window with a text, shown at a screen point.

#define TOOLTIPS_CLASSW u"tooltips_class32"
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_POP (WM_USER + 28)
// Shows text (wParam 0, lParam the text) with its top-left corner at the
// screen point given by TTM_TRACKPOSITION before.
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTW TTN_GETDISPINFOW

// Asked of a toolbar's parent before a tip shows (WM_NOTIFY): a text put in
// szText or lpszText replaces the button's text; idFrom is the command.
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};

// ---------------------------------------------------------------------------
// Toolbars

#define TOOLBARCLASSNAMEW u"ToolbarWindow32"
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_TRANSPARENT 0x8000
#define BTNS_BUTTON TBSTYLE_BUTTON
#define BTNS_SEP TBSTYLE_SEP
#define BTNS_CHECK TBSTYLE_CHECK
#define BTNS_AUTOSIZE 0x0010
#define BTNS_SHOWTEXT 0x0040

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08

// Common control styles of bars
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_NODIVIDER 0x00000040L

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;  // a text (LPCWSTR) or -1
};
typedef TBBUTTON* LPTBBUTTON;
typedef const TBBUTTON* LPCTBBUTTON;

#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_SETPARENT (WM_USER + 37)
#define TB_GETSTATE (WM_USER + 18)
#define TB_SETSTATE (WM_USER + 17)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETRECT (WM_USER + 51)
#define TB_SETHOTIMAGELIST (WM_USER + 52)
#define TB_GETHOTIMAGELIST (WM_USER + 53)
#define TB_GETHOTITEM (WM_USER + 71)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_SETBUTTONWIDTH (WM_USER + 59)  // lParam MAKELONG(min, max)
#define TB_ADDBUTTONSW (WM_USER + 68)
#define TB_INSERTBUTTONW (WM_USER + 67)
#define TB_SETEXTENDEDSTYLE (WM_USER + 84)
#define TB_GETEXTENDEDSTYLE (WM_USER + 85)

// WM_NOTIFY of a toolbar: the hot button changed (idNew 0: none).
#define TBN_FIRST (0U - 700U)
#define TBN_HOTITEMCHANGE (TBN_FIRST - 13)
struct NMTBHOTITEM {
  NMHDR hdr;
  int idOld;
  int idNew;
  DWORD dwFlags;
};

// ---------------------------------------------------------------------------
// Rebars: bands laid out left to right on one row, each holding a child window.

#define REBARCLASSNAMEW u"ReBarWindow32"
#define RBS_TOOLTIPS 0x0100
#define RBS_VARHEIGHT 0x0200
#define RBS_BANDBORDERS 0x0400
#define RBS_FIXEDORDER 0x0800

#define RBBIM_STYLE 0x0001
#define RBBIM_COLORS 0x0002
#define RBBIM_TEXT 0x0004
#define RBBIM_IMAGE 0x0008
#define RBBIM_CHILD 0x0010
#define RBBIM_CHILDSIZE 0x0020
#define RBBIM_SIZE 0x0040
#define RBBIM_BACKGROUND 0x0080
#define RBBIM_ID 0x0100
#define RBBIM_IDEALSIZE 0x0200

#define RBBS_BREAK 0x0001
#define RBBS_FIXEDSIZE 0x0002
#define RBBS_CHILDEDGE 0x0004
#define RBBS_HIDDEN 0x0008
#define RBBS_NOGRIPPER 0x0100

struct REBARBANDINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fStyle;
  COLORREF clrFore;
  COLORREF clrBack;
  LPWSTR lpText;
  UINT cch;
  int iImage;
  HWND hwndChild;
  UINT cxMinChild;
  UINT cyMinChild;
  UINT cx;
  HBITMAP hbmBack;
  UINT wID;
  UINT cyChild;
  UINT cyMaxChild;
  UINT cyIntegral;
  UINT cxIdeal;
  LPARAM lParam;
  UINT cxHeader;
};

#define RB_INSERTBANDW (WM_USER + 10)  // wParam: index, -1 at the end
#define RB_DELETEBAND (WM_USER + 2)
#define RB_GETBANDCOUNT (WM_USER + 12)
#define RB_GETROWCOUNT (WM_USER + 13)
#define RB_GETROWHEIGHT (WM_USER + 14)
#define RB_GETBANDINFOW (WM_USER + 28)
#define RB_SETBANDINFOW (WM_USER + 11)
#define RB_GETRECT (WM_USER + 9)
#define RB_GETBARHEIGHT (WM_USER + 27)

// ---------------------------------------------------------------------------
// Status bars: one pane of text along the bottom of the parent's client area.

#define STATUSCLASSNAMEW u"msctls_statusbar32"
#define SBARS_SIZEGRIP 0x0100
#define SB_SETTEXTW (WM_USER + 11)  // wParam: pane (0) | drawing flags
#define SB_GETTEXTW (WM_USER + 13)
#define SB_GETTEXTLENGTHW (WM_USER + 12)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETRECT (WM_USER + 10)
#define SB_SIMPLE (WM_USER + 9)
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200

// A bar created with CCS_TOP / CCS_BOTTOM (the default for status bars) and
// without CCS_NOPARENTALIGN places itself along the parent's top or bottom
// edge at creation and on WM_SIZE.
