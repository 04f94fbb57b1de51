// The particle field and its integrator: 300 particles following a
// Lorenz-type flow (coefficients 5, 15 and 1, with +y in the y equation),
// one explicit Euler step per frame, one particle re-injected per frame on a
// slowly moving curve.
#pragma once

#include <cstdint>

namespace vimba {

inline constexpr int kParticles = 300;  // live particles 1..300; index 0 is written, never drawn

// Coordinates, single precision, indices 0..300 (heap blocks of 1204 bytes).
extern float* PX;
extern float* PY;
extern float* PZ;

extern float Sigma;     // 5
extern float Rho;       // 15
extern float Beta;      // 1
extern float Phase;     // the slow parameter; grows by 0.0026 per frame
extern float TimeStep;  // the Euler step of the current frame, 0.015..0.027

void InitParticles();
void StepParticles();
void AdvancePhase();
void ReinjectParticle(std::int32_t frame);

}  // namespace vimba
