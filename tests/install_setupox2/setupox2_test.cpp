// The device setup library as the setup engine calls it: install does
// nothing; removal asks and, on Yes, deletes the game's data only.
#include "platform/desktop/drivers.h"
#include "platform/testing.h"
#include "tests/desktop_platform/desktop_fixture.h"
#include "tests/install_ox2inst/game_key.h"

namespace {
// Loads the setup library through the platform's install and uninstall drivers, and finally
// through the engine program, then looks at which files and registry values are left. SetUp plants
// two groups: data that removal must delete, and files and values that must survive it. Tests of
// removal queue the answer to the question box before the driver runs, because the box comes up
// during that call. ExpectKept is the shared check that the second group is intact.
const char16_t* const kUserValues[] = {u"UDHS", u"UDLH", u"UDSTUT", u"UDST", u"NetworkUser"};
const char16_t* const kKeptValues[] = {u"InstallDir", u"VER", u"Sound", u"Screen"};
const char* const kData[] = {"Darudir/1.gam", "Darudir/4.gam", "Darudir/golfscore.sco", "Darudir/Pebble.sco",
                             "Darudir/Pebble.crs"};
// Extra/2.gam and Other/3.gam have the extension of deleted data but lie in a subfolder and in
// another folder, so a removal that recursed or strayed from the install folder would fail here.
const char* const kKeptFiles[] = {"Darudir/ostrilan2.exe", "Darudir/control.bmc", "Darudir/tex8s.pkb",
                                  "Darudir/odata.bno", "Darudir/tutor.txt", "Darudir/Extra/2.gam",
                                  "Other/3.gam"};
}  // namespace

class SetupOx2 : public DesktopRoots {
 protected:
  // Also called directly by the Yes test, which needs the deleted files and values back for each
  // folder spelling.
  void SetUp() override {
    DesktopRoots::SetUp();
    plat::testing::Begin();
    plat::SetLibraryDir(OX_INSTALL_LIBRARY_DIR);
    for (const char* f : kData) Put(f, "data");
    for (const char* f : kKeptFiles) Put(f, "kept");
    WithGameKey([](HKEY k) {
      // The same four bytes go into every value, since the tests ask only whether a value exists,
      // not what it holds.
      const BYTE one[4] = {1, 0, 0, 0};
      for (const char16_t* v : kUserValues) RegSetValueExW(k, v, 0, REG_BINARY, one, 4);
      for (const char16_t* v : kKeptValues) RegSetValueExW(k, v, 0, REG_BINARY, one, 4);
    });
  }
  void TearDown() override {
    plat::SetLibraryDir("");
    DesktopRoots::TearDown();
  }
  void ExpectKept() {
    for (const char* f : kKeptFiles) EXPECT_TRUE(Exists(f)) << f;
    for (const char16_t* v : kKeptValues) EXPECT_TRUE(HasGameValue(v)) << plat::Utf16ToUtf8(v);
  }
};

TEST_F(SetupOx2, InstallEntryPointsDoNothing) {
  auto run = plat::drivers::RunInstall("setupox2", u"\\Darudir");
  // The codes below mean something only if the library was loaded, so a failed load ends the test
  // with the driver's error.
  ASSERT_TRUE(run.loaded) << run.error;
  EXPECT_EQ(run.initCode, codeINSTALL_INIT_CONTINUE);
  EXPECT_EQ(run.exitCode, codeINSTALL_EXIT_DONE);
  for (const char* f : kData) EXPECT_TRUE(Exists(f)) << f;
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
}

TEST_F(SetupOx2, RemovalAnsweredYesDeletesTheGameDataOnly) {
  // The folder may end in a backslash or differ in case from the Darudir that SetUp creates; all
  // three spellings must reach the same files.
  for (std::u16string folder : {u"\\Darudir", u"\\Darudir\\", u"\\darudir"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(folder));
    SetUp();
    plat::testing::AnswerMessageBoxes({IDYES});
    auto run = plat::drivers::RunUninstall("setupox2", folder.c_str());
    ASSERT_TRUE(run.loaded) << run.error;
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(run.initCode, codeUNINSTALL_INIT_CONTINUE);
    EXPECT_EQ(run.exitCode, codeUNINSTALL_EXIT_DONE);
    for (const char* f : kData) EXPECT_FALSE(Exists(f)) << f;
    for (const char16_t* v : kUserValues) EXPECT_FALSE(HasGameValue(v)) << plat::Utf16ToUtf8(v);
    ExpectKept();
    auto boxes = plat::testing::MessageBoxes();
    // One box on every pass: the question is asked once per removal, and boxes from the pass
    // before are not carried over.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Delete game data ?");
    EXPECT_EQ(boxes[0].caption, u"Ulmex");
    // The mask keeps only the button set, so icon and default-button flags are not compared.
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    TearDown();
  }
  SetUp();  // for the fixture's own TearDown
}

TEST_F(SetupOx2, RemovalAnsweredNoCancelsAndTouchesNothing) {
  plat::testing::AnswerMessageBoxes({IDNO});
  auto run = plat::drivers::RunUninstall("setupox2", u"\\Darudir");
  ASSERT_TRUE(run.loaded);
  EXPECT_TRUE(run.cancelled);
  // The answer takes effect in the init step, before anything is deleted, which is why the data
  // files and user values are all still there.
  EXPECT_EQ(run.initCode, codeUNINSTALL_INIT_CANCEL);
  EXPECT_EQ(run.exitCode, -1);
  for (const char* f : kData) EXPECT_TRUE(Exists(f)) << f;
  for (const char16_t* v : kUserValues) EXPECT_TRUE(HasGameValue(v));
  ExpectKept();
}

TEST_F(SetupOx2, OverLongFolderDeletesNoFilesButTheValues) {
  for (size_t length : {size_t(250), size_t(259), size_t(260), size_t(1000)}) {
    SCOPED_TRACE(length);
    std::u16string folder = u"\\Darudir\\" + std::u16string(length, u'a');
    plat::testing::AnswerMessageBoxes({IDYES});
    auto run = plat::drivers::RunUninstall("setupox2", folder.c_str());
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(run.exitCode, codeUNINSTALL_EXIT_DONE);
    for (const char* f : kData) EXPECT_TRUE(Exists(f)) << f;
    for (const char16_t* v : kUserValues) EXPECT_FALSE(HasGameValue(v));
    ExpectKept();
  }
}

TEST_F(SetupOx2, SetupEngineProgramRunsTheLibrary) {
  // The engine program on the same device root; its box takes the default button (Yes).
  std::string cmd = std::string(OX_SETUP_ENGINE) + " --device-root='" + root_ + "' --library-dir='" +
                    OX_INSTALL_LIBRARY_DIR + "' ";
  // Returns the exit code of the program. Its output is dropped, but its error stream still
  // reaches the test log.
  auto run = [&](const std::string& args) { return WEXITSTATUS(std::system((cmd + args + " >/dev/null").c_str())); };
  EXPECT_EQ(run("install"), 0);
  for (const char* f : kData) EXPECT_TRUE(Exists(f)) << f;
  // The single quotes keep the shell from taking the backslash as an escape.
  EXPECT_EQ(run("uninstall --folder='\\Darudir'"), 0);
  for (const char* f : kData) EXPECT_FALSE(Exists(f)) << f;
  ExpectKept();
}
