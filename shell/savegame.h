// Saved games: four slot files "1.gam" to "4.gam" in the install folder, each a fixed
// header, the course's small logo and mask, and the round's own part.
#pragma once

#include <cstdint>

#include "library/mmfile.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"

constexpr uint32_t SAVE_FILE_MAGIC = 0x20000428;
constexpr int kSaveSlots = 4;

struct SaveGameHeader {
  uint32_t magic;
  char16_t longName[64];
  char16_t shortName[32];
  char16_t description[64];
  char16_t firstPlayer[64];
  ScoreCardInfo card;
  uint32_t logoSize;
  uint32_t maskSize;
};
static_assert(sizeof(SaveGameHeader) == 980, "a saved game header is 980 bytes");

// A slot's file, opened with mmopen; a read mode refuses a file of another magic.
MMFILE* SaveSlotOpen(int slot, const char* mode);
// The header (texts terminated) and, when logoOut/maskOut are given, the logo and mask
// bytes (new[], delete[] by the caller): 1, or 0 for a short or malformed slot.
int SaveSlotReadHeader(MMFILE* stream, SaveGameHeader* header, BYTE** logoOut, BYTE** maskOut);
// "%s%d,%d Hole %d/Par %d" of the local date, the first player's next hole and its par.
void SaveGameDescribe(char16_t out[64], const ScoreCardInfo& card);

// Saves the running game into a slot through a whole-file replace: 1, or 0 with the old
// slot untouched (nothing saved after the first player's eighteenth hole).
int SaveGameSave(int slot, SaveStateHookFn hook);
// Loads a slot: NULL, or the message to show ("Invalid data", "Invalid Coursefile"). With the
// round's hook, a round part that would be refused is found before the course, the score card
// or the round change.
const char* SaveGameLoad(int slot, SaveStateHookFn hook);
// True when the slot holds a game of our magic whose header reads whole.
bool SaveSlotValid(int slot);
// True when the course file the header names is in the install folder (never for a short
// name that would leave it).
bool SaveGameCourseExists(const SaveGameHeader& header);
