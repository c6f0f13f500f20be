// The viewer's regeneration and frame times in a real window (Mesa on Xvfb), each against
// a baseline that does only the GL work that cannot be avoided:
//   regeneration: `r` to the next finished frame, against compiling the same primitives
//                 into the same two lists from arrays computed beforehand;
//   drag frame:   one motion step and its frame, against replaying one prebuilt list
//                 holding the same geometry.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/commands.h"
#include "app/frame.h"
#include "app/mouse.h"
#include "app/startup.h"
#include "app/viewer_state.h"
#include "model/sweep.h"
#include "scene/frame_drawing.h"
#include "scene/gl_sink.h"

namespace {

// Times the viewer's own handlers in a live window and, beside each, a baseline that replays
// geometry captured in advance. main must start the viewer first, because the GL calls need its
// context; it then fills the arrays and the combined list that the baselines reach through
// globals, and only then runs the benchmarks. Every timed step ends in glFinish, so it covers the
// drawing and not just the queuing of commands. This seed is used on both sides of the
// regeneration comparison.
constexpr std::uint32_t seed = 1797933600;

// One primitive of the model as plain arrays: the GL stream generateModel produces.
struct CapPiece {
    GLenum mode;
    int count;
    float normal[3];
    // Room for six vertices; count says how many are filled, and begin() zeroes the rest.
    float vertices[6][3];
};

// Keeps the cap's pieces as the clipper hands them on.
struct CaptureSink {
    std::vector<CapPiece>* pieces;
    CapPiece current;
    // Starts a fresh piece with count 0, which vertex() then uses as its write position; end()
    // stores a copy. A piece keeps one normal, the last one given.
    void begin(zelkrin::internal::Primitive primitive) {
        current = {zelkrin::internal::glMode(primitive), 0, {}, {}};
    }
    void normal(const float n[3]) { std::copy(n, n + 3, current.normal); }
    void vertex(const float v[3]) { std::copy(v, v + 3, current.vertices[current.count++]); }
    void end() { pieces->push_back(current); }
};

struct ModelArrays {
    std::vector<CapPiece> capPieces[2];  // by pass
    // Sector by sector, segmentCount facets each; emitStem() relies on this order to index them.
    std::vector<zelkrin::internal::SweptFacet> stemFacets;
    float color[4];
};

ModelArrays captureModel() {
    ModelArrays arrays;
    const zelkrin::internal::GrownToadstool toadstool = zelkrin::internal::toadstoolOf(seed, 1);
    const zelkrin::internal::Rgb& c = toadstool.capColor;
    const float color[4] = {c.red, c.green, c.blue, 1.0f};
    for (int k = 0; k < 4; ++k) arrays.color[k] = color[k];
    const zelkrin::internal::CapGrid grid = zelkrin::internal::capGrid(toadstool);
    // The passes are kept apart because they go into different lists: pass 0 under the cap's
    // colour, pass 1 under white light.
    for (int pass = 0; pass < 2; ++pass) {
        CaptureSink sink{&arrays.capPieces[pass], {}};
        zelkrin::internal::sweepCap(sink, zelkrin::internal::viewerSweep(toadstool.outline),
                                    grid.view(), pass);
    }
    const zelkrin::internal::Outline& o = toadstool.outline;
    for (const zelkrin::internal::SectorAngles& angles : zelkrin::internal::sectorAngles()) {
        for (int l = 0; l < zelkrin::internal::segmentCount; ++l) {
            arrays.stemFacets.push_back(zelkrin::internal::sweptFacet(
                zelkrin::internal::sampledProfile(o.stem, o.stemNormals), angles, l));
        }
    }
    return arrays;
}

const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void emitPieces(const std::vector<CapPiece>& pieces) {
    for (const CapPiece& p : pieces) {
        glBegin(p.mode);
        glNormal3fv(p.normal);
        for (int v = 0; v < p.count; ++v) glVertex3fv(p.vertices[v]);
        glEnd();
    }
}

void emitStem(const ModelArrays& arrays) {
    for (int s = 0; s < zelkrin::internal::sectorCount; ++s) {
        glBegin(GL_QUADS);
        for (int l = 0; l < zelkrin::internal::segmentCount; ++l) {
            const auto& f = arrays.stemFacets[s * zelkrin::internal::segmentCount + l];
            glNormal3d(f.normal[0], f.normal[1], f.normal[2]);
            for (int c = 0; c < 4; ++c) {
                glVertex3d(f.corners[3 * c], f.corners[3 * c + 1], f.corners[3 * c + 2]);
            }
        }
        glEnd();
    }
}

// The light settings come before the geometry and are recorded with it, so replaying the list sets
// this colour again, whatever was drawn before.
void compileObject1(const ModelArrays& arrays) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, arrays.color);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    emitPieces(arrays.capPieces[0]);
}

// Sets its own light too: in the combined list it follows object 1, and white must replace the
// cap's colour before pass 1 and the stem are drawn.
void compileObject2(const ModelArrays& arrays) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    emitPieces(arrays.capPieces[1]);
    emitStem(arrays);
}

ModelArrays* model = nullptr;
GLuint combinedList = 0;

void setWindowSize(int width, int height) {
    if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) return;
    glutReshapeWindow(width, height);
    // The reshape is only a request, carried out as events are handled, so events are pumped until
    // the new size reads back. After 1000 tries the benchmark goes on with the size it has.
    for (int i = 0; i < 1000; ++i) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) break;
    }
}

// What display() does, with one prebuilt list holding both objects in place of the two.
void displayCombinedList() {
    glutSetWindow(zelkrin::internal::viewerWindow());
    glDrawBuffer(GL_BACK);
    zelkrin::internal::clearFrame();
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    zelkrin::internal::View view = zelkrin::internal::currentView();
    // The combined list takes object 1's slot and already holds the second object, so that one is
    // switched off.
    view.object2Visible = 0;
    zelkrin::internal::drawFrame(width, height, view,
                                 zelkrin::internal::DisplayLists{combinedList, 0});
    glutSwapBuffers();
    glFlush();
}

void regenerate(benchmark::State& state) {
    setWindowSize(640, 480);
    for (auto _ : state) {
        zelkrin::internal::seedViewer(seed);  // the same toadstool as the baseline's every time
        zelkrin::internal::runCommand('r');
        zelkrin::internal::display();
        glFinish();
    }
}

void regenerateBaseline(benchmark::State& state) {
    setWindowSize(640, 480);
    // Refills the viewer's own lists, so that display() draws the captured geometry through the
    // usual path.
    const zelkrin::internal::DisplayLists lists = zelkrin::internal::viewerLists();
    for (auto _ : state) {
        glNewList(lists.object1, GL_COMPILE);
        compileObject1(*model);
        glEndList();
        glNewList(lists.object2, GL_COMPILE);
        compileObject2(*model);
        glEndList();
        zelkrin::internal::display();
        glFinish();
    }
}

void dragFrame(benchmark::State& state) {
    setWindowSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Pressed once before the timed loop, so that the motion calls follow a button press as in a
    // real drag.
    zelkrin::internal::mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    int x = 0;
    for (auto _ : state) {
        x = x == 0 ? 1 : 0;  // turn back and forth by one pixel
        zelkrin::internal::motion(x, 0);
        zelkrin::internal::display();
        glFinish();
    }
}

void dragFrameBaseline(benchmark::State& state) {
    setWindowSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        displayCombinedList();
        glFinish();
    }
}

BENCHMARK(regenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(regenerateBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(dragFrame)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(dragFrameBaseline)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // GLUT gets an argument count of 1, which keeps it from seeing the flags meant for
    // benchmark::Initialize below.
    int glutArgc = 1;
    zelkrin::internal::startUp(&glutArgc, argv);
    // Gives the events from opening the window a chance to be handled before anything is compiled
    // or timed.
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();

    static ModelArrays arrays = captureModel();
    model = &arrays;
    combinedList = glGenLists(1);
    glNewList(combinedList, GL_COMPILE);
    compileObject1(arrays);
    compileObject2(arrays);
    glEndList();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
