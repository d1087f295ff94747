// The Course Manager program on the headless screen: our course files on
// the desktop and on a device in the cradle, the install library, and a
// started program whose first connection has been made.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstdio>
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

// Starts the program as with that command line; the frame, or NULL.
inline CMainFrame* LaunchHarblin(std::unique_ptr<CHarblinApp>* app, const char* args) {
  std::vector<std::string> argv = {"harblin"};
  if (*args) argv.push_back(args);
  std::vector<char*> ptrs;
  for (std::string& s : argv) ptrs.push_back(s.data());
  plat::SetCommandLine(int(ptrs.size()), ptrs.data());
  *app = std::make_unique<CHarblinApp>();
  if (!AfxWinInit((HINSTANCE)GetModuleHandleW(u"harblin"), u"") || !(*app)->InitInstance()) return nullptr;
  return dynamic_cast<CMainFrame*>((*app)->m_pMainWnd);
}

// The course items as listed.
inline std::vector<CourseItemIterator> ListedCourses() {
  std::vector<CourseItemIterator> out;
  CourseItemIterator it;
  BeginCourseItemScan(&it);
  while (NextCourseItem(&it)) out.push_back(it);
  return out;
}

// Saves the screen after the repaints.
inline void SaveShot(const char* name) {
  plat::testing::RunFor(200);
  std::string path = plat::testing::TempDir() + "/" + name;
  ASSERT_TRUE(plat::testing::SavePng(path));
  std::printf("screenshot %s\n", path.c_str());
}

// Closes the program's window and lets go of it.
inline void CloseHarblin(std::unique_ptr<CHarblinApp>* app) {
  if (*app && (*app)->m_pMainWnd) (*app)->m_pMainWnd->DestroyWindow();
  plat::testing::RunFor(10);
  app->reset();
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
    frame_ = LaunchHarblin(&app_, args);
    ASSERT_NE(frame_, nullptr);
    plat::testing::RunUntil([&] { return frame_->m_connected != 0; }, 8000);
    plat::testing::RunFor(100);
  }
  void TearDown() override {
    CloseHarblin(&app_);
    plat::SetLibraryDir("");
    CourseManagerRoots::TearDown();
  }
  void Shot(const char* name) { SaveShot(name); }
  std::vector<CourseItemIterator> Items() { return ListedCourses(); }

  std::vector<std::string> courses_;
  std::unique_ptr<CHarblinApp> app_;
  CMainFrame* frame_ = nullptr;
};

}  // namespace harblin_test
