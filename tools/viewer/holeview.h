// Pictures of a course's hole: from its tee as the round's normal camera sees it, and from
// above over the whole play area.
#pragma once

#include <string>

// Loads the texture pack and the course's own textures, reads hole `hole` (1..18) of the
// course file and writes OUTPREFIX-tee.png and OUTPREFIX-top.png; false with a message.
bool RenderHoleViews(const std::string& packPath, const std::string& coursePath, int hole,
                     const std::string& outPrefix, std::string* error);
