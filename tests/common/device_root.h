// A fresh device root for each test, under $OX_TEST_TMP (or /tmp).
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base.h"

// A new empty folder named PREFIX-XXXXXX under $OX_TEST_TMP (or /tmp); empty on failure.
inline std::string NewTestDir(const std::string& prefix) {
  const char* base = std::getenv("OX_TEST_TMP");
  std::string dir = base && *base ? base : "/tmp";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::string tmpl = dir + "/" + prefix + "-XXXXXX";
  return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

class DeviceRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = NewTestDir("root");
    ASSERT_FALSE(root_.empty());
    plat::SetDeviceRoot(root_);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  // Writes a host file below the root (folders made as needed).
  void Put(const std::string& rel, const std::string& bytes) {
    for (size_t i = 0; i < rel.size(); ++i)
      if (rel[i] == '/') ::mkdir((root_ + "/" + rel.substr(0, i)).c_str(), 0777);
    std::ofstream(root_ + "/" + rel, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) {
    std::ifstream in(root_ + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) {
    struct stat st;
    return ::stat((root_ + "/" + rel).c_str(), &st) == 0;
  }
  // Open file descriptors of the process: a reader that leaves a file open shows here.
  static int OpenFiles() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
      while (::readdir(d)) ++n;
      ::closedir(d);
    }
    return n;
  }

  std::string root_;
};
