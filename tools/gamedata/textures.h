// The texture pack: every texture of texture_names.h drawn from code in the game palette.
#pragma once

#include <string>
#include <vector>

#include "tools/assetlib/texwrite.h"

namespace gamedata {

struct TextureSpec {
  const char* name;
  int side;
  const char* description;
};
// The list of texture_names.h, in pack order.
const std::vector<TextureSpec>& PackTextureSpecs();

// Draws one texture of the list; false with a message for a name the list does not hold.
bool DrawPackTexture(const std::string& name, assetlib::Texture8* out, std::string* error);

// The whole pack image (kind 34, the game palette); false with a message when a texture is
// not square with a power-of-two side, two names share a hash, or "wall" comes first.
bool BuildPackImage(assetlib::PackedTextureImage* out, std::string* error);

}  // namespace gamedata
