// Moving faces and models by a matrix.
#include <algorithm>
#include <vector>

#include "renderer/geompool.h"
#include "renderer/texture.h"
#include "renderer/view.h"

// Rebuilds the stored plane and centre data of one face from its corners. With withVertices set it
// first moves those corners in the shared vertex pool, so calling it that way for two faces with a
// common corner would move that corner twice. Callers that have already moved the vertices pass 0,
// and m is then unused.
void GeoTransformFace(int32_t face, const Mat34* m, int32_t withVertices) {
  Face& f = g_FacePool[face];
  if (withVertices) {
    for (int32_t k = 0; k < f.vertexCount; ++k) {
      Vec3& v = g_VertexPool[g_FaceVertexPool[f.firstVertex + k].vertex];
      Mat34TransformPoint(&v, &v, m);
    }
  }
  Plane& plane = g_FacePlanePool[f.plane];
  // The normal has to come first: d is the dot product of this new normal with the first corner.
  GeoFaceNormal(&plane.normal, face);
  if (f.vertexCount > 0)
    plane.d = Vec3Dot(&plane.normal, &g_VertexPool[g_FaceVertexPool[f.firstVertex].vertex]);
  GeoFaceCenterRadius(face);
}

void GeoTransformFaces(int32_t first, int32_t count, const Mat34* m) {
  if (g_FacePool == nullptr || first < 0 || count <= 0 || first >= g_FaceCount) return;
  // The range is clamped by subtraction because first + count could overflow. With 100 faces,
  // first 90 and count 20, 20 exceeds 10 and end becomes 100.
  const int32_t end = count > g_FaceCount - first ? g_FaceCount : first + count;
  // Faces of a range share corners: each vertex moves once, then every face is rebuilt.
  std::vector<int32_t> vertices;
  for (int32_t i = first; i < end; ++i) {
    const Face& f = g_FacePool[i];
    for (int32_t k = 0; k < f.vertexCount; ++k) {
      const int32_t v = g_FaceVertexPool[f.firstVertex + k].vertex;
      if (v >= 0 && v < g_VertexCount) vertices.push_back(v);
    }
  }
  std::sort(vertices.begin(), vertices.end());
  // std::unique drops only neighbouring duplicates, hence the sort: 7, 3, 7 becomes 3, 7, 7 and
  // then 3, 7.
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  for (const int32_t v : vertices) Mat34TransformPoint(&g_VertexPool[v], &g_VertexPool[v], m);
  for (int32_t i = first; i < end; ++i) GeoTransformFace(i, m, 0);
}

void ModelTransform(Model* model, const Mat34* m) {
  // Walking the model's vertex range instead of its face corners moves each vertex once. The faces
  // follow, since their planes are computed from the moved vertices.
  for (int32_t i = 0; i < model->vertexCount; ++i) {
    Vec3& v = g_VertexPool[model->firstVertex + i];
    Mat34TransformPoint(&v, &v, m);
  }
  for (int32_t i = 0; i < model->faceCount; ++i) GeoTransformFace(model->firstFace + i, m, 0);
  Mat34TransformPoint(&model->bounds.min, &model->bounds.min, m);
  Mat34TransformPoint(&model->bounds.max, &model->bounds.max, m);
  for (int32_t i = 0; i < model->spriteCount; ++i) {
    Vec3& p = g_SpritePool[model->firstSprite + i].position;
    Mat34TransformPoint(&p, &p, m);
  }
}

void ModelScaleTexCoords(Model* model) {
  if (g_TextureTable == nullptr || g_TextureCount < 1) return;
  // Texture 0 sets the scale for the whole model. At a width of 256, u = 1.0 becomes 255, the last
  // column. The scaling is done in place, so a second call would multiply again.
  const float su = static_cast<float>(g_TextureTable[0].width - 1);
  const float sv = static_cast<float>(g_TextureTable[0].height - 1);
  for (int32_t i = 0; i < model->faceCount; ++i) {
    const Face& f = g_FacePool[model->firstFace + i];
    for (int32_t k = 0; k < f.vertexCount; ++k) {
      TexCoord& t = g_TexCoordPool[g_FaceVertexPool[f.firstVertex + k].texCoord];
      t.u *= su;
      t.v *= sv;
    }
  }
}

// out needs room for vertexCount entries, and the return value says how many were written.
int32_t GeoFaceVertexIndices(int32_t face, int32_t* out) {
  const Face& f = g_FacePool[face];
  for (int32_t k = 0; k < f.vertexCount; ++k) out[k] = g_FaceVertexPool[f.firstVertex + k].vertex;
  return f.vertexCount;
}
