// The score card of the round being played, the golfer table, and the
// current course with the records the shell reads from course files.
#pragma once

#include <cstdint>

#include "library/maskedbitmap.h"
#include "platform/base.h"

enum PlayerType : int32_t {
  PLAYER_LOCAL = 0,
  PLAYER_COMPUTER = 1,
  PLAYER_REMOTE = 2,
  PLAYER_NET_COMPUTER = 3,
};

constexpr int kScoreCardHoles = 18;
constexpr int kScoreCardPlayers = 4;
constexpr int kPlayerNameChars = 16;  // 15 characters and a zero
constexpr int kGolferCount = 4;

struct GolferInfo {
  int32_t power;
  int32_t second;
  int32_t swingLevel;
};
static_assert(sizeof(GolferInfo) == 12, "a golfer is 12 bytes");

// One player. The golfer is kept as its table index (0-3), in memory as in
// saved games; ScoreCardGolfer gives the table entry.
struct ScoreCardPlayer {
  char16_t name[kPlayerNameChars];  // empty: a free slot
  int32_t strokes[kScoreCardHoles];   // 0: hole not played
  int32_t golfer;
};
static_assert(sizeof(ScoreCardPlayer) == 108, "a score card player is 108 bytes");

struct ScoreCardInfo {
  int32_t pars[kScoreCardHoles];  // 0 past the course's last hole
  int32_t playerType[kScoreCardPlayers];
  ScoreCardPlayer players[kScoreCardPlayers];  // playing order; the first free slot ends the list
};
static_assert(sizeof(ScoreCardInfo) == 520, "the score card is 520 bytes");

struct ScoreRankEntry {
  int32_t player;
  int32_t commonStrokes;  // over the holes every player has played
  int32_t totalStrokes;   // over all holes the player has played
};
static_assert(sizeof(ScoreRankEntry) == 12, "a rank entry is 12 bytes");

constexpr int kCoursePathChars = 260;
constexpr int kCourseNameChars = 64;

struct CurrentCourse {
  WCHAR path[kCoursePathChars];
  WCHAR shortName[kCourseNameChars];
  WCHAR longName[kCourseNameChars];
  WORD serial;
};

extern ScoreCardInfo g_scoreCard;
extern CurrentCourse g_currentCourse;

// Golfers.
const GolferInfo* GolferInfoGet(int golfer);          // NULL outside 0-3
int ScoreCardGolferIndex(const GolferInfo* golfer);   // 0 for a pointer outside the table

// Score card; player indexes outside 0-3 are ignored (NULL / 0 results).
void ScoreCardSetPlayer(int i, LPCWSTR name, int type, int golfer);  // NULL name: empties the slot
LPCWSTR ScoreCardPlayerName(int i);                                  // NULL for a free slot
int ScoreCardPlayerType(int i);
void ScoreCardSetPlayerType(int i, int type);
const GolferInfo* ScoreCardGolfer(int i);
// The player whose name equals the first 15 characters of name (case counts).
void ScoreCardSetStrokes(int hole, LPCWSTR name, int strokes);  // hole 0-17
void ScoreCardGetStrokes(LPCWSTR name, int32_t out[kScoreCardHoles]);
void ScoreCardClearPlayers();
void ScoreCardRemovePlayer(LPCWSTR name);  // later players move up; types stay
void ScoreCardSave(void* out520);
void ScoreCardRestore(const void* in520);
// Ranks the first n players (n cut to 0-4): 1 when all have played the same
// number of holes, else 0.
int ScoreCardRankPlayers(int n, ScoreRankEntry* out);
// End of a round: when every player has strokes on all 18 holes, each local human's and
// remote player's total goes to the history and the best rounds; the score file is saved.
void ScoreRecordRound();

// Current course.
// The window whose title shows the course ("Ulmex-" and the long name); NULL for none.
void CourseSetTitleWindow(HWND hwnd);
// Loads the course file's names, pars and serial: 1, or 0 when a record is
// missing or malformed (the current course is then left as it was).
int CourseLoad(LPCWSTR path);
// Also loads the course's score file and the longest hits.
void CourseSetCurrent(LPCWSTR shortName, LPCWSTR longName, const int32_t pars[kScoreCardHoles]);
// Names cut to size - 1 characters and terminated; 72 bytes of pars. Any output may be NULL.
void CourseGetInfo(LPWSTR shortOut, int shortSize, LPWSTR longOut, int longSize, int32_t* parsOut);
int CourseTotalPar();
// A record of the current course file (new buffer, delete[] by the caller), or NULL.
BYTE* CourseReadChunk(DWORD id, DWORD* sizeOut);
// Reads what the non-NULL outputs ask for from the course file at path: "LNAM"
// (cut to longChars - 1 characters and terminated; longBytesOut gets its
// record size), the sum of the "PARS" values, the first u32 of "SERN", "LOGO"
// made into logo, "LOGF" and "LOGM" into smallLogo (image and mask). 0 at the
// first missing or malformed record or failed bitmap, with the bitmaps made so
// far freed.
int CourseReadInfo(LPCWSTR path, HDC hdc, CPlainBitmap* logo, CMaskedBitmap* smallLogo, LPWSTR longOut,
                   int longChars, DWORD* longBytesOut, int* totalParOut, DWORD* serialOut);

// A BMP file image made into a palette (NULL for 24 bits) and a DIB section:
// 1, or 0 with nothing made. data (new[]) is deleted in every case.
int BmpBlobToBitmap(BYTE* data, DWORD size, HDC hdc, HPALETTE* paletteOut, HBITMAP* bitmapOut);
