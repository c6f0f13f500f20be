/*
 * Runs display and reshape and judges them by the GL and GLUT calls left in the recorder's log.
 * The fixture starts each test with a 640 by 480 window, display lists 7 and 8 and a reset view.
 * Tests then change the window size or the view through the viewer's own handlers, clear the log
 * and draw again. Clearing matters because calls pile up until recorder::reset, which empties the
 * log but keeps the window size.
 */
#include "app/frame.h"

#include <GL/freeglut_std.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/viewer_state.h"
#include "recorder.h"
#include "shell_state.h"

namespace {

using namespace zelkrin::internal;
using recorder::Call;

class Frame : public ::testing::Test {
protected:
    void SetUp() override { shell::startFresh(); }
};

TEST_F(Frame, DrawsInItsFixedOrder) {
    display();
    // The whole log is compared, so an added, missing or swapped call fails, even a swap of the
    // two size queries. The shorter side, 480 pixels, spans -20 to 20, so the half width is 20 *
    // 640 / 480 = 80 / 3.
    const std::vector<Call> expected = {
        {"glutSetWindow", {3}},
        {"glDrawBuffer", {GL_BACK}},
        {"glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}},
        {"glEnable", {GL_DEPTH_TEST}},
        {"glEnable", {GL_NORMALIZE}},
        {"glEnable", {GL_LIGHTING}},
        {"glEnable", {GL_LIGHT0}},
        {"glutGet", {GLUT_WINDOW_HEIGHT}},
        {"glutGet", {GLUT_WINDOW_WIDTH}},
        {"glViewport", {0, 0, 640, 480}},
        {"glMatrixMode", {GL_PROJECTION}},
        {"glLoadIdentity", {}},
        {"glOrtho", {-80.0 / 3, 80.0 / 3, -20, 20, -1000, 1000}},
        {"glMatrixMode", {GL_MODELVIEW}},
        {"glLoadIdentity", {}},
        {"glShadeModel", {GL_FLAT}},
        {"glLightfv", {GL_LIGHT0, GL_POSITION, 50, 50, 100, 0}},
        {"glLightfv", {GL_LIGHT0, GL_SPOT_DIRECTION, -1, -1, -1}},
        {"gluLookAt", {0, 0, -100, 0, 0, 0, 0, 1, 0}},
        {"glMultMatrixf", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"glScalef", {3, 3, 3}},
        {"glCallList", {7}},
        {"glCallList", {8}},
        {"glutSwapBuffers", {}},
        {"glFlush", {}},
    };
    EXPECT_EQ(recorder::calls(), expected);
}

TEST_F(Frame, ShorterSideAlwaysSpansFortyUnits) {
    // The 3 by 2 window has a half width of 20 * 3 / 2 = 30; dividing the sides as integers would
    // give 20 instead.
    const struct {
        int width, height;
        double halfWidth, halfHeight;
    } cases[] = {
        {640, 480, 80.0 / 3, 20},   {480, 640, 20, 80.0 / 3},     {500, 500, 20, 20},
        {1280, 480, 160.0 / 3, 20}, {641, 1, 40.0 * 641 / 2, 20}, {3, 2, 30, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        recorder::reset();
        recorder::glut().windowWidth = c.width;
        recorder::glut().windowHeight = c.height;
        display();
        const std::vector<Call> ortho = recorder::callsNamed("glOrtho");
        // Stops here when the projection was not set exactly once, before ortho[0] is read.
        ASSERT_EQ(ortho.size(), 1u);
        EXPECT_EQ(ortho[0],
                  (Call{"glOrtho",
                        {-c.halfWidth, c.halfWidth, -c.halfHeight, c.halfHeight, -1000, 1000}}));
        EXPECT_EQ(recorder::callsNamed("glViewport")[0],
                  (Call{"glViewport", {0, 0, double(c.width), double(c.height)}}));
    }
}

TEST_F(Frame, AZeroSizedWindowKeepsTheProjectionFinite) {
    // A plain ratio of the sides would divide by zero for each of these sizes.
    for (auto size : {std::pair<int, int>{0, 480}, {640, 0}, {0, 0}}) {
        recorder::reset();
        recorder::glut().windowWidth = size.first;
        recorder::glut().windowHeight = size.second;
        display();
        const std::vector<Call> ortho = recorder::callsNamed("glOrtho");
        ASSERT_EQ(ortho.size(), 1u);
        for (double v : ortho[0].args) EXPECT_TRUE(std::isfinite(v));
        // Finite bounds are not enough: glOrtho rejects equal planes, so each pair must also keep
        // its order.
        EXPECT_LT(ortho[0].args[0], ortho[0].args[1]);
        EXPECT_LT(ortho[0].args[2], ortho[0].args[3]);
        EXPECT_EQ(recorder::calls().back().name, "glFlush");
    }
}

TEST_F(Frame, CallsOnlyTheVisibleListsUnderTheCurrentView) {
    const struct {
        int visible1, visible2;
        std::vector<double> lists;
    } cases[] = {{1, 1, {7, 8}}, {0, 1, {8}}, {1, 0, {7}}, {0, 0, {}}};
    for (const auto& c : cases) {
        // Makes both objects visible again, so each toggle below hides its object whatever the
        // last case left behind.
        resetViewState();
        if (c.visible1 == 0) toggleObject(1);
        if (c.visible2 == 0) toggleObject(2);
        recorder::reset();
        display();
        std::vector<double> called;
        for (const Call& call : recorder::callsNamed("glCallList")) called.push_back(call.args[0]);
        EXPECT_EQ(called, c.lists);
    }

    // Zoomed to 1.5 by a right drag 150 pixels left, turned by a left drag.
    resetViewState();
    // Zoom starts at 3 and changes by 0.01 per pixel: 3 - 150 / 100 = 1.5.
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 150, 0);
    motion(0, 0);
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    motion(4, 0);
    recorder::reset();
    display();
    EXPECT_EQ(recorder::callsNamed("glScalef")[0], (Call{"glScalef", {1.5, 1.5, 1.5}}));
    const std::vector<double> matrix = recorder::callsNamed("glMultMatrixf")[0].args;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], currentView().rotation.m[i]) << i;
    // Without a real turn, the loop above would also pass for an untouched identity matrix.
    EXPECT_NE(currentView().rotation.m[2], 0.0f);
}

TEST_F(Frame, ReshapeOnlyAsksForARedraw) {
    // Viewport and projection must not be set here, not even for a height of 0, because display
    // asks for the window size in every frame.
    reshape(100, 0);
    EXPECT_EQ(recorder::calls(), shell::redisplay());
}

}  // namespace
