// The OpenGL scene drawing: camera, lights, vertex caches, wireframes, grid and overlay.
#include "render/gl/GLSceneDrawing.h"
#include "render/gl/GLLightTable.h"
#include "render/gl/GLMeshCache.h"
#include "scene/platform/WaitCursor.h"
#include "tests/render/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::BitmapTarget;
using test::GLFixture;

GLDrawState litState() {
    GLDrawState state;
    state.lightingMode = 2;
    state.viewportWidth = 64;
    state.viewportHeight = 64;
    state.jitterX = state.jitterY = 0;
    return state;
}

TEST_F(GLFixture, SceneWithoutCameraLeavesTheBuffersAlone) {
    BitmapTarget target(8, 8);
    ASSERT_TRUE(target.current);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SceneX scene("empty");
    new LightX(&scene, "light");
    uint32_t far = 12345;
    EXPECT_EQ(drawScene(scene, litState(), nullptr, &far), kNoCamera);
    EXPECT_EQ(far, 12345u);
    uint8_t rgb[3] = {};
    target.readRGB(4, 4, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
}

TEST_F(GLFixture, DrawsTheLitCubeOverTheBackground) {
    BitmapTarget target(64, 64);
    auto scene = test::cubeScene();
    uint32_t far = 0;
    ASSERT_EQ(drawScene(*scene, litState(), nullptr, &far), kDrawn);
    EXPECT_EQ(far, 0xFFFFFFFFu) << "the cleared depth of a 24-bit buffer read as 32 bits";
    uint8_t centre[3] = {}, corner[3] = {};
    target.readRGB(32, 32, centre);
    target.readRGB(1, 1, corner);
    EXPECT_GT(centre[0], 2 * centre[1]) << "the cube's red material lit from the front";
    EXPECT_NEAR(corner[0], 230, 1) << "background 0.9";
    EXPECT_EQ(corner[0], corner[2]);
}

// The draft frame sets the aspect of "dflt_cam", so the scene is drawn from it even when another camera comes first.
TEST_F(GLFixture, DrawsFromTheDefaultCameraBeforeAnEarlierOne) {
    BitmapTarget target(64, 64);
    auto scene = test::cubeScene();
    CameraX* first = scene->findCamera("dflt_cam");
    first->rename("first");
    first->setTarget(Vector3(0, 0, 400)); // looks away from the cube
    auto* camera = new CameraX(scene.get(), "dflt_cam");
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Vector3(0, 0, 200));
    camera->setTarget(Vector3(0, 0, 0));
    ASSERT_EQ(scene->camera(0), first);
    ASSERT_EQ(drawScene(*scene, litState(), nullptr, nullptr), kDrawn);
    uint8_t centre[3] = {};
    target.readRGB(32, 32, centre);
    EXPECT_GT(centre[0], 2 * centre[1]) << "the cube seen from dflt_cam";
}

// Lights past the eighth enabled one are not handed to OpenGL; disabled and ambient lights take no number.
TEST_F(GLFixture, OnlyTheFirstEightLightsAreUsed) {
    BitmapTarget target(8, 8);
    auto scene = test::cubeScene();
    static_cast<TransformNode*>(scene->findLight("sun"))->setFlags(true, TransformNode::kFlagDisabled);
    auto* ambient = new LightX(scene.get(), "ambient");
    ambient->setType(LightX::kAmbient);
    for (int32_t i = 1; i <= 10; ++i) {
        auto* light = new LightX(scene.get(), ("light " + std::to_string(i)).c_str());
        light->setType(LightX::kDirectional);
        light->setColor(ColorRGBA(i / 10.0f, 0, 0, 1));
    }
    GLLightTable table;
    ASSERT_EQ(drawScene(*scene, litState(), nullptr, nullptr, {}, &table), kDrawn);
    EXPECT_EQ(table.lightCount, 8);
    EXPECT_EQ(table.plainCount, 8);
    EXPECT_EQ(table.spotCount, 0);
    for (int32_t n = 0; n < 8; ++n) {
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + n)) << n;
        GLfloat diffuse[4] = {};
        glGetLightfv(GL_LIGHT0 + n, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(diffuse[0], (n + 1) / 10.0f) << "light " << n + 1 << " of the scene";
    }

    GLDrawState wire = litState();
    wire.lightingMode = 0;
    GLLightTable wireLights;
    drawScene(*scene, wire, nullptr, nullptr, {}, &wireLights);
    EXPECT_EQ(wireLights.lightCount, 0) << "wireframes place no light";
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

// Without lighting every polygon is a black line loop; a selected object is tinted and boxed in its colour.
TEST_F(GLFixture, WireframeModeDrawsLineLoops) {
    BitmapTarget target(64, 64);
    auto scene = test::cubeScene();
    GLDrawState state = litState();
    state.lightingMode = 0;
    state.background = ColorRGBA(1, 1, 1, 1);
    ASSERT_EQ(drawScene(*scene, state, nullptr, nullptr), kDrawn);
    wgl::finishDrawing();
    int32_t black = 0, other = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t* p = target.at(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                ++black;
            else if (!(p[0] == 255 && p[1] == 255 && p[2] == 255))
                ++other;
        }
    EXPECT_GT(black, 40);
    EXPECT_EQ(other, 0);
    uint8_t centre[3] = {};
    target.readRGB(32, 32, centre);
    EXPECT_EQ(centre[0], 255) << "faces are not filled";

    scene->select(scene->findObject("cube"));
    ASSERT_EQ(drawScene(*scene, state, nullptr, nullptr), kDrawn);
    wgl::finishDrawing();
    int32_t red = 0;
    black = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t* p = target.at(x, y);
            if (p[2] > 150 && p[1] < 80 && p[0] < 80) ++red;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
        }
    EXPECT_GT(red, 40) << "the first selected object's box and tinted wires";
    EXPECT_EQ(black, 0);
}

// A point light anywhere slices every object into cells; without it the polygons go whole again.
TEST_F(GLFixture, PointLightSlicesTheMeshAndBack) {
    BitmapTarget target(16, 16);
    auto scene = test::cubeScene();
    auto* lamp = new LightX(scene.get(), "lamp");
    lamp->setType(LightX::kPoint);
    MappedObject* cube = scene->findObject("cube");
    ASSERT_EQ(drawScene(*scene, litState(), nullptr, nullptr), kDrawn);
    auto* cache = dynamic_cast<GLMeshCache*>(cube->glMeshCache());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->gridMode, GLMeshCache::kCells);
    // Faces of side 60 cut at multiples of 15 along x and y and of 25 along z.
    EXPECT_GT(cache->mesh.polygons.count(), 6 * 9);
    EXPECT_EQ(cache->builds, 1u);
    drawScene(*scene, litState(), nullptr, nullptr);
    EXPECT_EQ(cache->builds, 1u) << "kept while nothing changed";

    static_cast<TransformNode*>(lamp)->setFlags(true, TransformNode::kFlagDisabled);
    drawScene(*scene, litState(), nullptr, nullptr);
    EXPECT_EQ(cache->gridMode, GLMeshCache::kWhole);
    EXPECT_EQ(cache->mesh.polygons.count(), 6);
    EXPECT_EQ(cache->builds, 2u);

    static_cast<ObjectP*>(cube)->setFileName("other.obj"); // a new mesh stamp
    drawScene(*scene, litState(), nullptr, nullptr);
    EXPECT_EQ(cache->builds, 3u);
}

// Gap 30 and extent 1200: 40 lines on each side of each axis, and the two centre lines. Seen from above at five
// units a pixel with the lines on pixel centres, one scan line between the lines crosses every line along the other
// axis once.
TEST_F(GLFixture, GroundGridLineCount) {
    constexpr int32_t kSide = 482;
    BitmapTarget target(kSide, kSide);
    struct Case {
        float extent, spacing;
        int32_t linesPerSide;
    } cases[] = {{1200, 30, 40}, {100, 30, 3}, {90, 30, 3}, {100, 0, 0}};
    for (const Case& c : cases) {
        GLDrawState state;
        state.groundPlane = 1;
        state.groundExtent = c.extent;
        state.gridSpacing = c.spacing;
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1202.5, 1207.5, -1202.5, 1207.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(90, 1, 0, 0); // the grid lies in y = 0: turn it to face the viewer
        drawGroundPlane(state);
        std::vector<uint8_t> row(kSide * 3), column(kSide * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 237, kSide, 1, GL_RGB, GL_UNSIGNED_BYTE, row.data());
        glReadPixels(237, 0, 1, kSide, GL_RGB, GL_UNSIGNED_BYTE, column.data());
        auto lines = [&](const std::vector<uint8_t>& scan) {
            int32_t count = 0;
            for (int32_t i = 0; i < kSide; ++i) count += scan[static_cast<size_t>(i) * 3] < 250;
            return count;
        };
        EXPECT_EQ(lines(row), 2 * c.linesPerSide + 1) << c.extent << " / " << c.spacing;
        EXPECT_EQ(lines(column), 2 * c.linesPerSide + 1) << c.extent << " / " << c.spacing;
        uint8_t centre[3] = {}, side[3] = {};
        target.readRGB(240, 237, centre);
        target.readRGB(246, 237, side);
        if (c.linesPerSide > 0) {
            EXPECT_NEAR(centre[0], 179, 1) << "centre lines in grey 0.7";
            EXPECT_NEAR(side[0], 204, 1) << "the others in grey 0.8";
        }
    }
}

// A 400 x 300 view with a 300 x 300 frame: m = 49, dark bars from 0 to 50 and from 351.5 to 401, lines at 50 and 351.
TEST_F(GLFixture, FrameOverlayDarkensOutsideTheFrame) {
    BitmapTarget target(400, 300);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLDrawState state;
    state.frameWidth = 300;
    state.frameHeight = 300;
    drawFrameOverlay(state);
    struct Case {
        int32_t x;
        int32_t level; // 255 clear, 178 darkened by black at 0.3, 0 line
    } cases[] = {{0, 178}, {25, 178}, {48, 178}, {52, 255}, {200, 255}, {348, 255}, {353, 178}, {399, 178}};
    for (const Case& c : cases) {
        uint8_t rgb[3] = {};
        target.readRGB(c.x, 150, rgb);
        EXPECT_NEAR(rgb[0], c.level, 1) << "x = " << c.x;
    }
    uint8_t line[3] = {};
    int32_t darkColumns = 0;
    for (int32_t x = 49; x <= 51; ++x) {
        target.readRGB(x, 150, line);
        if (line[0] == 0) ++darkColumns;
    }
    EXPECT_EQ(darkColumns, 1) << "one line near x = 50";

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // A frame as wide as the view marks nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    state.frameWidth = 400;
    drawFrameOverlay(state);
    uint8_t rgb[3] = {};
    target.readRGB(10, 150, rgb);
    EXPECT_EQ(rgb[0], 255);
}

// A 300 x 400 view with a 300 x 300 frame: m = 49, dark bars from y = 0 to 50 and from 351.5 to 401, lines at
// y = 50 and 351; a frame as large as the view marks nothing.
TEST_F(GLFixture, FrameOverlayDarkensAboveAndBelowATallView) {
    BitmapTarget target(300, 400);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLDrawState state;
    state.frameWidth = 300;
    state.frameHeight = 300;
    drawFrameOverlay(state);
    struct Case {
        int32_t y;
        int32_t level; // 255 clear, 178 darkened by black at 0.3, 0 line
    } cases[] = {{0, 178}, {25, 178}, {48, 178}, {50, 255}, {200, 255}, {349, 255}, {352, 178}, {399, 178}};
    for (const Case& c : cases) {
        uint8_t rgb[3] = {};
        target.readRGB(150, c.y, rgb);
        EXPECT_NEAR(rgb[0], c.level, 1) << "y = " << c.y;
    }
    for (int32_t at : {50, 351}) {
        int32_t darkRows = 0;
        for (int32_t y = at - 1; y <= at + 1; ++y) {
            uint8_t rgb[3] = {};
            target.readRGB(150, y, rgb);
            if (rgb[0] == 0) ++darkRows;
        }
        EXPECT_EQ(darkRows, 1) << "one line near y = " << at;
    }

    glClear(GL_COLOR_BUFFER_BIT);
    state.frameHeight = 400;
    drawFrameOverlay(state);
    uint8_t rgb[3] = {};
    target.readRGB(150, 10, rgb);
    EXPECT_EQ(rgb[0], 255);
    target.readRGB(10, 200, rgb);
    EXPECT_EQ(rgb[0], 255);
}

// How each kind of light is handed to OpenGL: a point or directional light has no cone, a spot's cone ends one degree
// past its outer angle (at most 90) and its exponent is the one that gives nine tenths at the middle of the cone.
TEST_F(GLFixture, LightsPlacedWithTheirConesAndColours) {
    BitmapTarget target(8, 8);
    struct Case {
        int32_t type;
        double inner, outer;
        float cutoff, w;
    } cases[] = {
        {LightX::kPoint, 15, 30, 180, 1},
        {LightX::kDirectional, 15, 30, 180, 0},
        {LightX::kSpot, 10, 20, 21, 1},
        {LightX::kSpot, 60, 90, 90, 1},
    };
    SceneX scene("lights");
    for (const Case& c : cases) {
        LightX light(&scene, "l");
        light.setType(c.type);
        light.setAngles(c.inner, c.outer);
        light.setColor(ColorRGBA(1, 0.5f, 0.25f, 1));
        light.setIntensity(0.5);
        GLDrawState state = litState();
        GLLightTable table;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        setupGLLight(light, state, table);
        ASSERT_EQ(table.lightCount, 1);
        EXPECT_EQ(table.plainCount, 1);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        GLfloat cutoff = 0, exponent = -1, position[4] = {}, diffuse[4] = {}, ambient[4] = {1, 1, 1, 1};
        glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
        glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        EXPECT_FLOAT_EQ(cutoff, c.cutoff) << c.type << " " << c.outer;
        EXPECT_FLOAT_EQ(position[3], c.w) << c.type;
        if (c.type == LightX::kSpot) {
            EXPECT_NEAR(exponent, spotExponent(c.inner, c.outer), 1e-4);
        }
        EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
        EXPECT_FLOAT_EQ(diffuse[1], 0.25f);
        EXPECT_FLOAT_EQ(diffuse[2], 0.125f);
        EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
        EXPECT_FLOAT_EQ(ambient[0], 0.0f);
        EXPECT_FLOAT_EQ(ambient[3], 0.0f);
        glDisable(GL_LIGHT0);
    }
}

TEST(SpotExponent, GivesNineTenthsAtTheMiddleOfTheCone) {
    struct Case {
        double inner, outer, exponent;
    } cases[] = {
        {10, 10, std::log(0.9) / std::log(std::cos(10 * Matrix4::kDegToRad))},
        {20, 40, std::log(0.9) / std::log(std::cos(30 * Matrix4::kDegToRad))},
        {1, 1, 128}, // clamped above
        {90, 90, 0}, // cos 90 = 0
        {0, 0, 0},   // no cone: ln 1 = 0
    };
    for (const Case& c : cases) EXPECT_NEAR(spotExponent(c.inner, c.outer), c.exponent, 1e-3) << c.inner;
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// With a wait cursor the poll is asked before each object; a stop ends the drawing before the next object.
TEST_F(GLFixture, AbortBeforeAnObjectEndsTheDrawing) {
    BitmapTarget target(8, 8);
    auto scene = test::cubeScene();
    auto* second = new ObjectP(scene.get(), "second");
    test::addCube(second->mesh(), 5);
    int32_t pollsSeen = 0;
    auto abortOnSecondPoll = [&] { return ++pollsSeen >= 2; };
    WaitCursor cursor(false);
    EXPECT_EQ(drawScene(*scene, litState(), &cursor, nullptr, abortOnSecondPoll), kDrawAborted);
    EXPECT_EQ(pollsSeen, 2);
    EXPECT_NE(scene->findObject("cube")->glMeshCache(), nullptr);
    EXPECT_EQ(second->glMeshCache(), nullptr) << "not drawn";
    pollsSeen = 0;
    EXPECT_EQ(drawScene(*scene, litState(), nullptr, nullptr, abortOnSecondPoll), kDrawn)
        << "no poll without a wait cursor";
    EXPECT_EQ(pollsSeen, 0);
}

// The jitter moves the picture by that many pixels of the viewport the state names.
TEST_F(GLFixture, JitterShiftsThePictureByWholePixels) {
    auto scene = test::cubeScene();
    auto columnOfEdge = [&](double jitterX) {
        BitmapTarget target(64, 64);
        GLDrawState state = litState();
        state.jitterX = jitterX;
        drawScene(*scene, state, nullptr, nullptr);
        for (int32_t x = 0; x < 64; ++x) {
            uint8_t rgb[3] = {};
            target.readRGB(x, 32, rgb);
            if (rgb[1] < 150) return x; // the first column of the cube
        }
        return -1;
    };
    const int32_t still = columnOfEdge(0);
    ASSERT_GT(still, 0);
    EXPECT_EQ(columnOfEdge(2), still - 2);
    EXPECT_EQ(columnOfEdge(-3), still + 3);
}

} // namespace
} // namespace qx
