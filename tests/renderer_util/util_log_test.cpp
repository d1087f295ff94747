// The log file and trace lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "renderer/util.h"
#include "tests/common/device_root.h"

namespace {

// Writes a log through a data folder set up under a fresh test root, then compares the whole file
// byte for byte. The folder has to be set before the first write. A hook stores the latest text
// here, and since the hook and the trace flags are global, both are cleared before the file is
// read.
std::string g_lastHooked;

TEST(UtilLog, NewLogAndTraceLines) {
  const std::string root = NewTestDir("utillog");
  ASSERT_FALSE(root.empty());
  plat::SetDeviceRoot(root);
  ASSERT_EQ(UtilSetDataDir(u"\\"), 1);

  g_LogHook = [](const char* text) { g_lastHooked = text; };
  UtilLogWrite("stale");
  UtilLogNew();  // starts the file afresh
  g_TraceFlags[0] = 1;
  UtilTrace("abc", "hole %d", 3);
  UtilTrace("eightchr", "x");
  UtilTrace("sixteen-chars-ok", "y");
  UtilTrace(nullptr, "z");
  UtilTraceId(7, "id", "%s", "w");
  EXPECT_EQ(g_TraceId, -1);
  g_TraceFlags[1] = 1;  // no file
  UtilTrace("abc", "not written");
  g_TraceFlags[0] = g_TraceFlags[1] = 0;
  UtilTrace("abc", "trace off");
  g_LogHook = nullptr;
  EXPECT_EQ(g_lastHooked, "id\t\tw");

  std::ifstream in(root + "/log.txt", std::ios::binary);
  std::string log(std::istreambuf_iterator<char>(in), {});
  std::string dashes(54, '-');
  // Tags shorter than eight characters get two tabs, eight get one, and sixteen fill the column.
  EXPECT_EQ(log, dashes + "\r\nNew Log Started .....\r\n" + dashes +
                     "\r\nabc\t\thole 3\r\neightchr\tx\r\nsixteen-chars-oky\r\n\t\tz\r\nid\t\tw\r\n");
  EXPECT_EQ(UtilLogSetFlag(5), 0);
  EXPECT_EQ(UtilLogSetFlag(0), 5);
  std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
