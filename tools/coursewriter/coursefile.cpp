/*
 * Checks a complete course description and turns it into the bytes of a record pack, with a
 * separate step that puts such bytes on disk. BuildCourseFile runs every check before it creates
 * the writer, so a rejected course leaves the output untouched. Textures are matched by name hash:
 * the caller's hashes and those of the extra textures go into one set, against which each hole is
 * tested. The first failed check ends the work and supplies the message.
 */
#include "tools/coursewriter/coursefile.h"

#include <cstdio>
#include <set>

#include "renderer/geomquery.h"

namespace coursewriter {

const char* const kRequiredSpriteGroups[4] = {"swing", "ball", "shadow", "holeflag"};

namespace {

// The largest i16 value, so a table may hold one entry more: 32768 entries use the indices
// 0..32767.
constexpr size_t kMaxIndex = 32767;   // corner indices are stored as i16
constexpr size_t kMaxCorners = 16;    // the reader's corner arrays
constexpr int32_t kMaxFaceGroupFaces = 32767;

// Returns false in every case, so a check can report and leave in one statement; a null error just
// drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Compares hashes because the hole chunk stores only the hash of a texture name.
bool KnownTexture(const std::set<uint32_t>& known, const std::string& name) {
  return known.count(HashName(name.c_str())) != 0;
}


// The route size must be tested first, since front() and back() below need a route that isn't
// empty.
bool CheckHoleHashes(const HoleDesc& hole, const std::set<uint32_t>& known, std::string* error) {
  if (hole.route.size() < 2) return Fail(error, "the route needs a tee and a cup");
  const auto& a = hole.playArea;  // z max, x min, z min, x max
  // The negated form also rejects NaN bounds, for which both comparisons are false. Equal bounds
  // fail too, so a play area left at its zero defaults doesn't pass.
  if (!(a[0] > a[2] && a[3] > a[1])) return Fail(error, "the play area is not a rectangle");
  // Only the first and last route points are tested; points between them may lie outside. The
  // edges count as inside: with the area {100, -20, 0, 20}, a tee at x 0, z 0 passes and one at z
  // -1 fails.
  for (const auto& p : {hole.route.front(), hole.route.back()})
    if (p[2] > a[0] || p[2] < a[2] || p[0] < a[1] || p[0] > a[3])
      return Fail(error, "the tee or the cup lies outside the play area");
  if (hole.outOfBounds.size() < 3) return Fail(error, "the out-of-bounds polygon needs three points");
  if (hole.vertices.size() > kMaxIndex + 1 || hole.texCoords.size() > kMaxIndex + 1)
    return Fail(error, "more vertices or texture coordinates than 16-bit indices reach");
  if (hole.objects.empty()) return Fail(error, "no terrain objects");
  for (const HoleObject& o : hole.objects) {
    if (o.faces.size() > size_t(kMaxFaceGroupFaces)) return Fail(error, "object \"" + o.name + "\" has too many faces");
    // An object without a texture name is accepted, as it keeps the previous object's texture.
    if (o.texture && !KnownTexture(known, *o.texture))
      return Fail(error, "object \"" + o.name + "\" names the texture \"" + *o.texture + "\", which no texture has");
    for (const HoleFace& f : o.faces) {
      if (f.vertices.size() < 3 || f.vertices.size() > kMaxCorners)
        return Fail(error, "object \"" + o.name + "\" has a face of " + std::to_string(f.vertices.size()) + " corners");
      for (int16_t v : f.vertices)
        if (v < 0 || size_t(v) >= hole.vertices.size())
          return Fail(error, "object \"" + o.name + "\" has a corner outside the vertices");
      // Texture coordinates of an untextured object are not looked at, because WriteHoleChunk
      // leaves them out.
      if (o.texture) {
        if (f.texCoords.size() != f.vertices.size())
          return Fail(error, "object \"" + o.name + "\" has a face without a texture coordinate per corner");
        for (int16_t t : f.texCoords)
          if (t < 0 || size_t(t) >= hole.texCoords.size())
            return Fail(error, "object \"" + o.name + "\" has a texture coordinate index outside the table");
      }
    }
  }
  for (const char* required : kRequiredSpriteGroups) {
    bool found = false;
    // A group of the right name but without positions doesn't count as present.
    for (const HoleSpriteGroup& s : hole.spriteGroups) found = found || (s.name == required && !s.positions.empty());
    if (!found) return Fail(error, std::string("the sprite group \"") + required + "\" is missing");
  }
  // Covers the optional groups as well as the required ones.
  for (const HoleSpriteGroup& s : hole.spriteGroups) {
    if (!KnownTexture(known, s.texture))
      return Fail(error, "sprite group \"" + s.name + "\" names the texture \"" + s.texture + "\", which no texture has");
    if (s.frameCount < 1) return Fail(error, "sprite group \"" + s.name + "\" has no frames");
  }
  return true;
}

// 54 bytes are the 14-byte BMP file header plus the 40-byte info header. Only the size and the
// "BM" mark are tested, not the picture data.
bool IsBmp(const Bytes& b) { return b.size() >= 54 && b[0] == 'B' && b[1] == 'M'; }

// Low byte first, then a two-byte terminator: u"Ab" becomes 41 00 62 00 00 00.
Bytes Utf16Z(const std::u16string& s) {
  Bytes out;
  for (char16_t c : s) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

Bytes U32(uint32_t v) {
  Bytes out;
  packlib::PutU32(out, v);
  return out;
}

}  // namespace

// Knows only the hashes passed in, so a hole that uses an "EXTX" texture needs that texture's hash
// in the list.
bool CheckHole(const HoleDesc& hole, const std::vector<uint32_t>& textureHashes, std::string* error) {
  return CheckHoleHashes(hole, std::set<uint32_t>(textureHashes.begin(), textureHashes.end()), error);
}

bool BuildCourseFile(const CourseFileContent& course, const std::vector<uint32_t>& textureHashes, Bytes* out,
                     std::string* error) {
  if (course.pars.empty() || course.pars.size() > 18)
    return Fail(error, "a course has 1 to 18 holes, not " + std::to_string(course.pars.size()));
  // Equal counts let the hole loops below run over either list and keep each par with its hole.
  if (course.pars.size() != course.holes.size())
    return Fail(error, "PARS holds " + std::to_string(course.pars.size()) + " holes but the course has " +
                           std::to_string(course.holes.size()));
  for (size_t i = 0; i < course.pars.size(); ++i)
    if (course.pars[i] < 3 || course.pars[i] > 6)
      return Fail(error, "hole " + std::to_string(i + 1) + " has par " + std::to_string(course.pars[i]));
  // Lengths count UTF-16 units, so a character stored as a surrogate pair takes two of the 63.
  if (course.longName.empty() || course.longName.size() > 63 || course.shortName.empty() ||
      course.shortName.size() > 63)
    return Fail(error, "course names must have 1 to 63 characters");
  if (!IsBmp(course.logo) || !IsBmp(course.smallLogo) || !IsBmp(course.smallLogoMask))
    return Fail(error, "a logo is not a BMP file image");

  std::set<uint32_t> known(textureHashes.begin(), textureHashes.end());
  if (course.extraTextures) {
    // An image that is present but empty is an error; a course without extra textures leaves the
    // optional unset.
    if (course.extraTextures->textures.empty()) return Fail(error, "the EXTX image holds no texture");
    for (const assetlib::Texture8& t : course.extraTextures->textures) known.insert(HashName(t.name.c_str()));
  }
  for (size_t i = 0; i < course.holes.size(); ++i) {
    // Collected separately so the hole number can be put in front, and so the caller's error may
    // be null.
    std::string why;
    if (!CheckHoleHashes(course.holes[i], known, &why))
      return Fail(error, "hole " + std::to_string(i + 1) + ": " + why);
  }

  CourseWriter w;
  // "RELE" first: the release is read from the file's first 1024 bytes.
  w.AddRecord("RELE", U32(uint32_t(course.release)));
  w.AddRecord("SERN", U32(course.serial));
  w.AddRecord("LNAM", Utf16Z(course.longName));
  w.AddRecord("SNAM", Utf16Z(course.shortName));
  Bytes pars;
  for (int32_t p : course.pars) packlib::PutU32(pars, uint32_t(p));
  w.AddRecord("PARS", pars);
  w.AddRecord("LOGO", course.logo, packlib::Storage::kPacked);
  w.AddRecord("LOGF", course.smallLogo);
  w.AddRecord("LOGM", course.smallLogoMask);
  if (course.extraTextures)
    w.AddRecord("EXTX", assetlib::WritePackedTextures(*course.extraTextures), packlib::Storage::kPacked);
  // AddHole refuses only numbers outside 1..18, which the size checks above rule out, so its
  // result isn't needed.
  for (size_t i = 0; i < course.holes.size(); ++i) w.AddHole(int(i + 1), course.holes[i]);
  *out = w.bytes();
  return true;
}

bool SaveFileWhole(const std::string& path, const Bytes& bytes, std::string* error) {
  const std::string temp = path + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  // A short write counts as failure, as does a file that couldn't be opened.
  bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered data, so a full disk may show up only here; the result must be known
  // before the rename replaces the old file.
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    // Up to the rename only the temporary file has been touched, so a failed write leaves an
    // existing file at path as it was.
    std::remove(temp.c_str());
    return Fail(error, "cannot write " + path);
  }
  return true;
}

}  // namespace coursewriter
