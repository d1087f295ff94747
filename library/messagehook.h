// Redraw and the message-hook list: up to 8 functions that see the key and
// mouse messages of the game's message loops before they are translated and
// dispatched.
#pragma once

#include "platform/base.h"

struct MSG;

// Bit 0: RedrawRect repaints at once. Set once the bitmap banks are loaded.
extern DWORD g_immediateRedraw;

// Invalidates rect (NULL: the whole window) and, with g_immediateRedraw bit 0,
// updates the window at once; returns InvalidateRect's result.
BOOL RedrawRect(HWND hwnd, const RECT* rect, BOOL erase);

typedef int (*MessageHookFn)(MSG* msg, DWORD param);
struct MessageHookEntry {
  MessageHookFn function;
  DWORD param;
};
constexpr int MAX_MESSAGE_HOOKS = 8;

// Appends a hook; ignored when 8 are registered.
void AddMessageHook(MessageHookFn function, DWORD param);
// Removes the first entry of function (NULL: all); later entries move down.
void RemoveMessageHook(MessageHookFn function);
// Offers a key (0x100-0x108) or mouse (0x200-0x20A) message to the hooks in
// order until one answers nonzero: 1 then, else 0. A hook removed by another
// during the call is not called; one added is called from the next message on.
int DispatchMessageHooks(MSG* msg);

// The registered hooks, in order (for the loops' callers and tests).
int MessageHookCount();
MessageHookEntry MessageHookAt(int index);
