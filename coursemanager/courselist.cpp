// The course list view and its item windows, one per desktop course file.
#include <cstdio>
#include <cstring>
#include <vector>

#include "coursemanager/coursesync.h"
#include "coursemanager/devicelink.h"
#include "coursemanager/harblin.h"
#include "library/desktop/desktoplib.h"
#include "library/recordpack.h"

namespace harblin {

namespace {
// Kept in row order: the window at index i lies at i times the row height, which both the arrow
// keys and ScrollToItem rely on.
std::vector<HWND> g_items;
CHarblinView* g_listView = nullptr;
// Counts the item windows that use the two box bitmaps; the class itself stays registered once it
// has been.
int g_classRefs = 0;
bool g_classRegistered = false;
CPlainBitmap g_checked, g_unchecked;

LRESULT CALLBACK CourseItemWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Must run before an item window is created, which needs the class and the box size. Each call is
// paired with one ReleaseCourseItemClass, from WM_DESTROY or from a failed creation.
void RegisterCourseItemClass(HINSTANCE instance) {
  if (!g_classRegistered) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = CourseItemWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = COURSE_ITEM_CLASS;
    g_classRegistered = RegisterClassA(&wc) != 0;
  }
  if (g_classRefs++ == 0) {
    BitmapLoadResource(&g_checked, instance, MAKEINTRESOURCEA(143));
    BitmapLoadResource(&g_unchecked, instance, MAKEINTRESOURCEA(142));
  }
}

void ReleaseCourseItemClass() {
  if (g_classRefs > 0 && --g_classRefs == 0) {
    g_checked.Free();
    g_unchecked.Free();
  }
}

// Null until WM_CREATE has stored the pointer and again after WM_DESTROY, so callers have to test
// the result.
CourseListItem* ItemOf(HWND hwnd) { return reinterpret_cast<CourseListItem*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

int IndexOf(HWND hwnd) {
  for (size_t i = 0; i < g_items.size(); ++i)
    if (g_items[i] == hwnd) return int(i);
  return -1;
}

}  // namespace

void CourseSizeText(char* out, size_t cap, DWORD fileSize, DWORD storeBytes) {
  // The product is taken in 64 bits because a file of 50,000,000 bytes times 100 no longer fits in
  // 32. The percentage is rounded down, and an unknown store size of 0 shows 0%.
  unsigned percent = storeBytes ? unsigned(uint64_t(fileSize) * 100 / storeBytes) : 0;
  // Kilobytes rounded to the nearest: 1536 bytes show as 2k.
  std::snprintf(out, cap, "%uk : %u%% of storage if downloaded", unsigned((uint64_t(fileSize) + 512) >> 10), percent);
}

namespace {
void PaintItem(HWND hwnd, CourseListItem* item) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool focused = item->flags & ITEM_FOCUSED;
  COLORREF fill = focused ? RGB(0, 0, 255) : RGB(255, 255, 255);
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  SetTextColor(dc, focused ? RGB(255, 255, 255) : RGB(0, 0, 0));
  // TextOutA fills the cell behind each letter with this colour, so it must match the row or the
  // text would stand in a box.
  SetBkColor(dc, fill);
  char text[160];
  std::snprintf(text, sizeof(text), "%s , par %d", item->name, item->totalPar);
  TextOutA(dc, 85, 10, text, int(std::strlen(text)));
  SetTextColor(dc, RGB(128, 128, 128));
  CourseSizeText(text, sizeof(text), item->fileSize, g_gauge ? g_gauge->m_storeBytes : 0);
  TextOutA(dc, 85, 25, text, int(std::strlen(text)));
  // An item may have no logo. Otherwise it is centred vertically: a 40 high logo in a 60 high row
  // starts at 10.
  if (item->logo) item->logo->Draw(dc, 40, (rc.bottom - item->logo->height) / 2);
  CPlainBitmap& box = (item->flags & ITEM_SELECTED) ? g_checked : g_unchecked;
  if (box.bitmap) box.Draw(dc, item->checkBox.left, item->checkBox.top);
  EndPaint(hwnd, &ps);
}

// Keeps the item's row in sight after a focus move.
void ScrollToItem(int index) {
  if (!g_listView || index < 0 || index >= int(g_items.size())) return;
  RECT rc;
  GetWindowRect(g_items[index], &rc);
  int h = rc.bottom - rc.top;
  RECT client;
  ::GetClientRect(g_listView->m_hWnd, &client);
  // With rows of 50 and a client height of 200, row 5 ends at 300; from position 0 the view
  // scrolls to 300 - 200 = 100. Going back to row 1, whose top is 50, scrolls to 50. A row fully
  // in sight moves nothing.
  CPoint pos = g_listView->GetScrollPosition();
  int top = h * index, bottom = h * (index + 1);
  if (top < pos.y) g_listView->ScrollToPosition(CPoint(pos.x, top));
  else if (bottom > pos.y + client.bottom) g_listView->ScrollToPosition(CPoint(pos.x, bottom - client.bottom));
}

void ClickItem(HWND hwnd, CourseListItem* item, int x, int y) {
  item->flags |= ITEM_CAPTURED;
  // Capture brings the button release to this window even when the mouse has left it by then.
  SetCapture(hwnd);
  POINT p{x, y};
  if (PtInRect(&item->checkBox, p) && g_gauge) {
    // Toggling keeps m_selectedBytes in step with the ticked items. Unticking stops at 0 because
    // the count is unsigned. Ticking needs the sum to stay strictly below the store: with 1000 in
    // store, 400 other and 300 selected, a file of 300 is refused.
    if (item->flags & ITEM_SELECTED) {
      item->flags &= ~ITEM_SELECTED;
      g_gauge->m_selectedBytes -= item->fileSize <= g_gauge->m_selectedBytes ? item->fileSize : g_gauge->m_selectedBytes;
    } else if (uint64_t(g_gauge->m_otherBytes) + g_gauge->m_selectedBytes + item->fileSize < g_gauge->m_storeBytes) {
      item->flags |= ITEM_SELECTED;
      g_gauge->m_selectedBytes += item->fileSize;
    } else {
      MessageBoxA(hwnd, "There's no room for it! Enlarge your storage memory.", item->name, MB_ICONWARNING);
    }
    ::InvalidateRect(g_gauge->m_hWnd, nullptr, TRUE);
  }
  // A focused row needs just its box redrawn. Otherwise the focus change makes both the old and
  // the new row repaint themselves in full.
  if (item->flags & ITEM_FOCUSED) ::InvalidateRect(hwnd, &item->checkBox, FALSE);
  else SetFocus(hwnd);
}

LRESULT CALLBACK CourseItemWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CourseListItem* item = ItemOf(hwnd);
  switch (msg) {
    case WM_CREATE:
      // The last argument of CreateWindowExA arrives here. From now on the window owns the item
      // and frees it in WM_DESTROY.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)reinterpret_cast<LPCREATESTRUCT>(lp)->lpCreateParams);
      return 0;
    case WM_DESTROY:
      if (item) {
        if (item->logo) {
          item->logo->Free();
          delete item->logo;
        }
        delete item;
        // More messages follow WM_DESTROY, and with the pointer cleared they find no item instead
        // of a deleted one.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      }
      ReleaseCourseItemClass();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (item) {
        if (msg == WM_SETFOCUS) item->flags |= ITEM_FOCUSED;
        else item->flags &= ~ITEM_FOCUSED;
        ::InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_PAINT:
      if (item) {
        PaintItem(hwnd, item);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // Claims the background is done, since PaintItem fills the whole row anyway; erasing first
      // would make it flicker.
      return 1;
    case WM_KEYDOWN: {
      int i = IndexOf(hwnd);
      // Up on the first row gives -1 and down on the last gives the row count. Both fail the range
      // test, and the current row is merely brought back into sight.
      int next = wp == VK_DOWN ? i + 1 : wp == VK_UP ? i - 1 : -1;
      if (wp == VK_DOWN || wp == VK_UP) {
        if (next >= 0 && next < int(g_items.size())) {
          SetFocus(g_items[next]);
          ScrollToItem(next);
        } else {
          ScrollToItem(i);
        }
        return 0;
      }
      break;
    }
    case WM_LBUTTONDOWN:
      // The halves of lp are signed 16-bit coordinates, so they go through short to keep their
      // sign.
      if (item) ClickItem(hwnd, item, (short)LOWORD(lp), (short)HIWORD(lp));
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      if (item) item->flags &= ~ITEM_CAPTURED;
      return 0;
    case WM_MOUSEMOVE:
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Takes over the logo in either case: the window frees it on success, and the failure path below
// does so otherwise.
HWND CreateCourseItem(HWND parent, int y, int height, int id, const char* name, CMaskedBitmap* logo, bool selected,
                      const char* fileName, DWORD fileSize, int totalPar) {
  HINSTANCE instance = AfxGetInstanceHandle();
  RegisterCourseItemClass(instance);
  CourseListItem* item = new CourseListItem();
  lstrcpynA(item->name, name, sizeof(item->name));
  lstrcpynA(item->fileName, fileName, sizeof(item->fileName));
  item->logo = logo;
  item->fileSize = fileSize;
  item->totalPar = totalPar;
  item->flags = selected ? ITEM_SELECTED : 0;
  int bw = g_checked.width ? g_checked.width : 16, bh = g_checked.height ? g_checked.height : 16;
  // Centres the box: with a row of 60 and a box of 16 it runs from 22 to 38. ClickItem tests
  // clicks against this same rectangle.
  item->checkBox = RECT{10, (height - bh) / 2, 10 + bw, (height - bh) / 2 + bh};
  HWND hwnd = CreateWindowExA(0, COURSE_ITEM_CLASS, "", WS_CHILD | WS_TABSTOP, 0, y, 2048, height, parent,
                              (HMENU)(UINT_PTR)id, instance, item);
  if (!hwnd) {
    if (logo) {
      logo->Free();
      delete logo;
    }
    delete item;
    ReleaseCourseItemClass();
    return nullptr;
  }
  ShowWindow(hwnd, SW_SHOW);
  g_items.push_back(hwnd);
  return hwnd;
}

// The array type admits only ids of four characters plus terminator. The caller releases the
// result with delete[].
BYTE* Record(MMFILE* stream, const char (&id)[5], DWORD* size) { return PackFindRecord(stream, PackId(id), size); }
}  // namespace

void BuildCourseItems(CHarblinView* view, int rowHeight, int firstId) {
  DestroyCourseItems();
  char pattern[MAX_PATH];
  MakeDesktopPath(pattern, "*.crs");
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  int y = 0, id = firstId;
  do {
    if (g_items.size() >= size_t(kMaxItems)) break;
    // The item's field holds the name; a longer one is not listed.
    if (std::strlen(found.cFileName) >= sizeof(CourseListItem::fileName)) continue;
    char path[MAX_PATH];
    // A continue in this do loop still evaluates its condition, so skipping a file moves on to the
    // next one.
    if (!MakeDesktopPath(path, found.cFileName)) continue;
    MMFILE* stream = mmopen(path, "rb");
    if (!stream) continue;
    DWORD nameSize = 0, parsSize = 0, logoSize = 0, maskSize = 0;
    BYTE* lnam = Record(stream, "LNAM", &nameSize);
    BYTE* pars = Record(stream, "PARS", &parsSize);
    BYTE* logf = Record(stream, "LOGF", &logoSize);
    BYTE* logm = Record(stream, "LOGM", &maskSize);
    // A file lacking one of these four records is left out of the list.
    if (lnam && pars && logf && logm) {
      int totalPar = 0;
      // Adds up 4-byte integers and ignores an incomplete tail: 74 bytes give 18 values. The copy
      // avoids reading an int from a byte buffer that may not be aligned.
      for (DWORD i = 0; i + 4 <= parsSize; i += 4) {
        int32_t v;
        std::memcpy(&v, pars + i, 4);
        totalPar += v;
      }
      std::u16string wide(nameSize / 2, u'\0');
      std::memcpy(wide.data(), lnam, wide.size() * 2);
      wide = wide.c_str();  // up to its terminator
      std::string name = plat::WideToAnsi(wide.c_str());
      if (name.size() > 63) name.resize(63);
      CMaskedBitmap* logo = new CMaskedBitmap();
      // A logo that cannot be built costs the row its picture, not its place in the list.
      if (!logo->CreateFromBmp(logf, logoSize, logm, maskSize)) {
        delete logo;
        logo = nullptr;
      }
      // The tick comes from the device course table, which must be filled before the list is
      // built. Position and id advance only on success, so rows leave no gaps.
      if (CreateCourseItem(view->m_hWnd, y, rowHeight, id, name.c_str(), logo, IsCourseOnDevice(found.cFileName),
                           found.cFileName, found.nFileSizeLow, totalPar)) {
        y += rowHeight;
        ++id;
      }
    }
    delete[] lnam;
    delete[] pars;
    delete[] logf;
    delete[] logm;
    mmclose(stream);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  g_listView = view;
  view->SetScrollSizes(MM_TEXT, CSize(0, rowHeight * int(g_items.size())));
}

void DestroyCourseItems() {
  // DestroyWindow runs each window's WM_DESTROY before it returns, so the items are already freed
  // when the handles are cleared.
  for (size_t i = g_items.size(); i-- > 0;) DestroyWindow(g_items[i]);
  g_items.clear();
}

int CourseItemCount() { return int(g_items.size()); }
HWND CourseItemWindow(int index) { return index >= 0 && index < int(g_items.size()) ? g_items[index] : nullptr; }

void BeginCourseItemScan(CourseItemIterator* it) { std::memset(it, 0, sizeof(*it)); }

// Copies the row at index and steps past it, returning 1, or returns 0 at the end. A scan has to
// start with BeginCourseItemScan.
int NextCourseItem(CourseItemIterator* it) {
  if (it->index < 0 || it->index >= int(g_items.size())) return 0;
  CourseListItem* item = ItemOf(g_items[it->index]);
  if (!item) return 0;
  lstrcpynA(it->name, item->name, sizeof(it->name));
  lstrcpynA(it->fileName, item->fileName, sizeof(it->fileName));
  it->selected = (item->flags & ITEM_SELECTED) != 0;
  it->focused = (item->flags & ITEM_FOCUSED) != 0;
  ++it->index;
  return 1;
}

int FindFocusedCourseItem(CourseItemIterator* it) {
  // Always searches from the first row. On success the iterator holds the focused item, while its
  // index is already one further.
  BeginCourseItemScan(it);
  while (NextCourseItem(it))
    if (it->focused) return 1;
  return 0;
}

IMPLEMENT_DYNCREATE(CHarblinView, CScrollView)

void CHarblinView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // A scroll view needs a mapping mode and size before it is first drawn; BuildCourseItems sets
  // the real height once rows exist.
  SetScrollSizes(MM_TEXT, CSize(100, 100));
}

int CHarblinView::FillCourseList() {
  CWaitCursor wait;
  BuildCourseItems(this, kRowHeight, kFirstItemId);
  return 1;
}

void CHarblinView::ClearCourseList() { DestroyCourseItems(); }

}  // namespace harblin
