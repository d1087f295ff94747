// Writing a data file whole: into a temporary file beside it, then renamed over the old one.
#pragma once

#include <string>

#include "tools/packlib/packlib.h"

namespace gamedata {

bool WriteFileWhole(const std::string& path, const packlib::Bytes& bytes, std::string* error);

}  // namespace gamedata
