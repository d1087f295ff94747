// Sprite textures and a sprite group of trees for the demo scene.
#pragma once

#include "tools/assetlib/objbwrite.h"
#include "tools/assetlib/texwrite.h"

// Adds the textures "tree", "ball", "shadow" and "aim" (each with the key colour in its
// first texel) and the sprite group "trees" standing on the ground given by height(x, z).
void AddDemoSprites(assetlib::ObjbBank* bank, assetlib::PackedTextureImage* image,
                    float (*height)(float x, float z));
