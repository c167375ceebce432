// The selection kept from one Set-Up run to the next through the project document: a scene read back or emptied
// between two runs must leave no saved pointer behind (the sanitizer build catches one that would dangle).
#include "setup/selection/SelectionState.h"

#include "scene/doc/SceneX.h"
#include "scene/project/QuendSceneManager.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace qx {
namespace {

// An application whose document's selection requests go to its selection state, as the Set-Up application's do.
class SelectionApplication : public ApplicationPort {
public:
    SelectionApplication() { setCurrentApplication(this); }
    ~SelectionApplication() override {
        document_.reset();
        setCurrentApplication(nullptr);
    }
    PreferenceValues& preferences() override { return preferences_; }
    QuendSceneManager* document() override { return document_.get(); }
    void request(SetupRequest what, SceneX* scene, int32_t argument) override {
        if (!selection.request(what)) ApplicationPort::request(what, scene, argument);
    }

    PreferenceValues preferences_;
    std::unique_ptr<QuendSceneManager> document_ = std::make_unique<QuendSceneManager>();
    SelectionState selection;
};

void selectNewCubes(SceneX& scene, int32_t count) {
    scene.clearSelection();
    for (int32_t i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "cube %d", i);
        auto* cube = new ObjectP(&scene, name);
        test::addCubeMesh(cube->mesh(), 5);
        scene.addToSelection(cube);
    }
}

// One Set-Up run: the saved selection restored at the start, saved and cleared at the end.
int32_t runSetup(SelectionApplication& app, void (*during)(SceneX&)) {
    SceneX& scene = *app.document()->scene();
    scene.clearSelection();
    app.selection.restoreSelection();
    const int32_t restored = scene.selectionCount();
    during(scene);
    app.selection.saveSelection();
    scene.clearSelection();
    return restored;
}

TEST(SelectionAcrossRuns, TheNextRunRestoresWhatTheLastEndedWith) {
    test::ViewerScene fixtureClasses; // registers the object classes
    SelectionApplication app;
    ASSERT_EQ(app.document()->newScene(nullptr, false), 0);
    EXPECT_EQ(runSetup(app, [](SceneX& scene) { selectNewCubes(scene, 3); }), 0);
    EXPECT_EQ(runSetup(app, [](SceneX&) {}), 3);
}

TEST(SelectionAcrossRuns, ASceneReadBackBetweenRunsStartsEmpty) {
    test::ViewerScene fixtureClasses;
    SelectionApplication app;
    ASSERT_EQ(app.document()->newScene(nullptr, false), 0);
    EXPECT_EQ(runSetup(app, [](SceneX& scene) { selectNewCubes(scene, 3); }), 0);
    // The sequence data is read back: the old scene and its objects go.
    ASSERT_EQ(app.document()->newScene(nullptr, false), 0);
    EXPECT_EQ(app.selection.savedCount(), 0);
    EXPECT_EQ(runSetup(app, [](SceneX&) {}), 0);
    EXPECT_EQ(app.selection.currentObject(), nullptr);
}

TEST(SelectionAcrossRuns, ClearingTheObjectsBetweenRunsStartsEmpty) {
    test::ViewerScene fixtureClasses;
    SelectionApplication app;
    ASSERT_EQ(app.document()->newScene(nullptr, false), 0);
    EXPECT_EQ(runSetup(app, [](SceneX& scene) { selectNewCubes(scene, 2); }), 0);
    app.document()->clearObjects();
    EXPECT_EQ(app.document()->scene()->objectCount(), 0);
    EXPECT_EQ(runSetup(app, [](SceneX&) {}), 0);
}

} // namespace
} // namespace qx
