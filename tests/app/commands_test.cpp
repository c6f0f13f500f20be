#include "app/commands.h"

#include <GL/freeglut_std.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/view_state.h"
#include "app/viewer_model.h"
#include "recorder.h"
#include "shell_state.h"

namespace {

using namespace zelkrin;
using recorder::Call;

const std::vector<Call>& redisplay = shell::redisplay();

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        shell::startFresh();
        zoom = 4.5f;
        rotationMatrix.m[4] = 0.25f;
    }
    // The view must survive every command.
    void TearDown() override {
        EXPECT_EQ(zoom, 4.5f);
        EXPECT_EQ(rotationMatrix.m[4], 0.25f);
    }
};

struct ToggleCase {
    const char* name;
    void (*press)();
    int expected1;
    int expected2;
};

const ToggleCase toggleCases[] = {
    {"key 1", [] { keyboard('1', 10, 20); }, 0, 1},
    {"key 2", [] { keyboard('2', 0, 0); }, 1, 0},
    {"menu 1", [] { menuSelect(49); }, 0, 1},
    {"menu 2", [] { menuSelect(50); }, 1, 0},
    {"menu value keeps only its low eight bits", [] { menuSelect(256 + 49); }, 0, 1},
    {"the eighth bit is one of them: no command", [] { menuSelect(128 + 49); }, 1, 1},
};

TEST_F(Commands, TogglesFlipOneObjectAndRedrawTwiceRestores) {
    for (const ToggleCase& c : toggleCases) {
        SCOPED_TRACE(c.name);
        object1Visible = object2Visible = 1;
        recorder::reset();
        c.press();
        EXPECT_EQ(object1Visible, c.expected1);
        EXPECT_EQ(object2Visible, c.expected2);
        EXPECT_EQ(recorder::calls(), redisplay);
        c.press();
        EXPECT_EQ(object1Visible, 1);
        EXPECT_EQ(object2Visible, 1);
    }
}

TEST_F(Commands, AnyOtherByteOnlyRedraws) {
    for (int key = 0; key < 256; ++key) {
        if (key == 'r' || key == '1' || key == '2' || key == 'q') continue;
        SCOPED_TRACE(key);
        recorder::reset();
        object1Visible = 0;
        runCommand(static_cast<unsigned char>(key));
        EXPECT_EQ(recorder::calls(), redisplay);
        EXPECT_EQ(object1Visible, 0);
        EXPECT_EQ(object2Visible, 1);
    }
}

TEST_F(Commands, RegenerateRecompilesBothListsKeepsHiddenObjectsHiddenThenRedraws) {
    object1Visible = 0;
    viewerRandom.srand(17);
    const float before[3] = {currentToadstool.capColor.red, currentToadstool.capColor.green,
                             currentToadstool.capColor.blue};
    keyboard('r', 1, 2);
    const std::vector<Call>& calls = recorder::calls();
    ASSERT_GT(calls.size(), 2u);
    EXPECT_EQ(calls.front(), (Call{"glNewList", {7, GL_COMPILE}}));
    EXPECT_EQ(recorder::callsNamed("glNewList").size(), 2u);
    EXPECT_EQ(std::vector<Call>(calls.end() - 2, calls.end()), redisplay);
    EXPECT_EQ(recorder::callsNamed("glutPostRedisplay").size(), 1u);
    EXPECT_EQ(object1Visible, 0);
    EXPECT_FALSE(before[0] == currentToadstool.capColor.red &&
                 before[1] == currentToadstool.capColor.green &&
                 before[2] == currentToadstool.capColor.blue);

    // The menu entry does the same from the same stream position.
    const std::vector<Call> byKey = recorder::calls();
    viewerRandom.srand(17);
    recorder::reset();
    menuSelect('r');
    EXPECT_EQ(recorder::calls(), byKey);
}

void quitAndReport(void (*quit)()) {
    std::atexit(recorder::dumpCallsToStderr);
    recorder::reset();
    quit();
}

TEST_F(Commands, QuitDeletesObjectOneThenObjectTwoAndExitsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* deletesOnly = "^glDeleteLists\\(7, 1\\)\nglDeleteLists\\(8, 1\\)\n$";
    EXPECT_EXIT(quitAndReport([] { keyboard('q', 0, 0); }), ::testing::ExitedWithCode(0),
                deletesOnly);
    EXPECT_EXIT(quitAndReport([] { menuSelect(113); }), ::testing::ExitedWithCode(0), deletesOnly);
}

}  // namespace
