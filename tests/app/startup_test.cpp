/*
 * Runs startUp against the recorder's GLUT, GL and clock, then checks the order of its calls, the
 * state it sets and the first model it compiles. The fixture disturbs the view and drag
 * beforehand, so start values left unset would show. The order test drops what lies inside display
 * lists, while the last test compares exactly those contents with a model compiled directly from
 * the seed.
 */
#include "app/startup.h"

#include <GL/freeglut_std.h>
#include <gtest/gtest.h>

#include <ctime>

#include "app/commands.h"
#include "app/frame.h"
#include "app/mouse.h"
#include "app/viewer_state.h"
#include "model/spots.h"
#include "model/toadstool.h"
#include "recorder.h"
#include "scene/display_lists.h"

namespace {

using namespace zelkrin::internal;
using recorder::Call;

// The calls start-up makes outside the two display lists that generateModel compiles.
std::vector<Call> shellCalls() {
    std::vector<Call> result;
    bool inList = false;
    for (const Call& call : recorder::calls()) {
        // The flag is set before the push and cleared after it, so glNewList and glEndList are
        // dropped along with everything between them.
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
        // recorder::reset empties only the log; window, list and callback values from an earlier
        // test would otherwise remain. The expected window 3 and lists 7 and 8 come from this
        // default state.
        recorder::glut() = recorder::GlutState{};
        // Leftovers that start-up must overwrite: a turned and zoomed view with both
        // objects hidden, and a right-button drag under way at (50, 50).
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
        motion(10, 4);
        mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 50);
        // Fifty pixels to the right at 0.01 per pixel add 0.5 to the zoom.
        motion(50, 50);
        toggleObject(1);
        toggleObject(2);
        recorder::reset();
    }
    int argc = 1;
    // Writable storage, as glutInit may change the arguments it is given; seven letters and the
    // terminator fill the eight bytes.
    char program[8] = "zelkrin";
    char* argv[2] = {program, nullptr};
};

TEST_F(StartUp, OpensTheWindowRegistersCallbacksAndBuildsTheMenuInOrder) {
    startUp(&argc, argv);
    // The window must exist and be current before the callbacks and the menu, because GLUT
    // attaches them to the current window. Menu entries carry the character codes of their keys:
    // 114 is r, 49 is 1, 50 is 2 and 113 is q.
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
    EXPECT_EQ(viewerWindow(), 3);

    const recorder::GlutState& glut = recorder::glut();
    // The log shows only that callbacks were registered, with no arguments, so the functions
    // themselves are checked through the saved pointers.
    EXPECT_EQ(glut.display, &display);
    EXPECT_EQ(glut.keyboard, &keyboard);
    EXPECT_EQ(glut.mouse, &mouse);
    EXPECT_EQ(glut.motion, &motion);
    EXPECT_EQ(glut.reshape, &reshape);
    EXPECT_EQ(glut.menu, &menuSelect);
}

TEST_F(StartUp, SetsTheStartValuesAndCompilesTheFirstModelIntoObjectOnesNameFirst) {
    startUp(&argc, argv);
    EXPECT_EQ(viewerLists().object1, 7u);
    EXPECT_EQ(viewerLists().object2, 8u);
    const std::vector<Call> lists = recorder::callsNamed("glNewList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].args[0], 7);
    EXPECT_EQ(lists[1].args[0], 8);
    EXPECT_EQ(recorder::calls().back().name, "glEndList") << "the model is the last thing made";

    const Matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const View view = currentView();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view.rotation.m[i], identity.m[i]) << i;
    EXPECT_EQ(view.zoom, 3.0f);
    EXPECT_EQ(view.object1Visible, 1);
    EXPECT_EQ(view.object2Visible, 1);
    // Left-button mode from (0, 0) means that motion before any press already rotates the view.
    EXPECT_EQ(currentDrag().mode, GLUT_LEFT_BUTTON);
    EXPECT_EQ(currentDrag().lastX, 0);
    EXPECT_EQ(currentDrag().lastY, 0);
}

// The lists start-up compiles hold generation 1 of the clock's second, all its calls: for
// a fixed clock, its largest value, and the real clock (tried again if the second turns).
TEST_F(StartUp, TheFirstModelIsGenerationOneOfTheClocksSecond) {
    // A negative value makes the recorder pass on the real clock. 4294967295 is the largest second
    // that fits the 32-bit seed.
    for (long clock : {1766397600L, 4294967295L, -1L}) {
        SCOPED_TRACE(clock);
        for (int attempt = 0; attempt < 3; ++attempt) {
            recorder::reset();
            recorder::glut() = recorder::GlutState{};
            recorder::glut().clockSeconds = clock;
            const std::time_t before = std::time(nullptr);
            startUp(&argc, argv);
            // Equal readings before and after prove that startUp read that same second. If they
            // differ, it may have seen either one, so the attempt is repeated.
            if (clock < 0 && std::time(nullptr) != before) continue;
            const std::uint32_t second = std::uint32_t(clock < 0 ? before : clock);
            // Both lists are copied before the log is cleared, because the reference model below
            // is compiled under the same names.
            const std::vector<Call> object1 = recorder::listContents(7);
            const std::vector<Call> object2 = recorder::listContents(8);
            recorder::reset();
            // Builds the reference from seed and generation alone, without the viewer's own state,
            // so a wrong seed or a skipped generation at start-up shows as a difference.
            compileToadstool(toadstoolOf(second, 1), {7, 8});
            EXPECT_EQ(object1, recorder::listContents(7));
            EXPECT_EQ(object2, recorder::listContents(8));
            break;
        }
    }
}

}  // namespace
