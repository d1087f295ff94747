// The library's desktop build: 8-bit paths and names, device files through the
// Remote API ("ce:" streams), and no error boxes. The rest of the library is
// the same code as on the handheld.
#pragma once

#include "library/maskedbitmap.h"
#include "library/mmfile.h"
#include "platform/desktop/desktop.h"

// Opens a desktop file (an 8-bit desktop path), or with "ce:" in the mode a
// device file through the Remote API (a device path of at most 127
// characters). The other mode letters are those of the UTF-16 mmopen; a "c"
// not followed by "e:" fails the open. A device stream is marked MMF_DEVICE
// and holds its bytes from the open on (read), or writes its file when closed.
MMFILE* mmopen(LPCSTR path, const char* mode);

// The turned-screen font with an 8-bit face name.
HFONT RotCreateFont(LPCSTR face, int height, int weight, BOOL italic, int orientation);

// A resource stream with an 8-bit name and type (FindResourceA).
MMFILE* mmopenres(HINSTANCE instance, LPCSTR name, LPCSTR type);

// Bitmap objects with 8-bit texts and resource names (a number passes as it is).
int BitmapCreateText(CPlainBitmap* bitmap, LPCSTR text, HDC hdc, HFONT font, COLORREF textColour,
                     COLORREF backColour);
int BitmapLoadResource(CPlainBitmap* bitmap, HINSTANCE instance, LPCSTR name);
int BitmapLoadResources(CMaskedBitmap* bitmap, HINSTANCE instance, LPCSTR imageName, LPCSTR maskName);

// Switches the library's error boxes off, as the desktop programs want; the
// 8-bit calls above do it on their first use too.
void DesktopLibraryInit();
