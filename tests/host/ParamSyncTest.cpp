// Parameters and scene: the fixed-point rules, write-back tolerance and triples, colours both ways, the camera
// popup codes, the composition's camera and lights through the suites, the greyed parameters.
#include "tests/host/HostFixture.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "host/EffectParams.h"
#include "host/HostCallState.h"
#include "host/HostGlue.h"
#include "host/ParamSync.h"
#include "host/SequenceData.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/member/FrameValues.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "testhost/FakeComposition.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace qx::test {
namespace {

TEST(FixedPointTest, ReadsThroughSinglePrecisionAndWritesByTruncation) {
    const struct {
        PF_Fixed in;
        double read;
    } reads[] = {{65536, 1.0}, {-98304, -1.5}, {1, 1.0 / 65536.0}, {59441153, 907.0} /* 907 + 1/65536 rounds */};
    // 59441153 needs 26 bits where a float holds 24: the floats near it are 4 apart, so it becomes
    // 59441152, which is 907 * 65536.
    for (const auto& c : reads) EXPECT_EQ(readFixed(c.in), c.read) << c.in;
    const struct {
        double in;
        PF_Fixed written;
    } writes[] = {{1.5, 98304},
                  {-1.00001, -65536},
                  {907.00002, 59441153},
                  {1e12, std::numeric_limits<int32_t>::max()},
                  {-1e12, std::numeric_limits<int32_t>::min()},
                  {std::nan(""), 0}};
    // Truncation goes towards zero: -1.00001 * 65536 is about -65536.66 and gives -65536, where
    // rounding down would give -65537. Values beyond the 32-bit range stop at its ends, and a NaN
    // gives 0 instead of an undefined conversion.
    for (const auto& c : writes) EXPECT_EQ(toFixed(c.in), c.written) << c.in;
}

TEST(FixedPointTest, WritesBackOnlyBeyondTheTolerance) {
    PF_ParamDef def{};
    PF_ParamDef* params[2] = {nullptr, &def};
    const struct {
        double value;
        bool written;
    } cases[] = {{907.0, false}, {907.000004, false}, {906.999996, false}, {907.00002, true}, {908.0, true}};
    // 906.999996 shows why a tolerance is needed: it truncates to 59441151, one less than the
    // stored 59441152, so comparing the fixed values alone would write it back. 907.00002
    // truncates to 59441153 and is far enough off to be written.
    for (const auto& c : cases) {
        def.u.fd.value = 907 * 65536;
        def.uu.change_flags = 0;
        EXPECT_EQ(setFixedParamIfChanged(params, 1, c.value), c.written) << c.value;
        EXPECT_EQ(def.uu.change_flags, c.written ? PF_ChangeFlag_CHANGED_VALUE : 0) << c.value;
        if (!c.written) {
            EXPECT_EQ(def.u.fd.value, 907 * 65536);
        }
    }
    EXPECT_FALSE(setFixedParamIfChanged(params, 0, 1.0));
}

TEST(FixedPointTest, ColoursWriteTheirBytesAndKeepTheParametersAlpha) {
    PF_ParamDef def{};
    def.u.cd.value = PF_Pixel{77, 0, 0, 0};
    PF_ParamDef* params[2] = {nullptr, &def};
    // 0.5 * 255 is 127.5 and becomes 128, so the channel is rounded and not truncated. The alpha
    // of 0.25 is ignored and the parameter keeps its 77.
    EXPECT_TRUE(setColorParamIfChanged(params, 1, ColorRGBA(1.0f, 0.5f, 0.0f, 0.25f)));
    EXPECT_EQ(def.u.cd.value.alpha, 77);
    EXPECT_EQ(def.u.cd.value.red, 255);
    EXPECT_EQ(def.u.cd.value.green, 128);
    EXPECT_EQ(def.u.cd.value.blue, 0);
    EXPECT_EQ(def.uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    def.uu.change_flags = 0;
    // The alpha now differs but the three colour bytes are the same, so nothing is written and no
    // flag is raised.
    EXPECT_FALSE(setColorParamIfChanged(params, 1, ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f)));
    EXPECT_EQ(def.uu.change_flags, 0);
}

TEST(FixedPointTest, CameraPopupCodes) {
    const struct {
        int32_t popup, mode;
    } cases[] = {{1, CameraBase::kOrbit}, {2, CameraBase::kLookAt}, {3, CameraBase::kHandheld}};
    for (const auto& c : cases) {
        EXPECT_EQ(cameraModeFromPopup(c.popup), c.mode);
        EXPECT_EQ(popupFromCameraMode(c.mode), c.popup);
    }
    // The popup counts from 1 and has three entries, so 0 and 4 lie just outside it. kTransform
    // has no entry, and -1 marks a code without a counterpart in either direction.
    EXPECT_EQ(cameraModeFromPopup(0), -1);
    EXPECT_EQ(cameraModeFromPopup(4), -1);
    EXPECT_EQ(popupFromCameraMode(CameraBase::kTransform), -1);
}

TEST(CompositionTest, CameraFieldOfViewAndMatrix) {
    // The angle is 2 * atan(half width / zoom): 160 / 160 gives 2 * 45 degrees. For the width of
    // 321 below, a half of 160.5 would give about 90.18.
    EXPECT_NEAR(compCameraFieldOfView(320, 160.0), 90.0, 1e-12);
    // The half width is a whole number.
    EXPECT_NEAR(compCameraFieldOfView(321, 160.0), 90.0, 1e-12);
    SceneX scene("comp");
    CameraX camera(&scene, "cam");
    camera.setMode(CameraBase::kOrbit);
    camera.setProjection(CameraBase::kOrthographic);
    camera.setUnderScan(0.2);
    Matrix4 m;
    const double rows[4][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {200, 150, -500, 1}};
    std::memcpy(m.m, rows, sizeof rows);
    cameraFromCompMatrix(camera, 321, 241, m);
    EXPECT_EQ(camera.mode(), CameraBase::kTransform);
    EXPECT_EQ(camera.projection(), CameraBase::kPerspective);
    EXPECT_EQ(camera.underScan(), 0.0);
    // The y and z axes change sign on both sides of the matrix, so a rotation entry is negated
    // when exactly one of its row and column is y or z. The position is first taken from the
    // picture's centre, with whole halves 160 and 120: 200 - 160 = 40, 150 - 120 = 30 negated to
    // -30, and -500 becomes 500.
    const double expected[4][4] = {{1, -2, -3, 0}, {-4, 5, 6, 0}, {-7, 8, 9, 0}, {40, -30, 500, 1}};
    const Matrix4& got = camera.transform().matrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(got.m[r][c], expected[r][c]) << r << "," << c;
}

// A frame renderer that renders nothing and succeeds, so renders run the parameter sync alone.
class NullGlue : public HostGlue {
public:
    PF_Err renderFrame(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*) override { return PF_Err_NONE; }
};

// Gives each test a started host, one live instance and direct pointers to its application, scene
// and default camera. A test sets parameters in the host, sends a command, and then reads the
// scene to see what the sync did.
class SyncTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        setHostGlue(&glue);
        resetFrameValues();
        startHost(13, 0);
        setUpInstance(instance);
        SequenceRecord record;
        // The sequence's bytes in the host heap begin with a SequenceRecord; it is copied out to
        // reach the application, so changing this copy would not change the sequence.
        std::memcpy(&record, host->heap().bytes(instance.sequence).data(), sizeof record);
        app = record.application;
        scene = app->scene();
        camera = scene->findCamera("dflt_cam");
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        // The instance is set down while the host still exists, since the base TearDown destroys
        // it. The glue is a member of this fixture and must be unset before the fixture goes.
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, instance), PF_Err_NONE);
        setHostGlue(nullptr);
        resetFrameValues();
        HostTest::TearDown();
    }
    PF_ParamDef param(int32_t position) { return host->paramAt(position, host->currentTime); }
    void setParam(int32_t position, const PF_ParamDef& def) { host->setParamAt(position, 0, def); }
    void setFixed(int32_t position, double v) {
        PF_ParamDef d = param(position);
        d.u.fd.value = toFixed(v);
        setParam(position, d);
    }

    NullGlue glue;
    qxhost::Instance instance;
    EffectApplication* app = nullptr;
    SceneX* scene = nullptr;
    CameraBase* camera = nullptr;
};

TEST_F(SyncTest, DefaultParametersGiveTheOrbitCamera) {
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(camera->mode(), CameraBase::kOrbit);
    EXPECT_EQ(camera->distance(), 907.0);
    EXPECT_EQ(camera->target().z, -15.0);
    EXPECT_EQ(camera->tumbleLeftRight(), 30.0);
    EXPECT_EQ(camera->tumbleUpDown(), -20.0);
    EXPECT_EQ(frameCount(), 30);
}

TEST_F(SyncTest, LightParametersReachTheScene) {
    PF_ParamDef colour = param(ParamPos::lightColor(1));
    // The first byte of the pixel is alpha: this is red 255, green 51 and blue 0, and 51 / 255
    // gives the 0.2 below. The alpha of 255 does not reach the light, whose alpha is 0.
    colour.u.cd.value = PF_Pixel{255, 255, 51, 0};
    setParam(ParamPos::lightColor(1), colour);
    // Within a light's group, offset 2 is the intensity in percent, 3 the rotation about y and 4
    // the rotation about x, so the two angles arrive in the opposite order to x, y.
    setFixed(ParamPos::lightGroup(1) + 2, 50.0);
    setFixed(ParamPos::lightGroup(1) + 3, 10.0);
    setFixed(ParamPos::lightGroup(1) + 4, -5.0);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    LightX* light = scene->light(1);
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->color().r, 1.0f);
    EXPECT_FLOAT_EQ(light->color().g, 0.2f);
    EXPECT_FLOAT_EQ(light->color().b, 0.0f);
    EXPECT_FLOAT_EQ(light->color().a, 0.0f);
    EXPECT_DOUBLE_EQ(light->intensity(), 0.5);
    EXPECT_EQ(light->transform().rotate().x, -5.0);
    EXPECT_EQ(light->transform().rotate().y, 10.0);
}

TEST_F(SyncTest, AChangedEyeXFlagsTheWholeTriple) {
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    std::vector<PF_ParamDef> defs;
    for (int32_t i = 0; i < static_cast<int32_t>(host->params().size()); ++i) defs.push_back(param(i));
    // The pointers are taken only once defs is full, because a growing vector could move its
    // elements and leave them dangling.
    std::vector<PF_ParamDef*> list;
    for (PF_ParamDef& d : defs) list.push_back(&d);
    Vector3 eye = camera->eye();
    // A move of 2 is well beyond the write-back tolerance, while the 0.000004 added to the
    // distance is within it and must raise no flag.
    eye.x += 2.0;
    camera->setEye(eye);
    camera->setDistance(907.000004);
    PF_InData in{};
    in.version = {13, 0};
    sceneToParams(&in, list.data(), 0);
    for (int32_t p = ParamPos::kEyeX; p < ParamPos::kEyeX + 3; ++p)
        EXPECT_EQ(defs[static_cast<size_t>(p)].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE) << p;
    EXPECT_EQ(defs[ParamPos::kEyeX].u.fd.value, toFixed(eye.x));
    for (int32_t p = ParamPos::kTargetX; p <= ParamPos::kOrthoSize; ++p)
        EXPECT_EQ(defs[static_cast<size_t>(p)].uu.change_flags, 0) << p;
    // The popup always gets its flag.
    EXPECT_EQ(defs[ParamPos::kCameraType].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
}

TEST_F(SyncTest, OneChangedParameterIsAppliedOnItsOwn) {
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    setFixed(ParamPos::kCameraDistance, 1200.0);
    // The extra names the changed position. No render follows, so the new distance reaches the
    // scene through these two commands alone.
    PF_UserChangedParamExtra changed{ParamPos::kCameraDistance};
    ASSERT_EQ(host->call(PF_Cmd_USER_CHANGED_PARAM, instance, &changed), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_UPDATE_PARAMS_UI, instance), PF_Err_NONE);
    EXPECT_EQ(camera->distance(), 1200.0);
}

// Each changed parameter reaches its own value of the scene and nothing else.
TEST_F(SyncTest, EachChangedCameraOrLightParameterReachesItsOwnValue) {
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    const struct {
        int32_t position;
        double value;
        std::function<double(const CameraBase&, SceneX&)> read;
    } cases[] = {
        {ParamPos::kEyeX + 1, 321.0, [](const CameraBase& c, SceneX&) { return c.eye().y; }},
        {ParamPos::kTargetX + 2, -40.0, [](const CameraBase& c, SceneX&) { return c.target().z; }},
        {ParamPos::kTumbleUp, 12.0, [](const CameraBase& c, SceneX&) { return c.tumbleUpDown(); }},
        {ParamPos::kRoll, 7.0, [](const CameraBase& c, SceneX&) { return c.roll(); }},
        {ParamPos::lightGroup(2) + 2, 55.0,
         [](const CameraBase&, SceneX& s) { return s.light(2)->intensity() * 100.0; }},
        {ParamPos::lightGroup(3) + 3, 33.0,
         [](const CameraBase&, SceneX& s) { return s.light(3)->transform().rotate().y; }},
        {ParamPos::lightGroup(1) + 4, -12.0,
         [](const CameraBase&, SceneX& s) { return s.light(1)->transform().rotate().x; }},
    };
    for (const auto& c : cases) {
        // Cases build on each other (the eye's y stays at 321 after the first), so the values to
        // compare with are taken afresh rather than from the defaults.
        const Vector3 eye = camera->eye();
        const double distance = camera->distance();
        setFixed(c.position, c.value);
        PF_UserChangedParamExtra changed{c.position};
        ASSERT_EQ(host->call(PF_Cmd_USER_CHANGED_PARAM, instance, &changed), PF_Err_NONE);
        ASSERT_EQ(host->call(PF_Cmd_UPDATE_PARAMS_UI, instance), PF_Err_NONE);
        EXPECT_NEAR(c.read(*camera, *scene), c.value, 1e-9) << c.position;
        if (c.position != ParamPos::kEyeX + 1) {
            EXPECT_EQ(camera->eye().y, eye.y) << c.position;
        }
        EXPECT_EQ(camera->eye().x, eye.x) << c.position;
        EXPECT_EQ(camera->distance(), distance) << c.position;
    }
}

TEST_F(SyncTest, TheSwitchesGreyTheCameraAndLightParameters) {
    host->setParamValue(ParamPos::kUseCompCamera, 1);
    qxhost::FakeComposition comp;
    comp.install(*host);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    std::vector<int32_t> greyed, clear;
    // Each update falls into one of the two lists, so the comparisons below also prove the order
    // and that no other position, such as 17 or 18, is updated.
    for (const auto& u : host->paramUIUpdates()) {
        ((u.def.ui_flags & PF_PUI_DISABLED) != 0 ? greyed : clear).push_back(u.index);
        if ((u.def.ui_flags & PF_PUI_DISABLED) != 0) {
            EXPECT_EQ(u.def.flags & 0x20, 0x20) << u.index;
        }
    }
    std::vector<int32_t> cameraPositions, lightPositions;
    for (int32_t p = 5; p <= 16; ++p) cameraPositions.push_back(p);
    for (int32_t p = 19; p <= 36; ++p) lightPositions.push_back(p);
    EXPECT_EQ(greyed, cameraPositions);
    EXPECT_EQ(clear, lightPositions);
    EXPECT_TRUE(app->useCompCamera);
    EXPECT_FALSE(app->useCompLights);
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST_F(SyncTest, TheCompositionCameraDrivesTheSceneCamera) {
    host->setParamValue(ParamPos::kUseCompCamera, 1);
    qxhost::FakeComposition comp;
    comp.camera.present = true;
    // With a half width of 160, this zoom gives the 90 degrees checked below. The z of -700 comes
    // out as 700, since the conversion flips y and z.
    comp.camera.zoom = 160.0;
    comp.camera.matrix.mat[3][0] = 160;
    comp.camera.matrix.mat[3][1] = 120;
    comp.camera.matrix.mat[3][2] = -700;
    comp.install(*host);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(camera->mode(), CameraBase::kTransform);
    EXPECT_NEAR(camera->fieldOfView(), 90.0, 1e-9);
    EXPECT_EQ(camera->transform().matrix().m[3][2], 700.0);
    EXPECT_EQ(host->acquired("AEGP PF Interface Suite"), host->released("AEGP PF Interface Suite"));

    // Without an active camera the parameters drive it, greyed as they are.
    comp.camera.active = false;
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(camera->mode(), CameraBase::kOrbit);
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST_F(SyncTest, AFailingCameraMatrixReturnsTheHostsCode) {
    host->setParamValue(ParamPos::kUseCompCamera, 1);
    qxhost::FakeComposition comp;
    comp.camera.present = true;
    comp.failCameraMatrix = true;
    comp.install(*host);
    // The code from the failing suite call comes back unchanged as the command's result, and the
    // suites taken before it are still released.
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), 1501);
    EXPECT_STREQ(host->out().return_msg, "After Effects Plugin error occurred during operation.");
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST_F(SyncTest, AMissingSuiteGives516) {
    host->setParamValue(ParamPos::kUseCompCamera, 1);
    // No FakeComposition is installed here, so the suites the switch calls for cannot be acquired.
    EXPECT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_STREQ(host->out().return_msg, "After Effects Plugin error occurred during operation.");
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST_F(SyncTest, CompositionLightsTwoSpotsAndAnAmbient) {
    host->setParamValue(ParamPos::kUseCompLights, 1);
    qxhost::FakeComposition comp;
    qxhost::FakeComposition::Light spot;
    spot.type = AEGP_LightType_SPOT;
    spot.matrix = qxhost::FakeComposition::identity();
    // The cone angle is the full angle and the feather a percentage of it: the outer half angle is
    // 90 / 2 = 45 degrees and the inner one 45 * (1 - 0.5) = 22.5.
    spot.coneAngle = 90;
    spot.coneFeather = 50;
    spot.shadowDiffusion = 10;
    spot.castsShadows = 1;
    spot.intensity = 150;
    qxhost::FakeComposition::Light ambient;
    ambient.type = AEGP_LightType_AMBIENT;
    ambient.color = AEGP_ColorVal{1.0, 0.25, 0.5, 0.75};
    // The ambient light stands between the spots to show that it goes to light 0 even when it is
    // not listed first, while the spots fill lights 1 and 2.
    comp.lights = {spot, ambient, spot};
    comp.install(*host);
    const int32_t lightsBefore = scene->lightCount();
    // A fourth light is needed so that the loop over unused lights, from 3 on, has something to
    // check.
    ASSERT_GE(lightsBefore, 4);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);

    LightX* l0 = scene->light(0);
    EXPECT_FLOAT_EQ(l0->color().r, 0.25f);
    EXPECT_FLOAT_EQ(l0->color().g, 0.5f);
    EXPECT_FLOAT_EQ(l0->color().b, 0.75f);
    EXPECT_FLOAT_EQ(l0->color().a, 1.0f);
    for (int32_t k = 1; k <= 2; ++k) {
        LightX* l = scene->light(k);
        EXPECT_EQ(l->type(), LightX::kSpot) << k;
        EXPECT_TRUE(l->isEnabled()) << k;
        EXPECT_NEAR(l->cosInner(), std::cos(22.5 * M_PI / 180.0), 1e-7) << k;
        EXPECT_NEAR(l->cosOuter(), std::cos(45.0 * M_PI / 180.0), 1e-7) << k;
        EXPECT_EQ(l->shadowSoftness(), 6) << k;
        EXPECT_TRUE(l->castsShadow()) << k;
        EXPECT_EQ(l->transform().matrix().m[3][0], -160.0) << k;
        EXPECT_DOUBLE_EQ(l->intensity(), 1.5) << k;
    }
    for (int32_t k = 3; k < scene->lightCount(); ++k) EXPECT_FALSE(scene->light(k)->isEnabled()) << k;
    EXPECT_EQ(scene->lightCount(), lightsBefore);
    EXPECT_EQ(app->sceneManager()->renderView().settings.flags & 1, 1);
    EXPECT_EQ(host->suitesHeld(), 0);
}

// Deleting a light also removes it from the scene, which is what ends the loop below, so the
// render starts with no light 0 to reuse.
TEST_F(SyncTest, AnAmbientCompositionLightWithoutLightZeroIsGivenOne) {
    while (scene->lightCount() > 0) delete scene->light(0);
    host->setParamValue(ParamPos::kUseCompLights, 1);
    qxhost::FakeComposition comp;
    qxhost::FakeComposition::Light ambient;
    ambient.type = AEGP_LightType_AMBIENT;
    ambient.color = AEGP_ColorVal{1.0, 0.5, 0.5, 0.5};
    comp.lights = {ambient};
    comp.install(*host);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    ASSERT_EQ(scene->lightCount(), 1);
    EXPECT_EQ(scene->light(0)->type(), LightX::kAmbient);
    EXPECT_FLOAT_EQ(scene->light(0)->color().r, 0.5f);
}

class LayerMapServices : public ApplicationServices {
public:
    void setConnectedLayerMaps(EffectApplication&, const int32_t* maps, int32_t count) override {
        connected.assign(maps, maps + count);
        ++calls;
    }
    std::vector<int32_t> connected;
    int32_t calls = 0;
};

TEST_F(SyncTest, RendersListTheLayerMapsThatHoldALayer) {
    LayerMapServices services;
    setApplicationServices(&services);
    // empty is never given a size, so map 7 has a layer attached that holds no picture and must be
    // left out. The reported list holds map numbers, not parameter positions.
    qxhost::World layer, empty;
    layer.resize(4, 3);
    host->setLayer(ParamPos::layerMap(2), &layer);
    host->setLayer(ParamPos::layerMap(5), &layer);
    host->setLayer(ParamPos::layerMap(7), &empty);
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(services.connected, (std::vector<int32_t>{2, 5}));
    // Panel events read the parameters without touching the menu.
    PF_EventExtra draw{};
    draw.e_type = PF_Event_DRAW;
    ASSERT_EQ(host->call(PF_Cmd_EVENT, instance, &draw), PF_Err_NONE);
    EXPECT_EQ(services.calls, 1);
    // services is a local object, so the module must let go of it before the test returns.
    setApplicationServices(nullptr);
}

// A click or a drag at the time the scene was last read leaves the scene as the panel left it; a draw, or any
// event at another time, reads the parameters first.
TEST_F(SyncTest, PanelEventsReadTheParametersOnlyOnADrawOrAtANewTime) {
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    ASSERT_EQ(camera->distance(), 907.0);
    setFixed(ParamPos::kCameraDistance, 500.0);
    PF_EventExtra event{};
    // The 500 is already in the host, so a distance still at 907 shows that neither event read the
    // parameters.
    for (PF_EventType type : {PF_Event_DO_CLICK, PF_Event_DRAG}) {
        event.e_type = type;
        ASSERT_EQ(host->call(PF_Cmd_EVENT, instance, &event), PF_Err_NONE);
        EXPECT_EQ(camera->distance(), 907.0) << type;
        EXPECT_TRUE(hostCallState().panelTracking) << type;
    }
    event.e_type = PF_Event_DRAW;
    ASSERT_EQ(host->call(PF_Cmd_EVENT, instance, &event), PF_Err_NONE);
    EXPECT_EQ(camera->distance(), 500.0);
    EXPECT_FALSE(hostCallState().panelTracking);
    setFixed(ParamPos::kCameraDistance, 600.0);
    host->currentTime = 1;
    // A click at time 1 does read, because the last read was at time 0. The 600 written at time 0
    // also holds at time 1.
    event.e_type = PF_Event_DO_CLICK;
    ASSERT_EQ(host->call(PF_Cmd_EVENT, instance, &event), PF_Err_NONE);
    EXPECT_EQ(camera->distance(), 600.0);
}

TEST_F(SyncTest, AZeroTimeStepLeavesTheFrameValues) {
    // The frame numbers come from dividing by the time step, so a step of 0 is skipped. With a
    // step of 2, a total of 20 gives 10 frames and time 6 is frame 3.
    host->timeStep = 0;
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(frameCount(), 30);
    EXPECT_EQ(currentFrame(), 0);
    host->timeStep = 2;
    host->totalTime = 20;
    host->currentTime = 6;
    ASSERT_EQ(host->call(PF_Cmd_RENDER, instance), PF_Err_NONE);
    EXPECT_EQ(frameCount(), 10);
    EXPECT_EQ(currentFrame(), 3);
}

} // namespace
} // namespace qx::test
