// The score card, its saved form, player ranking, and the course records read
// from course files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/recordpack.h"
#include "platform/testing.h"
#include "platform/ui.h"
#include "shell/scorecard.h"
#include "tests/shell_records/device_root.h"
#include "tools/gfxlib/bmpwrite.h"
#include "tools/packlib/packlib.h"

namespace {

using packlib::Bytes;

// Checks the score card and the course reader against bytes built in memory. Utf16, U32s and Cat
// make little-endian record bodies, Course::Write packs them into a file in the device root, and
// CourseLoad or CourseReadInfo then reads that file back. The ScoreCard fixture clears the global
// card before each test. The current course is also global but is not cleared, so a test that
// expects it unchanged first loads a good one.
Bytes Utf16(const std::u16string& s, bool terminate = true) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  if (terminate) b.insert(b.end(), {0, 0});
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Lowest byte first: 0x00051234 becomes 34 12 05 00.
Bytes U32s(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}

class ScoreCard : public ShellRoot {
 protected:
  void SetUp() override {
    ShellRoot::SetUp();
    std::memset(&g_scoreCard, 0, sizeof(g_scoreCard));
  }
};

TEST(ScoreCardLayout, FieldOffsets) {
  // The offsets add up from the parts: 18 pars of 4 bytes make 72, 4 types more make 88, and in a
  // player 16 name units take 32 bytes and 18 strokes bring it to 104.
  EXPECT_EQ(offsetof(ScoreCardInfo, playerType), 72u);
  EXPECT_EQ(offsetof(ScoreCardInfo, players), 88u);
  EXPECT_EQ(offsetof(ScoreCardPlayer, strokes), 32u);
  EXPECT_EQ(offsetof(ScoreCardPlayer, golfer), 104u);
  const int table[4][3] = {{2, 3, 2}, {2, 2, 2}, {3, 1, 1}, {1, 1, 3}};
  for (int g = 0; g < 4; ++g) {
    const GolferInfo* info = GolferInfoGet(g);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->power, table[g][0]);
    EXPECT_EQ(info->second, table[g][1]);
    EXPECT_EQ(info->swingLevel, table[g][2]);
    // The index and the table entry must convert both ways, since the saved form holds the index.
    EXPECT_EQ(ScoreCardGolferIndex(info), g);
  }
  GolferInfo outside = {};
  // An entry from outside the table maps to golfer 0, while an index past the end gives null.
  EXPECT_EQ(ScoreCardGolferIndex(&outside), 0);
  EXPECT_EQ(GolferInfoGet(4), nullptr);
}

TEST_F(ScoreCard, PlayersNamesAndStrokes) {
  ScoreCardSetPlayer(0, u"Alexandra Longname", PLAYER_LOCAL, 2);
  ScoreCardSetPlayer(1, u"cpu", PLAYER_COMPUTER, 9);  // golfer outside the table: 0
  ScoreCardSetPlayer(4, u"nobody", PLAYER_LOCAL, 0);   // no such slot
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(0)), u"Alexandra Longn");  // cut to 15
  EXPECT_EQ(ScoreCardGolfer(0), GolferInfoGet(2));
  EXPECT_EQ(ScoreCardGolfer(1), GolferInfoGet(0));
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_COMPUTER);
  EXPECT_EQ(ScoreCardPlayerName(2), nullptr);

  // Matching uses the first 15 characters of the given name; case counts.
  ScoreCardSetStrokes(0, u"Alexandra Longname", 4);
  ScoreCardSetStrokes(1, u"Alexandra Longn", 5);
  ScoreCardSetStrokes(2, u"Alexandra LongnXYZ", 6);
  ScoreCardSetStrokes(3, u"alexandra longn", 9);
  ScoreCardSetStrokes(18, u"cpu", 9);  // no such hole
  ScoreCardSetStrokes(-1, u"cpu", 9);
  ScoreCardSetStrokes(0, u"Nobody", 9);
  int32_t got[18];
  // The fill pattern makes an entry that was never written stand out from a real 0.
  std::memset(got, 0x55, sizeof(got));
  ScoreCardGetStrokes(u"Alexandra Longn", got);
  EXPECT_EQ(got[0], 4);
  EXPECT_EQ(got[1], 5);
  EXPECT_EQ(got[2], 6);
  // Still 0, so the name in other case did not match.
  EXPECT_EQ(got[3], 0);
  int32_t untouched[18];
  std::memset(untouched, 0x55, sizeof(untouched));
  ScoreCardGetStrokes(u"Nobody", untouched);
  // An unknown name leaves the caller's array as it was; it is not zeroed.
  EXPECT_EQ(untouched[0], 0x55555555);
  ScoreCardGetStrokes(u"cpu", got);
  // All 18 zero also shows that holes 18 and -1 wrote nothing into this player's row.
  for (int h = 0; h < 18; ++h) EXPECT_EQ(got[h], 0);

  // NULL empties the name only; clearing keeps pars and types.
  g_scoreCard.pars[0] = 4;
  // With a null name the new type and golfer are ignored, so the slot keeps its old type.
  ScoreCardSetPlayer(1, nullptr, PLAYER_REMOTE, 3);
  EXPECT_EQ(ScoreCardPlayerName(1), nullptr);
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_COMPUTER);
  ScoreCardClearPlayers();
  EXPECT_EQ(ScoreCardPlayerName(0), nullptr);
  EXPECT_EQ(g_scoreCard.pars[0], 4);
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_COMPUTER);
}

TEST_F(ScoreCard, RemovePlayerMovesLaterOnesUp) {
  ScoreCardSetPlayer(0, u"A", PLAYER_LOCAL, 1);
  ScoreCardSetPlayer(1, u"B", PLAYER_COMPUTER, 2);
  ScoreCardSetPlayer(2, u"C", PLAYER_REMOTE, 3);
  ScoreCardRemovePlayer(u"B");
  // C moves from slot 2 to slot 1 and brings its golfer along; the type there remains the one set
  // for B.
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(1)), u"C");
  EXPECT_EQ(ScoreCardGolfer(1), GolferInfoGet(3));
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_COMPUTER);  // types stay in their slots
  EXPECT_EQ(ScoreCardPlayerName(2), nullptr);
}

TEST_F(ScoreCard, SaveAndRestore) {
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 3);
  ScoreCardSetPlayer(1, u"Bob", PLAYER_REMOTE, 1);
  ScoreCardSetStrokes(0, u"Ann", 5);
  g_scoreCard.pars[17] = 3;
  // 88 bytes ahead of the players and 4 players of 108 each make 520.
  uint8_t saved[520];
  ScoreCardSave(saved);
  // Reads four bytes, lowest first, so the checks do not depend on the struct's layout in memory.
  auto I32 = [&](size_t off) { return int32_t(saved[off] | saved[off + 1] << 8 | saved[off + 2] << 16 | saved[off + 3] << 24); };
  EXPECT_EQ(I32(68), 3);                  // par of hole 18
  EXPECT_EQ(I32(72 + 4), PLAYER_REMOTE);  // type of slot 1
  EXPECT_EQ(saved[88], 'A');
  EXPECT_EQ(I32(88 + 32), 5);             // Ann's first hole
  EXPECT_EQ(I32(88 + 104), 3);            // Ann's golfer index
  // The second player starts at 196, which puts the golfer index at 300.
  EXPECT_EQ(I32(88 + 108 + 104), 1);      // Bob's

  // A file with a bad golfer index and an unterminated name.
  saved[88 + 104] = 7;
  // Sixteen letters fill the name field and leave no terminator; restoring keeps 15 and ends the
  // string.
  for (int c = 0; c < 16; ++c) {
    saved[88 + 108 + 2 * c] = 'x';
    saved[88 + 108 + 2 * c + 1] = 0;
  }
  // Cleared so that what is found afterwards can only come from the saved bytes.
  std::memset(&g_scoreCard, 0, sizeof(g_scoreCard));
  ScoreCardRestore(saved);
  EXPECT_EQ(ScoreCardGolfer(0), GolferInfoGet(0));
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(1)), std::u16string(15, u'x'));
  EXPECT_EQ(g_scoreCard.pars[17], 3);
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_REMOTE);
}

TEST_F(ScoreCard, Ranking) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> strokes;
    // 1 when the ranked players have all finished the same number of holes, 0 when they differ.
    int result;
    std::vector<ScoreRankEntry> expected;
  };
  // In "uneven" player 0 has 25 over the first five holes and 27 in all, player 1 has 20, so
  // player 1 leads although fewer holes were played. In the gap case the 0 on the second hole ends
  // player 0's count at one hole, and the 9 after it is not added.
  const Case cases[] = {
      // 5 and 7 holes: the first 5 holes decide.
      {"uneven", {{5, 5, 5, 5, 5, 1, 1}, {4, 4, 4, 4, 4}}, 0, {{1, 20, 20}, {0, 25, 27}}},
      {"even", {{3, 4}, {4, 4}, {2, 4}}, 1, {{2, 6, 6}, {0, 7, 7}, {1, 8, 8}}},
      {"a gap ends the holes played", {{3, 0, 9}, {4}}, 1, {{0, 3, 3}, {1, 4, 4}}},
      {"one player", {{2, 2}}, 1, {{0, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(&g_scoreCard, 0, sizeof(g_scoreCard));
    // Strokes go straight into the slots with no names set, so ranking works by slot and not by
    // name.
    for (size_t p = 0; p < c.strokes.size(); ++p)
      for (size_t h = 0; h < c.strokes[p].size(); ++h) g_scoreCard.players[p].strokes[h] = c.strokes[p][h];
    ScoreRankEntry out[4];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(ScoreCardRankPlayers(int(c.strokes.size()), out), c.result);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(out[i].player, c.expected[i].player) << i;
      EXPECT_EQ(out[i].commonStrokes, c.expected[i].commonStrokes) << i;
      EXPECT_EQ(out[i].totalStrokes, c.expected[i].totalStrokes) << i;
    }
  }
  ScoreRankEntry out[4];
  std::memset(&g_scoreCard, 0, sizeof(g_scoreCard));
  EXPECT_EQ(ScoreCardRankPlayers(9, out), 1);  // cut to the four slots, all at 0 holes
}

// Course files.
class Course : public ScoreCard {
 protected:
  // The smallest valid body for each record. The pars add up to 36, the total the other tests
  // expect.
  static Bytes Good(const char* id) {
    const std::string s(id);
    if (s == "PARS") return U32s({4, 3, 5, 4, 4, 3, 4, 5, 4});  // 9 holes
    if (s == "SNAM") return Utf16(u"hills");
    if (s == "LNAM") return Utf16(u"Green Hills");
    if (s == "SERN") return U32s({0x00051234});
    if (s == "RELE") return Bytes{1, 2, 3, 4, 5};
    // The big logo is 40 by 30 and the small one and its mask are 16 by 12, so a mix-up shows in
    // the sizes. Both kinds are 8-bit images with a colour table.
    gfxlib::Image image = gfxlib::MakeImage(s == "LOGO" ? 40 : 16, s == "LOGO" ? 30 : 12, 8, 1);
    image.palette = {0x000000, s == "LOGM" ? 0xFFFFFFu : 0x208040u};
    return gfxlib::WriteBmp(image);
  }
  // A course with every record, one of them replaced (or left out with drop).
  void Write(const std::string& file, const char* replaced = nullptr, const Bytes* data = nullptr) {
    packlib::PackWriter w;
    for (const char* id : {"LNAM", "SNAM", "PARS", "SERN", "LOGO", "LOGF", "LOGM", "RELE"}) {
      // Replacing without data drops the record from the pack; with data the new body is stored
      // packed in the same place.
      if (replaced && std::string(id) == replaced) {
        if (data) w.Add(packlib::RecordId(id[0], id[1], id[2], id[3]), *data, packlib::Storage::kPacked);
        continue;
      }
      w.Add(packlib::RecordId(id[0], id[1], id[2], id[3]), Good(id));
    }
    Put(file, w.bytes());
  }
  static std::u16string ShortName() {
    WCHAR s[64];
    // Null pointers with size 0 ask for nothing, so only the short name is filled in.
    CourseGetInfo(s, 64, nullptr, 0, nullptr);
    return s;
  }
};

TEST_F(Course, LoadsNamesParsAndSerial) {
  Write("hills.crs");
  ASSERT_EQ(CourseLoad(u"\\hills.crs"), 1);
  WCHAR shortName[64], longName[6];
  int32_t pars[18];
  // Pre-filled so that the zeros found for holes 10 to 18 must have been written by the call.
  std::memset(pars, 0x55, sizeof(pars));
  CourseGetInfo(shortName, 64, longName, 6, pars);
  EXPECT_EQ(std::u16string(shortName), u"hills");
  EXPECT_EQ(std::u16string(longName), u"Green");  // cut to size - 1
  EXPECT_EQ(pars[0], 4);
  EXPECT_EQ(pars[8], 4);
  for (int h = 9; h < 18; ++h) EXPECT_EQ(pars[h], 0);
  EXPECT_EQ(CourseTotalPar(), 36);
  // The current course keeps the low 16 bits of the serial; CourseReadInfo below returns all 32.
  EXPECT_EQ(g_currentCourse.serial, 0x1234);
  EXPECT_EQ(std::u16string(g_currentCourse.path), u"\\hills.crs");

  DWORD size = 0;
  // The caller owns the returned array, hence the array form of unique_ptr.
  std::unique_ptr<BYTE[]> rele(CourseReadChunk(PackId("RELE"), &size));
  ASSERT_NE(rele, nullptr);
  EXPECT_EQ(size, 5u);

  WCHAR listName[64];
  DWORD bytes = 0, serial = 0;
  int total = 0;
  ASSERT_EQ(CourseReadInfo(u"\\hills.crs", nullptr, nullptr, nullptr, listName, 64, &bytes, &total, &serial), 1);
  EXPECT_EQ(std::u16string(listName), u"Green Hills");
  // Size of the long name record: 11 characters and the terminator at 2 bytes each.
  EXPECT_EQ(bytes, 24u);
  EXPECT_EQ(total, 36);
  EXPECT_EQ(serial, 0x00051234u);
}

TEST_F(Course, RecordSizesAndNameEdges) {
  struct Case {
    const char* name;
    const char* id;
    Bytes data;
    std::u16string shortName;
    int totalPar;
  };
  std::u16string longShort(80, u's');
  // Each case replaces one record. Twenty pars count as 18, giving 54; six bytes hold one whole
  // par of 4, and the rest is dropped; an 80-letter name is cut to 63.
  const Case cases[] = {
      {"pars past 18 holes are not taken", "PARS", U32s({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 9, 9}),
       u"hills", 54},
      {"a partial par value is dropped", "PARS", Bytes{4, 0, 0, 0, 5, 0}, u"hills", 4},
      {"short name without terminator", "SNAM", Utf16(u"dunes", false), u"dunes", 36},
      {"short name with an odd byte", "SNAM", Cat(Utf16(u"dune", false), Bytes{'x'}), u"dune", 36},
      {"long short name is cut", "SNAM", Utf16(longShort), longShort.substr(0, 63), 36},
      {"a 2-byte serial is enough to load", "SERN", Bytes{0x34, 0x12}, u"hills", 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("edge.crs", c.id, &c.data);
    ASSERT_EQ(CourseLoad(u"\\edge.crs"), 1);
    EXPECT_EQ(ShortName(), c.shortName);
    EXPECT_EQ(CourseTotalPar(), c.totalPar);
  }
}

TEST_F(Course, MalformedCoursesAreRefused) {
  Write("hills.crs");
  // Loaded first, so that each refusal below can be seen to leave the path, the name and the pars
  // alone.
  ASSERT_EQ(CourseLoad(u"\\hills.crs"), 1);
  struct Case {
    const char* name;
    const char* id;
    // False leaves the record out; true stores data, which may itself be empty.
    bool present;
    Bytes data;
  };
  const Case cases[] = {
      {"no PARS", "PARS", false, {}},
      {"no SNAM", "SNAM", false, {}},
      {"no LNAM", "LNAM", false, {}},
      {"no SERN", "SERN", false, {}},
      {"no LOGO", "LOGO", false, {}},
      {"no LOGF", "LOGF", false, {}},
      {"no LOGM", "LOGM", false, {}},
      {"empty PARS", "PARS", true, {}},
      {"PARS shorter than one par", "PARS", true, {4, 0, 0}},
      {"empty short name", "SNAM", true, Utf16(u"")},
      {"short name of one byte", "SNAM", true, {'h'}},
      {"serial of one byte", "SERN", true, {0x34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.crs", c.id, c.present ? &c.data : nullptr);
    EXPECT_EQ(CourseLoad(u"\\bad.crs"), 0);
    // The current course stays as it was.
    EXPECT_EQ(std::u16string(g_currentCourse.path), u"\\hills.crs");
    EXPECT_EQ(ShortName(), u"hills");
    EXPECT_EQ(CourseTotalPar(), 36);
  }
  EXPECT_EQ(CourseLoad(u"\\missing.crs"), 0);
  // Too long a path is refused like a missing file.
  std::u16string longPath = u"\\" + std::u16string(300, u'p') + u".crs";
  EXPECT_EQ(CourseLoad(longPath.c_str()), 0);
  Put("junk.crs", Bytes{1, 2, 3, 4, 5});
  EXPECT_EQ(CourseLoad(u"\\junk.crs"), 0);
  EXPECT_EQ(std::u16string(g_currentCourse.path), u"\\hills.crs");

  // The list reader refuses a serial shorter than its u32 and a missing record.
  Bytes two{0x34, 0x12};
  // Two bytes are enough for CourseLoad, but the list reader wants the full four. The same file is
  // accepted as soon as the serial is not asked for.
  Write("bad.crs", "SERN", &two);
  DWORD serial = 0;
  EXPECT_EQ(CourseReadInfo(u"\\bad.crs", nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &serial), 0);
  int total = 0;
  EXPECT_EQ(CourseReadInfo(u"\\bad.crs", nullptr, nullptr, nullptr, nullptr, 0, nullptr, &total, nullptr), 1);
  Write("bad.crs", "LNAM", nullptr);
  EXPECT_EQ(CourseReadInfo(u"\\bad.crs", nullptr, nullptr, nullptr, nullptr, 0, nullptr, &total, nullptr), 1);  // not asked for
  WCHAR name[8];
  EXPECT_EQ(CourseReadInfo(u"\\bad.crs", nullptr, nullptr, nullptr, name, 8, nullptr, nullptr, nullptr), 0);
}

TEST_F(Course, LogosBecomeBitmaps) {
  Write("hills.crs");
  CPlainBitmap logo;
  CMaskedBitmap small;
  ASSERT_EQ(CourseReadInfo(u"\\hills.crs", nullptr, &logo, &small, nullptr, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(logo.width, 40);
  EXPECT_EQ(logo.height, 30);
  // The test logos are 8-bit, so a palette comes with the bitmap.
  EXPECT_NE(logo.palette, nullptr);
  EXPECT_EQ(small.width, 16);
  // The small logo joins two records: LOGF gives the picture and LOGM the mask.
  EXPECT_NE(small.mask, nullptr);
  // The bitmaps belong to the caller once the read has succeeded.
  logo.Free();
  small.Free();

  // A logo that is no BMP, or a missing mask, fails with nothing kept.
  struct Case {
    const char* name;
    const char* id;
    bool present;
  };
  // Starts with the BMP signature but is too short to hold the headers.
  const Bytes junk{'B', 'M', 1, 2, 3};
  for (const Case& c : {Case{"bad LOGO", "LOGO", true}, Case{"bad LOGF", "LOGF", true}, Case{"bad LOGM", "LOGM", true},
                        Case{"no LOGM", "LOGM", false}}) {
    SCOPED_TRACE(c.name);
    Write("bad.crs", c.id, c.present ? &junk : nullptr);
    CPlainBitmap l;
    CMaskedBitmap m;
    // Both logos are requested, so one bad record must leave the other empty too, even if it could
    // be read.
    EXPECT_EQ(CourseReadInfo(u"\\bad.crs", nullptr, &l, &m, nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(l.bitmap, nullptr);
    EXPECT_EQ(m.bitmap, nullptr);
    EXPECT_EQ(m.mask, nullptr);
  }
  // Only what is asked for is read: a bad small logo does not stop the big one.
  Write("bad.crs", "LOGF", &junk);
  CPlainBitmap only;
  EXPECT_EQ(CourseReadInfo(u"\\bad.crs", nullptr, &only, nullptr, nullptr, 0, nullptr, nullptr, nullptr), 1);
  only.Free();
  // Loading does not decode the logo records, so the junk one passes.
  EXPECT_EQ(CourseLoad(u"\\bad.crs"), 1);  // the course itself needs only their presence
}

LRESULT TitleProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

TEST_F(Course, TitleShowsTheLongName) {
  plat::testing::Begin();
  WNDCLASSW wc{};
  wc.lpfnWndProc = TitleProc;
  wc.lpszClassName = u"ShellRecordsMain";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"ShellRecordsMain", u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  CourseSetTitleWindow(main);
  Bytes longName = Utf16(std::u16string(70, u'L'));
  Write("hills.crs", "LNAM", &longName);
  ASSERT_EQ(CourseLoad(u"\\hills.crs"), 1);
  WCHAR title[100];
  GetWindowTextW(main, title, 100);
  // Seventy letters are cut to 63 behind the prefix, as the short name was.
  EXPECT_EQ(std::u16string(title), u"Ulmex-" + std::u16string(63, u'L'));
  // Destroyed while still registered as the title window, so the next call meets a handle that is
  // no longer valid.
  DestroyWindow(main);
  CourseSetCurrent(u"x", u"after", nullptr);  // a closed window is left alone
  // Unregistered, so that later tests do not carry the old handle.
  CourseSetTitleWindow(nullptr);
  plat::testing::RunUntilIdle();
}

TEST(BmpBlob, FreesItsDataInEveryCase) {
  // Values other than null, so that the checks prove both outputs are cleared on failure.
  HPALETTE palette = HPALETTE(1);
  HBITMAP bitmap = HBITMAP(1);
  EXPECT_EQ(BmpBlobToBitmap(nullptr, 0, nullptr, &palette, &bitmap), 0);
  EXPECT_EQ(palette, nullptr);
  EXPECT_EQ(bitmap, nullptr);
  // The function takes over the array and frees it on failure as well as success, so the test
  // never deletes what it passes in.
  BYTE* junk = new BYTE[3]{'B', 'M', 0};
  EXPECT_EQ(BmpBlobToBitmap(junk, 3, nullptr, &palette, &bitmap), 0);  // leak checker sees a kept buffer
  gfxlib::Image image8 = gfxlib::MakeImage(4, 4, 8, 0);
  image8.palette = {0x102030};
  Bytes bmp8 = gfxlib::WriteBmp(image8);
  // An empty record whose buffer starts like a whole BMP: the image's own size is not trusted.
  BYTE* empty = new BYTE[bmp8.size() - 1];
  std::memcpy(empty, bmp8.data(), bmp8.size() - 1);
  EXPECT_EQ(BmpBlobToBitmap(empty, 0, nullptr, &palette, &bitmap), 0);
  gfxlib::Image image = gfxlib::MakeImage(4, 4, 24, 0x102030);
  Bytes bmp = gfxlib::WriteBmp(image);
  BYTE* data = new BYTE[bmp.size()];
  std::memcpy(data, bmp.data(), bmp.size());
  ASSERT_EQ(BmpBlobToBitmap(data, DWORD(bmp.size()), nullptr, &palette, &bitmap), 1);
  EXPECT_EQ(palette, nullptr);  // 24 bits: no colour table
  ASSERT_NE(bitmap, nullptr);
  // The finished bitmap is the caller's to delete; the data it was made from is already freed.
  DeleteObject(bitmap);
}

}  // namespace
