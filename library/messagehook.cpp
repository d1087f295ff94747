/*
 * Keeps an ordered list of hooks and offers keyboard and mouse messages to them until one claims
 * the message. Entries stay packed from index 0, and the order of registration decides who is
 * asked first. A separate helper invalidates a window area and can have it repainted at once.
 */
#include "library/messagehook.h"

#include "platform/ui.h"

DWORD g_immediateRedraw = 0;

namespace {

MessageHookEntry g_hooks[MAX_MESSAGE_HOOKS];
int g_hookCount = 0;

// Compares param too, so one function registered with two params counts as two hooks.
bool Registered(const MessageHookEntry& e) {
  for (int i = 0; i < g_hookCount; ++i)
    if (g_hooks[i].function == e.function && g_hooks[i].param == e.param) return true;
  return false;
}

}  // namespace

BOOL RedrawRect(HWND hwnd, const RECT* rect, BOOL erase) {
  BOOL r = InvalidateRect(hwnd, rect, erase);
  // UpdateWindow sends the paint message directly, past the queue.
  if (g_immediateRedraw & 1) UpdateWindow(hwnd);
  return r;
}

void AddMessageHook(MessageHookFn function, DWORD param) {
  if (g_hookCount >= MAX_MESSAGE_HOOKS) return;
  g_hooks[g_hookCount++] = MessageHookEntry{function, param};
}

void RemoveMessageHook(MessageHookFn function) {
  if (!function) {
    g_hookCount = 0;
    return;
  }
  for (int i = 0; i < g_hookCount; ++i) {
    // Matches by function alone; the param plays no part in removal.
    if (g_hooks[i].function != function) continue;
    for (int k = i + 1; k < g_hookCount; ++k) g_hooks[k - 1] = g_hooks[k];
    --g_hookCount;
    return;
  }
}

int DispatchMessageHooks(MSG* msg) {
  if (!msg) return 0;
  UINT m = msg->message;
  bool key = m >= 0x100 && m <= 0x108;
  bool mouse = m >= 0x200 && m <= 0x20A;
  if (!key && !mouse) return 0;
  // Hooks may add or remove hooks while they run: walk a copy, and skip an
  // entry that is gone by the time its turn comes.
  MessageHookEntry snapshot[MAX_MESSAGE_HOOKS];
  int count = g_hookCount;
  for (int i = 0; i < count; ++i) snapshot[i] = g_hooks[i];
  for (int i = 0; i < count; ++i) {
    if (!snapshot[i].function || !Registered(snapshot[i])) continue;
    if (snapshot[i].function(msg, snapshot[i].param)) return 1;
  }
  return 0;
}

int MessageHookCount() { return g_hookCount; }

MessageHookEntry MessageHookAt(int index) {
  if (index < 0 || index >= g_hookCount) return MessageHookEntry{nullptr, 0};
  return g_hooks[index];
}
