// 8-bit paletted images written as PNG files.
#pragma once

#include <cstdint>
#include <string>

#include "renderer/geomquery.h"

// Writes width x height palette indices (rows of `pitch` bytes) through `palette` as an RGB
// PNG. turn != 0 writes the image turned counter-clockwise by 90 degrees (height x width), the
// way a landscape frame buffer is seen when the device is held sideways.
bool WritePalettedPng(const std::string& path, const uint8_t* pixels, int32_t width,
                      int32_t height, int32_t pitch, const PaletteEntry* palette, int32_t turn,
                      std::string* error);
