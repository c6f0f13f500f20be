// The viewer's regeneration and frame times in a real window (Mesa on Xvfb), each against
// a baseline that does only the GL work that cannot be avoided:
//   regeneration: `r` to the next finished frame, against compiling the same primitives
//                 into the same two lists from arrays computed beforehand;
//   drag frame:   one motion step and its frame, against replaying one prebuilt list
//                 holding the same geometry.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "app/commands.h"
#include "app/frame.h"
#include "app/mouse.h"
#include "app/startup.h"
#include "app/view_state.h"
#include "app/viewer_model.h"
#include "model/clipper.h"
#include "model/sweep.h"

namespace {

constexpr std::uint32_t seed = 1797933600;

// One primitive of the model as plain arrays: the GL stream generateModel produces.
struct Primitive {
    GLenum mode;
    int count;
    float normal[3];
    float vertices[6][3];
};

struct ModelArrays {
    std::vector<Primitive> capPieces[2];  // by pass
    std::vector<zelkrin::SweptFacet<double>> stemFacets;
    float color[4];
};

ModelArrays captureModel() {
    ModelArrays arrays;
    const zelkrin::GrownToadstool toadstool = zelkrin::toadstoolOf(seed, 1);
    const zelkrin::Rgb& c = toadstool.capColor;
    const float color[4] = {c.red, c.green, c.blue, 1.0f};
    for (int k = 0; k < 4; ++k) arrays.color[k] = color[k];
    const zelkrin::Outline& o = toadstool.outline;
    for (int s = 0; s < zelkrin::sectorCount; ++s) {
        const zelkrin::SectorAngles& angles = zelkrin::sectorAngles()[s];
        for (int l = 0; l < zelkrin::segmentCount; ++l) {
            const auto f = zelkrin::sweptFacet<float>(o.cap, o.capNormals, angles, l);
            float values[4];
            zelkrin::cornerValues(f.corners, toadstool.spots, values);
            const zelkrin::FacetCrossings c = zelkrin::findCrossings(f.corners, values);
            for (int pass = 0; pass < 2; ++pass) {
                const zelkrin::FacetPiece piece = zelkrin::choosePiece(c.edgeMask, values, pass);
                if (piece.vertexCount == 0) continue;
                Primitive p = {piece.mode, piece.vertexCount, {}, {}};
                for (int k = 0; k < 3; ++k) p.normal[k] = f.normal[k];
                for (int v = 0; v < piece.vertexCount; ++v) {
                    const int i = piece.vertices[v];
                    const float* point = i < zelkrin::P0 ? &f.corners[3 * i] : c.points[i - 4];
                    for (int k = 0; k < 3; ++k) p.vertices[v][k] = point[k];
                }
                arrays.capPieces[pass].push_back(p);
            }
            arrays.stemFacets.push_back(
                zelkrin::sweptFacet<double>(o.stem, o.stemNormals, angles, l));
        }
    }
    return arrays;
}

const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void emitPieces(const std::vector<Primitive>& pieces) {
    for (const Primitive& p : pieces) {
        glBegin(p.mode);
        glNormal3fv(p.normal);
        for (int v = 0; v < p.count; ++v) glVertex3fv(p.vertices[v]);
        glEnd();
    }
}

void emitStem(const ModelArrays& arrays) {
    for (int s = 0; s < zelkrin::sectorCount; ++s) {
        glBegin(GL_QUADS);
        for (int l = 0; l < zelkrin::segmentCount; ++l) {
            const auto& f = arrays.stemFacets[s * zelkrin::segmentCount + l];
            glNormal3d(f.normal[0], f.normal[1], f.normal[2]);
            for (int c = 0; c < 4; ++c) {
                glVertex3d(f.corners[3 * c], f.corners[3 * c + 1], f.corners[3 * c + 2]);
            }
        }
        glEnd();
    }
}

void compileObject1(const ModelArrays& arrays) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, arrays.color);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    emitPieces(arrays.capPieces[0]);
}

void compileObject2(const ModelArrays& arrays) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    emitPieces(arrays.capPieces[1]);
    emitStem(arrays);
}

ModelArrays* model = nullptr;
GLuint combinedList = 0;
GLuint viewerLists[2] = {0, 0};

void setWindowSize(int width, int height) {
    if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) return;
    glutReshapeWindow(width, height);
    for (int i = 0; i < 1000; ++i) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) break;
    }
}

void useViewerLists() {
    zelkrin::object1List = viewerLists[0];
    zelkrin::object2List = viewerLists[1];
    zelkrin::object2Visible = 1;
}

void regenerate(benchmark::State& state) {
    useViewerLists();
    setWindowSize(640, 480);
    for (auto _ : state) {
        zelkrin::viewerRandom.srand(seed);  // the same toadstool as the baseline's every time
        zelkrin::runCommand('r');
        zelkrin::display();
        glFinish();
    }
}

void regenerateBaseline(benchmark::State& state) {
    useViewerLists();
    setWindowSize(640, 480);
    for (auto _ : state) {
        glNewList(zelkrin::object1List, GL_COMPILE);
        compileObject1(*model);
        glEndList();
        glNewList(zelkrin::object2List, GL_COMPILE);
        compileObject2(*model);
        glEndList();
        zelkrin::display();
        glFinish();
    }
}

void dragFrame(benchmark::State& state) {
    useViewerLists();
    setWindowSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    zelkrin::mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    int x = 0;
    for (auto _ : state) {
        x = x == 0 ? 1 : 0;  // turn back and forth by one pixel
        zelkrin::motion(x, 0);
        zelkrin::display();
        glFinish();
    }
}

void dragFrameBaseline(benchmark::State& state) {
    setWindowSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    zelkrin::object1List = combinedList;
    zelkrin::object2Visible = 0;
    for (auto _ : state) {
        zelkrin::display();
        glFinish();
    }
    useViewerLists();
}

BENCHMARK(regenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(regenerateBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(dragFrame)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(dragFrameBaseline)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    int glutArgc = 1;
    zelkrin::startUp(&glutArgc, argv);
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    viewerLists[0] = zelkrin::object1List;
    viewerLists[1] = zelkrin::object2List;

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
