// The library's desktop entry points over the shared code.
#include "library/desktop/desktoplib.h"

#include <cstring>
#include <string>

#include "library/criticalerror.h"
#include "library/rotation.h"
#include "platform/base/internal.h"

using plat::WideName;

namespace {
constexpr size_t kDevicePathMax = 127;  // the device path buffer holds 128 characters

// Takes "ce:" out of a mode; false when a "c" is not followed by "e:".
bool SplitDeviceMode(const char* mode, std::string* rest, bool* device) {
  *device = false;
  rest->clear();
  // "rce:b" yields the rest "rb" with device set. The short-circuit test stops at the terminator,
  // so a mode ending in "c" is not read past its end.
  for (const char* p = mode; *p; ++p) {
    if (*p == 'c') {
      if (p[1] != 'e' || p[2] != ':') return false;
      *device = true;
      // Skips "e:"; the loop's own step covers the "c".
      p += 2;
    } else {
      rest->push_back(*p);
    }
  }
  return true;
}
}  // namespace

void DesktopLibraryInit() { CriticalErrorSetSilent(TRUE); }

MMFILE* mmopen(LPCSTR path, const char* mode) {
  DesktopLibraryInit();
  if (!mode) return nullptr;
  std::string rest;
  bool device = false;
  if (!SplitDeviceMode(mode, &rest, &device)) return nullptr;
  if (device) {
    // A longer path would not fit the device path buffer: refused, never cut.
    if (path && std::strlen(path) > kDevicePathMax) return nullptr;
    // Tested before any device call, so an unconnected device fails the open at once.
    if (!plat::rapi::Reachable()) return nullptr;
    std::u16string wide = plat::AnsiToWide(path);
    // The scope object lives until the return, so the open below runs within it.
    plat::detail::ScopedFileRoot scope(plat::DeviceRoot());
    // The UTF-16 argument selects the other mmopen overload, so this does not recurse. A NULL path
    // is passed on as NULL, not as an empty string.
    MMFILE* s = ::mmopen(path ? wide.c_str() : nullptr, rest.c_str());
    if (s) s->flags |= MMF_DEVICE;
    return s;
  }
  std::u16string dev;
  // A path that cannot be converted fails here, before any file is touched.
  if (path && !plat::DesktopPathToDevicePath(path, &dev)) return nullptr;
  plat::detail::ScopedFileRoot scope(plat::DesktopRoot());
  return ::mmopen(path ? dev.c_str() : nullptr, rest.c_str());
}

HFONT RotCreateFont(LPCSTR face, int height, int weight, BOOL italic, int orientation) {
  std::u16string wide = plat::AnsiToWide(face);
  // The face stays NULL when none was given, so the shared function can tell that from an empty
  // name.
  return ::RotCreateFont(face ? wide.c_str() : nullptr, height, weight, italic, orientation);
}

MMFILE* mmopenres(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  DesktopLibraryInit();
  // The WideName temporaries last until the end of the full expression, so their pointers hold for
  // the whole call but must not be kept in a variable.
  return ::mmopenres(instance, WideName(name).get(), WideName(type).get());
}

int BitmapCreateText(CPlainBitmap* bitmap, LPCSTR text, HDC hdc, HFONT font, COLORREF textColour,
                     COLORREF backColour) {
  DesktopLibraryInit();
  if (!bitmap) return 0;
  std::u16string w = plat::AnsiToWide(text);
  return bitmap->CreateText(text ? w.c_str() : nullptr, hdc, font, textColour, backColour);
}

int BitmapLoadResource(CPlainBitmap* bitmap, HINSTANCE instance, LPCSTR name) {
  DesktopLibraryInit();
  return bitmap ? bitmap->LoadResource(instance, WideName(name).get()) : 0;
}

int BitmapLoadResources(CMaskedBitmap* bitmap, HINSTANCE instance, LPCSTR imageName, LPCSTR maskName) {
  DesktopLibraryInit();
  return bitmap ? bitmap->LoadResources(instance, WideName(imageName).get(), WideName(maskName).get()) : 0;
}
