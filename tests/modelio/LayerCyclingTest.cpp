// The three binary writers walk an extruded object whose face profile cycles through layers once per frame, and
// set the current frame back afterwards.
#include "LwoBytes.h"
#include "modelio/C4dFile.h"
#include "modelio/FactFile.h"
#include "modelio/IffCursor.h"
#include "modelio/LightWaveFile.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/member/FrameValues.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/ProfileM.h"
#include "shapes/object/ObjectX.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx {
namespace {

// An extruded object whose mesh is one triangle placed by the current frame.
class FrameObject : public ObjectX {
public:
    using ObjectX::ObjectX;
    // Builds the triangle anew from the frame that is current at the call, so a writer must set
    // the frame first. At frame 2 the corners are (2,0,0), (3,0,0) and (2,1,0). The pointer
    // returned is to the same member each time, and the next call overwrites what it shows.
    PolyMesh* getMesh(int32_t, uint32_t*) override {
        // Without this the triangles of earlier frames would pile up in the one mesh.
        frameMesh_.clear();
        const double x = currentFrame();
        int32_t v[3] = {frameMesh_.addVertex(Vector3(x, 0, 0)), frameMesh_.addVertex(Vector3(x + 1, 0, 0)),
                        frameMesh_.addVertex(Vector3(x, 1, 0))};
        frameMesh_.addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
        return &frameMesh_;
    }

private:
    PolyMesh frameMesh_;
};

class LayerCyclingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("cycling-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        new ProfileM(&scene, "layers");
        cycling = new FrameObject(&scene, "logo");
        // Names the profile made above, so the two strings must match.
        cycling->setFace("layers");
        // This object has no face profile and its mesh is the same at every frame, so it is
        // expected once, without a frame part in its name.
        imported = new ObjectP(&scene, "after");
        int32_t v[3] = {imported->mesh().addVertex(Vector3(0, 0, 0)), imported->mesh().addVertex(Vector3(1, 0, 0)),
                        imported->mesh().addVertex(Vector3(0, 1, 0))};
        imported->mesh().addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
        list.push(cycling);
        list.push(imported);
        // Frames count from 0 here, so these are 0, 1 and 2. Starting at 1, neither the first nor
        // the last, shows up a writer that leaves the frame where its loop began or ended.
        setFrameCount(3);
        setCurrentFrame(1);
    }
    void TearDown() override {
        // The frame values live outside the fixture, so they would otherwise carry over into later
        // tests.
        resetFrameValues();
        std::filesystem::remove_all(dir);
    }
    std::string file(const char* name) { return (dir / name).string(); }

    std::filesystem::path dir;
    SceneX scene;
    FrameObject* cycling = nullptr;
    ObjectP* imported = nullptr;
    PtrArrayOf<MappedObject> list;
    // The number after Frm is the frame value plus one, and the order follows that of the list.
    const std::vector<std::string> expected = {"logo-Frm1-Section 1", "logo-Frm2-Section 1", "logo-Frm3-Section 1",
                                               "after-Section 1"};
};

std::vector<std::string> importedNames(const PtrArrayOf<ObjectP>& made) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < made.count(); ++i) names.emplace_back(made.at(i)->name());
    return names;
}

TEST_F(LayerCyclingTest, LightWaveLayersPerFrame) {
    const std::string path = file("c.lwo");
    ASSERT_EQ(write_lwo(path.c_str(), list, 20.0f, false, true), 0);
    EXPECT_EQ(currentFrame(), 1);
    // A scene of its own keeps the fixture's objects, which already use these names, out of the
    // import.
    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_lwo(path.c_str(), other.rootGroup(), made, nullptr).ok());
    EXPECT_EQ(importedNames(made), expected);
    // Each frame's own mesh.
    ASSERT_EQ(made.count(), 4);
    // Index 2 is Frm3, written at frame value 2, so its triangle starts at x = 2.
    EXPECT_EQ(made.at(2)->mesh().getVertex(0).x, 2.0);
}

TEST_F(LayerCyclingTest, FactGroupsPerFrame) {
    const std::string path = file("c.fac");
    ASSERT_EQ(write_fact(path.c_str(), list, true), 0);
    EXPECT_EQ(currentFrame(), 1);
    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_fact(path.c_str(), other.rootGroup(), made).ok());
    EXPECT_EQ(importedNames(made), expected);
}

TEST_F(LayerCyclingTest, C4dObjectsPerFrame) {
    const std::string path = file("c.c4d");
    ASSERT_EQ(write_c4d(path.c_str(), list, 20.0f, true), 0);
    EXPECT_EQ(currentFrame(), 1);
    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(read_c4d(path.c_str(), other.rootGroup(), made).ok());
    EXPECT_EQ(importedNames(made), expected);
}

TEST_F(LayerCyclingTest, AFrameWithoutFacesStopsTheExportAndTheFrameComesBack) {
    // The list holds a pointer to this object, so the writers see it emptied.
    imported->mesh().clear();
    DiagnosticsCapture capture;
    const std::string path = file("c.lwo");
    EXPECT_EQ(write_lwo(path.c_str(), list, 20.0f, false, true), -1);
    EXPECT_EQ(write_fact(file("c.fac").c_str(), list, true), -1);
    EXPECT_EQ(write_c4d(file("c.c4d").c_str(), list, 20.0f, true), -1);
    EXPECT_EQ(currentFrame(), 1);
    // One check covers all three exports: a failed one leaves no partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_EQ(capture.text(), "LightWave export: object 'after' has no faces to write.\n"
                              "write_fact: no geometry to export!\n"
                              "write_c4d: no geometry to export!\r\n");
}

} // namespace
} // namespace qx
