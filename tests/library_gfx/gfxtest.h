// Helpers of the graphics library tests.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

// A message box shown by the code under test.
struct Box {
  std::string title;
  std::string text;
  // The library's error text "[line]:message\n" carries this message.
  bool Says(const std::string& message) const;
};

// The boxes shown since the last call, oldest first.
std::vector<Box> TakeBoxes();

// A memory DC holding a 24-bit DIB section of w x h filled with a colour.
struct DibCanvas {
  DibCanvas(int w, int h, COLORREF fill);
  ~DibCanvas();
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Dispatches every waiting message (paints included).
void PumpUntilIdle();

// Points the device root at a fresh folder under $OX_TEST_TMP.
void UseTempDeviceRoot();
