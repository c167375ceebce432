// The statistics and meshing window: its two sizes, what it shows (defaults, "%g" values, "FILE"), "Reset" without
// applying, fields left as shown writing nothing (no rounding of 0.5 or 20.7, no undo level), typed values applied
// to every selected object, "Cancel" after "Apply" giving each object its own opening values, and Return as "OK".
#include "setup/subpanels/QuendStatsWindow.h"

#include "kt/controls/ktButton.h"
#include "kt/controls/ktCheckbox.h"
#include "kt/window/ModalLoop.h"
#include "scene/member/ObjectPlacement.h"
#include "setup/subpanels/ObjectStatsPanel.h"
#include "tests/setup/subpanels/PanelFixture.h"
#include "tests/support/EachCase.h"

namespace qx::test {
namespace {

namespace driver = win32::driver;
using W = QuendStatsWindow;

class StatsWindowTest : public PanelTest {
protected:
    // The selection must be made before this call, because the window reads it while it is built.
    // The caller owns the result, which can still be asked for its state after the modal loop has
    // ended.
    std::unique_ptr<W> open() { return std::make_unique<W>(ktRect(0, 0, 356, 217), "Object Stats", &services); }
    // Runs the window modally until the command of id, given once the loop waits, ends it.
    static void run(W& window, int32_t id) {
        // runModal does not return until the window is done, so the closing command has to be
        // arranged beforehand. Posting it instead of sending it lets the loop pick it up like any
        // other message.
        driver::whenIdle([&window, id] { win32::PostMessageA(window.handle(), kNotifyMessage, id, 0); });
        (void)runModal(window.handle());
    }
    static int32_t leftOf(ktWindow* control) {
        ktRect r;
        control->getRect(r);
        return r.left();
    }
    // The cast is unchecked, so only members that are TransformNodes may be passed. The
    // translation is written straight into the transform, and markChanged then tells the node
    // about it.
    static void place(SceneMember* object, const Vector3& at) {
        auto* node = static_cast<TransformNode*>(object);
        node->transform().setTranslate(at);
        node->markChanged();
    }
    static Vector3 pivot(SceneMember* object) { return pivotInWorld(*static_cast<TransformNode*>(object)); }
};

TEST_F(StatsWindowTest, AnExtrudedObjectGetsTheMeshingColumnsAndAModelANarrowerWindow) {
    ObjectX* logo = artwork("logo");
    ObjectP* cube = model("cube");
    struct Case {
        SceneMember* object;
        int32_t width;
        int32_t apply;
        bool meshing;
    };
    // The three buttons stand 70 apart and the row is centred: (356 - 3 * 70) / 2 = 73 and (252 -
    // 210) / 2 = 21. Both cases are opened with a rectangle 356 wide, so the narrower width is the
    // window's own choice.
    const Case cases[] = {{logo, 356, 73, true}, {cube, 252, 21, false}};
    eachCase(cases, [&](const Case& c) {
        selectOnly(c.object);
        auto window = open();
        ktRect client;
        window->clientRect(client);
        EXPECT_EQ(client.width(), c.width);
        EXPECT_EQ(client.height(), 217);
        EXPECT_EQ(leftOf(window->button(W::kApply)), c.apply);
        EXPECT_EQ(leftOf(window->button(W::kCancel)), c.apply + 70);
        EXPECT_EQ(leftOf(window->button(W::kOk)), c.apply + 140);
        EXPECT_EQ(window->isObjectX(), c.meshing);
        // Without meshing these controls do not exist at all: field and meshingBox answer null,
        // which a caller has to check before use.
        EXPECT_EQ(window->field(W::kDraftX) != nullptr, c.meshing);
        EXPECT_EQ(window->meshingBox() != nullptr, c.meshing);
        EXPECT_STREQ(window->nameCaption()->title(), c.object->name());
        char type[64];
        window->typeName(type);
        EXPECT_STREQ(type, "QuendStatsWindow");
    });
    // With nothing selected the window object is still constructed, but it has no system window
    // behind it.
    selectOnly(nullptr);
    EXPECT_EQ(open()->handle(), nullptr);
}

TEST_F(StatsWindowTest, ShowsPlacementDefaultsAndTheAngle) {
    ObjectX* logo = artwork("logo");
    place(logo, Vector3(10, -2.5, 0));
    static_cast<TransformNode*>(logo)->transform().setRotate(Vector3(0, 45, 0));
    logo->setHardShadingAngle(30, true);
    selectOnly(logo);
    auto window = open();
    const Vector3 p = pivot(logo);
    EXPECT_EQ(textOf(window->field(W::kPositionX)), "10");
    (void)p;
    EXPECT_EQ(textOf(window->field(W::kRotationX + 1)), "45");
    EXPECT_EQ(textOf(window->field(W::kScaleX + 2)), "1");
    std::vector<std::string> meshing;
    // The loop relies on consecutive ids: tile x, tile y and edge for draft, then the same three
    // for best. The expected list is therefore 25, 25, 10 for draft and 15, 15, 5 for best.
    for (int32_t id = W::kDraftX; id <= W::kBestX + 2; ++id) meshing.push_back(textOf(window->field(id)));
    EXPECT_EQ(meshing, (std::vector<std::string>{"25", "25", "10", "15", "15", "5"}));
    EXPECT_FALSE(window->meshingBox()->isChecked());
    EXPECT_EQ(textOf(window->field(W::kHardShading)), "30");
}

TEST_F(StatsWindowTest, NumbersShowAsManyDecimalsAsTheirFieldsShowWhole) {
    ObjectX* logo = artwork("logo");
    struct Case {
        double x;
        const char* shown;
    };
    // Longer numbers show fewer decimals, and the sign takes a place too: 117.686234 keeps three
    // decimals and -236.247307 only two, both coming to seven characters. The whole part is not
    // cut, as 1e9 shows, and a tiny negative number gives 0 without a sign.
    const Case cases[] = {
        {117.686234, "117.686"}, {-236.247307, "-236.25"}, {0.5, "0.5"},        {2.25, "2.25"},
        {-0.0000001, "0"},       {12345.678, "12345.7"},   {-98765.4321, "-98765"}, {1e9, "1000000000"},
    };
    eachCase(cases, [&](const Case& c) {
        SCOPED_TRACE(c.x);
        selectOnly(logo);
        place(logo, Vector3(c.x, 0, 0));
        // The position is read back before the window opens, so the comparison after OK can be
        // exact. Writing the shown 117.686 back would lose the .000234 and fail.
        const double x = pivot(logo).x;
        auto window = open();
        EXPECT_EQ(textOf(window->field(W::kPositionX)), c.shown);
        // Left as shown, the field stands for the exact value: OK moves nothing.
        run(*window, W::kOk);
        EXPECT_EQ(pivot(logo).x, x);
    });
}

TEST_F(StatsWindowTest, ResetShowsZerosAndOnesWithoutApplying) {
    ObjectX* logo = artwork("logo");
    place(logo, Vector3(5, 6, 7));
    selectOnly(logo);
    auto window = open();
    const int32_t before = undoLevels();
    const Vector3 at = pivot(logo);
    window->sendCommand(W::kResetPosition, 0, 0x13);
    window->sendCommand(W::kResetScale, 0, 0x13);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(textOf(window->field(W::kPositionX + i)), "0");
        EXPECT_EQ(textOf(window->field(W::kScaleX + i)), "1");
    }
    EXPECT_EQ(undoLevels(), before);
    EXPECT_EQ(pivot(logo).x, at.x);
    // Only now do the zeros and ones reach the object; until here the reset lived in the fields
    // alone. The OK that follows just has to close the window.
    window->sendCommand(W::kApply, 0, 0x13);
    run(*window, W::kOk);
    EXPECT_NEAR(pivot(logo).x, 0.0, 1e-9);
    EXPECT_NEAR(pivot(logo).z, 0.0, 1e-9);
}

TEST_F(StatsWindowTest, FieldsLeftAsShownWriteNothingSoFractionsSurvive) {
    ObjectX* logo = artwork("logo");
    // These values have fractions, so 0.5 or 20.7 passed through an integer could not come back
    // equal in the exact comparisons below.
    logo->setDraftTileResolution(Point2(0.5, 12.5));
    logo->setBestEdgeMeshing(2.25);
    logo->setHardShadingAngle(20.7, true);
    selectOnly(logo);
    auto window = open();
    EXPECT_EQ(textOf(window->field(W::kDraftX)), "0.5");
    EXPECT_EQ(textOf(window->field(W::kHardShading)), "20.7");
    const int32_t before = undoLevels();
    run(*window, W::kOk);
    EXPECT_EQ(logo->draftTileResolution().x, 0.5);
    EXPECT_EQ(logo->draftTileResolution().y, 12.5);
    EXPECT_EQ(logo->bestEdgeMeshing(), 2.25);
    EXPECT_EQ(logo->hardShadingAngle(), 20.7);
    EXPECT_EQ(undoLevels(), before);
    EXPECT_TRUE(window->applied());
}

TEST_F(StatsWindowTest, TypedMeshingAndAngleAreWrittenAsDoublesWithTheirUndoLevels) {
    ObjectX* logo = artwork("logo");
    selectOnly(logo);
    auto window = open();
    const int32_t before = undoLevels();
    // Id kDraftX + 2 is the draft edge value, after the two tile fields, and the final 1 makes
    // this a commit instead of a typed character. The tile fields left alone keep their 25 and 15.
    enter(window->field(W::kDraftX + 2), "7.5", 1);
    enter(window->field(W::kHardShading), "30", 1);
    window->meshingBox()->check();
    window->sendCommand(W::kApply, 0, 0x13);
    EXPECT_EQ(logo->draftEdgeMeshing(), 7.5);
    EXPECT_EQ(logo->draftTileResolution().x, 25.0);
    EXPECT_TRUE(logo->meshingOn());
    EXPECT_EQ(logo->bestTileResolution().x, 15.0);
    EXPECT_EQ(logo->hardShadingAngle(), 30.0);
    EXPECT_GT(undoLevels(), before);
    EXPECT_EQ(services.setupRedraws, 1);
    // A second "Apply" with nothing changed since writes nothing more.
    const int32_t after = undoLevels();
    window->sendCommand(W::kApply, 0, 0x13);
    EXPECT_EQ(undoLevels(), after);
    run(*window, W::kCancel);
}

TEST_F(StatsWindowTest, FileStandsForTheModelsOwnAnglesAndIsWrittenAsMinusOne) {
    ObjectP* cube = model("cube");
    cube->setHardShadingAngle(-1.0, true);
    selectOnly(cube);
    {
        auto window = open();
        EXPECT_EQ(textOf(window->field(W::kHardShading)), "FILE");
        const int32_t before = undoLevels();
        run(*window, W::kOk);
        EXPECT_EQ(cube->hardShadingAngle(), -1.0);
        EXPECT_EQ(undoLevels(), before);
    }
    // Starting from 30 makes the final -1 prove that FILE was written and not left over. A new
    // window is opened because the fields are filled from the object at opening.
    cube->setHardShadingAngle(30, true);
    auto window = open();
    // Letters cannot be typed into the numeric field, but "FILE" can be pasted.
    enter(window->field(W::kHardShading), "FILE", 1);
    run(*window, W::kOk);
    EXPECT_EQ(cube->hardShadingAngle(), -1.0);
}

TEST_F(StatsWindowTest, CancelAfterApplyGivesEveryObjectItsOwnOpeningValues) {
    ObjectX* first = artwork("first");
    ObjectX* second = artwork("second");
    place(first, Vector3(-40, 0, 0));
    place(second, Vector3(60, 10, 0));
    first->setHardShadingAngle(15, true);
    second->setHardShadingAngle(45, true);
    // The second object's 3 differs from the first's default 5, so a Cancel that restored one
    // shared value would get one of the two wrong.
    second->setBestEdgeMeshing(3);
    selectOnly(first);
    alsoSelect(second);
    const Vector3 firstAt = pivot(first), secondAt = pivot(second);
    auto window = open();
    enter(window->field(W::kPositionX), "100", 1);
    enter(window->field(W::kHardShading), "60", 1);
    enter(window->field(W::kBestX + 2), "8", 1);
    window->sendCommand(W::kApply, 0, 0x13);
    EXPECT_NEAR(pivot(first).x, 100.0, 1e-9);
    EXPECT_NEAR(pivot(second).x, 100.0, 1e-9);
    EXPECT_EQ(second->hardShadingAngle(), 60.0);
    EXPECT_EQ(second->bestEdgeMeshing(), 8.0);
    // The position is one group: both pivots land on the first object's point with the typed x.
    EXPECT_NEAR(pivot(second).y, firstAt.y, 1e-9);
    // Apply has already written to both objects, so Cancel here has to write the old values back
    // and not merely close.
    run(*window, W::kCancel);
    EXPECT_NEAR(pivot(first).x, firstAt.x, 1e-9);
    EXPECT_NEAR(pivot(second).x, secondAt.x, 1e-9);
    EXPECT_EQ(first->hardShadingAngle(), 15.0);
    EXPECT_EQ(second->hardShadingAngle(), 45.0);
    EXPECT_EQ(second->bestEdgeMeshing(), 3.0);
    EXPECT_EQ(first->bestEdgeMeshing(), 5.0);
    // The restoring is one more undo level, undone like any other.
    ASSERT_EQ(undo(scene()), 0);
    EXPECT_NEAR(pivot(second).x, 100.0, 1e-9);
}

TEST_F(StatsWindowTest, CancelRightAfterOpeningWritesNothing) {
    ObjectX* logo = artwork("logo");
    selectOnly(logo);
    auto window = open();
    const int32_t before = undoLevels();
    // The text is committed into the field but not applied, so Cancel has nothing to restore.
    enter(window->field(W::kPositionX), "100", 1);
    run(*window, W::kCancel);
    EXPECT_EQ(undoLevels(), before);
    EXPECT_NE(pivot(logo).x, 100.0);
}

TEST_F(StatsWindowTest, ReturnInTheWindowActsAsOkThroughTheFilePanelsStatsButton) {
    TabWindow tab;
    ObjectStatsPanel panel(&tab, &services);
    ObjectX* logo = artwork("logo");
    selectOnly(logo);
    panel.showObject(logo);
    bool sawWindow = false;
    // The callback is set up first because the command below does not return until the statistics
    // window closes. The type buffer starts out empty, so finding no ktWindow in the foreground
    // leaves sawWindow false.
    driver::whenIdle([&] {
        ktWindow* window = windowOf(win32::GetForegroundWindow());
        char type[64] = {};
        if (window != nullptr) window->typeName(type);
        sawWindow = std::string(type) == "QuendStatsWindow";
        if (auto* stats = dynamic_cast<W*>(window)) enter(stats->field(W::kHardShading), "33", 1);
        driver::keyPress(win32::VK_RETURN);
    });
    panel.sendCommand(ObjectStatsPanel::kStatsButton, 0, 0x13);
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(logo->hardShadingAngle(), 33.0);
    EXPECT_EQ(services.setupRedraws, 1);
    // Return must have ended the modal loop completely, leaving none still running.
    EXPECT_EQ(modalDepth(), 0);
}

} // namespace
} // namespace qx::test
