/*
 * Drives the viewer's commands through keyboard, menuSelect and runCommand, and checks the
 * resulting view and the GL and GLUT calls caught by the recorder. The fixture starts each test
 * from a fresh shell with a moved view, then checks afterwards that zoom and rotation are
 * untouched. Tests reset the recorder just before the command they examine, so that only its calls
 * are compared.
 */
#include "app/commands.h"

#include <GL/freeglut_std.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/viewer_state.h"
#include "model/toadstool.h"
#include "recorder.h"
#include "shell_state.h"

namespace {

using namespace zelkrin::internal;
using recorder::Call;

const std::vector<Call>& redisplay = shell::redisplay();

class Commands : public ::testing::Test {
protected:
    // A turned and zoomed view, which every command must leave as it is.
    void SetUp() override {
        shell::startFresh();
        mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
        motion(150, 0);
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
        motion(3, 5);
        before = currentView();
        // Drops the calls made by the setup and the drags above.
        recorder::reset();
    }
    void TearDown() override {
        EXPECT_EQ(currentView().zoom, before.zoom);
        // Compared exactly, without a tolerance: a command may not even recompute the rotation
        // with a different rounding.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(currentView().rotation.m[i], before.rotation.m[i]);
    }
    View before;
};

// The expected values are the two visibilities after one press, starting from both shown.
struct ToggleCase {
    const char* name;
    void (*press)();
    int expected1;
    int expected2;
};

// '1' is 49 and '2' is 50. 256 + 49 = 305 keeps 49 in its low eight bits and toggles object 1,
// while 128 + 49 = 177 fits in eight bits and stays 177, which is no command.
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
        recorder::reset();
        c.press();
        EXPECT_EQ(currentView().object1Visible, c.expected1);
        EXPECT_EQ(currentView().object2Visible, c.expected2);
        EXPECT_EQ(recorder::calls(), redisplay);
        // The second press also brings back the state that the next case starts from.
        c.press();
        EXPECT_EQ(currentView().object1Visible, 1);
        EXPECT_EQ(currentView().object2Visible, 1);
    }
}

TEST_F(Commands, AnyOtherByteOnlyRedraws) {
    // With one object hidden and one shown, a byte that showed, hid or swapped them would be
    // noticed.
    toggleObject(1);
    // An int, because an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int key = 0; key < 256; ++key) {
        if (key == 'r' || key == '1' || key == '2' || key == 'q') continue;
        SCOPED_TRACE(key);
        recorder::reset();
        runCommand(static_cast<unsigned char>(key));
        EXPECT_EQ(recorder::calls(), redisplay);
        EXPECT_EQ(currentView().object1Visible, 0);
        EXPECT_EQ(currentView().object2Visible, 1);
    }
}

// The colour that list 7, object 1, was compiled with.
std::vector<double> objectOneDiffuse() {
    for (const Call& call : recorder::listContents(shell::object1List)) {
        if (call.name == "glLightfv" && call.args[1] == GL_DIFFUSE) return call.args;
    }
    // An empty result makes the caller's comparison fail if no diffuse colour was recorded.
    return {};
}

TEST_F(Commands, RegenerateRecompilesBothListsKeepsHiddenObjectsHiddenThenRedraws) {
    toggleObject(1);
    recorder::reset();
    seedViewer(17);
    keyboard('r', 1, 2);
    const std::vector<Call>& calls = recorder::calls();
    // Guards front() and end() - 2 below, which need that many calls.
    ASSERT_GT(calls.size(), 2u);
    EXPECT_EQ(calls.front(), (Call{"glNewList", {7, GL_COMPILE}}));
    EXPECT_EQ(recorder::callsNamed("glNewList").size(), 2u);
    EXPECT_EQ(std::vector<Call>(calls.end() - 2, calls.end()), redisplay);
    // Only one redraw is asked for, and the check above places it after both lists are compiled.
    EXPECT_EQ(recorder::callsNamed("glutPostRedisplay").size(), 1u);
    EXPECT_EQ(currentView().object1Visible, 0);
    // The first toadstool of the viewer's stream, which the model grows on its own.
    Random stream{17};
    const Rgb expected = growToadstool(stream).capColor;
    EXPECT_EQ(objectOneDiffuse(), (std::vector<double>{GL_LIGHT0, GL_DIFFUSE, expected.red,
                                                       expected.green, expected.blue, 1}));

    // The menu entry does the same from the same stream position.
    const std::vector<Call> byKey = recorder::calls();
    // Seeding again rewinds the stream; otherwise the menu would grow the stream's next toadstool.
    // The calls by key were copied because the reset empties what `calls` refers to.
    seedViewer(17);
    recorder::reset();
    menuSelect('r');
    EXPECT_EQ(recorder::calls(), byKey);
}

void quitAndReport(void (*quit)()) {
    // Registered before quitting, so that exit itself prints the recorded calls to stderr, where
    // EXPECT_EXIT matches them.
    std::atexit(recorder::dumpCallsToStderr);
    recorder::reset();
    quit();
}

TEST_F(Commands, QuitDeletesObjectOneThenObjectTwoAndExitsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Anchored at both ends, so any further recorded call or the opposite order fails.
    const char* deletesOnly = "^glDeleteLists\\(7, 1\\)\nglDeleteLists\\(8, 1\\)\n$";
    EXPECT_EXIT(quitAndReport([] { keyboard('q', 0, 0); }), ::testing::ExitedWithCode(0),
                deletesOnly);
    // 113 is 'q', so the menu must quit just as the key does.
    EXPECT_EXIT(quitAndReport([] { menuSelect(113); }), ::testing::ExitedWithCode(0), deletesOnly);
}

}  // namespace
