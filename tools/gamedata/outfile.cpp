/*
 * Replaces a file in one step, so that a failed write leaves the old contents in place.
 */
#include "tools/gamedata/outfile.h"

#include <cstdio>

#include <unistd.h>

namespace gamedata {

bool WriteFileWhole(const std::string& path, const packlib::Bytes& bytes, std::string* error) {
  // In the same folder as the target, because rename cannot cross file systems.
  const std::string tmp = path + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) {
    *error = "cannot create " + tmp;
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool flushed = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  // fclose stands first so that the file is closed even after a failed write.
  if (std::fclose(f) != 0 || !written || !flushed) {
    std::remove(tmp.c_str());
    *error = "cannot write " + tmp;
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    *error = "cannot replace " + path;
    return false;
  }
  return true;
}

}  // namespace gamedata
