// Sprites at one depth, ground sprites, billboards with their save-under rectangles and
// blits of the current texture. The operations on the context itself are members of
// CRenderContext; this header holds the sprite drawer that the sprite-group drawers use.
#pragma once

#include "renderer/math3d.h"

class CRenderContext;

// The z-tested sprite drawer without the near limit: drawn from 2 units ahead on.
void DrawSpriteZNear(CRenderContext* rc, const Vec3* pos, float halfWidth, float height);
