/*
 * Holds the score card and the current course in globals, and reads course data out of record
 * files. CourseLoad checks the records of a course before it changes a global, then passes names
 * and pars to CourseSetCurrent, which also switches the score files to that course. During play,
 * strokes are stored and fetched by player name, while slots are set by index. ScoreRecordRound
 * passes finished totals on to the score files, so the course must be set before a round is
 * recorded. The bitmap functions hand over GDI handles on success and delete what they made on
 * failure.
 */
#include "shell/scorecard.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "library/bmprasterizer.h"
#include "library/recordpack.h"
#include "platform/ui.h"
#include "renderer/util.h"
#include "shell/scorefiles.h"

ScoreCardInfo g_scoreCard;
CurrentCourse g_currentCourse;

namespace {

const GolferInfo kGolfers[kGolferCount] = {
    {2, 3, 2},
    {2, 2, 2},
    {3, 1, 1},
    {1, 1, 3},
};

HWND g_titleWindow = nullptr;
int g_totalPar = 0;

bool ValidPlayer(int i) { return i >= 0 && i < kScoreCardPlayers; }

// An index outside the table becomes 0, not the nearest valid one: 7 gives 0, not 3.
int ClampGolfer(int golfer) { return golfer >= 0 && golfer < kGolferCount ? golfer : 0; }

// Copies at most max characters of src and a terminator into dst.
void CopyCut(WCHAR* dst, const WCHAR* src, int max) {
  // dst needs room for max + 1 characters. A null src leaves an empty string.
  int n = 0;
  if (src) {
    while (n < max && src[n]) {
      dst[n] = src[n];
      ++n;
    }
  }
  dst[n] = 0;
}

// The player whose name equals name cut to 15 characters; -1 when none.
int FindPlayer(LPCWSTR name) {
  if (!name) return -1;
  // Stored names were cut to the same length, so a longer name must be cut before comparing or it
  // would never match its own slot.
  WCHAR key[kPlayerNameChars];
  CopyCut(key, name, kPlayerNameChars - 1);
  // An empty name marks a free slot, so it must not count as a match.
  if (!key[0]) return -1;
  for (int i = 0; i < kScoreCardPlayers; ++i) {
    const char16_t* n = g_scoreCard.players[i].name;
    int c = 0;
    while (c < kPlayerNameChars && n[c] == key[c] && key[c]) ++c;
    // Both strings must end at the same place; "Ann" does not match "Anna". The bound on c keeps
    // the scan inside the array.
    if (c < kPlayerNameChars && n[c] == 0 && key[c] == 0) return i;
  }
  return -1;
}

// Players up to the first free slot.
int UsedPlayers(const ScoreCardInfo& card) {
  // A gap ends the count: with slots 0 and 2 named and slot 1 free, the result is 1.
  int n = 0;
  while (n < kScoreCardPlayers && card.players[n].name[0]) ++n;
  return n;
}

// A UTF-16 name record: the characters up to its first zero (or its end),
// cut to max; false when the record holds no character.
bool NameFromRecord(const BYTE* data, DWORD size, WCHAR* out, int max) {
  // An odd last byte is dropped: a 5-byte record holds 2 characters.
  DWORD chars = size / 2;
  int n = 0;
  while (DWORD(n) < chars && n < max) {
    WCHAR c = WCHAR(data[2 * n] | data[2 * n + 1] << 8);
    if (!c) break;
    out[n++] = c;
  }
  out[n] = 0;
  return n > 0;
}

// "PARS": whole i32 values, at most 18; false when it holds none.
bool ParsFromRecord(const BYTE* data, DWORD size, int32_t pars[kScoreCardHoles]) {
  // Clearing first gives par 0 to the holes a short record does not cover: 36 bytes fill holes 0
  // to 8 and leave 9 to 17 at zero.
  std::memset(pars, 0, sizeof(int32_t) * kScoreCardHoles);
  DWORD count = std::min<DWORD>(size / 4, kScoreCardHoles);
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* p = data + 4 * i;
    pars[i] = int32_t(DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24);
  }
  return count > 0;
}

int SumPars(const int32_t pars[kScoreCardHoles]) {
  // Summed in 64 bits and then clamped, because the pars come from a file and could overflow an
  // int.
  long long sum = 0;
  for (int i = 0; i < kScoreCardHoles; ++i) sum += pars[i];
  return int(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

// Owns one record buffer and frees it at the end of the scope, which lets the callers return
// early. Use a new Record for each read: Read overwrites data without freeing an earlier buffer.
// Do not copy one, as both copies would delete the same buffer.
struct Record {
  BYTE* data = nullptr;
  DWORD size = 0;
  ~Record() { delete[] data; }
  bool Read(LPCWSTR path, DWORD id) {
    data = PackReadRecord(path, id, &size);
    return data != nullptr;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Golfers and the score card.

const GolferInfo* GolferInfoGet(int golfer) {
  return golfer >= 0 && golfer < kGolferCount ? &kGolfers[golfer] : nullptr;
}

// Compares addresses, not contents, so a copy of a table entry gives 0.
int ScoreCardGolferIndex(const GolferInfo* golfer) {
  for (int i = 0; i < kGolferCount; ++i)
    if (golfer == &kGolfers[i]) return i;
  return 0;
}

void ScoreCardSetPlayer(int i, LPCWSTR name, int type, int golfer) {
  if (!ValidPlayer(i)) return;
  ScoreCardPlayer& p = g_scoreCard.players[i];
  if (!name) {
    // Clearing the first character is enough to free the slot. Strokes, golfer and type stay
    // behind, and naming the slot again does not reset the strokes.
    p.name[0] = 0;
    return;
  }
  CopyCut(p.name, name, kPlayerNameChars - 1);
  p.golfer = ClampGolfer(golfer);
  g_scoreCard.playerType[i] = type;
}

LPCWSTR ScoreCardPlayerName(int i) {
  if (!ValidPlayer(i) || !g_scoreCard.players[i].name[0]) return nullptr;
  return g_scoreCard.players[i].name;
}

int ScoreCardPlayerType(int i) { return ValidPlayer(i) ? g_scoreCard.playerType[i] : 0; }

void ScoreCardSetPlayerType(int i, int type) {
  if (ValidPlayer(i)) g_scoreCard.playerType[i] = type;
}

// A free slot also yields an entry, so the result does not tell whether a player is there.
const GolferInfo* ScoreCardGolfer(int i) {
  if (!ValidPlayer(i)) return nullptr;
  return &kGolfers[ClampGolfer(g_scoreCard.players[i].golfer)];
}

void ScoreCardSetStrokes(int hole, LPCWSTR name, int strokes) {
  if (hole < 0 || hole >= kScoreCardHoles) return;
  int i = FindPlayer(name);
  if (i >= 0) g_scoreCard.players[i].strokes[hole] = strokes;
}

void ScoreCardGetStrokes(LPCWSTR name, int32_t out[kScoreCardHoles]) {
  int i = FindPlayer(name);
  // out stays unchanged when the name is unknown, so the caller should fill it beforehand.
  if (i >= 0 && out) std::memcpy(out, g_scoreCard.players[i].strokes, sizeof(g_scoreCard.players[i].strokes));
}

// Pars and player types are outside this array and keep their values.
void ScoreCardClearPlayers() { std::memset(g_scoreCard.players, 0, sizeof(g_scoreCard.players)); }

void ScoreCardRemovePlayer(LPCWSTR name) {
  int i = FindPlayer(name);
  if (i < 0) return;
  // Whole player records move, strokes and golfer included, which keeps the list free of gaps.
  // playerType is a separate array and is not shifted.
  for (; i + 1 < kScoreCardPlayers; ++i) g_scoreCard.players[i] = g_scoreCard.players[i + 1];
  // Without this the last player would appear twice after the shift.
  std::memset(&g_scoreCard.players[kScoreCardPlayers - 1], 0, sizeof(ScoreCardPlayer));
}

void ScoreCardSave(void* out520) {
  // Golfer indexes are corrected in a copy, so saving leaves the live card as it is. out520 must
  // have room for the whole 520 bytes.
  ScoreCardInfo copy = g_scoreCard;
  for (int i = 0; i < UsedPlayers(copy); ++i) copy.players[i].golfer = ClampGolfer(copy.players[i].golfer);
  std::memcpy(out520, &copy, sizeof(copy));
}

void ScoreCardRestore(const void* in520) {
  // The card is repaired aside and assigned last, so the live card never holds an unterminated
  // name from the input.
  ScoreCardInfo card;
  std::memcpy(&card, in520, sizeof(card));
  for (ScoreCardPlayer& p : card.players) p.name[kPlayerNameChars - 1] = 0;  // names from files end in the record
  for (int i = 0; i < UsedPlayers(card); ++i) card.players[i].golfer = ClampGolfer(card.players[i].golfer);
  g_scoreCard = card;
}

// Ranks on the holes everyone has played, so that a player who is ahead in holes is not punished
// for it. With A on 4, 5, 3 and B on 5, 3, fewest is 2: A has 9 common strokes and 12 in total, B
// has 8 and 8, so B comes first and the result is 0. out needs room for n entries.
int ScoreCardRankPlayers(int n, ScoreRankEntry* out) {
  n = std::clamp(n, 0, kScoreCardPlayers);
  if (!out || n == 0) return 1;
  int played[kScoreCardPlayers] = {};
  int fewest = kScoreCardHoles, most = -1;
  for (int i = 0; i < n; ++i) {
    const int32_t* s = g_scoreCard.players[i].strokes;
    out[i] = {i, 0, 0};
    // Counting stops at the first hole without strokes; strokes entered after a gap count neither
    // as played nor in the total.
    int h = 0;
    long long sum = 0;
    while (h < kScoreCardHoles && s[h] != 0) sum += s[h++];
    played[i] = h;
    out[i].totalStrokes = int32_t(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
    fewest = std::min(fewest, h);
    most = std::max(most, h);
  }
  // A second pass is needed because fewest is known only after all players have been counted.
  for (int i = 0; i < n; ++i) {
    long long sum = 0;
    for (int h = 0; h < fewest && h < played[i]; ++h) sum += g_scoreCard.players[i].strokes[h];
    out[i].commonStrokes = int32_t(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
  }
  // The stable sort keeps tied players in playing order.
  if (n >= 2)
    std::stable_sort(out, out + n,
                     [](const ScoreRankEntry& a, const ScoreRankEntry& b) { return a.commonStrokes < b.commonStrokes; });
  return fewest == most ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Current course.

void CourseSetTitleWindow(HWND hwnd) { g_titleWindow = hwnd; }

int CourseLoad(LPCWSTR path) {
  if (!path) return 0;
  int pathLength = 0;
  // A path of 260 or more characters is refused here, since CopyCut would otherwise store a cut
  // path that names another file.
  while (path[pathLength]) {
    if (++pathLength >= kCoursePathChars) return 0;
  }
  int32_t pars[kScoreCardHoles];
  WCHAR shortName[kCourseNameChars], longName[kCourseNameChars];
  Record rPars, rShort, rLong, rSerial, rLogo, rSmall, rMask;
  if (!rPars.Read(path, PackId("PARS")) || !ParsFromRecord(rPars.data, rPars.size, pars)) return 0;
  if (!rShort.Read(path, PackId("SNAM")) || !NameFromRecord(rShort.data, rShort.size, shortName, kCourseNameChars - 1))
    return 0;
  // Only the presence of the long name matters; an empty one is accepted, unlike an empty short
  // name.
  if (!rLong.Read(path, PackId("LNAM"))) return 0;
  NameFromRecord(rLong.data, rLong.size, longName, kCourseNameChars - 1);
  if (!rSerial.Read(path, PackId("SERN")) || rSerial.size < 2) return 0;
  // The pictures are only checked for being there, not decoded; CourseReadChunk can fetch them
  // later.
  if (!rLogo.Read(path, PackId("LOGO")) || !rSmall.Read(path, PackId("LOGF")) || !rMask.Read(path, PackId("LOGM")))
    return 0;
  // From here on nothing can fail, so the globals change together. Path and serial are set here
  // because CourseSetCurrent does not touch them.
  CopyCut(g_currentCourse.path, path, kCoursePathChars - 1);
  g_currentCourse.serial = WORD(rSerial.data[0] | rSerial.data[1] << 8);
  CourseSetCurrent(shortName, longName, pars);
  return 1;
}

void CourseSetCurrent(LPCWSTR shortName, LPCWSTR longName, const int32_t pars[kScoreCardHoles]) {
  // Null pars keep those already on the card, and the total is worked out from them again.
  if (pars) std::memcpy(g_scoreCard.pars, pars, sizeof(g_scoreCard.pars));
  g_totalPar = SumPars(g_scoreCard.pars);
  CopyCut(g_currentCourse.longName, longName, kCourseNameChars - 1);
  if (g_titleWindow && IsWindow(g_titleWindow)) {
    // "Ulmex-" takes 6 characters, the name at most 63 and the terminator 1, so 70 of the 72 are
    // used at most.
    WCHAR title[8 + kCourseNameChars];
    StrFormatW(title, u"Ulmex-%s", g_currentCourse.longName);
    SetWindowTextW(g_titleWindow, title);
  }
  CopyCut(g_currentCourse.shortName, shortName, kCourseNameChars - 1);
  // g_totalPar must be up to date by now, as it goes into the new score image when the course has
  // no usable file.
  ScoreLoadCourseFile(g_currentCourse.shortName, g_totalPar);
  ScoreLoadLongestHits();
}

void ScoreRecordRound() {
  const int n = UsedPlayers(g_scoreCard);
  // One missing hole of any player, computer players included, keeps the whole round out of the
  // records.
  bool complete = true;
  for (int i = 0; i < n; ++i)
    for (int h = 0; h < kScoreCardHoles; ++h) complete = complete && g_scoreCard.players[i].strokes[h] != 0;
  if (complete) {
    for (int i = 0; i < n; ++i) {
      const int type = g_scoreCard.playerType[i];
      // Computer players of both kinds count for completeness but get no entry.
      if (type != PLAYER_LOCAL && type != PLAYER_REMOTE) continue;
      int total = 0;
      for (int h = 0; h < kScoreCardHoles; ++h) total += g_scoreCard.players[i].strokes[h];
      ScoreHistoryAddRound(g_scoreCard.players[i].name, total);
      ScoreRecordBestRound(g_scoreCard.players[i].name, total);
    }
  }
  // Saves even after an incomplete round.
  ScoreSaveCourseFile();
}

void CourseGetInfo(LPWSTR shortOut, int shortSize, LPWSTR longOut, int longSize, int32_t* parsOut) {
  // Sizes are in characters and include the terminator, hence the minus one.
  if (shortOut && shortSize > 0) CopyCut(shortOut, g_currentCourse.shortName, shortSize - 1);
  if (longOut && longSize > 0) CopyCut(longOut, g_currentCourse.longName, longSize - 1);
  if (parsOut) std::memcpy(parsOut, g_scoreCard.pars, sizeof(g_scoreCard.pars));
}

int CourseTotalPar() { return g_totalPar; }

BYTE* CourseReadChunk(DWORD id, DWORD* sizeOut) {
  // The path is empty until a CourseLoad succeeds.
  if (!g_currentCourse.path[0]) return nullptr;
  return PackReadRecord(g_currentCourse.path, id, sizeOut);
}

int BmpBlobToBitmap(BYTE* data, DWORD size, HDC hdc, HPALETTE* paletteOut, HBITMAP* bitmapOut) {
  // Takes ownership before the first return, so the buffer is freed on failure too.
  std::unique_ptr<BYTE[]> owned(data);
  if (paletteOut) *paletteOut = nullptr;
  if (bitmapOut) *bitmapOut = nullptr;
  BmpInfo info;
  // Bounded by the record: an empty record must not make the parser trust the image's own size field.
  if (!data || size == 0 || !paletteOut || !bitmapOut || !BmpParseWithin(data, size, size, &info)) return 0;
  HPALETTE palette = BmpCreatePalette(&info);
  // Images of up to 8 bits index into a palette and are useless without one; deeper images may go
  // on with none.
  if (!palette && info.header.biBitCount <= 8) return 0;
  HBITMAP bitmap = BmpCreateDibSection(hdc, &info);
  if (!bitmap) {
    if (palette) DeleteObject(palette);
    return 0;
  }
  *paletteOut = palette;
  *bitmapOut = bitmap;
  return 1;
}

int CourseReadInfo(LPCWSTR path, HDC hdc, CPlainBitmap* logo, CMaskedBitmap* smallLogo, LPWSTR longOut,
                   int longChars, DWORD* longBytesOut, int* totalParOut, DWORD* serialOut) {
  // Outputs are filled in order, so those written before a failure keep their new values.
  if (!path) return 0;
  if (longOut || longBytesOut) {
    Record r;
    if (!r.Read(path, PackId("LNAM"))) return 0;
    if (longOut && longChars > 0) NameFromRecord(r.data, r.size, longOut, longChars - 1);
    if (longBytesOut) *longBytesOut = r.size;
  }
  if (totalParOut) {
    Record r;
    if (!r.Read(path, PackId("PARS")) || r.size < 4) return 0;
    long long sum = 0;
    // Adds every whole value in the record, without the limit of 18 that ParsFromRecord has.
    for (DWORD i = 0; i + 4 <= r.size; i += 4)
      sum += int32_t(DWORD(r.data[i]) | DWORD(r.data[i + 1]) << 8 | DWORD(r.data[i + 2]) << 16 |
                     DWORD(r.data[i + 3]) << 24);
    *totalParOut = int(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
  }
  // Needs all four bytes, while CourseLoad keeps just the low two as its serial.
  if (serialOut) {
    Record r;
    if (!r.Read(path, PackId("SERN")) || r.size < 4) return 0;
    *serialOut = DWORD(r.data[0]) | DWORD(r.data[1]) << 8 | DWORD(r.data[2]) << 16 | DWORD(r.data[3]) << 24;
  }
  // The logo handles stay local until the small logo is finished, so a failure there leaves logo
  // untouched.
  HBITMAP logoBitmap = nullptr;
  HPALETTE logoPalette = nullptr;
  if (logo) {
    DWORD size = 0;
    BYTE* data = PackReadRecord(path, PackId("LOGO"), &size);
    // A missing record arrives as null data, which BmpBlobToBitmap turns into a 0.
    if (!BmpBlobToBitmap(data, size, hdc, &logoPalette, &logoBitmap)) return 0;
  }
  auto dropLogo = [&] {
    if (logoBitmap) DeleteObject(logoBitmap);
    if (logoPalette) DeleteObject(logoPalette);
  };
  if (smallLogo) {
    HBITMAP image = nullptr, mask = nullptr;
    HPALETTE imagePalette = nullptr, maskPalette = nullptr;
    DWORD size = 0;
    BYTE* data = PackReadRecord(path, PackId("LOGF"), &size);
    if (!BmpBlobToBitmap(data, size, hdc, &imagePalette, &image)) {
      dropLogo();
      return 0;
    }
    data = PackReadRecord(path, PackId("LOGM"), &size);
    if (!BmpBlobToBitmap(data, size, hdc, &maskPalette, &mask) ||
        !smallLogo->Attach(image, mask, imagePalette, maskPalette)) {
      // Until Attach succeeds the four handles belong to this function. Some may still be null if
      // the mask could not be made.
      for (HGDIOBJ o : {HGDIOBJ(image), HGDIOBJ(mask), HGDIOBJ(imagePalette), HGDIOBJ(maskPalette)})
        if (o) DeleteObject(o);
      // Clears the fields so that smallLogo does not keep handles that were just deleted.
      smallLogo->bitmap = nullptr;
      smallLogo->mask = nullptr;
      smallLogo->palette = nullptr;
      smallLogo->maskPalette = nullptr;
      dropLogo();
      return 0;
    }
  }
  if (logo && !logo->Attach(logoBitmap, logoPalette)) {
    dropLogo();
    logo->bitmap = nullptr;
    logo->palette = nullptr;
    // smallLogo already owns its bitmaps at this point, so they are released through the object
    // and not by handle.
    if (smallLogo) smallLogo->Free();
    return 0;
  }
  return 1;
}
