// Shared by the dialog manager, the standard controls and the shell.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace plat::ui {

// A class of the window system itself (window.cpp).
ATOM RegisterSystemClass(const WNDCLASSW& wc);
// A system class of a control whose state sits in its first window word.
void RegisterControlClass(const WCHAR* name, WNDPROC proc, UINT style);

// Registers the dialog class, the standard control classes and the shell's
// windows once; true when they exist.
bool RegisterStandardClasses();
// Each class module registers its own classes.
void RegisterButtonClass();
void RegisterEditClass();
void RegisterStaticClass();
void RegisterListClasses();  // LISTBOX, COMBOBOX and the drop-down list
void RegisterSmallControlClasses();  // SCROLLBAR, progress bar, up-down
void RegisterShellClasses();
void RegisterDialogClass();
void RegisterCommonBarClasses();  // tool tips, toolbar, rebar, status bar

// Reads a dialog template of a known size: its number of items, or -1 when
// it is malformed or runs past the size.
int DialogTemplateItems(const void* mem, size_t size);

// The control's state, kept in its first window word.
template <class T>
T* ControlState(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongW(hwnd, 0));
}

// The child windows of a window in the order they were made, which is the
// order of a dialog's template (its tab order).
std::vector<HWND> ChildrenInOrder(HWND parent);

// WM_COMMAND with a notification code to the parent.
void NotifyParent(HWND hwnd, UINT code);
// The brush the parent picks through WM_CTLCOLOR*, with its colours set in the DC.
HBRUSH ControlBrush(HWND hwnd, HDC hdc, UINT ctlColorMessage);
// The control's font (WM_SETFONT), or the system font.
HFONT ControlFont(HFONT set);
std::u16string WindowText(HWND hwnd);
// Draws a 1-pixel frame in a colour.
void FrameColor(HDC hdc, const RECT& r, COLORREF c);
void FillColor(HDC hdc, const RECT& r, COLORREF c);
// Triangle arrow pointing up, down, left or right, centred in r.
enum class Arrow { Up, Down, Left, Right };
void DrawArrow(HDC hdc, const RECT& r, Arrow a, COLORREF c);

// Colours of the plain controls.
constexpr COLORREF kFace = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGreyInk = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(0, 0, 128);
constexpr COLORREF kHighlightInk = RGB(255, 255, 255);
constexpr COLORREF kBar = RGB(192, 192, 192);

}  // namespace plat::ui
