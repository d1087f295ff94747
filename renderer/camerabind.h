// Camera binding, fitting and model drawing of the render context (members of
// CRenderContext); the constants they use.
#pragma once

#include <cstdint>

// Distance ahead of the eye of the far plane that the fast textured types set.
constexpr float FAR_PLANE_DISTANCE = 250.0f;
// Camera steps after which FitBox and FitModelHeight give up: a box behind the eye never
// changes its answer.
constexpr int32_t FIT_MAX_STEPS = 4096;
