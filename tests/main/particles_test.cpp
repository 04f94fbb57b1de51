#include "main/particles.h"

#include <gtest/gtest.h>

#include <array>

namespace vimba {
namespace {

class ParticlesTest : public testing::Test {
 protected:
  void SetUp() override {
    PX = x.data();
    PY = y.data();
    PZ = z.data();
    Sigma = 5;
    Rho = 15;
    Beta = 1;
    Phase = 0;
    InitParticles();
  }
  std::array<float, kParticles + 1> x{}, y{}, z{};
};

TEST_F(ParticlesTest, StartPositionsOnAShortDiagonal) {
  EXPECT_EQ(PX[1], 0.2001f);
  EXPECT_EQ(PY[1], 0.2001f);
  EXPECT_EQ(PZ[1], 15.2001f);
  EXPECT_FLOAT_EQ(PX[1], 0.2001000047f);
  EXPECT_FLOAT_EQ(PZ[1], 15.2000999451f);
  EXPECT_EQ(PX[300], 0.23f);
  EXPECT_EQ(PZ[300], 15.23f);
}

TEST_F(ParticlesTest, TimeStepRange) {
  Phase = 0;
  StepParticles();
  EXPECT_EQ(TimeStep, 0.0150000006f);  // 0.025 in single, times 1800 / 3000, rounded again
  // sin(0.11 * Phase) = 1 near Phase = pi / 0.22: the step is 0.027.
  Phase = 14.2799666f;
  StepParticles();
  EXPECT_NEAR(TimeStep, 0.027f, 1e-7f);
}

TEST_F(ParticlesTest, OneEulerStepOfParticleOne) {
  Phase = 0;  // TimeStep 0.015
  StepParticles();
  EXPECT_EQ(PX[1], 0.2001f);
  EXPECT_FLOAT_EQ(PY[1], 0.2025009f);
  EXPECT_FLOAT_EQ(PZ[1], 14.9726992f);
}

TEST_F(ParticlesTest, YEquationAddsY) {
  // For X = 1, Y = 2, Z = 3 the derivative dY is 15 + 2 - 3 = 14, not 10:
  // with TimeStep 0.015, Y moves by 14 * 0.015.
  PX[5] = 1;
  PY[5] = 2;
  PZ[5] = 3;
  Phase = 0;
  StepParticles();
  EXPECT_FLOAT_EQ(PY[5], 2 + 14 * 0.015f);
  EXPECT_FLOAT_EQ(PX[5], 1 + 5 * 0.015f);          // dX = -5 + 10
  EXPECT_FLOAT_EQ(PZ[5], 3 + (-3 + 2) * 0.015f);   // dZ = -3 + 2
}

TEST_F(ParticlesTest, ReinjectionPicksFrameModulo300) {
  Phase = 0;
  ReinjectParticle(1);
  EXPECT_EQ(PX[1], 0.0f);
  EXPECT_EQ(PY[1], 0.0f);
  EXPECT_EQ(PZ[1], 15.1f);
  float before300 = PX[300];
  ReinjectParticle(300);  // writes index 0 only
  EXPECT_EQ(PZ[0], 15.1f);
  EXPECT_EQ(PX[300], before300);
  Phase = 10;
  ReinjectParticle(301);
  EXPECT_NE(PZ[1], 15.1f);
  for (int frame = 1; frame < 2000; ++frame) ReinjectParticle(frame);
  EXPECT_EQ(PX[300], before300);  // particle 300 is never re-injected
}

TEST_F(ParticlesTest, PhaseAdvancesInSinglePrecisionAndStopsAt65536) {
  Phase = 0;
  AdvancePhase();
  EXPECT_EQ(Phase, 0.0026f);
  Phase = 65536;
  AdvancePhase();
  EXPECT_EQ(Phase, 65536.0f);
  Phase = 40000;  // one spacing (2^-8) per advance between 32768 and 65536
  AdvancePhase();
  EXPECT_EQ(Phase, 40000.0f + 1.0f / 256);
}

TEST_F(ParticlesTest, FlowStaysBoundedOverALongRun) {
  Phase = 37.5f;
  for (int frame = 1; frame <= 20000; ++frame) {
    StepParticles();
    AdvancePhase();
    ReinjectParticle(frame);
  }
  for (int i = 1; i <= kParticles; ++i) {
    EXPECT_LT(std::abs(PX[i]), 20.0f);
    EXPECT_LT(std::abs(PY[i]), 30.0f);
    EXPECT_GT(PZ[i], 0.0f);
    EXPECT_LT(PZ[i], 50.0f);
  }
}

}  // namespace
}  // namespace vimba
