// Number rules: each right-hand side is evaluated in extended precision
// (operands widened to Extended first) and rounded to single precision when
// it is assigned to a float.
#include "main/particles.h"

#include "platform/numbers/numbers.h"

namespace vimba {

float* PX = nullptr;
float* PY = nullptr;
float* PZ = nullptr;
float Sigma = 0;
float Rho = 0;
float Beta = 0;
float Phase = 0;
float TimeStep = 0;

void InitParticles() {
  BeginArithmetic();
  for (int i = 1; i <= kParticles; ++i) {
    PX[i] = static_cast<Extended>(i) / 10000 + 0.2_ext;
    PY[i] = static_cast<Extended>(i) / 10000 + 0.2_ext;
    PZ[i] = static_cast<Extended>(i) / 10000 + 15.2_ext;
  }
  EndArithmetic();
}

void StepParticles() {
  BeginArithmetic();
  Extended sine = Sine(0.11_ext * Phase);
  TimeStep = sine * sine * 0.02_ext + 0.025_ext;
  TimeStep = static_cast<Extended>(TimeStep) * 1800 / 3000;
  for (int i = 1; i <= kParticles; ++i) {
    float X = PX[i];
    float Y = PY[i];
    float Z = PZ[i];
    float dX = -static_cast<Extended>(Sigma) * X + static_cast<Extended>(Sigma) * Y;
    float dY = static_cast<Extended>(Rho) * X + Y - static_cast<Extended>(Z) * X;
    float dZ = -static_cast<Extended>(Beta) * Z + static_cast<Extended>(X) * Y;
    X = static_cast<Extended>(dX) * TimeStep + X;
    Y = static_cast<Extended>(dY) * TimeStep + Y;
    Z = static_cast<Extended>(dZ) * TimeStep + Z;
    PX[i] = X;
    PY[i] = Y;
    PZ[i] = Z;
  }
  EndArithmetic();
}

void AdvancePhase() {
  BeginArithmetic();
  Phase = 0.0026_ext + Phase;
  EndArithmetic();
}

void ReinjectParticle(std::int32_t frame) {
  BeginArithmetic();
  int n = frame % kParticles;
  PX[n] = Sine(0.105_ext * Phase) * 8;
  PY[n] = Sine(0.151_ext * Phase) * 10;
  PZ[n] = Sine(0.21_ext * Phase) * 5 + 15.1_ext;
  EndArithmetic();
}

}  // namespace vimba
