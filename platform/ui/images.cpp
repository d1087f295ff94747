// Bitmaps, icons, menus and accelerators from resources, every size and count
// checked before it is trusted.
#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// Turns resource or file bytes into bitmaps, menu items and accelerator tables, refusing input
// whose sizes don't add up. Bitmap paths meet in BitmapFromPackedDib, which relies on CheckDib to
// locate the colour table and pixels before anything is copied; icons get the same check with
// their doubled height. Menu templates are flattened by a recursive walk into a list that carries
// nesting depth. Accelerator tables live in a mutex-guarded map, where loading adds a handle,
// translating looks it up and destroying erases it.
uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }

// On success the pointer refers to the module's own resource data, so callers read it in place and
// must not free it or use it after the module is unloaded.
bool ResourceBytes(HINSTANCE inst, LPCWSTR name, LPCWSTR type, const BYTE** data, size_t* size) {
  HMODULE m = reinterpret_cast<HMODULE>(inst);
  HRSRC r = FindResourceW(m, name, type);
  if (!r) return false;
  HGLOBAL g = LoadResource(m, r);
  *data = g ? static_cast<const BYTE*>(LockResource(g)) : nullptr;
  *size = SizeofResource(m, r);
  return *data != nullptr;
}

// Checks a packed DIB header; out: the colour-table entries and where the pixels start.
bool CheckDib(const BYTE* p, size_t size, int* colors, size_t* bitsAt, size_t* bitsSize, bool icon) {
  if (!p || size < sizeof(BITMAPINFOHEADER)) return false;
  const uint32_t hsize = Le32(p);
  const int32_t w = int32_t(Le32(p + 4));
  int32_t h = int32_t(Le32(p + 8));
  const uint16_t bits = Le16(p + 14);
  const uint32_t compression = Le32(p + 16), used = Le32(p + 32);
  if (hsize < sizeof(BITMAPINFOHEADER) || hsize > size) return false;
  if (icon) {
    // An icon's stored height covers the colour image plus its mask, so a 32-pixel icon says 64.
    // Odd, zero or negative values can't be split that way.
    if (h <= 0 || h % 2) return false;
    h /= 2;
  }
  // A negative height means top-down rows and is allowed down to -4096. These bounds also keep the
  // size arithmetic below from overflowing.
  if (w <= 0 || w > 4096 || h == 0 || h > 4096 || h < -4096) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  size_t masks = 0;
  if (compression == BI_BITFIELDS && (bits == 16 || bits == 32)) masks = 12;
  else if (compression != BI_RGB) return false;
  // At 8 bits or fewer, a zero count means a full palette: 4 bits gives 16 entries. At greater
  // depths the table is optional and the count is taken as it stands.
  const uint32_t n = bits <= 8 ? (used ? used : (1u << bits)) : used;
  if (n > 256) return false;
  // Rows are padded to 4 bytes: 3 pixels at 24 bits is 72 bits, which rounds up to 12 bytes.
  const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  const size_t rows = size_t(h < 0 ? -h : h);
  const size_t at = hsize + masks + size_t(n) * 4;
  // The first test keeps the subtraction from wrapping. The stride is at least 4 here, so the
  // division is defined.
  if (at > size || (size - at) / stride < rows) return false;
  *colors = int(n);
  *bitsAt = at;
  *bitsSize = stride * rows;
  return true;
}

struct AccelTable {
  std::vector<std::array<WORD, 3>> entries;  // flags, key, command
};
std::mutex g_accelMu;
std::map<UINT_PTR, AccelTable> g_accels;
UINT_PTR g_nextAccel = 0x5A000010;

// Reads one level of items, appending each popup just before its children, so depth and order
// together rebuild the tree. The offset is shared through the recursion and never passes size,
// because each advance follows a check; that keeps size - *at from wrapping.
bool MenuLevel(const BYTE* p, size_t size, size_t* at, int depth, std::vector<MenuTemplateItem>* out) {
  if (depth > 8) return false;
  for (;;) {
    if (size - *at < 2) return false;
    MenuTemplateItem it{depth, Le16(p + *at), 0, u""};
    *at += 2;
    const bool end = it.flags & MF_END;
    it.flags &= WORD(~MF_END);
    // Popups carry no id in the template, so theirs stays 0 and the text follows the flags
    // directly.
    if (!(it.flags & MF_POPUP)) {
      if (size - *at < 2) return false;
      it.id = Le16(p + *at);
      *at += 2;
    }
    for (;;) {
      if (size - *at < 2) return false;
      WCHAR c = Le16(p + *at);
      *at += 2;
      if (!c) break;
      it.text += c;
    }
    const bool popup = it.flags & MF_POPUP;
    out->push_back(std::move(it));
    // Children come before the end test, since a popup that is last on its level still has its own
    // items to read.
    if (popup && !MenuLevel(p, size, at, depth + 1, out)) return false;
    if (end) return true;
  }
}

}  // namespace

// The caller owns the returned bitmap and frees it with DeleteObject.
HBITMAP BitmapFromPackedDib(const void* data, size_t size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  int colors = 0;
  size_t bitsAt = 0, bitsSize = 0;
  if (!CheckDib(p, size, &colors, &bitsAt, &bitsSize, false)) return nullptr;
  // A header of its own size, then the colours or masks, as CreateDIBSection takes them.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + (bitsAt - Le32(p)));
  std::memcpy(info.data(), p, sizeof(BITMAPINFOHEADER));
  // Longer headers are cut to the basic 40 bytes, so biSize must change too, or the colour table
  // would be looked for in the wrong place.
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), p + Le32(p), bitsAt - Le32(p));
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!b || !bits) {
    if (b) DeleteObject(b);
    return nullptr;
  }
  std::memcpy(bits, p + bitsAt, bitsSize);
  return b;
}

// The output list is replaced only on success; a failed read leaves it untouched.
bool ReadMenuTemplate(const void* data, size_t size, std::vector<MenuTemplateItem>* items) {
  const BYTE* p = static_cast<const BYTE*>(data);
  if (!p || !items || size < 4) return false;
  const WORD version = Le16(p), header = Le16(p + 2);
  if (version != 0 || header > size - 4) return false;
  // The header field counts extra bytes after the first four, and the items start beyond them.
  size_t at = 4 + header;
  std::vector<MenuTemplateItem> out;
  if (!MenuLevel(p, size, &at, 0, &out)) return false;
  *items = std::move(out);
  return true;
}

}  // namespace plat::ui

using namespace plat::ui;

HBITMAP LoadBitmapW(HINSTANCE inst, LPCWSTR name) {
  const BYTE* p = nullptr;
  size_t size = 0;
  if (!name || !ResourceBytes(inst, name, RT_BITMAP, &p, &size)) return nullptr;
  return BitmapFromPackedDib(p, size);
}

// The requested cx and cy are ignored, so images keep their stored size.
HANDLE LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  (void)cx;
  (void)cy;
  if (!name) return nullptr;
  if (type == IMAGE_BITMAP && (flags & LR_LOADFROMFILE)) {
    if (IS_INTRESOURCE(name)) return nullptr;
    HANDLE f = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    const DWORD size = GetFileSize(f, nullptr);
    std::vector<BYTE> file;
    DWORD got = 0;
    // The lower bound covers the 14-byte file header plus a basic info header, 54 bytes, so the
    // fixed-offset reads below stay inside the buffer.
    bool ok = size != INVALID_FILE_SIZE && size >= 14 + sizeof(BITMAPINFOHEADER) && size <= (64u << 20);
    if (ok) {
      file.resize(size);
      ok = ReadFile(f, file.data(), size, &got, nullptr) && got == size;
    }
    CloseHandle(f);
    if (!ok || file[0] != 'B' || file[1] != 'M') return nullptr;
    // The pixels start at the file header's offset; the packed form has no gap.
    const uint32_t off = Le32(&file[10]), hsize = Le32(&file[14]);
    if (hsize > size - 14 || off < 14 + hsize || off > size) return nullptr;
    int colors = 0;
    size_t bitsAt = 0, bitsSize = 0;
    if (!CheckDib(&file[14], size - 14, &colors, &bitsAt, &bitsSize, false)) return nullptr;
    const size_t table = bitsAt - hsize;  // colours and masks after the header
    // CheckDib assumed pixels right after the table, so the range at the file's real offset needs
    // its own check.
    if (off < 14 + hsize + table || size - off < bitsSize) return nullptr;
    std::vector<BYTE> packed(file.begin() + 14, file.begin() + 14 + hsize + table);
    packed.insert(packed.end(), file.begin() + off, file.begin() + off + bitsSize);
    return BitmapFromPackedDib(packed.data(), packed.size());
  }
  if (type == IMAGE_BITMAP) return LoadBitmapW(inst, name);
  if (type == IMAGE_ICON) {
    // The group's first image must be there and sound.
    const BYTE* g = nullptr;
    size_t gs = 0;
    if (!ResourceBytes(inst, name, RT_GROUP_ICON, &g, &gs)) return nullptr;
    if (gs < 6 || Le16(g) != 0 || Le16(g + 2) != 1) return nullptr;
    const WORD count = Le16(g + 4);
    if (count == 0 || (gs - 6) / 14 < count) return nullptr;
    const BYTE* e = g + 6;
    const uint32_t bytes = Le32(e + 8);
    const WORD imageId = Le16(e + 12);
    const BYTE* img = nullptr;
    size_t is = 0;
    if (!ResourceBytes(inst, MAKEINTRESOURCEW(imageId), RT_ICON, &img, &is) || is != bytes) return nullptr;
    int colors = 0;
    size_t bitsAt = 0, bitsSize = 0;
    if (!CheckDib(img, is, &colors, &bitsAt, &bitsSize, true)) return nullptr;
    const int w = int(Le32(img + 4)), h = int(Le32(img + 8)) / 2;
    // The mask has one bit per pixel with rows padded to 4 bytes: 32 by 32 takes 128 bytes.
    const size_t mask = ((size_t(w) + 31) / 32) * 4 * size_t(h);
    if (is - bitsAt - bitsSize < mask) return nullptr;
    // A size byte of 0 in the group entry stands for 256.
    if ((e[0] ? e[0] : 256) != w || (e[1] ? e[1] : 256) != h) return nullptr;
    return LoadIconW(inst, name);
  }
  return nullptr;
}

HACCEL LoadAcceleratorsW(HINSTANCE inst, LPCWSTR name) {
  const BYTE* p = nullptr;
  size_t size = 0;
  if (!name || !ResourceBytes(inst, name, MAKEINTRESOURCEW(9), &p, &size)) return nullptr;
  if (size < 8 || size % 8) return nullptr;
  AccelTable t;
  for (size_t at = 0; at < size; at += 8) {
    const WORD flags = Le16(p + at);
    t.entries.push_back({WORD(flags & 0x7F), Le16(p + at + 2), Le16(p + at + 4)});
    if (flags & 0x80) break;
  }
  // Stored flags have lost the 0x80 end mark, so it is read again from the raw bytes of the last
  // entry taken.
  if (!(Le16(p + (t.entries.size() - 1) * 8) & 0x80)) return nullptr;  // no last entry
  std::lock_guard lock(g_accelMu);
  const UINT_PTR h = g_nextAccel;
  g_nextAccel += 4;
  // The handle is a map key, not a pointer. Each load makes a new one, which stays until
  // DestroyAcceleratorTable erases it.
  g_accels[h] = std::move(t);
  return reinterpret_cast<HACCEL>(h);
}

BOOL DestroyAcceleratorTable(HACCEL accel) {
  std::lock_guard lock(g_accelMu);
  return g_accels.erase(reinterpret_cast<UINT_PTR>(accel)) ? TRUE : FALSE;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL accel, LPMSG msg) {
  if (!hwnd || !msg) return 0;
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  if (!key && msg->message != WM_CHAR) return 0;
  WORD cmd = 0;
  bool found = false;
  {
    std::lock_guard lock(g_accelMu);
    auto it = g_accels.find(reinterpret_cast<UINT_PTR>(accel));
    if (it == g_accels.end()) return 0;
    const WORD mods = WORD(((GetKeyState(VK_SHIFT) & 0x8000) ? FSHIFT : 0) |
                           ((GetKeyState(VK_CONTROL) & 0x8000) ? FCONTROL : 0) |
                           ((GetKeyState(VK_MENU) & 0x8000) ? FALT : 0));
    for (const auto& e : it->second.entries) {
      const bool virt = e[0] & FVIRTKEY;
      // Key-down messages match only virtual-key entries, and WM_CHAR only character entries.
      if (virt != key || e[1] != WORD(msg->wParam)) continue;
      // Modifiers must match exactly: an entry for Ctrl+S doesn't fire on Ctrl+Shift+S. Character
      // entries skip this test.
      if (virt && (e[0] & (FSHIFT | FCONTROL | FALT)) != mods) continue;
      cmd = e[2];
      found = true;
      break;
    }
  }
  if (!found) return 0;
  // Sent after the lock is released, because the handler may load or destroy a table and the mutex
  // isn't recursive. The 1 in the high word marks the command as coming from an accelerator.
  SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
  return 1;
}
