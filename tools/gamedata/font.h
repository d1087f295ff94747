// Labels drawn with the game's fonts (the faces the platform gives "Tahoma"), through
// FreeType without anti-aliasing, into 8-bit images of the game palette.
#pragma once

#include <memory>
#include <string>

#include "tools/gfxlib/bmpwrite.h"

namespace gamedata {

class LabelFont {
 public:
  // The condensed sans face, bold or regular; empty (ok() false) when the file is missing.
  LabelFont(bool bold, int pixelHeight);
  ~LabelFont();
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;
  bool ok() const;
  const std::string& path() const { return path_; }

  int Width(const std::string& text) const;
  int Ascent() const;
  int LineHeight() const;
  // Draws ASCII text with its baseline at y, ringed by `outline` unless that is 0.
  void Draw(gfxlib::Image& img, int x, int baseline, const std::string& text, uint8_t colour, uint8_t outline = 0) const;
  // Centred in the box (x0, y0)-(x1, y1).
  void DrawCentred(gfxlib::Image& img, int x0, int y0, int x1, int y1, const std::string& text, uint8_t colour,
                   uint8_t outline = 0) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

// The font file the platform uses for "Tahoma" of that weight, or "" when none is installed.
std::string GameFontPath(bool bold);

}  // namespace gamedata
