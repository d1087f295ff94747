// The Course Manager program on the headless screen: our course files on
// the desktop and on a device in the cradle, the install library, and a
// started program whose first connection has been made.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "coursemanager/coursesync.h"
#include "coursemanager/devicelink.h"
#include "coursemanager/harblin.h"
#include "platform/testing.h"
#include "tests/coursemanager/cm_fixture.h"

namespace harblin_test {
using namespace harblin;

inline std::vector<std::string> CourseFiles() {
  std::vector<std::string> names;
  if (DIR* d = opendir(OX_COURSE_DIR)) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".crs") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Harblin : public CourseManagerRoots {
 protected:
  void SetUp() override {
    CourseManagerRoots::SetUp();
    courses_ = CourseFiles();
    ASSERT_GE(courses_.size(), 2u);
    plat::SetLibraryDir(OX_INSTALL_LIBRARY_DIR);
    plat::screen::SetSize(kDesktopTestScreenWidth, kDesktopTestScreenHeight);
    plat::testing::Begin();
    // The desktop install: the course folder with every course but the last.
    for (size_t i = 0; i + 1 < courses_.size(); ++i)
      PutDesk("c/Courses/" + courses_[i], ReadHost(std::string(OX_COURSE_DIR) + "/" + courses_[i]));
    const char dir[] = "C:\\Courses";
    ASSERT_EQ(DesktopRegWrite(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, CM_DESKTOP_DIR_VALUE, REG_SZ,
                              reinterpret_cast<const BYTE*>(dir), sizeof(dir)), 1);
    // The game on the device, with the first and the last course.
    Put("Games/ostrilan2.exe", "program");
    Put("Games/" + courses_[0], ReadHost(std::string(OX_COURSE_DIR) + "/" + courses_[0]));
    Put("Games/" + courses_.back(), ReadHost(std::string(OX_COURSE_DIR) + "/" + courses_.back()));
    DevWrite(CM_GAME_DIR_VALUE, REG_SZ, "\\Games", 0);
    plat::rapi::SetStoreSize(16 * 1024 * 1024);
  }
  void Start(const char* args = "") {
    std::vector<std::string> argv = {"harblin"};
    if (*args) argv.push_back(args);
    std::vector<char*> ptrs;
    for (std::string& s : argv) ptrs.push_back(s.data());
    plat::SetCommandLine(int(ptrs.size()), ptrs.data());
    app_ = std::make_unique<CHarblinApp>();
    ASSERT_TRUE(AfxWinInit((HINSTANCE)GetModuleHandleW(u"harblin"), u""));
    ASSERT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    plat::testing::RunUntil([&] { return frame_->m_connected != 0; }, 8000);
    plat::testing::RunFor(100);
  }
  void TearDown() override {
    if (app_ && app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
    plat::testing::RunFor(10);
    app_.reset();
    plat::SetLibraryDir("");
    CourseManagerRoots::TearDown();
  }
  void Shot(const char* name) {
    plat::testing::RunFor(100);  // the repaints
    std::string path = plat::testing::TempDir() + "/" + name;
    ASSERT_TRUE(plat::testing::SavePng(path));
    std::printf("screenshot %s\n", path.c_str());
  }
  std::vector<CourseItemIterator> Items() {
    std::vector<CourseItemIterator> out;
    CourseItemIterator it;
    BeginCourseItemScan(&it);
    while (NextCourseItem(&it)) out.push_back(it);
    return out;
  }

  std::vector<std::string> courses_;
  std::unique_ptr<CHarblinApp> app_;
  CMainFrame* frame_ = nullptr;
};

}  // namespace harblin_test
