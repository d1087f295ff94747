// The object bank loader: OBJB model files appended to the geometry pools.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "renderer/geompool.h"

struct MMFILE;

constexpr int32_t OBJB_STRING_MAX = 103;  // characters before the NUL
constexpr int32_t OBJB_HEADER_SIZE = 4 + GEOMETRY_COUNTS_SIZE;

// Opens name as given, else g_DataDir followed by name. NULL when both fail.
MMFILE* ModelOpenStream(LPCWSTR name, const char* mode);
// The same with a plain file handle opened for reading; INVALID_HANDLE_VALUE when both fail.
HANDLE ModelOpenFile(LPCWSTR name);
// Reads bytes into buffer (capacity bytes) until a NUL is stored: 1, or 0 when the
// stream ends first or the string does not fit.
int32_t ModelReadString(MMFILE* stream, char* buffer, int32_t capacity = OBJB_STRING_MAX + 1);

// 1 and the counts for an OBJB file whose counts its size can hold; 0 otherwise (counts
// untouched).
int32_t ModelReadObjbHeader(LPCWSTR name, GeometryCounts* counts);
// Loads the bank into the pools behind what they hold and returns a new model, or NULL
// with nothing appended. acceptTextureList 0 refuses a bank that carries a texture list.
Model* ModelLoadObjb(LPCWSTR name, int32_t acceptTextureList);
// The same over an open read stream (left open).
Model* ModelLoadObjbStream(MMFILE* stream, int32_t acceptTextureList);
