// Pictures of a course's hole: from its tee as the round's normal camera sees it, and from
// above over the whole play area.
#pragma once

#include <cstdint>
#include <string>

#include "renderer/math3d.h"

class CRenderContext;

// Sets the render context up for an 8-bit frame of width x height pixels with a z-buffer and
// the shade table (render type left textured with the z-buffer).
void ViewerSetUpContext(CRenderContext* rc, uint8_t* frame, int32_t width, int32_t height);
// Resets the light and makes a camera from eye, target and up point the current view.
void ViewerPlaceCamera(CRenderContext* rc, const Vec3& eye, const Vec3& target, const Vec3& up);

// Loads the texture pack and the course's own textures, reads hole `hole` (1..18) of the
// course file and writes OUTPREFIX-tee.png and OUTPREFIX-top.png; false with a message.
bool RenderHoleViews(const std::string& packPath, const std::string& coursePath, int hole,
                     const std::string& outPrefix, std::string* error);
