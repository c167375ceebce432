// The example projects in examples/ are written by the system itself from the scenes built here, so they always
// read back. The test builds each scene in a live instance's project document, saves it, and compares the bytes
// with the file checked in. After a change to the project format, run the test once with QX_WRITE_EXAMPLES=1 to
// write the files anew (and look at a rendered frame of each before checking them in).
#include "host/Application.h"
#include "host/HostGlue.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"
#include "tests/host/HostFixture.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// The standard view the object commands give the viewer camera when the first object comes into an empty scene:
// the fitted three-quarter view from above right.
constexpr int32_t kFirstObjectView = 4;
// The Set-Up viewer's picture, 300 x 200 pixels, whose shape the viewer gives its camera.
constexpr double kViewerAspect = 300.0 / 200.0;

// The enabled objects' meshes, so that their bounds are those of what the viewer draws.
void buildMeshes(SceneX& scene) {
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        SceneMember* m = scene.memberAt(SceneMember::kObject, i);
        auto* object = static_cast<MappedObject*>(m);
        if (m != nullptr && object->isEnabled()) (void)object->getMesh(0, nullptr);
    }
}

// How many corners of the enabled objects' world boxes the camera does not see in a picture of that shape (the width
// fixed by the lens): outside it or behind the camera.
int32_t cornersOutOfView(CameraBase& camera, SceneX& scene, double aspect) {
    const Matrix4 toCamera = camera.worldMatrix().inverse();
    const double k = 2 * camera.lens() / camera.aperture();
    int32_t outside = 0;
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        SceneMember* m = scene.memberAt(SceneMember::kObject, i);
        auto* node = static_cast<TransformNode*>(m);
        if (m == nullptr || !node->isEnabled()) continue;
        Box3 local;
        node->localBounds(local, 0);
        Vector3 corners[8];
        local.corners(corners);
        for (const Vector3& c : corners) {
            const Vector3 q = Matrix4::transformPoint(toCamera, Matrix4::transformPoint(node->worldMatrix(), c));
            const double e = std::max(std::fabs(q.x), std::fabs(q.y) * aspect);
            if (q.z >= 0 || e * k > -q.z) ++outside;
        }
    }
    return outside;
}

// A font that scripts/setup installs.
constexpr const char* kExampleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

LightX* addLight(SceneX& scene, const char* name, int32_t type, const Vector3& eye, const Vector3& target, float level,
                 bool shadows) {
    auto* light = new LightX(&scene, name);
    light->setType(type);
    light->setMode(CameraBase::kLookAt);
    light->setEye(eye);
    light->setTarget(target);
    light->setColor(ColorRGBA(level, level, level, 1));
    light->setCastsShadow(shadows);
    light->setShadowSoftness(2);
    return light;
}

MaterialX* addMaterial(SceneX& scene, const char* name, const ColorRGBA& diffuse) {
    MaterialX* material = scene.findMaterial(name);
    if (material == nullptr) material = new MaterialX(&scene, name);
    material->setDiffuse(diffuse);
    return material;
}

// The host's camera parameters place the camera (their defaults look at the origin from about 800 units): each
// example is scaled to about this size and centred on the origin, where that camera sees it whole.
constexpr double kExampleSize = 380.0;

void fitToView(TransformNode& node, const std::vector<TransformNode*>& parts = {}) {
    Box3 box;
    if (parts.empty()) node.worldBounds(box);
    for (TransformNode* part : parts) {
        Box3 b;
        part->worldBounds(b);
        box.extend(Vector3(b.x.min, b.y.min, b.z.min));
        box.extend(Vector3(b.x.max, b.y.max, b.z.max));
    }
    const double size = std::max({box.x.max - box.x.min, box.y.max - box.y.min, box.z.max - box.z.min});
    ASSERT_GT(size, 0.0);
    const double k = kExampleSize / size;
    node.transform().setScale(Vector3(k, k, k));
    node.transform().setTranslate(box.center().scaled(-k));
}

ObjectXStyle* bevelledStyle(SceneX& scene, const char* name, const char* material, double depth) {
    const char* bevel = "Round Edges, Small";
    if (scene.findProfile(bevel) == nullptr) (void)createLibraryProfile(&scene, findLibraryProfile(bevel));
    auto* style = new ObjectXStyle(&scene, name, ObjectXStyle::kAllParts);
    style->setPerimProfile(bevel);
    style->setDepth(depth);
    style->setMitreMethod(1);
    for (int32_t slot = 0; slot < 4; ++slot) style->setMaterial(slot, material);
    return style;
}

// Bevelled gold text under a spot light that casts a soft shadow.
void buildHello(QuendSceneManager& doc) {
    SceneX& s = *doc.scene();
    addMaterial(s, "gold", ColorRGBA(0.85f, 0.6f, 0.15f, 1))->setSpecular(30, 0.6);
    auto* text = new ProfileT(&s, "hello text");
    ASSERT_EQ(text->setFont(kExampleFont, -1), 0) << kExampleFont << " is installed by scripts/setup";
    text->setText("Hello");
    bevelledStyle(s, "gold bevel", "gold", 8);
    auto* object = new ObjectX(&s, "Hello");
    object->setFace("hello text");
    object->setStyle("gold bevel");
    fitToView(*object);
    addLight(s, "key", LightX::kSpot, Vector3(-120, 200, 200), Vector3(0, 0, 0), 0.8f, true)->setAngles(30, 45);
    addLight(s, "fill", LightX::kDirectional, Vector3(160, 120, 100), Vector3(0, 0, 0), 0.4f, false);
}

// The shapes of an Illustrator file, each extruded with a bevel in its own fill colour.
void buildLogo(QuendSceneManager& doc) {
    SceneX& s = *doc.scene();
    IllustratorReader reader(&s);
    reader.setFile("logo.ai");
    ASSERT_TRUE(reader.parse(false, nullptr, false, false)) << reader.error().reason();
    int32_t n = 0;
    for (const AIProfileRecord& r : reader.profiles()) {
        // Closed shapes only: the artwork's group holds open strokes, which make no face.
        if (r.profile == nullptr || std::strncmp(r.name, "Group", 5) == 0) continue;
        char material[64], style[64], object[64];
        std::snprintf(material, sizeof material, "logo colour %d", static_cast<int>(++n));
        std::snprintf(style, sizeof style, "logo bevel %d", static_cast<int>(n));
        std::snprintf(object, sizeof object, "logo part %d", static_cast<int>(n));
        // The artwork's own fills are pale tints; the logo takes colours of its own.
        static const ColorRGBA kColours[] = {ColorRGBA(0.9f, 0.35f, 0.1f, 1), ColorRGBA(0.15f, 0.45f, 0.9f, 1),
                                             ColorRGBA(0.95f, 0.8f, 0.2f, 1), ColorRGBA(0.3f, 0.75f, 0.35f, 1)};
        addMaterial(s, material, kColours[(n - 1) % 4])->setSpecular(20, 0.4);
        bevelledStyle(s, style, material, 4);
        auto* part = new ObjectX(&s, object);
        part->setFace(r.profile->name());
        part->setStyle(style);
    }
    ASSERT_GT(n, 0);
    // The parts move together: a group holds them.
    auto* logo = new Group(&s, "logo");
    std::vector<TransformNode*> parts;
    for (int32_t i = 1; i <= n; ++i) {
        char object[64];
        std::snprintf(object, sizeof object, "logo part %d", static_cast<int>(i));
        auto* part = dynamic_cast<TransformNode*>(s.findObject(object));
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->setParentByName("logo"), 0);
        parts.push_back(part);
    }
    fitToView(*logo, parts);
    addLight(s, "key", LightX::kDirectional, Vector3(-100, 150, 200), Vector3(0, 0, 0), 0.9f, false);
}

// An imported OBJ model whose material takes an image map.
void buildModel(QuendSceneManager& doc) {
    SceneX& s = *doc.scene();
    auto* model = new ObjectP(&s, "model");
    ASSERT_TRUE(model->loadMeshFile("regr01.obj").ok());
    auto* map = new ImageMap(&s, "hopper map");
    map->setImageFile("hopper.rgb");
    MaterialX* skin = addMaterial(s, "defaultMtl", ColorRGBA(0.8f, 0.8f, 0.8f, 1));
    skin->setColorMap("hopper map");
    skin->setFieldBits(MaterialX::kColorMap, true);
    fitToView(*model);
    addLight(s, "key", LightX::kDirectional, Vector3(200, 400, 400), Vector3(0, 0, 0), 0.6f, false);
}

struct Example {
    const char* file;
    std::function<void(QuendSceneManager&)> build;
};

class ExampleProjects : public HostTest {};

TEST_F(ExampleProjects, AreWhatTheSystemWritesForTheirScenes) {
    const fs::path examples = fs::path(QX_TEST_DATA).parent_path().parent_path() / "examples";
    const bool write = std::getenv("QX_WRITE_EXAMPLES") != nullptr;
    const Example cases[] = {{"hello.ktp", buildHello}, {"logo.ktp", buildLogo}, {"model.ktp", buildModel}};
    const fs::path start = fs::current_path();
    const fs::path scratch = fs::temp_directory_path() / ("qx-examples-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    startHost(13, 0);
    for (const Example& e : cases) {
        qxhost::Instance instance;
        setUpInstance(instance);
        EffectApplication* app = currentEffectApplication();
        ASSERT_NE(app, nullptr);
        QuendSceneManager& doc = *app->sceneManager();
        // Files the scenes name are found beside the projects, as the main command finds them.
        fs::current_path(examples);
        e.build(doc);
        // The Set-Up viewer opens on the project's own camera: each example holds the fitted three-quarter view a
        // person gets who brings the first object into an empty scene, not the default camera's close view of the
        // origin. The lens stays: the host's camera parameters, which place the rendered view, do not set it.
        // The fit is made at the viewer's shape and on the meshes the viewer draws, as the object commands make it:
        // a fit at another shape, or on bounds the meshes have not given yet, cuts the scene when the viewer opens.
        CameraX* viewerCamera = doc.scene()->findCamera("dflt_cam");
        ASSERT_NE(viewerCamera, nullptr);
        buildMeshes(*doc.scene());
        viewerCamera->setAspect(kViewerAspect);
        applyCameraViewPreset(viewerCamera, kFirstObjectView);
        EXPECT_EQ(cornersOutOfView(*viewerCamera, *doc.scene(), kViewerAspect), 0) << e.file;
        RenderViewPort& view = doc.renderView();
        view.setRenderSize(640, 360);
        view.setAntiAliasLevel(7);
        view.setUseAlphaMask(false);
        view.setBackgroundColour(ColorRGBA(0.12f, 0.14f, 0.2f, 1));
        const fs::path target = write ? examples / e.file : scratch / e.file;
        const int32_t saved = doc.saveProject(target.c_str(), false);
        fs::current_path(start);
        ASSERT_EQ(saved, 0) << e.file;
        if (!write) {
            EXPECT_EQ(fileText(target), fileText(examples / e.file)) << e.file << " is out of date";
        }
        ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, instance), PF_Err_NONE);
    }
    fs::remove_all(scratch);
}

} // namespace
} // namespace qx::test
