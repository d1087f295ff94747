// Small pieces the networked play screens share: 8-bit and UTF-16 text
// copies, the checked pop of a received message and the hand-back of a
// screen to the main window.
#pragma once

#include <cstddef>

#include "net/netclient.h"

// Copies at most max characters (and fewer when out is short), always terminated.
inline void NetWidenText(WCHAR* out, size_t n, const char* text, size_t max) {
  size_t i = 0;
  for (; text && i < max && text[i] && i + 1 < n; ++i) out[i] = WCHAR(static_cast<unsigned char>(text[i]));
  out[i] = 0;
}
inline void NetNarrowText(char* out, size_t n, const WCHAR* text, size_t max) {
  size_t i = 0;
  for (; text && i < max && text[i] && i + 1 < n; ++i) out[i] = text[i] < 0x100 ? char(text[i]) : '?';
  out[i] = 0;
}

// The oldest received message, popped, when it is well formed; NULL when
// none is queued. A malformed one is popped and reported as *bad.
const NetPacketHeader* NetPopMessage(CNetConnection& connection, NetMessage* out, bool* bad);

// Pops up to n queued messages while window lives and hands each well-formed one to
// handle(msg, header); handle returns false to stop.
template <class Handle>
void NetForEachMessage(HWND window, WPARAM n, Handle handle) {
  for (WPARAM i = 0; i < n && IsWindow(window); ++i) {
    NetMessage msg;
    bool bad = false;
    const NetPacketHeader* m = NetPopMessage(g_netClient, &msg, &bad);
    if (!m) break;
    if (bad) continue;
    if (!handle(msg, m)) break;
  }
}

// Tells the main window the screen is gone, posts the next command and
// destroys the screen.
void NetCloseScreen(HWND screen, WPARAM command);
