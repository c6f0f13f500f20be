#include "app/startup.h"

#include <GL/freeglut_std.h>
#include <gtest/gtest.h>

#include <ctime>

#include "app/commands.h"
#include "app/frame.h"
#include "app/mouse.h"
#include "app/view_state.h"
#include "app/viewer_model.h"
#include "model/spots.h"
#include "recorder.h"

namespace {

using namespace zelkrin;
using recorder::Call;

// The calls start-up makes outside the two display lists that generateModel compiles.
std::vector<Call> shellCalls() {
    std::vector<Call> result;
    bool inList = false;
    for (const Call& call : recorder::calls()) {
        if (call.name == "glNewList") inList = true;
        if (!inList) result.push_back(call);
        if (call.name == "glEndList") inList = false;
    }
    return result;
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        recorder::reset();
        recorder::glut() = recorder::GlutState{};
        // Leftovers that start-up must overwrite.
        zoom = 7;
        dragMode = GLUT_RIGHT_BUTTON;
        lastX = lastY = 50;
        object1Visible = object2Visible = 0;
        rotationMatrix.m[1] = 0.5f;
    }
    int argc = 1;
    char program[8] = "zelkrin";
    char* argv[2] = {program, nullptr};
};

TEST_F(StartUp, OpensTheWindowRegistersCallbacksAndBuildsTheMenuInOrder) {
    startUp(&argc, argv);
    const std::vector<Call> expected = {
        {"glutInit", {1}},
        // The seed is read before the window opens, whose start may take a while.
        {"time", {}},
        {"glutInitDisplayMode", {18}},
        {"glutInitWindowSize", {640, 480}},
        {"glutInitWindowPosition", {100, 100}},
        {"glutCreateWindow", {}},
        {"glutSetWindow", {3}},
        {"glutDisplayFunc", {}},
        {"glutKeyboardFunc", {}},
        {"glutMouseFunc", {}},
        {"glutMotionFunc", {}},
        {"glutReshapeFunc", {}},
        {"glutCreateMenu", {}},
        {"glutAddMenuEntry", {114}},
        {"glutAddMenuEntry", {49}},
        {"glutAddMenuEntry", {50}},
        {"glutAddMenuEntry", {113}},
        {"glutAttachMenu", {GLUT_MIDDLE_BUTTON}},
        {"glGenLists", {1}},
        {"glGenLists", {1}},
    };
    EXPECT_EQ(shellCalls(), expected);
    EXPECT_EQ(recorder::glut().windowTitle, "Zelkrin");
    EXPECT_EQ(recorder::glut().menuLabels,
              (std::vector<std::string>{"[r] Regenerate", "[1] Toggle object 1",
                                        "[2] Toggle object 2", "[q] Quit"}));
    EXPECT_EQ(windowId, 3);

    const recorder::GlutState& glut = recorder::glut();
    EXPECT_EQ(glut.display, &display);
    EXPECT_EQ(glut.keyboard, &keyboard);
    EXPECT_EQ(glut.mouse, &mouse);
    EXPECT_EQ(glut.motion, &motion);
    EXPECT_EQ(glut.reshape, &reshape);
    EXPECT_EQ(glut.menu, &menuSelect);
}

TEST_F(StartUp, SetsTheStartValuesAndCompilesTheFirstModelIntoObjectOnesNameFirst) {
    startUp(&argc, argv);
    EXPECT_EQ(object1List, 7u);
    EXPECT_EQ(object2List, 8u);
    const std::vector<Call> lists = recorder::callsNamed("glNewList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].args[0], 7);
    EXPECT_EQ(lists[1].args[0], 8);
    EXPECT_EQ(recorder::calls().back().name, "glEndList") << "the model is the last thing made";

    const Matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rotationMatrix.m[i], identity.m[i]) << i;
    EXPECT_EQ(zoom, 3.0f);
    EXPECT_EQ(dragMode, GLUT_LEFT_BUTTON);
    EXPECT_EQ(lastX, 0);
    EXPECT_EQ(lastY, 0);
    EXPECT_EQ(object1Visible, 1);
    EXPECT_EQ(object2Visible, 1);
}

TEST_F(StartUp, TheSeedIsTheClocksSecondTakenTo32Bits) {
    for (long second : {1766397600L, 4294967295L}) {
        SCOPED_TRACE(second);
        recorder::glut().clockSeconds = second;
        startUp(&argc, argv);
        const float color[3] = {currentToadstool.capColor.red, currentToadstool.capColor.green,
                                currentToadstool.capColor.blue};
        const Spot spot = currentToadstool.spots[4];
        viewerRandom.srand(static_cast<std::uint32_t>(second));
        generateModel();
        EXPECT_EQ(currentToadstool.capColor.red, color[0]);
        EXPECT_EQ(currentToadstool.capColor.green, color[1]);
        EXPECT_EQ(currentToadstool.capColor.blue, color[2]);
        EXPECT_EQ(currentToadstool.spots[4].x, spot.x);
        EXPECT_EQ(currentToadstool.spots[4].radiusSq, spot.radiusSq);
    }
}

TEST_F(StartUp, SeedsTheStreamFromTheClockInSeconds) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        startUp(&argc, argv);
        const float color[3] = {currentToadstool.capColor.red, currentToadstool.capColor.green,
                                currentToadstool.capColor.blue};
        if (std::time(nullptr) != before) continue;  // the second changed under us
        viewerRandom.srand(static_cast<std::uint32_t>(before));
        generateModel();
        EXPECT_EQ(currentToadstool.capColor.red, color[0]);
        EXPECT_EQ(currentToadstool.capColor.green, color[1]);
        EXPECT_EQ(currentToadstool.capColor.blue, color[2]);
        return;
    }
    FAIL() << "the clock kept changing seconds";
}

}  // namespace
