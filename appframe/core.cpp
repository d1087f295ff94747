// Strings, run-time classes, message maps, the command-update state, GDI
// objects and device contexts.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "appframe/appframe.h"

// ---------------------------------------------------------------------------
// CString

CString::CString(const char* s) : s_(s ? plat::AnsiToWide(s) : std::u16string()) {}

std::string CString::Ansi() const { return plat::WideToAnsi(s_.c_str()); }

namespace {
// Only the letters A to Z are folded, by adding 32, so 'A' (65) becomes 'a' (97). Accented letters
// stay as they are, and CompareNoCase therefore treats their two cases as different.
TCHAR Lower(TCHAR c) { return c >= u'A' && c <= u'Z' ? TCHAR(c + 32) : c; }
TCHAR Upper(TCHAR c) { return c >= u'a' && c <= u'z' ? TCHAR(c - 32) : c; }
bool Blank(TCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
}  // namespace

// A null argument compares like an empty string.
int CString::Compare(const TCHAR* o) const { return s_.compare(o ? o : u""); }

// Both sides are folded in copies, so neither string changes. The order is that of the code units;
// callers should use just the sign of the result.
int CString::CompareNoCase(const TCHAR* o) const {
  std::u16string a = s_, b = o ? o : u"";
  for (auto& c : a) c = Lower(c);
  for (auto& c : b) c = Lower(c);
  return a.compare(b);
}

// The buffer takes 1023 characters and a terminator, so longer resources are cut. On failure the
// string is emptied rather than left alone, and an empty resource also gives FALSE.
BOOL CString::LoadString(UINT id) {
  WCHAR buf[1024];
  const int n = LoadStringW(AfxGetInstanceHandle(), id, buf, 1024);
  s_.assign(buf, n > 0 ? (size_t)n : 0);
  return n > 0;
}

// A small printf of its own: it knows the flags - and 0, a width, and the conversions d, i, u, x,
// X, c, s and %. There is no precision. A null format gives an empty string. As with printf, the
// arguments must match the conversions.
void CString::Format(const TCHAR* f, ...) {
  va_list ap;
  va_start(ap, f);
  // The result is built apart from s_, so an argument may point into this very string, as when a
  // string is formatted with itself.
  std::u16string out;
  for (; f && *f; ++f) {
    if (*f != u'%') {
      out += *f;
      continue;
    }
    ++f;
    bool left = false, zero = false;
    // The flags may come in either order and may repeat. When both are given, - wins because it is
    // tested first during padding.
    for (; *f == u'-' || *f == u'0'; ++f) (*f == u'-' ? left : zero) = true;
    int width = 0;
    // The cap applies at each digit, so a long run of digits cannot overflow: 300 goes 3, 30, then
    // 256.
    for (; *f >= u'0' && *f <= u'9'; ++f) width = std::min(width * 10 + (*f - u'0'), 256);
    while (*f == u'l' || *f == u'h') ++f;
    // The modifiers l and h were skipped above and do not change the type read from the arguments:
    // %ld is read as an int, like %d.
    std::u16string piece;
    switch (*f) {
      case u'd':
      case u'i': {
        const std::string t = std::to_string(va_arg(ap, int));
        piece.assign(t.begin(), t.end());
        break;
      }
      case u'u': {
        const std::string t = std::to_string(va_arg(ap, unsigned));
        piece.assign(t.begin(), t.end());
        break;
      }
      case u'x':
      case u'X': {
        char t[16];
        std::snprintf(t, sizeof t, *f == u'x' ? "%x" : "%X", va_arg(ap, unsigned));
        piece.assign(t, t + std::strlen(t));
        break;
      }
      // A character passed through the ellipsis is promoted to int, so it must be read as one.
      case u'c': piece = TCHAR(va_arg(ap, int)); break;
      case u's': {
        const TCHAR* s = va_arg(ap, const TCHAR*);
        piece = s ? s : u"(null)";
        break;
      }
      case u'%': piece = u"%"; break;
      // The format ended right after a %. Stepping back lets the loop's own ++f land on the
      // terminator; without it the loop would run past the end.
      case 0: --f; break;
      default: piece = *f; break;
    }
    // Pads short pieces up to the width; longer ones are not cut. Zeros go behind a minus sign:
    // %06d with -42 has pad 3 and gives -00042. Text and characters are padded with spaces even
    // when 0 was given.
    if ((int)piece.size() < width) {
      const size_t pad = (size_t)width - piece.size();
      if (left)
        piece.append(pad, u' ');
      else if (zero && *f != u's' && *f != u'c')
        piece.insert(piece[0] == u'-' ? 1 : 0, pad, u'0');
      else
        piece.insert(0, pad, u' ');
    }
    out += piece;
  }
  va_end(ap);
  s_ = std::move(out);
}

// Out-of-range counts are clamped: on a string of three characters Left(10) gives the whole string
// and Left(-1) an empty one.
CString CString::Left(int n) const { return CString(s_.substr(0, (size_t)std::clamp(n, 0, GetLength()))); }
CString CString::Right(int n) const {
  n = std::clamp(n, 0, GetLength());
  return CString(s_.substr(s_.size() - (size_t)n));
}
// A negative count means everything up to the end. For "abcdef", Mid(4, 5) has a rest of 2 and
// gives "ef"; a start beyond the end gives an empty string.
CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  const int rest = GetLength() - first;
  return CString(s_.substr((size_t)first, (size_t)(count < 0 ? rest : std::min(count, rest))));
}
// A start equal to the length is accepted and finds nothing, so a caller can continue from the
// last match plus one without a check.
int CString::Find(TCHAR c, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  const size_t i = s_.find(c, (size_t)start);
  return i == std::u16string::npos ? -1 : (int)i;
}
// An empty sub matches at start itself; a null one gives -1.
int CString::Find(const TCHAR* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const size_t i = s_.find(sub, (size_t)start);
  return i == std::u16string::npos ? -1 : (int)i;
}
int CString::ReverseFind(TCHAR c) const {
  const size_t i = s_.rfind(c);
  return i == std::u16string::npos ? -1 : (int)i;
}
void CString::MakeLower() {
  for (auto& c : s_) c = Lower(c);
}
void CString::MakeUpper() {
  for (auto& c : s_) c = Upper(c);
}
void CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && Blank(s_[i])) ++i;
  s_.erase(0, i);
}
void CString::TrimRight() {
  while (!s_.empty() && Blank(s_.back())) s_.pop_back();
}
// Grows the string when needed but does not shrink it. The added characters are null, which lets
// ReleaseBuffer find the end of a shorter text. The pointer is good until the string next changes.
TCHAR* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize((size_t)minLength);
  return s_.data();
}
// Ends direct writing. A negative length cuts at the first null, if there is one; other lengths
// can shorten the string but not lengthen it.
void CString::ReleaseBuffer(int length) {
  if (length < 0) {
    const size_t end = s_.find(u'\0');
    if (end != std::u16string::npos) s_.resize(end);
  } else {
    s_.resize((size_t)std::min(length, GetLength()));
  }
}

// ---------------------------------------------------------------------------
// Run-time classes

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), nullptr, nullptr};
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
void CObject::Serialize(CArchive& ar) { (void)ar; }

// Classes without a creation function give null. The caller owns the new object.
CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Follows the base pointers starting with the class itself, so a class counts as derived from
// itself. Classes are compared by address, not by name.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

// ---------------------------------------------------------------------------
// Message maps

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root of the map chain: one entry with a null handler, which ends the search of a list, and
  // no base getter, which ends the search of the chain.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the most derived map first, so a derived class's entry hides one of its base. Within a
// map the first match wins.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT msg, UINT code, UINT id) {
  // The depth limit ends the search even if the maps were linked in a circle.
  for (int depth = 0; map && depth < 64; ++depth) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
      if (e->nMessage != msg) continue;
      // Code and id matter just for WM_COMMAND, where one entry may cover the range nID to
      // nLastID. Other messages match by number alone.
      if (msg != WM_COMMAND || (e->nCode == code && id >= e->nID && id <= e->nLastID)) return e;
    }
    map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
  }
  return nullptr;
}

// Looks up a command in this object's maps. With info given it is a question, not a call: the
// target is filled in and the handler does not run. CCmdUI::DoUpdate relies on this.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, (UINT)code, id);
  if (!e) return FALSE;
  if (info) {
    info->pTarget = this;
    return TRUE;
  }
  e->pfn(this, id, 0, extra);
  // The command counts as handled once an entry was found, whatever the handler returned.
  return TRUE;
}

// ---------------------------------------------------------------------------
// Command-update state

void CCmdUI::Enable(BOOL on) {
  // Set before looking for a menu or a toolbar, so DoUpdate knows that the handler made a decision
  // even when nothing on screen changed.
  m_bEnableChanged = TRUE;
  if (m_hMenu) {
    // Menu items are addressed by position, toolbar buttons by command id.
    EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther && m_pOther->m_hWnd) {
    // The current state is asked first because this runs on idle; sending just real changes avoids
    // needless redrawing.
    if ((BOOL)m_pOther->SendMessage(TB_ISBUTTONENABLED, m_nID) != (on ? TRUE : FALSE))
      m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? 1 : 0, 0));
  }
}

void CCmdUI::SetCheck(int check) {
  if (m_hMenu) {
    CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && m_pOther->m_hWnd) {
    // As in Enable, the message goes out just when the state differs.
    if ((BOOL)m_pOther->SendMessage(TB_ISBUTTONCHECKED, m_nID) != (check ? TRUE : FALSE))
      m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? 1 : 0, 0));
  }
}

void CCmdUI::SetText(const TCHAR* text) {
  if (m_hMenu) {
    // ModifyMenuW replaces the item's flags, so the grayed and checked states are read first and
    // passed back in. The value 0xFFFFFFFF means there is no such item.
    const UINT state = GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
    if (state != 0xFFFFFFFFu) ModifyMenuW(m_hMenu, m_nIndex, MF_BYPOSITION | (state & (MF_GRAYED | MF_CHECKED)), m_nID, text);
  }
}

// Lets the target's update handler set the state. If that handler did not call Enable, the item is
// enabled exactly when some object in the route handles the command, provided disableIfNoHandler
// is set. The result says whether an update handler ran.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (m_nID == 0 || !target) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!m_bEnableChanged && disableIfNoHandler) {
    AFX_CMDHANDLERINFO info{nullptr};
    // The non-null info turns this into a lookup, so asking about a command does not carry it out.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}

// ---------------------------------------------------------------------------
// GDI objects

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

BOOL CGdiObject::Attach(HGDIOBJ h) {
  // A null handle is refused before the old object is deleted. The creation functions pass their
  // result straight here, so a failed creation returns FALSE and keeps the previous object.
  if (!h) return FALSE;
  DeleteObject();
  m_hObject = h;
  stock_ = false;
  return TRUE;
}

// Gives up ownership: the caller must now delete the handle.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  stock_ = false;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Stock objects belong to the system, so they are just forgotten.
  const BOOL ok = stock_ ? TRUE : ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  stock_ = false;
  return ok;
}

BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ h = GetStockObject(index);
  if (!h) return FALSE;
  // DeleteObject also clears stock_, so the flag has to be set after it.
  DeleteObject();
  m_hObject = h;
  stock_ = true;
  return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const TCHAR* face) {
  return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id))); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

// ---------------------------------------------------------------------------
// Temporary wrappers of handles owned elsewhere

namespace {
// Wrappers handed out for handles that others own. Contexts and windows are keyed by handle, so
// repeated lookups give the same wrapper until the next release; GDI objects get a new wrapper
// each time.
struct Temps {
  std::map<HDC, std::unique_ptr<CDC>> dcs;
  std::vector<std::unique_ptr<CGdiObject>> objects;
  std::map<HWND, std::unique_ptr<CWnd>> windows;
  // The wrappers let go of handles they never owned.
  void Release() {
    for (auto& o : objects) o->m_hObject = nullptr;
    objects.clear();
    // The CDC destructor deletes the context it holds, so the handle must be cleared before the
    // wrapper goes, or a context in use elsewhere would be destroyed.
    for (auto& d : dcs) d.second->m_hDC = nullptr;
    dcs.clear();
    for (auto& w : windows) w.second->m_hWnd = nullptr;
    windows.clear();
  }
  ~Temps() { Release(); }
};
// One store per thread, so no lock is needed and a release does not touch another thread's
// wrappers.
Temps& T() {
  static thread_local Temps t;
  return t;
}

// Wraps the handle of an object that was just selected out of a context. The store owns the
// wrapper, so callers must not delete it or keep it past the next AfxDeleteTempObjects.
template <class W>
W* TempObject(HGDIOBJ h) {
  if (!h) return nullptr;
  auto w = std::make_unique<W>();
  w->m_hObject = h;
  W* raw = w.get();
  T().objects.push_back(std::move(w));
  return raw;
}
}  // namespace

CWnd* AfxTempWnd(HWND hwnd);  // wnd.cpp
// The first lookup of a window makes the wrapper and later ones return it, so pointers for one
// window compare equal until the store is released.
CWnd* AfxTempWnd(HWND hwnd) {
  auto& m = T().windows;
  auto it = m.find(hwnd);
  if (it != m.end()) return it->second.get();
  auto w = std::make_unique<CWnd>();
  w->m_hWnd = hwnd;
  CWnd* raw = w.get();
  m[hwnd] = std::move(w);
  return raw;
}

// CWinApp::OnIdle calls this, so a temporary pointer must not be kept from one message to a later
// one.
void AfxDeleteTempObjects() { T().Release(); }

// ---------------------------------------------------------------------------
// Device contexts

IMPLEMENT_DYNAMIC(CDC, CObject)

CDC::~CDC() {
  // Suits contexts made by CreateCompatibleDC. CPaintDC and CClientDC clear m_hDC in their own
  // destructors, which run first.
  if (m_hDC) ::DeleteDC(m_hDC);
}

// Returns the thread's temporary wrapper for the handle; it is released on idle without deleting
// the context.
CDC* CDC::FromHandle(HDC hdc) {
  if (!hdc) return nullptr;
  auto& m = T().dcs;
  auto it = m.find(hdc);
  if (it != m.end()) return it->second.get();
  auto d = std::make_unique<CDC>();
  d->m_hDC = hdc;
  CDC* raw = d.get();
  m[hdc] = std::move(d);
  return raw;
}

BOOL CDC::Attach(HDC hdc) {
  if (!hdc) return FALSE;
  m_hDC = hdc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = nullptr;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  HDC h = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  if (!h) return FALSE;
  // The old context goes just after the new one exists, so a failure keeps it and dc may be this
  // same object.
  if (m_hDC) ::DeleteDC(m_hDC);
  m_hDC = h;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  const BOOL ok = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  return ok;
}

// Returns the object that was selected before, so the caller can select it back when done. That
// has to happen before the temporary wrappers are released; the other overloads work the same way.
CPen* CDC::SelectObject(CPen* pen) { return TempObject<CPen>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)); }
CBrush* CDC::SelectObject(CBrush* brush) {
  return TempObject<CBrush>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr));
}
CFont* CDC::SelectObject(CFont* font) { return TempObject<CFont>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return TempObject<CBitmap>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}
CGdiObject* CDC::SelectStockObject(int index) { return TempObject<CGdiObject>(::SelectObject(m_hDC, GetStockObject(index))); }

// Returns the previous origin so the caller can put it back.
CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CPoint CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(m_hDC, &p);
  return CPoint(p);
}

void CDC::FillSolidRect(const RECT* r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(m_hDC, r, b);
  ::DeleteObject(b);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CSize CDC::GetTextExtent(const CString& s) const {
  SIZE sz{0, 0};
  ::GetTextExtentPoint32W(m_hDC, s, s.GetLength(), &sz);
  return CSize(sz);
}

// The window handle and m_ps are kept because EndPaint needs the same pair that BeginPaint was
// given.
CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd->m_hWnd) { m_hDC = ::BeginPaint(hwnd_, &m_ps); }
CPaintDC::~CPaintDC() {
  ::EndPaint(hwnd_, &m_ps);
  // The context has already been handed back, so the base destructor must not delete it.
  m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd->m_hWnd) { m_hDC = ::GetDC(hwnd_); }
CClientDC::~CClientDC() {
  ::ReleaseDC(hwnd_, m_hDC);
  // As in CPaintDC: a released window context must not reach DeleteDC in the base destructor.
  m_hDC = nullptr;
}
