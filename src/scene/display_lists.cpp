#include "scene/display_lists.h"

#include "model/sweep.h"
#include "scene/gl_sink.h"

namespace zelkrin::internal {

namespace {

const float object1Ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float object2Ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void setLightColors(const float ambient[4], const Rgb& diffuse) {
    const float diffuseColor[4] = {diffuse.red, diffuse.green, diffuse.blue, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuseColor);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
}

}  // namespace

void drawObject(int object, const GrownToadstool& toadstool, const CapGrid& grid) {
    // A list records the colours' values, so each list keeps its own generation's. The light
    // changes only where a piece's colour differs from the one before it in the list.
    const float* ambient = object == 1 ? object1Ambient : object2Ambient;
    const Rgb* lit = nullptr;
    GlSink gl;
    const Sweep sweep = viewerSweep(toadstool.outline);
    for (const PieceOfObject& p : pieces) {
        if (p.object != object) continue;
        const Rgb& color = pieceColor(toadstool, p.piece);
        if (!lit || color != *lit) setLightColors(ambient, *(lit = &color));
        sweepPiece(gl, sweep, grid.view(), p.piece);
    }
}

namespace {

void compileObject(int object, GLuint list, const GrownToadstool& toadstool, const CapGrid& grid) {
    glNewList(list, GL_COMPILE);
    drawObject(object, toadstool, grid);
    glEndList();
}

}  // namespace

void compileToadstool(const GrownToadstool& toadstool, const DisplayLists& lists) {
    const CapGrid grid = capGrid(toadstool);
    compileObject(1, lists.object1, toadstool, grid);
    compileObject(2, lists.object2, toadstool, grid);
}

}  // namespace zelkrin::internal
