/*
 * Draws a toadstool's random values from one shared stream and records its geometry into two
 * OpenGL display lists. The outline is passed by value and reference between the steps, while the
 * colour and the spots go into globals that each generation overwrites. Drawing comes before
 * compiling, because the lists capture the values as they stand at that moment.
 */
#include "model/generator.h"

#include "model/color.h"
#include "model/profile.h"
#include "model/random.h"
#include "model/spots.h"
#include "model/sweep.h"

namespace zelkrin {

GLuint object1List = 0;
GLuint object2List = 0;
float capColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};

namespace {

const float object1Ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float object2Ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float object2Diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};

Outline drawOutline() {
    double draws[shapeDrawCount];
    // Filled in index order, so draws[0] takes the earliest value of the stream.
    for (double& draw : draws) draw = unitRandom();
    const ShapeControls controls = shapeFromDraws(draws);

    Outline outline;
    sampleProfile(controls.cap.radius, controls.cap.height, outline.cap.radius, outline.cap.height);
    sampleProfile(controls.stem.radius, controls.stem.height, outline.stem.radius,
                  outline.stem.height);
    outline.capNormals = segmentNormals(outline.cap);
    outline.stemNormals = segmentNormals(outline.stem);
    return outline;
}

void drawCapColor() {
    // Separate statements: the three draws must be taken in this order.
    const double hueDraw = unitRandom();
    const double saturationDraw = unitRandom();
    const double valueDraw = unitRandom();
    const Rgb rgb = capColorFromDraws(hueDraw, saturationDraw, valueDraw);
    capColor[0] = rgb.red;
    capColor[1] = rgb.green;
    capColor[2] = rgb.blue;
}

// Ends because cap segment 0 always faces upward: radius 0 at the apex, positive after it.
int drawSpotSegment(const SegmentNormals& capNormals) {
    int segment;
    do {
        // Each rejected segment uses up one more rand(), so the cap's shape decides how far the
        // stream advances: a result of 100 gives segment 7, and if that faces down another is
        // drawn.
        segment = rand() % segmentCount;
    } while (!facesUpward(capNormals, segment));
    return segment;
}

void drawSpots(const Outline& outline) {
    for (int n = 0; n < spotCount; ++n) {
        const int segment = drawSpotSegment(outline.capNormals);
        spots[n] = placeSpot(n, outline.cap, segment, unitRandom());
    }
}

void setLightColors(const float ambient[4], const float diffuse[4]) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
}

void compileObject1(const Outline& outline) {
    glNewList(object1List, GL_COMPILE);
    // glLightfv copies capColor into the list now; a later change to the array shows only after
    // recompiling.
    setLightColors(object1Ambient, capColor);
    GlSink gl;
    sweepCap(gl, outline, 0);
    glEndList();
}

void compileObject2(const Outline& outline) {
    glNewList(object2List, GL_COMPILE);
    // Light colours set by a list persist after it runs, so this one sets its own rather than
    // inherit the cap colour.
    setLightColors(object2Ambient, object2Diffuse);
    GlSink gl;
    sweepCap(gl, outline, 1);
    sweepStem(gl, outline);
    glEndList();
}

}  // namespace

Outline drawToadstool() {
    const Outline outline = drawOutline();
    // The colour's three draws sit between the shape's and the spots'; reordering these calls
    // would give a seed a different toadstool.
    drawCapColor();
    drawSpots(outline);
    return outline;
}

void generateModel() {
    const Outline outline = drawToadstool();
    compileObject1(outline);
    compileObject2(outline);
}

}  // namespace zelkrin
