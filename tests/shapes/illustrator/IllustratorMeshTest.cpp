// Illustrator artwork to mesh, end to end: the real files' filled paths become face profiles of the scene, and each
// one bevelled with a library edge that starts on the face and ends on the back gives a closed mesh.
#include "scene/core/Diagnostics.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/shapes/illustrator/IllustratorTestSupport.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qx {
namespace {

const std::string kData = QX_TEST_DATA;

// The body of an Illustrator 1.x file behind the setup end the reader needs (those files carry no "%%EndSetup").
std::string bodyOf(const std::string& path) {
    const std::string text = test::fileText(path);
    const size_t at = text.find("%%EndProlog");
    return at == std::string::npos ? std::string() : "%!PS-Adobe-3.0\n%%EndSetup\n" + text.substr(at);
}

class IllustratorMesh : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerShapeClasses();
        if (edgeLibraryScene() == nullptr) {
            EXPECT_EQ(loadEdgeLibrary(), 0);
        }
    }
    void SetUp() override { registerShapeClasses(); }

    // One object per filled record, all sharing one style with the given library edge.
    void extrudeAll(SceneX& scene, const IllustratorReader& reader, const char* edge, double depth) {
        ASSERT_NE(createLibraryProfile(&scene, findLibraryProfile(edge)), nullptr) << edge;
        auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setPerimProfile(edge);
        style->setDepth(depth);
        for (size_t i = 0; i < reader.profiles().size(); ++i) {
            const AIProfileRecord& r = reader.profiles()[i];
            if (r.profile == nullptr || !r.profile->isFilled()) continue;
            auto* o = new ObjectX(&scene, ("o" + std::to_string(i)).c_str());
            o->setFace(r.profile->name());
            o->setStyle("style");
        }
    }
};

TEST_F(IllustratorMesh, ProbeRectangleBevelsIntoAClosedMesh) {
    SceneX scene("scene");
    IllustratorReader reader(&scene);
    const std::string path = kData + "/uniconvertor/probe.ai";
    reader.setFile(path.c_str());
    ASSERT_TRUE(reader.parse(false, nullptr, false, false));
    extrudeAll(scene, reader, "Bevel, Medium", 10);
    ASSERT_EQ(scene.objectCount(), 1);
    for (int32_t quality : {0, 1}) {
        auto* o = static_cast<ObjectX*>(scene.object(0));
        DiagnosticsCapture capture;
        PolyMesh* mesh = o->getMesh(quality, nullptr);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(test::closedByPositions(*mesh)) << quality;
        EXPECT_GT(mesh->polygonCount(), 6) << quality;
    }
}

TEST_F(IllustratorMesh, EveryFilledTigerPathBevelsClosed) {
    SceneX scene("scene");
    testing::MemoryRead r(bodyOf(kData + "/ghostscript/tiger.eps"), &scene);
    ASSERT_TRUE(r.ok);
    extrudeAll(scene, r.reader, "Bevel, Medium", 5);
    ASSERT_EQ(scene.objectCount(), 226);
    int32_t closed = 0;
    std::string open;
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        auto* o = static_cast<ObjectX*>(scene.object(i));
        DiagnosticsCapture capture;
        PolyMesh* mesh = o->getMesh(0, nullptr);
        ASSERT_NE(mesh, nullptr) << o->name();
        if (test::closedByPositions(*mesh))
            ++closed;
        else
            open += std::string(" ") + o->name();
    }
    EXPECT_EQ(closed, scene.objectCount()) << "open:" << open;
}

} // namespace
} // namespace qx
