#include "app/mouse.h"

#include <GL/freeglut_std.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "app/viewer_state.h"
#include "recorder.h"
#include "shell_state.h"

namespace {

using namespace zelkrin::internal;
using recorder::Call;

const Matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

std::array<double, 3> apply(const Matrix4& m, double x, double y, double z) {
    return {m.m[0] * x + m.m[4] * y + m.m[8] * z, m.m[1] * x + m.m[5] * y + m.m[9] * z,
            m.m[2] * x + m.m[6] * y + m.m[10] * z};
}

void expectNear(const std::array<double, 3>& v, double x, double y, double z) {
    EXPECT_NEAR(v[0], x, 1e-6);
    EXPECT_NEAR(v[1], y, 1e-6);
    EXPECT_NEAR(v[2], z, 1e-6);
}

TEST(RotationSteps, QuarterTurnsAreRightHanded) {
    const Matrix4 ry = rotationAboutY(M_PI / 2);
    expectNear(apply(ry, 0, 0, 1), 1, 0, 0);  // +z toward +x
    expectNear(apply(ry, 1, 0, 0), 0, 0, -1);
    expectNear(apply(ry, 0, 1, 0), 0, 1, 0);
    const Matrix4 rx = rotationAboutX(M_PI / 2);
    expectNear(apply(rx, 0, 1, 0), 0, 0, 1);  // +y toward +z
    expectNear(apply(rx, 0, 0, 1), 0, -1, 0);
    expectNear(apply(rx, 1, 0, 0), 1, 0, 0);

    // Sine and cosine are rounded once, and the -sin entry is the negated rounded sine:
    // cos 0.05 and sin 0.05 as floats.
    const Matrix4 small = rotationAboutY(0.05);
    EXPECT_EQ(small.m[0], 0x1.ff5c32p-1f);
    EXPECT_EQ(small.m[8], 0x1.996deap-5f);
    EXPECT_EQ(small.m[2], -small.m[8]);
}

TEST(Multiply, AccumulatesEachElementInDoubleAndRoundsOnce) {
    Matrix4 a = identity;
    a.m[0] = 1e8f;
    a.m[4] = 1.0f;
    a.m[8] = -1e8f;
    Matrix4 b = identity;
    b.m[1] = 1;
    b.m[2] = 1;
    // Row 0 of a times column 0 of b: 1e8 + 1 - 1e8. Single-precision sums would lose the 1.
    EXPECT_EQ(multiply(a, b).m[0], 1.0f);

    const Matrix4 ry = rotationAboutY(0.7);
    const Matrix4 rx = rotationAboutX(-0.3);
    const Matrix4 p = multiply(rx, ry);
    const auto v = apply(p, 0.2, -1.5, 3);
    const auto w = apply(ry, 0.2, -1.5, 3);
    expectNear(v, apply(rx, w[0], w[1], w[2])[0], apply(rx, w[0], w[1], w[2])[1],
               apply(rx, w[0], w[1], w[2])[2]);
}

TEST(RotatedByDrag, TurnsAboutScreenAxesWithYawBeforePitch) {
    // 31 pixels each way: both steps are close to a quarter turn. Yaw first sends +z to
    // +x, which the pitch then leaves alone; the other order would send +z to -y.
    const Matrix4 m = rotatedByDrag(identity, 31, 31);
    EXPECT_GT(apply(m, 0, 0, 1)[0], 0.99);

    // After a quarter turn about the vertical, model +z lies along the screen's horizontal
    // axis; a vertical drag turns about that screen axis, so it stays where it is.
    const Matrix4 quarter = rotationAboutY(M_PI / 2);
    const Matrix4 tipped = rotatedByDrag(quarter, 0, 20);
    expectNear(apply(tipped, 0, 0, 1), 1, 0, 0);

    // No movement leaves the matrix exactly as it was.
    const Matrix4 any = rotatedByDrag(rotatedByDrag(identity, 13, -7), -4, 9);
    const Matrix4 same = rotatedByDrag(any, 0, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(same.m[i], any.m[i]) << i;
}

TEST(RotatedByDrag, TurnsAboutTheScreensVerticalAfterAPitch) {
    // Pitched by 0.5, model +y points to (0, cos 0.5, sin 0.5). A drag of 10 pixels right
    // then turns that about the screen's vertical by 0.5; turning about the model's own
    // vertical (the step on the right) would leave it where it was.
    const Matrix4 turned = rotatedByDrag(rotationAboutX(0.5), 10, 0);
    expectNear(apply(turned, 0, 1, 0), std::sin(0.5) * std::sin(0.5), std::cos(0.5),
               std::cos(0.5) * std::sin(0.5));
}

TEST(RotatedByDrag, TakesSineAndCosineOfTheDoubleAngle) {
    // 21 pixels: 1.05 radians. The float angle's sine and cosine differ in the last bit.
    const Matrix4 m = rotatedByDrag(identity, 21, 0);
    EXPECT_EQ(m.m[0], 0x1.fd8344p-2f);
    EXPECT_EQ(m.m[8], 0x1.bc1ee6p-1f);
}

TEST(RotatedByDrag, APurelyHorizontalDragTurnsTheSameHoweverItIsSplit) {
    const Matrix4 once = rotatedByDrag(identity, 40, 0);
    Matrix4 steps = identity;
    for (int i = 0; i < 8; ++i) steps = rotatedByDrag(steps, 5, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(steps.m[i], once.m[i], 1e-5) << i;
}

TEST(ZoomedByDrag, MovesLinearlyAndStopsAtTheLimits) {
    const struct {
        float zoom;
        int pixels;
        float expected;
    } cases[] = {
        {3.0f, 100, 4.0f},   {3.0f, -100, 2.0f},    {3.0f, 0, 3.0f},       {19.5f, 50, 20.0f},
        {20.0f, 5, 20.0f},   {20.0f, -1, 19.99f},   {0.11f, -1, 0.1f},     {0.1f, -10, 0.1f},
        {0.1f, 1, 0.11f},    {3.0f, 1700, 20.0f},   {3.0f, 1699, 19.99f},  {3.0f, -290, 0.1f},
        {3.0f, -289, 0.11f}, {1.0f, -100000, 0.1f}, {1.0f, 100000, 20.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(zoomedByDrag(c.zoom, c.pixels), c.expected)
            << c.zoom << " + " << c.pixels << " pixels";
    }
    EXPECT_EQ(zoomedByDrag(20.0f, 1), zoomMax);
    EXPECT_EQ(zoomedByDrag(0.1f, -1), zoomMin);
}

class Mouse : public ::testing::Test {
protected:
    void SetUp() override { shell::startFresh(); }
};

const std::vector<Call>& redisplay = shell::redisplay();

bool isIdentity(const Matrix4& m) {
    for (int i = 0; i < 16; ++i) {
        if (m.m[i] != identity.m[i]) return false;
    }
    return true;
}

TEST_F(Mouse, ButtonsRecordThePositionAndSetTheModeWithoutRedrawing) {
    const struct {
        const char* name;
        std::vector<std::array<int, 2>> events;  // button, state
        int expectedMode;
    } cases[] = {
        {"left press", {{GLUT_LEFT_BUTTON, GLUT_DOWN}}, GLUT_LEFT_BUTTON},
        {"right press", {{GLUT_RIGHT_BUTTON, GLUT_DOWN}}, GLUT_RIGHT_BUTTON},
        {"second button switches", {{0, GLUT_DOWN}, {2, GLUT_DOWN}}, GLUT_RIGHT_BUTTON},
        {"releasing either ends", {{0, GLUT_DOWN}, {2, GLUT_DOWN}, {2, GLUT_UP}}, noDrag},
        {"release of the other", {{0, GLUT_DOWN}, {2, GLUT_DOWN}, {0, GLUT_UP}}, noDrag},
        {"wheel button number", {{3, GLUT_DOWN}}, 3},
        {"unknown state", {{0, GLUT_DOWN}, {0, 7}}, noDrag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetViewState();
        recorder::reset();
        int x = 10;
        for (const auto& e : c.events) {
            x += 7;
            mouse(e[0], e[1], x, -x);
        }
        EXPECT_EQ(currentDrag().mode, c.expectedMode);
        EXPECT_EQ(currentDrag().lastX, x);
        EXPECT_EQ(currentDrag().lastY, -x);
        EXPECT_TRUE(recorder::calls().empty());
    }
}

TEST_F(Mouse, MotionActsOnTheModeAndAlwaysRedraws) {
    // Before any press: rotate mode from (0, 0).
    motion(20, 0);
    EXPECT_FALSE(isIdentity(currentView().rotation));
    EXPECT_EQ(recorder::calls(), redisplay);
    const Matrix4 expected = rotatedByDrag(identity, 20, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(currentView().rotation.m[i], expected.m[i]);

    // Right drag: right plus up counts, right plus down cancels.
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    motion(110, 90);
    EXPECT_FLOAT_EQ(currentView().zoom, 3.2f);
    motion(120, 100);
    EXPECT_FLOAT_EQ(currentView().zoom, 3.2f);

    // After a release, motion moves nothing but still redraws and records the position.
    const Matrix4 before = currentView().rotation;
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 120, 100);
    recorder::reset();
    motion(300, 10);
    EXPECT_EQ(recorder::calls(), redisplay);
    EXPECT_FLOAT_EQ(currentView().zoom, 3.2f);
    EXPECT_EQ(currentDrag().lastX, 300);
    EXPECT_EQ(currentDrag().lastY, 10);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(currentView().rotation.m[i], before.m[i]);

    // A middle-button drag does nothing either.
    mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 0, 0);
    motion(50, 50);
    EXPECT_FLOAT_EQ(currentView().zoom, 3.2f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(currentView().rotation.m[i], before.m[i]);

    // The delta counts from the last event of either kind.
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    motion(10, 10);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(currentView().rotation.m[i], before.m[i]);
}

TEST_F(Mouse, ZoomDragStopsAtTheLimitsAndForgetsMovementBeyondThem) {
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
    motion(5000, 0);
    EXPECT_EQ(currentView().zoom, 20.0f);
    motion(4999, 0);
    EXPECT_FLOAT_EQ(currentView().zoom, 19.99f);
    motion(0, 5000);
    EXPECT_EQ(currentView().zoom, zoomMin);
    motion(0, 4999);
    EXPECT_FLOAT_EQ(currentView().zoom, 0.11f);
}

TEST_F(Mouse, TenThousandWildEventsKeepTheMatrixARotationAndTheZoomInItsLimits) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> position(-20000, 20000);
    for (int button : {GLUT_LEFT_BUTTON, GLUT_RIGHT_BUTTON}) {
        mouse(button, GLUT_DOWN, 0, 0);
        for (int i = 0; i < 10000; ++i) {
            motion(position(rng), position(rng));
            ASSERT_GE(currentView().zoom, zoomMin);
            ASSERT_LE(currentView().zoom, zoomMax);
        }
    }
    // Rounding accumulates, but the columns stay unit length and at right angles.
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int r = 0; r < 3; ++r)
                dot += currentView().rotation.m[4 * a + r] * currentView().rotation.m[4 * b + r];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-3) << a << ", " << b;
        }
    }
    for (float v : currentView().rotation.m) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(recorder::callsNamed("glutPostRedisplay").size(), 20000u);
}

}  // namespace
