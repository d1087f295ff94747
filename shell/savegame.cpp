/*
 * Packs a running game into a slot and brings it back. Saving collects the header, two optional
 * course pictures and the hook's data in one memory stream, which then reaches the disk through
 * SafeFileWrite. Reading starts at SaveSlotOpen, which completes an interrupted replace, checks
 * the magic and rewinds so that its callers begin at the header. No markers separate the parts, so
 * they are read in the order they were written, and the two sizes in the header tell where the
 * hook's data starts.
 */
#include "shell/savegame.h"

#include <cstring>
#include <memory>
#include <string>

#include "library/recordpack.h"
#include "round/savestate.h"
#include "shell/safefile.h"
#include "shell/scorefiles.h"
#include "shell/settings.h"

namespace {

// Joins without adding a separator, so the folder text has to end in one; with no folder the path
// starts at the root. The array from SettingsGetInstallDir is freed here.
std::u16string InstallFile(const std::u16string& name) {
  std::unique_ptr<WCHAR[]> dir(SettingsGetInstallDir());
  return std::u16string(dir ? dir.get() : u"\\") + name;
}

std::u16string SlotPath(int slot) { return InstallFile(std::u16string(1, char16_t(u'1' + slot)) + u".gam"); }

template <size_t N>
void Terminate(char16_t (&text)[N]) {
  text[N - 1] = 0;
}

template <size_t N>
void CopyText(char16_t (&out)[N], const char16_t* in) {
  std::memset(out, 0, sizeof out);
  for (size_t i = 0; in && in[i] && i + 1 < N; ++i) out[i] = in[i];
}

DWORD Remaining(const MMFILE* s) { return s->position < s->size ? s->size - s->position : 0; }

bool ReadBlob(MMFILE* s, DWORD size, BYTE** out) {
  // The size comes from the file, so it is held against the bytes left before it decides an
  // allocation.
  if (size > Remaining(s)) return false;
  // An empty block still gets one byte, so the caller receives a real pointer rather than null.
  std::unique_ptr<BYTE[]> blob(new BYTE[size ? size : 1]);
  if (mmread(blob.get(), 1, size, s) != size) return false;
  if (out) *out = blob.release();
  return true;
}

}  // namespace

MMFILE* SaveSlotOpen(int slot, const char* mode) {
  if (slot < 0 || slot >= kSaveSlots || !mode) return nullptr;
  const std::u16string path = SlotPath(slot);
  const bool reading = std::strchr(mode, 'r') != nullptr;
  if (reading) SafeFileRecover(path.c_str());
  MMFILE* s = mmopen(path.c_str(), mode);
  if (!s || !reading) return s;
  uint32_t magic = 0;
  if (mmread(&magic, 4, 1, s) != 1 || magic != SAVE_FILE_MAGIC) {
    mmclose(s);
    return nullptr;
  }
  // The check consumed the magic, which is also the header's first field.
  mmseek(s, 0, 0);
  return s;
}

int SaveSlotReadHeader(MMFILE* s, SaveGameHeader* h, BYTE** logoOut, BYTE** maskOut) {
  if (logoOut) *logoOut = nullptr;
  if (maskOut) *maskOut = nullptr;
  if (!s || !h || mmread(h, 1, sizeof *h, s) != sizeof *h || h->magic != SAVE_FILE_MAGIC) return 0;
  Terminate(h->longName);
  Terminate(h->shortName);
  Terminate(h->description);
  Terminate(h->firstPlayer);
  for (ScoreCardPlayer& p : h->card.players) p.name[kPlayerNameChars - 1] = 0;
  BYTE* logo = nullptr;
  // Without logoOut the block is still read, since the mask starts right after it.
  if (!ReadBlob(s, h->logoSize, logoOut ? &logo : nullptr)) return 0;
  // Owned here until the mask is in too: a failed mask read frees the logo and leaves both outputs
  // null.
  std::unique_ptr<BYTE[]> logoOwned(logo);
  BYTE* mask = nullptr;
  if (!ReadBlob(s, h->maskSize, maskOut ? &mask : nullptr)) return 0;
  if (logoOut) *logoOut = logoOwned.release();
  if (maskOut) *maskOut = mask;
  return 1;
}

bool SaveSlotValid(int slot) {
  MMFILE* s = SaveSlotOpen(slot, "rb");
  if (!s) return false;
  SaveGameHeader h;
  const int ok = SaveSlotReadHeader(s, &h, nullptr, nullptr);
  mmclose(s);
  return ok != 0;
}

bool SaveGameCourseExists(const SaveGameHeader& h) {
  char16_t name[32];
  CopyText(name, h.shortName);
  if (!ScoreShortNameIsSafe(name)) return false;
  return GetFileAttributesW(InstallFile(std::u16string(name) + u".crs").c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SaveGameDescribe(char16_t out[64], const ScoreCardInfo& card) {
  static const char16_t* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  SYSTEMTIME st = {};
  GetLocalTime(&st);
  // The first zero count ends the run: strokes 4, 3, 5, 0 give played 3, next 4 and the par at
  // index 3.
  int played = 0;
  while (played < kScoreCardHoles && card.players[0].strokes[played] != 0) ++played;
  const int next = played + 1;
  // After a full card next is 19, past the end of the pars, so the par reads 0.
  const int par = next <= kScoreCardHoles ? card.pars[next - 1] : 0;
  const int month = st.wMonth >= 1 && st.wMonth <= 12 ? st.wMonth - 1 : 0;
  WCHAR text[1100];
  wsprintfW(text, u"%s%d,%d Hole %d/Par %d", kMonths[month], int(st.wDay), int(st.wYear), next, par);
  std::memset(out, 0, 64 * sizeof(char16_t));
  for (int i = 0; i < 63 && text[i]; ++i) out[i] = text[i];
}

int SaveGameSave(int slot, SaveStateHookFn hook) {
  if (slot < 0 || slot >= kSaveSlots) return 0;
  std::unique_ptr<SaveGameHeader> h(new SaveGameHeader());
  h->magic = SAVE_FILE_MAGIC;
  // The card comes first: the played count and the description are both taken from it.
  ScoreCardSave(&h->card);
  CourseGetInfo(h->shortName, 32, h->longName, 64, nullptr);
  CopyText(h->firstPlayer, ScoreCardPlayerName(0));
  int played = 0;
  while (played < kScoreCardHoles && h->card.players[0].strokes[played] != 0) ++played;
  if (played == kScoreCardHoles) return 0;
  SaveGameDescribe(h->description, h->card);
  DWORD logoSize = 0, maskSize = 0;
  std::unique_ptr<BYTE[]> logo(CourseReadChunk(PackId("LOGF"), &logoSize));
  std::unique_ptr<BYTE[]> mask(CourseReadChunk(PackId("LOGM"), &maskSize));
  // The pictures are kept as a pair: with either missing both sizes become 0 and neither is
  // written.
  if (!logo || !mask) logoSize = maskSize = 0;
  h->logoSize = logoSize;
  h->maskSize = maskSize;
  // Collected in memory and written as one file over the old one.
  MMFILE* s = mmnew();
  if (!s) return 0;
  s->flags = MMF_WRITE;
  bool ok = mmreserve(s, sizeof *h + logoSize + maskSize + 1024) && mmwrite(h.get(), sizeof *h, 1, s) == 1 &&
            (logoSize == 0 || mmwrite(logo.get(), logoSize, 1, s) == 1) &&
            (maskSize == 0 || mmwrite(mask.get(), maskSize, 1, s) == 1) && (!hook || hook(1, s, nullptr));
  if (ok) ok = SafeFileWrite(SlotPath(slot).c_str(), s->buffer, s->position) == 1;
  mmclose(s);
  return ok ? 1 : 0;
}

const char* SaveGameLoad(int slot, SaveStateHookFn hook) {
  MMFILE* s = SaveSlotOpen(slot, "rb");
  if (!s) return "Invalid data";
  std::unique_ptr<MMFILE, int (*)(MMFILE*)> stream(s, mmclose);
  SaveGameHeader h;
  if (mmread(&h, 1, sizeof h, s) != sizeof h) return "Invalid data";
  Terminate(h.shortName);
  // The short name finds the course file: one that would leave the install folder is refused.
  if (!SaveGameCourseExists(h)) return "Invalid Coursefile";
  // Everything is checked before the course, the card or the round change: the round part is
  // read here and applied once the course and the card are in.
  if (!ReadBlob(s, h.logoSize, nullptr) || !ReadBlob(s, h.maskSize, nullptr)) return "Invalid data";
  // RoundSaveCheck can start at once because both picture blocks have been read past.
  const bool roundPart = hook == SaveStateHook;
  RoundSaveImage round;
  if (roundPart && !RoundSaveCheck(s, &round)) return "Invalid data";
  const std::u16string course = InstallFile(std::u16string(h.shortName) + u".crs");
  if (!CourseLoad(course.c_str())) return "Invalid Coursefile";
  ScoreCardRestore(&h.card);
  if (roundPart)
    RoundSaveApply(round);
  else if (hook && !hook(0, s, nullptr))
    return "Invalid data";
  return nullptr;
}

int32_t SaveStateHook(int32_t isSave, MMFILE* stream, void*) { return RoundSerialize(isSave ? 1 : 0, stream); }
