/*
 * Gathers the texture pack, object bank, picture banks and sounds in memory, saves them, and draws
 * contact sheets of the pictures. BuildGameData has to come first: it fills a GameData with both
 * the plain form of the pieces and the encoded bytes. SaveGameData then writes the bytes and the
 * sounds, while WritePreviews works from the plain pictures. All three stop at the first failure,
 * with the message set by the step that failed.
 */
#include "tools/gamedata/gamedata.h"

#include <algorithm>
#include <set>

#include <sys/stat.h>

#include "renderer/geomquery.h"
#include "tools/gamedata/objbank.h"
#include "tools/gamedata/outfile.h"
#include "tools/gamedata/palette.h"
#include "tools/gamedata/textures.h"
#include "tools/viewer/pngwrite.h"

namespace gamedata {

bool BuildGameData(GameData* data, std::string* error) {
  if (!BuildPackImage(&data->pack, error)) return false;
  std::set<std::string> names;
  // The names come from the finished pack, because CheckObjectBank refuses a group whose texture
  // is not among them.
  for (const assetlib::Texture8& t : data->pack.textures) names.insert(t.name);
  data->objects = GameObjectBank();
  if (!CheckObjectBank(data->objects, names, error)) return false;
  if (!ControlBankPictures(&data->control, error) || !ChatBankPictures(&data->chat, error)) return false;
  if (!WriteBankBlock(data->control, &data->controlFile, error)) return false;
  if (!WriteBankBlock(data->chat, &data->chatFile, error)) return false;
  data->packFile = assetlib::WriteTexturePack(data->pack);
  data->objectFile = assetlib::WriteObjb(data->objects);
  data->sounds = GameSounds();
  return true;
}

bool SaveGameData(const GameData& data, const std::string& dir, const std::string& soundDir, std::string* error) {
  // The result is not looked at: an existing folder is fine, and one that cannot be made shows up
  // as a failed write below. Only the last part of the path is created.
  mkdir(dir.c_str(), 0755);
  const std::pair<const char*, const packlib::Bytes*> files[] = {
      {"tex8s.pkb", &data.packFile}, {"odata.bno", &data.objectFile}, {"control.bmc", &data.controlFile},
      {"chat.bmc", &data.chatFile}};
  for (const auto& f : files)
    if (!WriteFileWhole(dir + "/" + f.first, *f.second, error)) return false;
  if (soundDir.empty()) return true;
  mkdir(soundDir.c_str(), 0755);
  for (const GameSound& s : data.sounds)
    if (!WriteFileWhole(soundDir + "/" + std::to_string(s.id) + ".wav", s.wave, error)) return false;
  return true;
}

namespace {

std::vector<PaletteEntry> PngPalette() {
  std::vector<PaletteEntry> p;
  for (const PaletteRgb& c : GamePalette()) p.push_back({c.blue, c.green, c.red, 0});
  return p;
}

// Pictures laid out in rows on a grey sheet, each scaled by `scale`, the key shown magenta-free
// as the sheet's grey.
struct Sheet {
  int width, scale, x = 4, y = 4, rowHeight = 0;
  std::vector<uint8_t> pixels;
  int height = 4;
  Sheet(int w, int s) : width(w), scale(s) {}
  void Place(int w, int h, const std::vector<uint8_t>& px) {
    // Starts a new row when the picture and its gap of 4 would pass the right edge. On a sheet
    // 1100 wide at scale 2, pictures 128 wide start at x = 4, 264, 524 and 784, then the row is
    // full.
    if (x + w * scale + 4 > width) x = 4, y += rowHeight + 4, rowHeight = 0;
    height = std::max(height, y + h * scale + 4);
    // The width is fixed, so growing the buffer only appends grey rows and leaves the pictures
    // already placed where they are.
    pixels.resize(size_t(width) * size_t(height), Ramp(kGreys, 0.45f));
    for (int j = 0; j < h * scale; ++j)
      for (int i = 0; i < w * scale; ++i) {
        // Integer division repeats each source pixel: at scale 2, columns 6 and 7 both read source
        // column 3.
        const uint8_t v = px[size_t(j / scale) * size_t(w) + size_t(i / scale)];
        pixels[size_t(y + j) * size_t(width) + size_t(x + i)] = v;
      }
    x += w * scale + 4;
    rowHeight = std::max(rowHeight, h * scale);
  }
  bool Save(const std::string& path, std::string* error) {
    // A sheet on which nothing was placed has no pixels yet; this gives it its 4 starting rows.
    pixels.resize(size_t(width) * size_t(height), Ramp(kGreys, 0.45f));
    const std::vector<PaletteEntry> pal = PngPalette();
    return WritePalettedPng(path, pixels.data(), width, height, width, pal.data(), 0, error);
  }
};

std::vector<uint8_t> Indices(const gfxlib::Image& img) {
  std::vector<uint8_t> v(img.pixels.size());
  std::transform(img.pixels.begin(), img.pixels.end(), v.begin(), [](uint32_t p) { return uint8_t(p); });
  return v;
}

}  // namespace

bool WritePreviews(const GameData& data, const std::string& dir, std::string* error) {
  mkdir(dir.c_str(), 0755);
  Sheet tex(1100, 2);
  for (const assetlib::Texture8& t : data.pack.textures) tex.Place(t.width, t.height, t.pixels);
  if (!tex.Save(dir + "/textures.png", error)) return false;
  const std::pair<const char*, const std::vector<BankPicture>*> banks[] = {{"control.png", &data.control},
                                                                           {"chat.png", &data.chat}};
  for (const auto& b : banks) {
    Sheet sheet(900, 2);
    for (const BankPicture& p : *b.second) sheet.Place(p.image.width, p.image.height, Indices(p.image));
    if (!sheet.Save(dir + "/" + b.first, error)) return false;
  }
  return true;
}

}  // namespace gamedata
