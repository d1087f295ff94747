// The object bank "odata.bno": the shapes the course view draws that are not terrain.
#pragma once

#include <set>
#include <string>

#include "tools/assetlib/objbwrite.h"

namespace gamedata {

// The bank: "arrow" (the wind and slope arrow, pointing along -z, about 10 long, centred on
// the origin) and "circle" (a ring of radius 5 round the origin, scaled onto the cup).
assetlib::ObjbBank GameObjectBank();

// False with a message when a group the course view needs is missing, a group names a
// texture that `textures` does not hold, or a face index is out of range.
bool CheckObjectBank(const assetlib::ObjbBank& bank, const std::set<std::string>& textures, std::string* error);

}  // namespace gamedata
