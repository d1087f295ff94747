// The sprite drawers that the render types install: upright scaled texture blits at one depth.
#pragma once

#include "renderer/math3d.h"

class CRenderContext;

void DrawSprite(CRenderContext* rc, const Vec3* pos, float halfWidth, float height);
void DrawSpriteZ(CRenderContext* rc, const Vec3* pos, float halfWidth, float height);
