/*
 * Checks the OpenGL calls that come from compiling a grown toadstool into two display lists. Most
 * tests grow one from a seeded random stream, compile it into lists 7 and 8, and read the lists
 * back from the recorder, either as raw calls or as parsed primitives, to compare them with
 * geometry computed straight from the toadstool's outline. The recorder is state shared by the
 * whole process, so it is reset wherever a check must see only the calls of the next step. The
 * last test compares a frame drawn without lists with one drawn through them.
 */
#include "scene/display_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gl_primitives.h"
#include "model/color.h"
#include "model/profile.h"
#include "model/random.h"
#include "model/spots.h"
#include "model/sweep.h"
#include "model/toadstool.h"
#include "recorder.h"
#include "scene/frame_drawing.h"

namespace {

using namespace zelkrin::internal;
using recorder::Call;

// The minimum keeps the range inside the vector: a list with fewer than `count` calls comes back
// whole, and the comparison then fails on its length instead of reading past the end.
std::vector<Call> firstCalls(const std::vector<Call>& calls, size_t count) {
    return std::vector<Call>(calls.begin(), calls.begin() + std::min(count, calls.size()));
}

class GenerateModel : public ::testing::Test {
protected:
    // The recorder outlives a test, so without this reset the calls of an earlier test in the same
    // process would be counted in the next one.
    void SetUp() override { recorder::reset(); }
    // The next toadstool of `random`, compiled into lists 7 and 8.
    static GrownToadstool compileNext(Random& random) {
        // Growing advances `random`, so another call with the same stream gives the next model.
        // The toadstool is returned so that a test can compute what it expects from the same
        // outline and colour.
        const GrownToadstool toadstool = growToadstool(random);
        compileToadstool(toadstool, {7, 8});
        return toadstool;
    }
};

TEST_F(GenerateModel, CompilesObjectOneThenObjectTwoWithTheirLightColours) {
    Random random{99};
    const GrownToadstool t = compileNext(random);

    // Anything outside this set, such as a glEnable or a matrix call, would become part of a list
    // and change the drawing state whenever that list is called.
    const std::set<std::string> allowed = {"glNewList",   "glEndList",  "glLightfv",
                                           "glBegin",     "glEnd",      "glNormal3fv",
                                           "glVertex3fv", "glNormal3d", "glVertex3d"};
    for (const Call& call : recorder::calls()) EXPECT_TRUE(allowed.count(call.name)) << call;

    const std::vector<Call> newLists = recorder::callsNamed("glNewList");
    ASSERT_EQ(newLists.size(), 2u);
    EXPECT_EQ(newLists[0], (Call{"glNewList", {7, GL_COMPILE}}));
    EXPECT_EQ(newLists[1], (Call{"glNewList", {8, GL_COMPILE}}));
    EXPECT_EQ(recorder::callsNamed("glEndList").size(), 2u);
    // Together with the counts above, the first and last names show that nothing is recorded
    // before the first list opens or after the last one closes.
    EXPECT_EQ(recorder::calls().front().name, "glNewList");
    EXPECT_EQ(recorder::calls().back().name, "glEndList");

    const double c[3] = {t.capColor.red, t.capColor.green, t.capColor.blue};
    const std::vector<Call> object1Lights = {
        {"glLightfv", {GL_LIGHT0, GL_AMBIENT, 0.5, 0.5, 0.5, 1}},
        {"glLightfv", {GL_LIGHT0, GL_DIFFUSE, c[0], c[1], c[2], 1}},
        {"glLightfv", {GL_LIGHT0, GL_SPECULAR, 1, 1, 1, 1}},
    };
    const std::vector<Call> object2Lights = {
        {"glLightfv", {GL_LIGHT0, GL_AMBIENT, 0.5, 0.5, 0.5, 1}},
        {"glLightfv", {GL_LIGHT0, GL_DIFFUSE, 1, 1, 1, 1}},
        {"glLightfv", {GL_LIGHT0, GL_SPECULAR, 1, 1, 1, 1}},
    };
    EXPECT_EQ(firstCalls(recorder::listContents(7), 3), object1Lights);
    EXPECT_EQ(firstCalls(recorder::listContents(8), 3), object2Lights);
    // Three light calls open each list, so a total of six means that none comes later, among the
    // geometry.
    EXPECT_EQ(recorder::callsNamed("glLightfv").size(), 6u);
}

TEST_F(GenerateModel, StemIsSixtyFourQuadPrimitivesInDoublePrecision) {
    Random random{5};
    const GrownToadstool t = compileNext(random);
    std::string error;
    // The light calls at the head of the list lie outside any glBegin, so parse skips them, and
    // `error` stays empty unless the stream is malformed.
    const auto list2 = primitives::parse(recorder::listContents(8), &error);
    ASSERT_EQ(error, "");
    ASSERT_GE(list2.size(), 64u);
    // The stem is drawn last in list 8, after the spots. The size check above must come first,
    // because going back 64 from the end of a shorter vector is undefined.
    const std::vector<primitives::Primitive> stem(list2.end() - 64, list2.end());

    const SegmentNormals& normals = t.outline.stemNormals;
    for (int sector = 0; sector < sectorCount; ++sector) {
        const primitives::Primitive& p = stem[sector];
        ASSERT_EQ(p.mode, zelkrin::internal::Primitive::quads);
        ASSERT_EQ(p.vertices.size(), 4u * segmentCount);
        ASSERT_EQ(p.normalCount, segmentCount);
        // Only the last segment of each sector is compared, so its four corners start at vertex 4
        // * (segmentCount - 1). The comparison is exact, which a corner rounded to single
        // precision on the way would in general fail.
        const SweptFacet facet = sweptFacet(sampledProfile(t.outline.stem, normals),
                                            sectorAngles()[sector], segmentCount - 1);
        for (int corner = 0; corner < 4; ++corner) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(p.vertices[4 * (segmentCount - 1) + corner][k],
                          facet.corners[3 * corner + k]);
            }
        }
    }
    // Where the cap's outline ends, the stem's begins: (1, -0.7) at angle 0.
    EXPECT_EQ(stem[0].vertices[0], (primitives::Vec3{1.0, double(-0.7f), 0.0}));
}

// Sum of the areas of every triangle, with the stem's 64 primitives left out for list 8.
double capArea(const std::vector<primitives::Primitive>& list, size_t skipAtEnd) {
    double area = 0;
    // Adding to `i` avoids the wrap of an unsigned subtraction: with 10 primitives and 64 to skip,
    // 0 + 64 < 10 is false and the area is 0.
    for (size_t i = 0; i + skipAtEnd < list.size(); ++i) {
        EXPECT_TRUE(primitives::isComplete(list[i]));
        for (const auto& t : primitives::triangles(list[i])) {
            // The cross product of two edges is twice the triangle's area long: edges (1, 0, 0)
            // and (0, 1, 0) give length 1 and area 0.5. Length has no sign, so the winding does
            // not matter, and overlapping pieces are counted twice.
            const auto n = primitives::cross(primitives::sub(t.b, t.a), primitives::sub(t.c, t.a));
            area += std::sqrt(primitives::dot(n, n)) / 2;
        }
    }
    return area;
}

TEST_F(GenerateModel, BothPassesTogetherCoverTheWholeCap) {
    for (std::uint32_t seed : {3u, 77u, 2026u}) {
        SCOPED_TRACE(seed);
        recorder::reset();
        Random random{seed};
        const GrownToadstool t = compileNext(random);
        std::string error;
        const auto list1 = primitives::parse(recorder::listContents(7), &error);
        const auto list2 = primitives::parse(recorder::listContents(8), &error);
        ASSERT_EQ(error, "");
        EXPECT_LE(list1.size(), 64u * 31u);
        // The stem accounts for 64 primitives, so one more is enough to show that a spot was
        // drawn.
        EXPECT_GT(list2.size(), 64u) << "the spots draw nothing";

        const SegmentNormals& normals = t.outline.capNormals;
        double facetsArea = 0;
        for (int sector = 0; sector < sectorCount; ++sector) {
            for (int segment = 0; segment < segmentCount; ++segment) {
                const SweptFacet f = sweptFacet(sampledProfile(t.outline.cap, normals),
                                                sectorAngles()[sector], segment);
                primitives::Primitive quad;
                quad.mode = zelkrin::internal::Primitive::quads;
                // The cap's corners are stored in single precision.
                for (int c = 0; c < 4; ++c) {
                    quad.vertices.push_back({float(f.corners[3 * c]), float(f.corners[3 * c + 1]),
                                             float(f.corners[3 * c + 2])});
                }
                // Each facet goes through capArea as a list of one quad, so the expected area is
                // measured by the same code as the drawn pieces.
                facetsArea += capArea({quad}, 0);
            }
        }
        for (size_t i = 0; i + 64 < list2.size(); ++i) EXPECT_EQ(list2[i].normalCount, 1);
        for (const auto& piece : list1) EXPECT_EQ(piece.normalCount, 1);
        // A gap between the passes makes the sum too small and an overlap makes it too large. The
        // tolerance is relative: for a cap of area 5 it is 0.0005.
        const double pieces = capArea(list1, 0) + capArea(list2, 64);
        EXPECT_NEAR(pieces, facetsArea, 1e-4 * facetsArea);
        // The sum would also match if the first pass drew nearly the whole cap, so the spots must
        // cover more than a hundredth of it.
        EXPECT_GT(capArea(list2, 64), 0.01 * facetsArea) << "spots cover too little";
    }
}

TEST_F(GenerateModel, ASecondToadstoolContinuesTheStreamAndReplacesBothLists) {
    Random random{31337};
    const GrownToadstool first = compileNext(random);
    // This is a copy, so compiling into list 7 again cannot change it.
    const std::vector<Call> firstList1 = recorder::listContents(7);

    recorder::reset();
    const GrownToadstool second = compileNext(random);
    const std::vector<Call> secondList1 = recorder::listContents(7);
    const std::vector<Call> secondList2 = recorder::listContents(8);
    EXPECT_NE(secondList1, firstList1);
    // Fails only when all three components agree; one equal component is no sign of a repeated
    // model.
    EXPECT_FALSE(first.capColor.red == second.capColor.red &&
                 first.capColor.green == second.capColor.green &&
                 first.capColor.blue == second.capColor.blue);

    // The second model is the one the stream gives after the first, and it is compiled
    // into the same two names from scratch.
    Random again{31337};
    recorder::reset();
    compileNext(again);
    compileNext(again);
    EXPECT_EQ(recorder::listContents(7), secondList1);
    EXPECT_EQ(recorder::listContents(8), secondList2);
    // Two models of two lists each, with no reset between them. The contents above still match the
    // second model alone, so the second compilation did not append to the first.
    EXPECT_EQ(recorder::callsNamed("glNewList").size(), 4u);
}

}  // namespace

namespace {

// A picture drawn at once makes exactly the calls of the viewer's frame with each list's
// contents in place of its glCallList, and leaves out a hidden object as the frame does.
TEST(DrawFrameAtOnce, IsTheListsFrameWithTheListsContentsInPlace) {
    using namespace zelkrin::internal;
    Random random{1797933600u};
    const GrownToadstool toadstool = growToadstool(random);
    for (int hidden : {0, 1, 2}) {
        SCOPED_TRACE(hidden);
        // A fresh copy each round, so an object hidden in one round is visible again in the next.
        View view = startView;
        if (hidden == 1) view.object1Visible = 0;
        if (hidden == 2) view.object2Visible = 0;
        recorder::reset();
        compileToadstool(toadstool, {7, 8});
        const std::vector<recorder::Call> lists[2] = {recorder::listContents(7),
                                                      recorder::listContents(8)};
        // Drops the calls made while compiling, so that the loop below sees the frame alone.
        recorder::reset();
        drawFrame(640, 480, view, DisplayLists{7, 8});
        std::vector<recorder::Call> expected;
        for (const recorder::Call& call : recorder::calls()) {
            if (call.name == "glCallList") {
                // List names 7 and 8 become indexes 0 and 1. An object without a glCallList in the
                // frame adds nothing to `expected`.
                const auto& contents = lists[int(call.args[0]) - 7];
                expected.insert(expected.end(), contents.begin(), contents.end());
            } else {
                expected.push_back(call);
            }
        }
        recorder::reset();
        drawFrame(640, 480, view, toadstool);
        EXPECT_EQ(recorder::calls(), expected);
    }
}

}  // namespace
