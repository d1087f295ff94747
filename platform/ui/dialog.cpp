// The dialog manager: templates, modeless and modal dialogs, the dialog class's
// default procedure and the keyboard interface of IsDialogMessageW.
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base.h"
#include "platform/ui.h"
#include "platform/ui/controls_internal.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// Turns dialog templates into windows and runs them, answering their keys and default messages. A
// template from a resource or from memory is parsed into a ParsedTemplate, CreateFromTemplate
// builds the dialog and its controls from it, and RunModal adds a message loop for modal use.
// State per dialog sits in g_info under g_infoLock, from just after the window is created until
// WM_NCDESTROY. EndDialog only marks that entry and hides the window; the modal loop notices the
// mark and destroys the dialog. DialogTemplateBuilder writes the same layout that the parser
// reads.
struct ParsedItem {
  DLGITEMTEMPLATE head{};
  std::u16string className;
  WORD classAtom = 0;
  std::u16string text;
  WORD textOrdinal = 0;
  bool hasOrdinal = false;
  std::vector<BYTE> data;
};

// Holds copies of all strings and data, so the template memory is not needed once parsing is done.
// Items keep their template order, which is also the order the controls are created in.
struct ParsedTemplate {
  DLGTEMPLATE head{};
  std::u16string className;
  std::u16string title;
  WORD pointSize = 0;
  std::u16string face;
  std::vector<ParsedItem> items;
};

// Bounded reader over template memory.
class Reader {
 public:
  Reader(const BYTE* p, size_t size) : p_(p), size_(size) {}
  bool Word(WORD* w) {
    // The check adds to pos_ instead of subtracting it from size_, because AlignDword may leave
    // pos_ past the end and an unsigned difference would wrap.
    if (pos_ + 2 > size_) return false;
    std::memcpy(w, p_ + pos_, 2);
    pos_ += 2;
    return true;
  }
  bool Bytes(void* out, size_t n) {
    if (pos_ + n > size_) return false;
    std::memcpy(out, p_ + pos_, n);
    pos_ += n;
    return true;
  }
  // 0x0000: none; 0xFFFF and a WORD: an ordinal; else a NUL-terminated string.
  bool NameOrOrdinal(std::u16string* s, WORD* ordinal, bool* isOrdinal) {
    // For an ordinal the string is left untouched; for a string the ordinal is. Callers rely on
    // isOrdinal to tell which one was filled.
    WORD w;
    *isOrdinal = false;
    if (!Word(&w)) return false;
    if (w == 0xFFFF) {
      *isOrdinal = true;
      return Word(ordinal);
    }
    while (w != 0) {
      s->push_back((char16_t)w);
      // The length cap stops a string with no terminator from running through the whole bound.
      if (s->size() > 4096 || !Word(&w)) return false;
    }
    return true;
  }
  // Accepts an ordinal too, but drops its value and leaves the string as it was, so the reader
  // still ends up at the next field.
  bool String(std::u16string* s) {
    WORD o;
    bool ord;
    return NameOrOrdinal(s, &o, &ord);
  }
  // Rounds the offset from the template's start, not the address: 18 becomes 20 and 20 stays 20.
  void AlignDword() { pos_ = (pos_ + 3) & ~size_t(3); }
  size_t Pos() const { return pos_; }

 private:
  const BYTE* p_;
  size_t size_;
  size_t pos_ = 0;
};

// On failure the result may be partly filled and must be dropped, as the callers do.
bool ParseTemplate(const void* mem, size_t size, ParsedTemplate* t) {
  if (!mem) return false;
  Reader r(static_cast<const BYTE*>(mem), size);
  if (!r.Bytes(&t->head, sizeof t->head)) return false;
  // Those two values fill the place where the plain form keeps its style, so the style doubles as
  // the format mark.
  if (LOWORD(t->head.style) == 1 && HIWORD(t->head.style) == 0xFFFF) return false;  // the extended form
  std::u16string menu;
  WORD ord;
  bool isOrd;
  // The menu is read just to move past it; its value is not used.
  if (!r.NameOrOrdinal(&menu, &ord, &isOrd)) return false;
  if (!r.NameOrOrdinal(&t->className, &ord, &isOrd)) return false;
  // An ordinal class other than 0x8002 leaves the name empty, and CreateFromTemplate then falls
  // back to WC_DIALOG.
  if (isOrd) t->className = ord == 0x8002 ? std::u16string(WC_DIALOG) : std::u16string();
  if (!r.String(&t->title)) return false;
  // Size and face are present only with this style bit; reading them without it would eat into the
  // first item.
  if (t->head.style & DS_SETFONT) {
    if (!r.Word(&t->pointSize) || !r.String(&t->face)) return false;
  }
  for (int i = 0; i < t->head.cdit; i++) {
    ParsedItem it;
    // Each item head starts on a 4-byte boundary, while the strings and data before it may end on
    // any offset.
    r.AlignDword();
    if (!r.Bytes(&it.head, sizeof it.head)) return false;
    if (!r.NameOrOrdinal(&it.className, &it.classAtom, &isOrd)) return false;
    if (!isOrd) it.classAtom = 0;
    if (!r.NameOrOrdinal(&it.text, &it.textOrdinal, &it.hasOrdinal)) return false;
    WORD extra;
    if (!r.Word(&extra)) return false;
    // The count is in bytes and covers only the data after it, so zero means that nothing follows.
    if (extra) {
      it.data.resize(extra);
      if (!r.Bytes(it.data.data(), extra)) return false;
    }
    t->items.push_back(std::move(it));
  }
  return true;
}

// An unknown atom gives null, which CreateFromTemplate replaces with the static class.
const char16_t* AtomClass(WORD atom) {
  switch (atom) {
    case DLG_ATOM_BUTTON: return WC_BUTTONW;
    case DLG_ATOM_EDIT: return WC_EDITW;
    case DLG_ATOM_STATIC: return WC_STATICW;
    case DLG_ATOM_LISTBOX: return WC_LISTBOXW;
    case DLG_ATOM_SCROLLBAR: return WC_SCROLLBARW;
    case DLG_ATOM_COMBOBOX: return WC_COMBOBOXW;
  }
  return nullptr;
}

// State of one dialog. The font is deleted at WM_NCDESTROY only when ownFont is set, since the
// fallback is a stock font.
struct DialogInfo {
  HFONT font = nullptr;
  bool ownFont = false;
  int baseX = 4;  // pixels per 4 horizontal dialog units
  int baseY = 8;  // pixels per 8 vertical dialog units
  // Set by EndDialog and polled by RunModal. It also keeps a dialog that ended itself during
  // WM_INITDIALOG from being shown.
  bool ended = false;
  INT_PTR result = 0;
  // The control that gets the focus back when the dialog is activated again. It may have been
  // destroyed since, so WM_SETFOCUS checks it before use.
  HWND lastFocus = nullptr;
  // Zero means DM_SETDEFID has set no button, and DM_GETDEFID then looks for one by style.
  WORD defId = 0;
};

// Guards g_info. The mutex is not recursive, so no message may be sent while it is held: a handler
// that calls Info or WithInfo would deadlock.
std::mutex g_infoLock;
std::map<HWND, DialogInfo> g_info;

// Gives a snapshot, so the caller can send messages without the lock. The copy goes stale once
// other code runs, which is why the modal loop fetches it again on each pass.
bool Info(HWND dlg, DialogInfo* out) {
  std::lock_guard<std::mutex> l(g_infoLock);
  auto it = g_info.find(dlg);
  if (it == g_info.end()) return false;
  *out = it->second;
  return true;
}

// Runs f on the live entry with the lock held, so f should just read or store fields. For an
// unknown dialog f is not run, which EndDialog uses to detect one.
template <class F>
void WithInfo(HWND dlg, F f) {
  std::lock_guard<std::mutex> l(g_infoLock);
  auto it = g_info.find(dlg);
  if (it != g_info.end()) f(it->second);
}

// Average character width and height of a font, as the dialog manager measures them.
void BaseUnits(HFONT font, int* cx, int* cy) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE s{0, 0};
  // The average comes from the 52 letters, rounded to the nearest pixel: a width of 338 gives 338
  // / 26 = 13, and (13 + 1) / 2 = 7 for a true average of 6.5. If the measurement yields nothing,
  // the font metrics and then fixed values step in, so neither unit is zero.
  GetTextExtentPoint32W(dc, kAlphabet, 52, &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  *cx = s.cx > 0 ? (int)((s.cx / 26 + 1) / 2) : (tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6);
  *cy = tm.tmHeight > 0 ? tm.tmHeight : 13;
}

// Rounds halves away from zero, the same way for both signs: 7 * 6 / 4 is 10.5 and gives 11, and
// -7 gives -11. The 64-bit product keeps large values from overflowing before the division.
int MulDivRound(int v, int mul, int div) {
  long long p = (long long)v * mul;
  return (int)(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

bool IsEditControl(HWND hwnd) {
  WCHAR cls[16];
  return GetClassNameW(hwnd, cls, 16) > 0 && _wcsicmp(cls, WC_EDITW) == 0;
}

// Visible and enabled by its own style: the dialog itself may not be shown yet.
bool Usable(HWND h) {
  // IsWindowVisible also asks the ancestors, so it would reject every control while the first
  // focus is chosen on a dialog that is still hidden.
  const LONG_PTR style = GetWindowLongW(h, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool Tabbable(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) && Usable(h); }

// Gives the focus to a control of the dialog; edits get their text selected.
void FocusControl(HWND dlg, HWND ctl, bool selectText) {
  if (!ctl) return;
  SetFocus(ctl);
  // The range 0 to -1 selects the whole text, so typing replaces it.
  if (selectText && IsEditControl(ctl)) SendMessageW(ctl, EM_SETSEL, 0, -1);
  WithInfo(dlg, [&](DialogInfo& i) { i.lastFocus = ctl; });
}

// The direct child of dlg that holds hwnd, or NULL.
HWND ChildOf(HWND dlg, HWND hwnd) {
  // Climbs from nested windows, so the edit inside a combo box resolves to the combo box itself.
  while (hwnd && GetParent(hwnd) != dlg) {
    // For a window without WS_CHILD, GetParent returns the owner, and following it would leave the
    // dialog's tree.
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    hwnd = GetParent(hwnd);
  }
  return hwnd;
}

std::vector<HWND> Children(HWND dlg) { return ChildrenInOrder(dlg); }

// Asks by message, not from g_info, so that the dialog procedure can answer first. Null also
// results when the id has no control.
HWND DefaultButton(HWND dlg) {
  LRESULT r = SendMessageW(dlg, DM_GETDEFID, 0, 0);
  if (HIWORD(r) == DC_HASDEFID) return GetDlgItem(dlg, LOWORD(r));
  return nullptr;
}

// Check boxes, radio buttons and group boxes share the button class; the type test leaves them
// out, so Return on one of them goes to the default button.
bool IsPushButton(HWND h) {
  WCHAR cls[16];
  if (GetClassNameW(h, cls, 16) <= 0 || _wcsicmp(cls, WC_BUTTONW) != 0) return false;
  const LONG_PTR type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

// For these messages the dialog procedure's return value is itself the answer, such as a brush;
// for others the answer is taken from DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG || msg == 0x0039 ||
         msg == 0x002E || msg == 0x002F || msg == 0x0037;  // compare, vkey/char to item, drag icon
}

// Builds the dialog hidden, then its controls, then sends WM_INITDIALOG and shows it if the
// template asks for that. Returns null when a window can't be created, and also when the procedure
// destroys the dialog during WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE inst, const ParsedTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  RegisterStandardClasses();
  DialogInfo info;
  if (t.head.style & DS_SETFONT) {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY) > 0 ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    ReleaseDC(nullptr, dc);
    // A negative height asks for character height without internal leading: 8 points at 96 dpi is
    // 10.67, so -11.
    info.font = CreateFontW(-MulDivRound(t.pointSize, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                            DEFAULT_QUALITY, DEFAULT_PITCH, t.face.c_str());
    info.ownFont = info.font != nullptr;
  }
  if (!info.font) info.font = (HFONT)GetStockObject(SYSTEM_FONT);
  BaseUnits(info.font, &info.baseX, &info.baseY);

  auto px = [&](int v) { return MulDivRound(v, info.baseX, 4); };
  auto py = [&](int v) { return MulDivRound(v, info.baseY, 8); };
  int x = px(t.head.x), y = py(t.head.y);
  const int cw = px(t.head.cx), ch = py(t.head.cy);
  const DWORD style = t.head.style;
  // Template positions of top-level dialogs count from the parent's client area, unless
  // DS_ABSALIGN makes them screen positions. A child's are already relative to its parent.
  if (!(style & WS_CHILD) && !(style & DS_ABSALIGN) && parent) {
    POINT o{0, 0};
    ClientToScreen(parent, &o);
    x += o.x;
    y += o.y;
  }
  const char16_t* cls = t.className.empty() ? WC_DIALOG : t.className.c_str();
  // WS_VISIBLE is held back so the dialog does not appear half built; the style kept in the
  // template decides at the end.
  HWND dlg = CreateWindowExW(t.head.dwExtendedStyle, cls, t.title.c_str(), style & ~(DWORD)WS_VISIBLE, x, y, cw, ch,
                             parent, nullptr, inst, nullptr);
  if (!dlg) {
    // There is no g_info entry yet, so the WM_NCDESTROY clean-up can't free the font.
    if (info.ownFont) DeleteObject(info.font);
    return nullptr;
  }
  // The template gives the client size; the frame comes on top.
  RECT wr, cr;
  GetWindowRect(dlg, &wr);
  GetClientRect(dlg, &cr);
  // The first window was made at client size, which shows how much the frame takes: 300 wide with
  // a client width of 284 means 16 more, so the final width is 316.
  const int fw = (wr.right - wr.left) - cr.right, fh = (wr.bottom - wr.top) - cr.bottom;
  int w = cw + fw, h = ch + fh;
  // Centring replaces the position worked out above, parent offset included. The work area is in
  // screen coordinates, so a child dialog needs them converted back.
  if (style & DS_CENTER) {
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    x = area.left + ((area.right - area.left) - w) / 2;
    y = area.top + ((area.bottom - area.top) - h) / 2;
    if (style & WS_CHILD) {
      POINT o{x, y};
      ScreenToClient(parent, &o);
      x = o.x;
      y = o.y;
    }
  }
  SetWindowPos(dlg, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  {
    // The entry has to exist before the procedure and controls do, because messages from here on
    // may ask for the font, base units or default button.
    std::lock_guard<std::mutex> l(g_infoLock);
    g_info[dlg] = info;
  }
  // Installed after creation, so the procedure gets none of the messages that CreateWindowExW
  // sends.
  SetWindowLongW(dlg, DWLP_DLGPROC, (LONG_PTR)proc);
  if (t.head.style & DS_SETFONT) SendMessageW(dlg, WM_SETFONT, (WPARAM)info.font, 0);

  for (const ParsedItem& it : t.items) {
    const char16_t* icls = it.classAtom ? AtomClass(it.classAtom) : it.className.c_str();
    if (!icls) icls = WC_STATICW;
    // Both edges are converted and the size taken from them, so controls that touch in dialog
    // units also touch in pixels. With baseX 6, an item at 1 with width 1 spans pixels 2 to 3, and
    // its neighbour at 2 starts at 3; converting the width alone would give 2 and an overlap.
    const RECT r{px(it.head.x), py(it.head.y), px(it.head.x + it.head.cx), py(it.head.y + it.head.cy)};
    // A static's ordinal names its image; it reaches the control as 0xFFFF and the ordinal.
    const char16_t ordinalText[3] = {0xFFFF, it.textOrdinal, 0};
    const bool image = it.hasOrdinal && _wcsicmp(icls, WC_STATICW) == 0;
    HWND c = CreateWindowExW(it.head.dwExtendedStyle | WS_EX_NOPARENTNOTIFY, icls,
                             image ? ordinalText : it.hasOrdinal ? u"" : it.text.c_str(), it.head.style | WS_CHILD,
                             r.left, r.top,
                             r.right - r.left, r.bottom - r.top, dlg, (HMENU)(UINT_PTR)it.head.id, inst,
                             it.data.empty() ? nullptr : (LPVOID)it.data.data());
    if (!c) {
      // With DS_NOFAILCREATE a control that fails is left out. Otherwise the dialog is destroyed,
      // and its WM_NCDESTROY removes the entry and the font.
      if (t.head.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    SendMessageW(c, WM_SETFONT, (WPARAM)info.font, 0);
  }

  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer lets the manager focus the first control; zero means the procedure has dealt
  // with the focus itself.
  const LRESULT r = SendMessageW(dlg, WM_INITDIALOG, (WPARAM)first, param);
  if (!IsWindow(dlg)) return nullptr;
  if (r && first && IsWindow(first)) FocusControl(dlg, first, true);
  DialogInfo now;
  // The state is fetched anew because the procedure may have called EndDialog meanwhile.
  if ((style & WS_VISIBLE) && Info(dlg, &now) && !now.ended) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

// Memory and size describe the loaded resource itself; the caller reads it and has nothing to
// free.
bool FindTemplate(HINSTANCE inst, LPCWSTR name, const void** mem, size_t* size) {
  HRSRC res = FindResourceW(inst, name, RT_DIALOG);
  if (!res) return false;
  HGLOBAL g = LoadResource(inst, res);
  *mem = g ? LockResource(g) : nullptr;
  *size = SizeofResource(inst, res);
  return *mem != nullptr;
}

// The dialog template of a resource, parsed.
bool ParseNamedTemplate(HINSTANCE inst, LPCWSTR name, ParsedTemplate* t) {
  const void* mem;
  size_t size;
  return FindTemplate(inst, name, &mem, &size) && ParseTemplate(mem, size, t);
}

// Templates made in memory by the program carry no size; they are read as far
// as their counts reach, up to this bound.
constexpr size_t kIndirectBound = 1 << 20;

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// Returns -1 for a template that does not parse, so that 0 can mean a valid one without items.
int DialogTemplateItems(const void* mem, size_t size) {
  ParsedTemplate t;
  return ParseTemplate(mem, size, &t) ? (int)t.items.size() : -1;
}

void RegisterDialogClass() {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DialogClassProc;
  // Reserves the window longs that hold the dialog procedure and the message result.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = WC_DIALOG;
  RegisterSystemClass(wc);
}

}  // namespace plat::ui

using namespace plat::ui;

HWND CreateDialogIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  ParsedTemplate t;
  if (!ParseTemplate(tmpl, kIndirectBound, &t)) return nullptr;
  return CreateFromTemplate(inst, t, parent, proc, param);
}

HWND CreateDialogParamW(HINSTANCE inst, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  ParsedTemplate t;
  if (!ParseNamedTemplate(inst, name, &t)) return nullptr;
  return CreateFromTemplate(inst, t, parent, proc, param);
}

namespace {

// Blocks until the dialog ends and returns the value given to EndDialog, or -1 if it could not be
// created. A dialog destroyed without EndDialog gives 0.
INT_PTR RunModal(HINSTANCE inst, const ParsedTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  // Climbs to the top-level window, since disabling just a child would leave the rest of that
  // window open to input.
  HWND owner = parent;
  while (owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
  // An owner that was already disabled, say by an outer modal dialog, is left that way afterwards.
  const bool disable = owner && IsWindowEnabled(owner);
  if (disable) EnableWindow(owner, FALSE);
  HWND dlg = CreateFromTemplate(inst, t, parent, proc, param);
  if (!dlg) {
    if (disable) EnableWindow(owner, TRUE);
    return -1;
  }
  DialogInfo info;
  if (Info(dlg, &info) && !info.ended) ShowWindow(dlg, SW_SHOW);
  for (;;) {
    // Checked before each wait, as any dispatched message may have ended or destroyed the dialog.
    if (!Info(dlg, &info) || info.ended || !IsWindow(dlg)) break;
    MSG m;
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // The quit message was meant for the whole thread, so it is posted again for the outer loop
      // to see.
      if (got == 0) PostQuitMessage((int)m.wParam);
      WithInfo(dlg, [](DialogInfo& i) {
        if (!i.ended) i.result = 0;
      });
      break;
    }
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  INT_PTR result = 0;
  // Read before DestroyWindow, because WM_NCDESTROY erases the entry that holds the result.
  if (Info(dlg, &info)) result = info.result;
  // The owner is enabled before the dialog goes; a disabled window can't take activation, and the
  // system would pick another window.
  if (disable) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  ParsedTemplate t;
  if (!ParseTemplate(tmpl, kIndirectBound, &t)) return -1;
  return RunModal(inst, t, parent, proc, param);
}

INT_PTR DialogBoxParamW(HINSTANCE inst, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  ParsedTemplate t;
  if (!ParseNamedTemplate(inst, name, &t)) return -1;
  return RunModal(inst, t, parent, proc, param);
}

// Leaves the window in existence, so the procedure can call this while handling a message. The
// modal loop destroys it later; a modeless dialog just stays hidden until its creator destroys it.
// Returns FALSE for a window without an entry.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  // From a worker: the dialog's own thread ends it.
  if (OnOtherThread(dlg)) return (BOOL)RunOnWindowThread(dlg, [=] { return (LRESULT)EndDialog(dlg, result); });
  bool found = false;
  WithInfo(dlg, [&](DialogInfo& i) {
    i.ended = true;
    i.result = result;
    found = true;
  });
  if (!found) return FALSE;
  ShowWindow(dlg, SW_HIDE);
  PostMessageW(dlg, WM_NULL, 0, 0);  // wakes a modal loop waiting for messages
  return TRUE;
}

// The dialog procedure sees each message first, and the defaults below run only for those it
// declines with zero.
LRESULT DefDlgProcW(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = (DLGPROC)GetWindowLongW(dlg, DWLP_DLGPROC);
  if (proc) {
    // Cleared on each message, so a handler that sets no result returns 0 and not one left by an
    // earlier message.
    SetWindowLongW(dlg, DWLP_MSGRESULT, 0);
    const INT_PTR r = proc(dlg, msg, wParam, lParam);
    // The procedure can't claim this message: an early return would leave the entry and the font
    // behind.
    if (msg == WM_NCDESTROY) {
      // falls through to the clean-up below
    } else if (r) {
      if (ReturnsDirectly(msg)) return r;
      // The procedure may have destroyed the dialog, and its window longs with it.
      return IsWindow(dlg) ? GetWindowLongW(dlg, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dlg)) return 0;
  }
  switch (msg) {
    case WM_INITDIALOG: return FALSE;
    case WM_ERASEBKGND: {
      HDC dc = (HDC)wParam;
      // Sent to the dialog itself so that its procedure can supply a brush; otherwise the answer
      // comes from the case below.
      HBRUSH b = (HBRUSH)SendMessageW(dlg, WM_CTLCOLORDLG, wParam, (LPARAM)dlg);
      RECT r;
      GetClientRect(dlg, &r);
      if (b) FillRect(dc, &r, b);
      else FillColor(dc, r, kFace);
      return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      SetBkColor((HDC)wParam, kFace);
      SetTextColor((HDC)wParam, kInk);
      return (LRESULT)GetStockObject(WHITE_BRUSH);
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      // Closing is treated as pressing Cancel, and the procedure decides what follows. The command
      // goes out even without such a button, but a disabled one blocks it.
      if (!cancel || IsWindowEnabled(cancel)) PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
      return 0;
    }
    case WM_SETFOCUS: {
      DialogInfo i;
      // The remembered control counts only while it still exists inside this dialog; otherwise the
      // first tab stop is used.
      HWND f = Info(dlg, &i) && i.lastFocus && IsWindow(i.lastFocus) && IsChild(dlg, i.lastFocus)
                   ? i.lastFocus
                   : GetNextDlgTabItem(dlg, nullptr, FALSE);
      // No selection here, so coming back to an edit keeps its caret and selection.
      if (f) FocusControl(dlg, f, false);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // By now the focus may already be elsewhere, so only a window inside the dialog is
        // remembered.
        HWND f = GetFocus();
        if (f && IsChild(dlg, f)) WithInfo(dlg, [&](DialogInfo& i) { i.lastFocus = f; });
      } else {
        SendMessageW(dlg, WM_SETFOCUS, 0, 0);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // A nonzero lParam means wParam is the target window; with zero, wParam gives the direction,
      // nonzero being backwards. Only the second form selects the text of an edit.
      HWND target = lParam ? (HWND)wParam : GetNextDlgTabItem(dlg, GetFocus(), wParam != 0);
      if (target) FocusControl(dlg, target, !lParam);
      return 0;
    }
    case DM_GETDEFID: {
      DialogInfo i;
      // An id set by DM_SETDEFID wins over the button styles. The high word marks the answer as
      // valid, and DefaultButton tests it.
      if (Info(dlg, &i) && i.defId) return MAKELRESULT(i.defId, DC_HASDEFID);
      for (HWND c : Children(dlg)) {
        if (IsPushButton(c) && (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
          return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
      }
      return 0;
    }
    case DM_SETDEFID: {
      // The old default has to be asked for before defId changes, or the query would return the
      // new one and the old button would keep its heavy border.
      HWND old = DefaultButton(dlg);
      WithInfo(dlg, [&](DialogInfo& i) { i.defId = (WORD)wParam; });
      HWND now = GetDlgItem(dlg, (int)wParam);
      if (old && old != now && IsPushButton(old)) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (now && IsPushButton(now)) SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_GETFONT: {
      DialogInfo i;
      return Info(dlg, &i) ? (LRESULT)i.font : 0;
    }
    case WM_NCDESTROY: {
      DialogInfo i;
      bool had;
      {
        std::lock_guard<std::mutex> l(g_infoLock);
        auto it = g_info.find(dlg);
        had = it != g_info.end();
        if (had) {
          // Copied out before the erase, so the font can be deleted after the lock is released.
          i = it->second;
          g_info.erase(it);
        }
      }
      if (had && i.ownFont) DeleteObject(i.font);
      return DefWindowProcW(dlg, msg, wParam, lParam);
    }
  }
  return DefWindowProcW(dlg, msg, wParam, lParam);
}

// Looks only at direct children, wrapping at either end. A control inside another one counts as
// its direct-child ancestor.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all = Children(dlg);
  if (all.empty()) return nullptr;
  HWND start = ctl ? ChildOf(dlg, ctl) : nullptr;
  const int n = (int)all.size();
  int at = -1;
  for (int i = 0; i < n; i++) {
    if (all[i] == start) at = i;
  }
  if (at < 0) {
    // From outside the dialog: the first (or last) tab stop.
    for (int k = 0; k < n; k++) {
      HWND c = all[previous ? n - 1 - k : k];
      if (Tabbable(c)) return c;
    }
    return nullptr;
  }
  for (int k = 1; k <= n; k++) {
    // The second modulo lifts negative remainders: with 5 children, stepping back from 0 gives -1,
    // then 4. At k = n the search is back at the start itself.
    HWND c = all[((at + (previous ? -k : k)) % n + n) % n];
    if (Tabbable(c)) return c;
  }
  // Reached when no child is a usable tab stop, so the focus has nowhere else to go.
  return start;
}

// Like the tab search, but confined to one group and indifferent to WS_TABSTOP. If no child has
// WS_GROUP, all of them form a single group.
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all = Children(dlg);
  HWND start = ctl ? ChildOf(dlg, ctl) : nullptr;
  int at = -1;
  for (int i = 0; i < (int)all.size(); i++) {
    if (all[i] == start) at = i;
  }
  if (at < 0) return nullptr;
  // The group: from the control with WS_GROUP at or before it to the next one.
  int first = at;
  while (first > 0 && !(GetWindowLongW(all[first], GWL_STYLE) & WS_GROUP)) first--;
  int last = at;
  while (last + 1 < (int)all.size() && !(GetWindowLongW(all[last + 1], GWL_STYLE) & WS_GROUP)) last++;
  const int n = last - first + 1;
  for (int k = 1; k <= n; k++) {
    // Wraps within the group: for items 2 to 4, one step forward from 4 gives (4 - 2 + 1) % 3 = 0,
    // so item 2.
    HWND c = all[first + ((at - first + (previous ? -k : k)) % n + n) % n];
    if (Usable(c)) return c;
  }
  return start;
}

// TRUE means the message has been dealt with, dispatch included, so the caller must not dispatch
// it again. FALSE leaves it to the caller's loop, which is how messages for other windows get
// through.
BOOL IsDialogMessageW(HWND dlg, LPMSG msg) {
  if (!dlg || !msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
  if (key) {
    const UINT vk = (UINT)msg->wParam;
    // The target control says which keys it wants for itself, and the cases below respect that.
    const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
    if (code & DLGC_WANTMESSAGE) {
      TranslateMessage(msg);
      DispatchMessageW(msg);
      return TRUE;
    }
    if (msg->message == WM_KEYDOWN) {
      switch (vk) {
        case VK_TAB:
          // The break leads to the ordinary dispatch at the end, so the control receives the tab
          // itself.
          if (code & DLGC_WANTTAB) break;
          SendMessageW(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND next = GetNextDlgGroupItem(dlg, GetFocus(), vk == VK_LEFT || vk == VK_UP);
          if (next && next != GetFocus()) {
            FocusControl(dlg, next, true);
            const LRESULT nc = SendMessageW(next, WM_GETDLGCODE, 0, 0);
            const LONG_PTR type = GetWindowLongW(next, GWL_STYLE) & BS_TYPEMASK;
            // Moving by arrow also picks an automatic radio button. The dialog code is tested as
            // well, since the type bits mean something else for other window classes.
            if ((nc & DLGC_RADIOBUTTON) && type == BS_AUTORADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND f = GetFocus();
          WORD id = IDOK;
          HWND btn = nullptr;
          // A focused push button takes Return ahead of the default button.
          if (f && IsChild(dlg, f) && IsPushButton(f)) {
            btn = f;
          } else if (HWND d = DefaultButton(dlg)) {
            btn = d;
          }
          if (btn) {
            // A disabled button swallows the key, so no command reaches the dialog.
            if (!IsWindowEnabled(btn)) return TRUE;
            id = (WORD)GetDlgCtrlID(btn);
          } else {
            // With no default button the command is still IDOK, sent with a null handle if no such
            // control exists.
            btn = GetDlgItem(dlg, IDOK);
          }
          SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)btn);
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND cancel = GetDlgItem(dlg, IDCANCEL);
          // A disabled Cancel button blocks Escape, as it blocks WM_CLOSE.
          if (cancel && !IsWindowEnabled(cancel)) return TRUE;
          SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
          return TRUE;
        }
      }
    } else {
      // Characters of the keys handled above go nowhere.
      if ((vk == '\t' && !(code & DLGC_WANTTAB)) || vk == '\r' || vk == 27) {
        // Only a return character gets past this, and only for a control that asked for
        // characters.
        if (!(code & DLGC_WANTCHARS) || vk != '\r') return TRUE;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

// Uses the same units and rounding as the controls' placement, so a mapped rectangle lines up with
// them: with baseX 6, 10 units give 15 pixels.
BOOL MapDialogRect(HWND dlg, LPRECT rect) {
  DialogInfo i;
  if (!rect || !Info(dlg, &i)) return FALSE;
  rect->left = MulDivRound(rect->left, i.baseX, 4);
  rect->right = MulDivRound(rect->right, i.baseX, 4);
  rect->top = MulDivRound(rect->top, i.baseY, 8);
  rect->bottom = MulDivRound(rect->bottom, i.baseY, 8);
  return TRUE;
}

// Measures the system font, so a dialog with its own font needs MapDialogRect instead. Width is in
// the low word, height in the high word.
LONG GetDialogBaseUnits() {
  int cx, cy;
  BaseUnits((HFONT)GetStockObject(SYSTEM_FONT), &cx, &cy);
  return MAKELONG(cx, cy);
}

BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR buf, int max) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    // A missing control still gives the caller a terminated, empty text.
    if (buf && max > 0) buf[0] = 0;
    return 0;
  }
  return (UINT)GetWindowTextW(c, buf, max);
}

// The same bits print differently by sign: 0xFFFFFFFF is -1 or 4294967295. The longest result has
// 11 characters, so 16 are enough.
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  char buf[16];
  if (isSigned) std::snprintf(buf, sizeof buf, "%d", (int)value);
  else std::snprintf(buf, sizeof buf, "%u", value);
  WCHAR w[16];
  int i = 0;
  for (; buf[i]; i++) w[i] = (WCHAR)buf[i];
  w[i] = 0;
  return SetDlgItemTextW(dlg, id, w);
}

// A return of 0 may be a value or a failure; translated tells them apart and is set to TRUE only
// at the very end.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  WCHAR buf[64];
  if (!GetDlgItem(dlg, id)) return 0;
  GetDlgItemTextW(dlg, id, buf, 64);
  const WCHAR* p = buf;
  while (*p == ' ' || *p == '\t') p++;
  bool neg = false;
  if (*p == '-' && isSigned) {
    neg = true;
    p++;
  } else if (*p == '+') {
    p++;
  }
  // At least one digit is required, so a lone sign fails here, and so does a minus when the value
  // is unsigned.
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // Checked after each digit, which keeps the 64-bit sum from overflowing on a long run. The
    // signed limit is one above the positive maximum, to let -2147483648 through.
    if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  while (*p == ' ' || *p == '\t') p++;
  // Spaces and tabs may follow the number, but anything else, as in 12a, rejects the whole text.
  if (*p) return 0;
  if (isSigned && !neg && v > 0x7FFFFFFFull) return 0;
  if (translated) *translated = TRUE;
  // A negative value comes back as its bit pattern: -5 is returned as 0xFFFFFFFB.
  return neg ? (UINT)(-(long long)v) : (UINT)v;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessageW(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? (UINT)SendMessageW(c, BM_GETCHECK, 0, 0) : 0;
}

// Clears every other button in the range, skipping ids without a control. A check id outside the
// range leaves them all cleared.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  BOOL any = FALSE;
  for (int id = first; id <= last; id++) {
    if (HWND c = GetDlgItem(dlg, id)) {
      SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
      any = TRUE;
    }
  }
  return any;
}

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

// ---------------------------------------------------------------------------

namespace plat::ui {

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
                                             const char16_t* title, WORD pointSize, const char16_t* face) {
  // DS_SETFONT goes in together with a face, because the parser expects size and face exactly when
  // that bit is set. The item count starts at 0 and grows in Head.
  DLGTEMPLATE h{style | (face ? (DWORD)DS_SETFONT : 0u), exStyle, 0, x, y, cx, cy};
  words_.resize(sizeof h / 2);
  std::memcpy(words_.data(), &h, sizeof h);
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the dialog class
  Text(title);
  if (face) {
    words_.push_back(pointSize);
    Text(face);
  }
}

// A null string writes just the terminator, which reads back as no name.
void DialogTemplateBuilder::Text(const char16_t* s) {
  for (; s && *s; s++) words_.push_back((WORD)*s);
  words_.push_back(0);
}

// An odd number of WORDs ends between 4-byte boundaries: 11 words are 22 bytes, and one more makes
// 24. This matches the parser's AlignDword.
void DialogTemplateBuilder::Align() {
  if (words_.size() % 2) words_.push_back(0);
}

// Starts an item and counts it in the header at once, so the caller has to append class, text and
// data size right after it, or the parser would read past the item.
void DialogTemplateBuilder::Head(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id) {
  Align();
  DLGITEMTEMPLATE it{style, exStyle, x, y, cx, cy, id};
  const size_t at = words_.size();
  words_.resize(at + sizeof it / 2);
  std::memcpy(words_.data() + at, &it, sizeof it);
  DLGTEMPLATE h;
  // The header is copied out, changed and copied back, so no pointer into words_ is kept across
  // the resize, which may move the storage.
  std::memcpy(&h, words_.data(), sizeof h);
  h.cdit++;
  std::memcpy(words_.data(), &h, sizeof h);
}

void DialogTemplateBuilder::AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id,
                                    WORD classAtom, const char16_t* text) {
  Head(style, exStyle, x, y, cx, cy, id);
  words_.push_back(0xFFFF);
  words_.push_back(classAtom);
  Text(text);
  // The size of the creation data. The parser reads this word for each item, so it is written even
  // though there is none.
  words_.push_back(0);
}

void DialogTemplateBuilder::AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id,
                                    const char16_t* className, const char16_t* text) {
  Head(style, exStyle, x, y, cx, cy, id);
  Text(className);
  Text(text);
  words_.push_back(0);
}

void DialogTemplateBuilder::AddItemOrdinal(DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
                                           WORD id, WORD classAtom, WORD ordinal) {
  Head(style, exStyle, x, y, cx, cy, id);
  words_.push_back(0xFFFF);
  words_.push_back(classAtom);
  // In the text's place, 0xFFFF and a number read back as an ordinal, which CreateFromTemplate
  // passes on to a static as its image.
  words_.push_back(0xFFFF);
  words_.push_back(ordinal);
  words_.push_back(0);
}

}  // namespace plat::ui
