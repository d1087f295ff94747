/*
 * Answers geometric questions about the faces held in the global pools: which face lies under,
 * over or along a ray from a point, and where it is met. The ground searches drop the point
 * vertically onto a face's plane, then test the result against the outline; the ray search cuts
 * the planes with a long segment instead. CFaceGrid shortens the ground search by listing face
 * indices per x/z cell, and must go through Alloc and then Build before its cells are of use. The
 * pools are read and never changed here. Hashing, texture table, palette, text and box helpers
 * share the file.
 */
#include "renderer/geomquery.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "renderer/texture.h"

namespace {

// The pool accessors below index without a check, so indices taken from a model, a group or a hint
// pass through here first.
bool ValidFace(int32_t face) { return face >= 0 && face < g_FaceCount; }

const Plane& FacePlane(int32_t face) { return g_FacePlanePool[g_FacePool[face].plane]; }

const Vec3& Corner(const Face& f, int32_t k) { return g_VertexPool[g_FaceVertexPool[f.firstVertex + k].vertex]; }

// The point at the face plane's height under (p.x, p.z), when the plane is not vertical.
bool HeightOnFace(int32_t face, const Vec3* p, Vec3* out) {
  // A plane holds the points with normal . p = d, so y follows from x and z. With normal (0, 0.8,
  // 0.6), d = 8 and z = 4, y is (8 - 2.4) / 0.8 = 7. A vertical plane has no single height and is
  // refused before the division.
  const Plane& pl = FacePlane(face);
  if (pl.normal.y == 0.0f) return false;
  out->x = p->x;
  out->y = (pl.d - pl.normal.x * p->x - pl.normal.z * p->z) / pl.normal.y;
  out->z = p->z;
  return true;
}

// Cheap rejection before the outline test. radiusSq is measured in 3D and so is at least the x/z
// reach of a convex face; the circle can be too wide but does not cut off the outline.
bool CircleHoldsXZ(const Face& f, const Vec3* p) {
  const float dx = p->x - f.center.x, dz = p->z - f.center.z;
  return dx * dx + dz * dz <= f.radiusSq;
}

// The screened test of the ground searches: circle, plane height, outline.
bool GroundOnFace(int32_t face, const Vec3* p, Vec3* point) {
  if (!ValidFace(face) || !CircleHoldsXZ(g_FacePool[face], p)) return false;
  return HeightOnFace(face, p, point) && GeoPointInFace(face, point);
}

// The x/z edge test of flat faces: every edge from the previous corner to the current one.
bool EdgesHoldXZ(const Face& f, const Vec3* p) {
  // side is the y part of the cross product of the edge and the vector from a to p: positive
  // inside when the face looks up and its corners run in the matching order. It grows with edge
  // length, so the -0.01 slack is no fixed distance: about 0.001 units beside an edge 10 long.
  // Corner heights play no part, and the outline must be convex.
  const int32_t n = f.vertexCount;
  for (int32_t k = 0; k < n; ++k) {
    const Vec3& a = Corner(f, k == 0 ? n - 1 : k - 1);
    const Vec3& b = Corner(f, k);
    const float side = (p->x - a.x) * (b.z - a.z) - (p->z - a.z) * (b.x - a.x);
    if (static_cast<double>(side) < -0.01) return false;
  }
  return true;
}

// One step of the crossing counter over the edge from the current to the next vertex.
int32_t PolyCrossStep(PolyCrossState* s) {
  const int32_t x = s->testX, y = s->testY;
  const int32_t cx = s->curX, cy = s->curY, nx = s->nextX, ny = s->nextY;
  int32_t count = 0;
  // Stays true unless this edge is counted, and then clears onRow at the end.
  bool skipped = true;
  int64_t cross = 0;  // wide, so that no pair of 16-bit differences overflows
  bool crossing = false;
  // An edge wholly left of the point cannot meet the ray that runs from it towards larger x.
  if (cx < x && nx < x) {
    skipped = true;
  } else if (ny < cy) {
    if (ny <= y && y <= cy) {
      // Zero or less means that the edge meets the row at or right of the point. For the point (5,
      // 5) and the edge (10, 10) to (10, 0), this is 5 * -10 - 0 = -50, a crossing.
      cross = int64_t(cx - x) * (ny - cy) - int64_t(nx - cx) * (cy - y);
      // After a turn from rising to falling, the vertex on the row is a peak, not a pass through
      // it. Clearing onRow lets both of its edges count, which leaves the parity unchanged.
      if (s->direction == 1) s->onRow = 0;
      s->direction = 0;
      crossing = true;
    }
  } else if (ny == cy) {
    // A level edge adds no crossing. It moves the current vertex on but keeps onRow and direction,
    // so that the next sloping edge is judged against the last sloping one.
    s->curX = nx;
    s->curY = ny;
    return 0;
  } else {
    if (cy <= y && y <= ny) {
      cross = int64_t(nx - x) * (cy - ny) - int64_t(cx - nx) * (ny - y);
      if (s->direction == 0) s->onRow = 0;
      s->direction = 1;
      crossing = true;
    }
  }
  // When the previous edge ended on the row and this one goes on from there in the same direction,
  // the shared vertex has already been counted.
  if (crossing && cross <= 0 && !(s->onRow && cy == y)) {
    skipped = false;
    count = 1;
    if (ny == y) s->onRow = 1;
  }
  if (skipped) s->onRow = 0;
  s->curX = nx;
  s->curY = ny;
  return count;
}

}  // namespace

// Takes the name four characters at a time, packed both high byte first and low byte first, and
// stirs them into a running value. Upper and lower case hash differently. A null or empty name
// gives 0.
uint32_t HashName(const char* name) {
  if (!name) return 0;
  const size_t length = std::strlen(name);
  uint32_t h = 0, acc = 0;
  size_t i = 0;
  do {
    uint32_t be = 0, le = 0;
    bool ended = false;
    for (int k = 0; k < 4; ++k) {
      const char c = name[i + k];
      if (c == 0) {
        ended = true;
        break;
      }
      // Characters are sign-extended, so one of 0x80 or above also sets the bits above its own
      // byte. Reading them as unsigned would change the hashes of such names.
      const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
      be |= v << (24 - 8 * k);
      le |= v << (8 * k);
    }
    acc += le + be;
    for (int bit = 0; bit < 32; ++bit) {
      if (be & (1u << bit))
        acc *= 2;
      else
        acc ^= be;
    }
    h += be ^ acc;
    // The terminator ends the loop, not the length bound. A name of 4, 8 or 12 characters takes
    // one more round with both words zero, which adds acc to h once again.
    if (ended) break;
    i += 4;
  } while (i < length + 3);
  return h;
}

int32_t ModelFindGroupByHash(const Model* model, uint32_t hash) {
  for (int32_t g = 0; g < model->groupCount; ++g)
    if (model->groups[g].nameHash == hash) return g;
  return -1;
}

int32_t ModelFindGroupOfFace(const Model* model, int32_t face) {
  for (int32_t g = 0; g < model->groupCount; ++g) {
    const FaceGroup& grp = model->groups[g];
    // The difference is compared, not firstFace + faceCount, so the sum cannot overflow.
    if (face >= grp.firstFace && face - grp.firstFace < grp.faceCount) return g;
  }
  return -1;
}

// The model's own groups are searched before those from a sprite list and win when both hold the
// hash. The result points into the model's array and must not outlive it.
SpriteGroup* ModelFindSpriteGroup(const Model* model, uint32_t hash) {
  for (int32_t g = 0; g < model->spriteGroupCount; ++g)
    if (model->spriteGroups[g].nameHash == hash) return &model->spriteGroups[g];
  for (int32_t g = 0; g < model->listSpriteGroupCount; ++g)
    if (model->listSpriteGroups[g].nameHash == hash) return &model->listSpriteGroups[g];
  return nullptr;
}

// Face groups change when their kind is among those given; the others keep their flag. With
// alsoSprites, the model's own sprite groups all change whatever the kinds are, while
// listSpriteGroups are left alone.
void ModelShowGroups(Model* model, const int32_t* kinds, int32_t kindCount, int32_t alsoSprites, int32_t hide) {
  for (int32_t g = 0; g < model->groupCount; ++g) {
    FaceGroup& grp = model->groups[g];
    for (int32_t k = 0; k < kindCount; ++k) {
      if (grp.kind != kinds[k]) continue;
      if (hide)
        grp.flags |= FACEGROUP_HIDDEN;
      else
        grp.flags &= ~FACEGROUP_HIDDEN;
      break;
    }
  }
  if (!alsoSprites) return;
  for (int32_t g = 0; g < model->spriteGroupCount; ++g) {
    if (hide)
      model->spriteGroups[g].flags |= SPRITEGROUP_HIDDEN;
    else
      model->spriteGroups[g].flags &= ~SPRITEGROUP_HIDDEN;
  }
}

int32_t TexTableFindOrAdd(TextureEntry* table, int32_t* count, int32_t capacity, uint32_t key) {
  for (int32_t i = 0; i < *count; ++i)
    if (table[i].nameHash == key) return i;
  if (*count >= capacity) return -1;
  // A new entry carries just its key, with null pixels and palette for the caller to fill. The
  // count goes up last, so the value returned is the index of the new entry.
  TextureEntry& e = table[*count];
  e.nameHash = key;
  e.reserved = 0;
  e.palette = nullptr;
  e.pixels = nullptr;
  e.kind = 0;
  return (*count)++;
}

int32_t GeoPointInFace(int32_t face, const Vec3* p) { return GeoPointInFaceRec(&g_FacePool[face], p); }

// Expects a point already on the plane, since the distance to it is not tested. For a unit normal,
// y above 0.5 means less than 60 degrees from upright, where the x/z test with its slack is
// enough. Steeper and downward faces compare each edge's cross product with the normal, without
// slack.
int32_t GeoPointInFaceRec(const Face* face, const Vec3* p) {
  const Vec3& n = g_FacePlanePool[face->plane].normal;
  if (static_cast<double>(n.y) > 0.5) return EdgesHoldXZ(*face, p) ? 1 : 0;
  const int32_t count = face->vertexCount;
  for (int32_t k = 0; k < count; ++k) {
    const Vec3& a = Corner(*face, k == 0 ? count - 1 : k - 1);
    const Vec3& b = Corner(*face, k);
    Vec3 ab, ap, c;
    Vec3Sub(&ab, &b, &a);
    Vec3Sub(&ap, p, &a);
    Vec3Cross(&c, &ab, &ap);
    if (Vec3Dot(&c, &n) < 0.0f) return 0;
  }
  return 1;
}

// Moves the point onto the plane by changing the one coordinate whose normal part is largest,
// which keeps the divisor as far from zero as the normal allows. Of equal parts, z is taken before
// y and y before x. The normal must not be zero.
static void SolveAxis(const Vec3* n, float d, Vec3* p) {
  const float ax = std::fabs(n->x), ay = std::fabs(n->y), az = std::fabs(n->z);
  if (ax > ay && ax > az)
    p->x = (d - n->y * p->y - n->z * p->z) / n->x;
  else if (ax <= ay && ay > az)
    p->y = (d - n->x * p->x - n->z * p->z) / n->y;
  else
    p->z = (d - n->x * p->x - n->y * p->y) / n->z;
}

// With d = 0 the plane passes through the origin, so p becomes a vector at right angles to n.
void GeoSolvePlaneAxis(const Vec3* n, Vec3* p) { SolveAxis(n, 0.0f, p); }

void GeoFaceSolveAxis(int32_t face, Vec3* p) {
  const Plane& pl = FacePlane(face);
  SolveAxis(&pl.normal, pl.d, p);
}

// Slides the point along one axis, not along the normal. That axis is y unless a unit normal lies
// within about 14 degrees of the x or z axis (0.97 is the cosine).
void GeoFaceProjectPoint(int32_t face, Vec3* p) {
  const Plane& pl = FacePlane(face);
  const Vec3& n = pl.normal;
  if (std::fabs(n.x) > 0.97f)
    p->x = (pl.d - n.y * p->y - n.z * p->z) / n.x;
  else if (std::fabs(n.z) > 0.97f)
    p->z = (pl.d - n.x * p->x - n.y * p->y) / n.z;
  else
    p->y = (pl.d - n.x * p->x - n.z * p->z) / n.y;
}

// Works on a copy, so the caller's point stays put. A result of 1 says that the point lands inside
// the outline once moved to the plane, not that it was on the plane before.
int32_t GeoPointOnFace(int32_t face, const Vec3* p) {
  Vec3 q = *p;
  return GeoPointOnFaceInPlace(face, &q);
}

// The point has been moved even when the result is 0.
int32_t GeoPointOnFaceInPlace(int32_t face, Vec3* p) {
  GeoFaceProjectPoint(face, p);
  return GeoPointInFace(face, p);
}

int32_t FaceCoversXZ(int32_t face, const Vec3* p) {
  // Seen from above, a downward face has its corners in the reverse order, which would turn the
  // sign of the edge test round.
  if (FacePlane(face).normal.y < 0.0f) return 0;
  return EdgesHoldXZ(g_FacePool[face], p) ? 1 : 0;
}

// Two tests, either of which is enough: a face corner inside the rectangle, or a rectangle corner
// inside the face. The limits are inclusive, so a corner on a shared border counts for both cells.
int32_t FaceTouchesCell(int32_t face, const float min[2], const float max[2]) {
  const Face& f = g_FacePool[face];
  for (int32_t k = 0; k < f.vertexCount; ++k) {
    const Vec3& v = Corner(f, k);
    if (v.x >= min[0] && v.x <= max[0] && v.z >= min[1] && v.z <= max[1]) return 1;
  }
  // The heights are 0 because FaceCoversXZ reads just x and z.
  const Vec3 corners[4] = {{min[0], 0, min[1]}, {max[0], 0, min[1]}, {max[0], 0, max[1]}, {min[0], 0, max[1]}};
  for (const Vec3& c : corners)
    if (FaceCoversXZ(face, &c)) return 1;
  return 0;
}

// Returns the first match in pool order, which need not be the nearest or highest, and whether it
// lies above or below p is not looked at. out is written on a hit alone.
int32_t GeoFindFaceUnder(const Model* model, const Vec3* p, Vec3* out) {
  for (int32_t i = 0; i < model->faceCount; ++i) {
    const int32_t face = model->firstFace + i;
    Vec3 q;
    if (ValidFace(face) && HeightOnFace(face, p, &q) && GeoPointInFace(face, &q)) {
      *out = q;
      return face;
    }
  }
  return -1;
}

// hit is both hint and result: the last face is tried first, then the rest of its group, then the
// other groups, which is quick for a point that moves little between calls. A group outside the
// model's range, such as -1, turns the hint off. The first match wins, and on 0 hit is left as it
// was.
int32_t GeoFindGroundFace(const Model* model, const Vec3* p, FaceHit* hit) {
  Vec3 q;
  const bool hintGroup = hit->group >= 0 && hit->group < model->groupCount;
  if (hintGroup) {
    if (ValidFace(hit->face) && HeightOnFace(hit->face, p, &q) && GeoPointInFace(hit->face, &q)) {
      hit->point = q;
      return 1;
    }
    const FaceGroup& grp = model->groups[hit->group];
    for (int32_t i = 0; i < grp.faceCount; ++i) {
      if (GroundOnFace(grp.firstFace + i, p, &q)) {
        hit->face = grp.firstFace + i;
        hit->point = q;
        return 1;
      }
    }
  }
  for (int32_t g = 0; g < model->groupCount; ++g) {
    // The hinted group has already been searched in full.
    if (hintGroup && g == hit->group) continue;
    const FaceGroup& grp = model->groups[g];
    for (int32_t i = 0; i < grp.faceCount; ++i) {
      if (GroundOnFace(grp.firstFace + i, p, &q)) {
        hit->group = g;
        hit->face = grp.firstFace + i;
        hit->point = q;
        return 1;
      }
    }
  }
  return 0;
}

// Without a grid, with an empty one or with p outside it, the full search runs. Inside the grid
// the cell's list is final: no match there returns 0. A match from the list sets face and point,
// while group keeps the caller's value.
int32_t GeoFindGroundFaceGrid(const Model* model, const Vec3* p, FaceHit* hit, const CFaceGrid* grid) {
  if (!grid || grid->used == 0) return GeoFindGroundFace(model, p, hit);
  const int32_t cell = grid->CellIndex(p);
  if (cell < 0) return GeoFindGroundFace(model, p, hit);
  const int32_t start = grid->cellStart[cell];
  const int32_t n = grid->CellFaceCount(cell);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t face = grid->faceList[start + k];
    Vec3 q;
    if (ValidFace(face) && HeightOnFace(face, p, &q) && GeoPointInFace(face, &q)) {
      hit->face = face;
      hit->point = q;
      return 1;
    }
  }
  return 0;
}

int32_t GeoFindHighestFace(const Model* model, const Vec3* p, FaceHit* hit) {
  hit->face = -1;
  // Also a floor: faces at this height or lower are not found.
  float best = -100000.0f;
  for (int32_t g = 0; g < model->groupCount; ++g) {
    const FaceGroup& grp = model->groups[g];
    for (int32_t i = 0; i < grp.faceCount; ++i) {
      const int32_t face = grp.firstFace + i;
      Vec3 q;
      if (!ValidFace(face) || !CircleHoldsXZ(g_FacePool[face], p) || !HeightOnFace(face, p, &q)) continue;
      // The height comparison comes first because it is cheaper than the outline test. At equal
      // heights the earlier face stays.
      if (q.y > best && GeoPointInFace(face, &q)) {
        hit->point = q;
        hit->face = face;
        hit->group = g;
        best = q.y;
      }
    }
  }
  return hit->face >= 0 ? 1 : 0;
}

int32_t GeoFindGroundFaceAny(const Model* model, const Vec3* p, FaceHit* hit) {
  for (int32_t g = 0; g < model->groupCount; ++g) {
    const FaceGroup& grp = model->groups[g];
    for (int32_t i = 0; i < grp.faceCount; ++i) {
      Vec3 q;
      const int32_t face = grp.firstFace + i;
      if (ValidFace(face) && HeightOnFace(face, p, &q) && GeoPointInFace(face, &q)) {
        hit->group = g;
        hit->face = face;
        hit->point = q;
        return 1;
      }
    }
  }
  return 0;
}

// Tells whether p is strictly behind the stored face's plane and still within its outline. Corner
// 0 serves as a point on the plane; a p exactly on the plane fails.
int32_t GeoRecheckHit(const Model*, const Vec3* p, const FaceHit* hit) {
  if (!ValidFace(hit->face)) return 0;
  const Face& f = g_FacePool[hit->face];
  Vec3 d;
  Vec3Sub(&d, p, &Corner(f, 0));
  if (Vec3Dot(&d, &FacePlane(hit->face).normal) >= 0.0f) return 0;
  return GeoPointOnFace(hit->face, p);
}

int32_t GeoFindFaceBelow(const Model* model, const Vec3* p) {
  for (int32_t i = 0; i < model->faceCount; ++i) {
    const int32_t face = model->firstFace + i;
    if (!ValidFace(face)) continue;
    const Face& f = g_FacePool[face];
    // This and the next rejection are written as negated comparisons, so a NaN skips the face.
    if (!(Vec3DistanceSq(&f.center, p) < f.radiusSq)) continue;
    Vec3 d;
    Vec3Sub(&d, p, &Corner(f, 0));
    if (!(Vec3Dot(&d, &FacePlane(face).normal) < 0.0f)) continue;
    if (GeoPointOnFace(face, p)) return face;
  }
  return -1;
}

int32_t GeoIntersectHorizontalPlane(Vec3* out, const Plane* plane, const Line3* line) {
  const Vec3& n = plane->normal;
  if (n.x != 0.0f || n.y != 1.0f || n.z != 0.0f) return 0;
  if (line->direction.y == 0.0f || line->direction.z == 0.0f) return 0;
  // For d = 2, a point at y = 10 and direction y = -4, t is 2. The sign of t is not tested, so
  // places behind the point count too.
  const float t = (plane->d - line->point.y) / line->direction.y;
  Vec3Set(out, line->point.x + t * line->direction.x, plane->d, line->point.z + t * line->direction.z);
  return 1;
}

int32_t GeoSegmentPlaneHit(Vec3* out, const Vec3* a, const Vec3* b, const Plane* plane) {
  const float da = Vec3Dot(&plane->normal, a), db = Vec3Dot(&plane->normal, b);
  // A point on the plane counts as the front side. The ends must lie on different sides, which
  // also keeps db - da from being zero. With da = 5, db = -3 and d = 1 the fraction is -4 / -8 =
  // 0.5.
  if ((da >= plane->d) == (db >= plane->d)) return 0;
  Vec3 ab;
  Vec3Sub(&ab, b, a);
  Vec3Scale(&ab, (plane->d - da) / (db - da));
  Vec3Add(out, a, &ab);
  return 1;
}

// The ray is treated as a segment 1000 times the direction, so a unit direction reaches 1000 units
// and a shorter one less. The nearest hit wins from either side of a face, and hit stays untouched
// on a miss.
int32_t GeoRayCast(const Model* model, const Vec3* origin, const Vec3* direction, FaceHit* hit) {
  Vec3 end;
  Vec3ScaleTo(&end, direction, 1000.0f);
  Vec3AddTo(&end, origin);
  float best = 1000.0f;
  for (int32_t g = 0; g < model->groupCount; ++g) {
    const FaceGroup& grp = model->groups[g];
    for (int32_t i = 0; i < grp.faceCount; ++i) {
      const int32_t face = grp.firstFace + i;
      Vec3 q;
      if (!ValidFace(face) || !GeoSegmentPlaneHit(&q, origin, &end, &FacePlane(face))) continue;
      if (!GeoPointOnFace(face, &q)) continue;
      const float dist = Vec3Distance(&q, origin);
      if (dist < best) {
        best = dist;
        hit->face = face;
        hit->group = g;
        hit->point = q;
      }
    }
  }
  return best < 1000.0f ? 1 : 0;
}

void PolyCrossReset(PolyCrossState* state) {
  state->onRow = 0;
  state->direction = 1;
}

int32_t PointInPolygon16(PolyCrossState* s, int32_t n, const int16_t* v, int32_t x, int32_t y) {
  if (n < 1) return 0;
  s->testX = x;
  s->testY = y;
  PolyCrossReset(s);
  const int32_t lastX = v[2 * (n - 1)], lastY = v[2 * (n - 1) + 1];
  const int32_t firstX = v[0], firstY = v[1];
  // PolyCrossStep gives nothing for level edges, so a closing edge that lies on the test row and
  // reaches right of the point is counted here.
  int32_t count = (lastY == y && firstY == y && (x < lastX || x < firstX)) ? 1 : 0;
  s->curX = lastX;
  s->curY = lastY;
  s->nextX = firstX;
  s->nextY = firstY;
  // The closing edge is stepped once with its count dropped, so that onRow and direction are right
  // for the first vertex. It is stepped again at the end, and counted then.
  PolyCrossStep(s);
  for (int32_t i = 1; i < n; ++i) {
    s->nextX = v[2 * i];
    s->nextY = v[2 * i + 1];
    count += PolyCrossStep(s);
  }
  s->nextX = firstX;
  s->nextY = firstY;
  count += PolyCrossStep(s);
  return count & 1;
}

// Least squared RGB distance over all 256 entries; the lowest index wins a tie.
int32_t PaletteNearest(const PaletteEntry* palette, int32_t r, int32_t g, int32_t b) {
  if (!palette) return 0;
  int32_t best = 0;
  int32_t bestDist = 0;
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t dr = r - palette[i].red, dg = g - palette[i].green, db = b - palette[i].blue;
    const int32_t dist = dr * dr + dg * dg + db * db;
    if (i == 0 || dist < bestDist) {
      best = i;
      bestDist = dist;
    }
  }
  return best;
}

// Texts of more than 29 characters are cut to their first 29.
static void CopyShort(char (&buf)[30], const char* text) {
  size_t n = 0;
  while (n < 29 && text[n]) {
    buf[n] = text[n];
    ++n;
  }
  buf[n] = 0;
}

int32_t StrToIntA(const char* text) {
  char buf[30];
  CopyShort(buf, text);
  // Read in 64 bits and then clamped: "3000000000" gives 2147483647. Text without a leading number
  // gives 0.
  const long long v = std::strtoll(buf, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

float StrToFloatA(const char* text) {
  char buf[30];
  CopyShort(buf, text);
  return static_cast<float>(std::strtod(buf, nullptr));
}

int32_t StrWidenA(WCHAR* dst, const char* text) {
  int32_t n = 0;
  // Widens by sign, not through a code page: the byte 0xE9 becomes 0xFFE9. dst needs room for the
  // terminator, which the returned length leaves out.
  for (; text[n]; ++n) dst[n] = static_cast<WCHAR>(static_cast<int16_t>(static_cast<int8_t>(text[n])));
  dst[n] = 0;
  return n;
}

void BoxCopy(const Box3* src, Box3* dst) { *dst = *src; }

// Corners 0 to 3 go round the bottom and 4 to 7 round the top in the same order, so i + 4 lies
// above i.
void BoxCorners(const Box3* box, Vec3 out[8]) {
  const float x0 = box->min.x, y0 = box->min.y, z0 = box->min.z;
  const float x1 = box->max.x, y1 = box->max.y, z1 = box->max.z;
  const Vec3 c[8] = {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0},
                     {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}};
  for (int i = 0; i < 8; ++i) out[i] = c[i];
}

int32_t BoxContainsXZ(const Vec3* p, const Box3* box) {
  return p->x >= box->min.x && p->x <= box->max.x && p->z >= box->min.z && p->z <= box->max.z ? 1 : 0;
}

// The position is the middle of the bottom edge. width is a half extent and height a full one:
// width 2 and height 3 give a quad 4 wide and 3 high.
void SpriteCorners(int32_t sprite, Vec3 out[4]) {
  const Sprite& s = g_SpritePool[sprite];
  const float x = s.position.x, y = s.position.y, z = s.position.z, w = s.width, h = s.height;
  out[0] = {x - w, y + h, z};
  out[1] = {x - w, y, z};
  out[2] = {x + w, y, z};
  out[3] = {x + w, y + h, z};
}

CFaceGrid::CFaceGrid()
    : faceList(nullptr), cellStart(nullptr), used(0), cellCount(0), capacity(0), cellsX(0), cellsZ(0),
      cellSizeX(0), cellSizeZ(0), originX(0), originZ(0) {}

CFaceGrid::~CFaceGrid() { Free(); }

// The old arrays go first, even if the new sizes are then refused. The list is held to 0xFFFF
// entries because cell starts are 16-bit offsets into it.
int32_t CFaceGrid::Alloc(int32_t cellsInX, int32_t cellsInZ, int32_t listCapacity) {
  Free();
  if (cellsInX <= 0 || cellsInZ <= 0 || listCapacity <= 0 || cellsInX > 4096 || cellsInZ > 4096 ||
      listCapacity > 0xFFFF)
    return 0;
  faceList = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * static_cast<size_t>(listCapacity)));
  cellStart = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * static_cast<size_t>(cellsInX) * cellsInZ));
  if (!faceList || !cellStart) {
    Free();
    return 0;
  }
  capacity = listCapacity;
  cellsX = cellsInX;
  cellsZ = cellsInZ;
  cellCount = cellsInX * cellsInZ;
  used = 0;
  return 1;
}

void CFaceGrid::Free() {
  std::free(faceList);
  std::free(cellStart);
  faceList = nullptr;
  cellStart = nullptr;
  // Zero here sends GeoFindGroundFaceGrid to the full search instead of the released arrays.
  used = 0;
}

int32_t CFaceGrid::CellIndex(const Vec3* p) const {
  if (cellSizeX <= 0.0f || cellSizeZ <= 0.0f) return -1;
  const float fi = (p->x - originX) / cellSizeX, fj = (p->z - originZ) / cellSizeZ;
  // Written as a negation so that NaN is refused too. The upper limits are exclusive. With 8 cells
  // in x, fi = 2.5 and fj = 3.7 give cell 3 * 8 + 2 = 26.
  if (!(fi >= 0.0f && fj >= 0.0f && fi < static_cast<float>(cellsX) && fj < static_cast<float>(cellsZ))) return -1;
  return static_cast<int32_t>(fj) * cellsX + static_cast<int32_t>(fi);
}

int32_t CFaceGrid::CellFaceCount(int32_t cell) const {
  if (cell < 0 || cell >= cellCount) return 0;
  // The last cell has no following start, so its list ends at used.
  const int32_t end = cell + 1 < cellCount ? cellStart[cell + 1] : used;
  return end - cellStart[cell];
}

// Needs Alloc and up-to-date model bounds beforehand. Each cell tests all the model's faces, so
// the cost is cells times faces, and a face that touches several cells is listed in each.
int32_t CFaceGrid::Build(const Model* model) {
  used = 0;
  if (!faceList || !cellStart) return 0;
  originX = model->bounds.min.x;
  originZ = model->bounds.min.z;
  cellSizeX = (model->bounds.max.x - model->bounds.min.x) / static_cast<float>(cellsX);
  cellSizeZ = (model->bounds.max.z - model->bounds.min.z) / static_cast<float>(cellsZ);
  for (int32_t j = 0; j < cellsZ; ++j) {
    for (int32_t i = 0; i < cellsX; ++i) {
      cellStart[j * cellsX + i] = static_cast<uint16_t>(used);
      const float min[2] = {originX + cellSizeX * static_cast<float>(i), originZ + cellSizeZ * static_cast<float>(j)};
      const float max[2] = {min[0] + cellSizeX, min[1] + cellSizeZ};
      for (int32_t k = 0; k < model->faceCount; ++k) {
        const int32_t face = model->firstFace + k;
        if (!ValidFace(face) || face > 0xFFFF || !FaceTouchesCell(face, min, max)) continue;
        // The starts of later cells are not written in this case, so after a 0 the grid must not
        // be searched.
        if (used >= capacity) return 0;
        faceList[used++] = static_cast<uint16_t>(face);
      }
    }
  }
  return 1;
}
