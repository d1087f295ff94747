/*
 * Gives the graphics tests a canvas to draw on, and access to message boxes, waiting messages and
 * a device folder through the platform's testing layer. A listener installed at start-up resets
 * that layer before each test, so a test reads boxes from its own run.
 */
#include "tests/library_gfx/gfxtest.h"

#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "platform/base.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

// The first "]:" ends the prefix and the rest must match up to the newline: "[12]:Bad\n" says
// "Bad" but not "Ba".
bool Box::Says(const std::string& message) const {
  const size_t close = text.find("]:");
  return !text.empty() && text[0] == '[' && close != std::string::npos && text.substr(close + 2) == message + "\n";
}

DibCanvas::DibCanvas(int w, int h, COLORREF fill) {
  BITMAPINFO bmi;
  std::memset(&bmi, 0, sizeof bmi);
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  dc = CreateCompatibleDC(NULL);
  bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  old = SelectObject(dc, bitmap);
  RECT r{0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

DibCanvas::~DibCanvas() {
  // A bitmap can't be deleted while a DC holds it, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

std::vector<Box> TakeBoxes() {
  std::vector<Box> boxes;
  for (const plat::testing::MessageBoxSeen& seen : plat::testing::MessageBoxes())
    boxes.push_back({plat::Utf16ToUtf8(seen.caption), plat::Utf16ToUtf8(seen.text)});
  plat::testing::ClearMessageBoxes();
  return boxes;
}

void PumpUntilIdle() { plat::testing::RunUntilIdle(); }

void UseTempDeviceRoot() {
  // A folder of this process alone: tests run side by side under one temporary folder.
  std::string dir = plat::testing::TempDir() + "/device-XXXXXX";
  // mkdtemp writes the chosen name over the X's in dir.
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  plat::SetDeviceRoot(dir);
}

namespace {
// Every test starts on a fresh harness: driven clock at 0, no boxes recorded.
class BeginEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { plat::testing::Begin(); }
};
// Runs before main; gtest then owns the listener.
const bool g_listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new BeginEachTest);
  return true;
}();
}  // namespace
