// The profile editor of the material set-up view, on a style with the library bevel outside and a small
// Illustrator bevel on its holes: adding, grabbing, moving and removing split points, the 0.003 margin with its
// roll-back, assignments to intervals and faces, the view's fit, and what it reports.
#include "setup/viewer/ProfileEditor.h"

#include "tests/setup/kit/ProfileViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

using State = ProfileEditorState;

// The bevel's outline: (0, 0), (10, 10), (10, 90), (0, 100); the hole edge's: (0, 0), (4, 8), (4, 92), (0, 100).
const double kBevelLength = 80 + 2 * std::sqrt(200.0);
const double kHoleLength = 84 + 2 * std::sqrt(80.0);
double bevelT(double y) {
    return (std::sqrt(200.0) + y - 10) / kBevelLength;
}
double holeT(double y) {
    return (std::sqrt(80.0) + y - 8) / kHoleLength;
}

class ProfileEditorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(v.ready()) << "the edge library or the Illustrator fixture is missing";
        editor = std::make_unique<ProfileEditor>(v.camera, test::ProfileView::view());
        editor->setStyle(v.style);
    }

    void press(const Point2& p) {
        double x, y;
        test::ProfileView::pixelOf(p, x, y);
        editor->mouseDown(x, y, 0);
    }
    void move(const Point2& p) {
        double x, y;
        test::ProfileView::pixelOf(p, x, y);
        editor->drag(x, y);
    }
    void click(const Point2& p) {
        press(p);
        editor->mouseUp();
    }
    std::pair<int32_t, int32_t> hit() const {
        int32_t index = 0, kind = 0;
        editor->hitResult(index, kind);
        return {index, kind};
    }

    test::ProfileView v;
    std::unique_ptr<ProfileEditor> editor;
};

using Hit = std::pair<int32_t, int32_t>;

TEST_F(ProfileEditorTest, TheArtworkIsReadAsDrawn) {
    const CompositeCurve2& curve = v.holeEdge->sourceCurves()->curve(0);
    Point2 n;
    const Point2 middle = curve.evaluate(0.5, &n);
    EXPECT_NEAR(middle.x, 4, 1e-9);
    EXPECT_NEAR(middle.y, 50, 1e-9);
    // The vertex positions the drawing marks split points on corners with.
    const std::vector<double>* stops = editor->drawState().stopsOf(false, 0);
    ASSERT_NE(stops, nullptr);
    ASSERT_EQ(stops->size(), 4u);
    EXPECT_NEAR((*stops)[1], holeT(8), 1e-9);
    EXPECT_EQ(editor->drawState().stopsOf(true, 0)->size(), 4u);
}

// Within 30 pixels of an outline a click splits it at the nearest point; beyond, the pointer is on nothing.
TEST_F(ProfileEditorTest, APressBeyondThirtyPixelsChangesNothing) {
    const double px = test::ProfileView::pixel();
    const int32_t levels = v.undoLevels();
    click(Point2(4 + 31 * px, 50));
    EXPECT_EQ(editor->changedOutline(), -1);
    EXPECT_EQ(v.holeSet().count(), 1);
    EXPECT_EQ(v.outsideSet().count(), 1);
    EXPECT_EQ(hit(), Hit(-1, 0));
    EXPECT_EQ(v.undoLevels(), levels);

    click(Point2(4 + 29 * px, 50));
    ASSERT_EQ(v.holeSet().count(), 2);
    EXPECT_NEAR(v.holeSet().interval(1).start(), holeT(50), 1e-9);
    EXPECT_EQ(hit(), Hit(0, ProfileEditor::kHoleSet));
}

// A click on the bevel adds one interval with the material it splits, as one undo level; undo takes it back.
TEST_F(ProfileEditorTest, AClickOnAnOutlineAddsOneIntervalOfTheSameMaterial) {
    v.outsideSet().setMaterial(0, 3);
    const uint32_t edges = v.style->counter(ObjectXStyle::kEdgeCounter);
    const int32_t levels = v.undoLevels();
    click(test::ProfileView::outside(10, 50));
    const MtlIntervalSet& set = v.outsideSet();
    ASSERT_EQ(set.count(), 2);
    EXPECT_NEAR(set.interval(0).end(), bevelT(50), 1e-9);
    EXPECT_EQ(set.interval(0).end(), set.interval(1).start());
    EXPECT_EQ(set.interval(0).material, 3);
    EXPECT_EQ(set.interval(1).material, 3);
    EXPECT_EQ(hit(), Hit(0, ProfileEditor::kOutsideSet));
    EXPECT_NE(v.style->counter(ObjectXStyle::kEdgeCounter), edges);
    EXPECT_EQ(v.undoLevels(), levels + 1);
    ASSERT_GE(undo(*v.scene), 0);
    EXPECT_EQ(v.outsideSet().count(), 1);
}

// Near a corner the new split point snaps onto it.
TEST_F(ProfileEditorTest, ASplitNearACornerLandsOnIt) {
    const double px = test::ProfileView::pixel();
    click(test::ProfileView::outside(10, 10 + 3 * px));
    ASSERT_EQ(v.outsideSet().count(), 2);
    EXPECT_DOUBLE_EQ(v.outsideSet().interval(1).start(), (*editor->drawState().stopsOf(true, 0))[1]);
}

// A click on an existing split point grabs it, so a split within 0.003 of another is only made by releasing there
// after pressing elsewhere on the outline: it is refused, and no undo level stays behind.
TEST_F(ProfileEditorTest, ASplitWithinTheMarginIsRefusedWithoutAnUndoLevel) {
    test::ProfileView::splitSet(v.outsideSet(), 0.5, 1, 2);
    const int32_t levels = v.undoLevels();
    const double y = 10 + (0.502 * kBevelLength - std::sqrt(200.0));
    press(test::ProfileView::outside(10, 70));
    EXPECT_EQ(editor->gestureState(), ProfileEditor::kPressed);
    move(test::ProfileView::outside(10, y));
    editor->mouseUp();
    EXPECT_EQ(v.outsideSet().count(), 2);
    EXPECT_EQ(editor->changedOutline(), -1);
    EXPECT_EQ(v.undoLevels(), levels);
    // 0.004 away is far enough.
    press(test::ProfileView::outside(10, 70));
    move(test::ProfileView::outside(10, 10 + (0.504 * kBevelLength - std::sqrt(200.0))));
    editor->mouseUp();
    EXPECT_EQ(v.outsideSet().count(), 3);
    EXPECT_EQ(v.undoLevels(), levels + 1);
}

// A press within 5 pixels of a split point grabs it; farther, the press would add a new one.
TEST_F(ProfileEditorTest, APressWithinFivePixelsGrabsTheSplitPoint) {
    const double px = test::ProfileView::pixel();
    const double splitY = 10 + (0.5 * kBevelLength - std::sqrt(200.0));
    struct Case {
        double pixels;
        int32_t state, index;
    } cases[] = {{0, ProfileEditor::kDraggingSplit, 1},
                 {4.5, ProfileEditor::kDraggingSplit, 1},
                 {-4.5, ProfileEditor::kDraggingSplit, 1},
                 {6, ProfileEditor::kPressed, -1}};
    for (const Case& c : cases) {
        test::ProfileView::splitSet(v.outsideSet(), 0.5, 1, 2);
        press(test::ProfileView::outside(10, splitY + c.pixels * px));
        EXPECT_EQ(editor->gestureState(), c.state) << c.pixels;
        EXPECT_EQ(editor->drawState().index, c.index) << c.pixels;
        editor->mouseUp();
        EXPECT_EQ(v.outsideSet().count(), c.state == ProfileEditor::kDraggingSplit ? 2 : 3) << c.pixels;
    }
}

// A grabbed split point follows the pointer along its outline (one undo level for the drag), and dropped off every
// outline it goes, its two intervals joined with the material of the side it left toward.
TEST_F(ProfileEditorTest, DraggingMovesASplitPointAndDraggingItOffRemovesIt) {
    test::ProfileView::splitSet(v.outsideSet(), 0.5, 1, 4);
    const double splitY = 10 + (0.5 * kBevelLength - std::sqrt(200.0));
    const int32_t levels = v.undoLevels();
    press(test::ProfileView::outside(10, splitY));
    move(test::ProfileView::outside(10, 60));
    move(test::ProfileView::outside(10, 70));
    editor->mouseUp();
    ASSERT_EQ(v.outsideSet().count(), 2);
    EXPECT_NEAR(v.outsideSet().interval(1).start(), bevelT(70), 1e-9);
    EXPECT_EQ(hit(), Hit(0, ProfileEditor::kOutsideSet));
    EXPECT_EQ(v.undoLevels(), levels + 1);

    press(test::ProfileView::outside(10, 70));
    ASSERT_EQ(editor->gestureState(), ProfileEditor::kDraggingSplit);
    move(Point2(-16.5, 50));
    EXPECT_EQ(editor->drawState().pointerT, -1);
    EXPECT_EQ(editor->drawState().currentSlot, 1);
    editor->mouseUp();
    ASSERT_EQ(v.outsideSet().count(), 1);
    EXPECT_EQ(v.outsideSet().interval(0).material, 1);
    EXPECT_EQ(v.outsideSet().interval(0).end(), 1);
    EXPECT_EQ(hit(), Hit(0, ProfileEditor::kOutsideSet));
    EXPECT_EQ(v.undoLevels(), levels + 2);
    ASSERT_GE(undo(*v.scene), 0);
    EXPECT_EQ(v.outsideSet().count(), 2);
}

// While the holes follow the outside edge only outside outlines are hit: a click on the hole outline is on
// nothing. With their own properties, the same click splits the hole edge's set.
TEST_F(ProfileEditorTest, HolesFollowingTheOutsideAreNotHit) {
    struct Case {
        uint8_t track;
        Hit expected;
    } cases[] = {{1, Hit(-1, 0)}, {0, Hit(0, ProfileEditor::kHoleSet)}};
    for (const Case& c : cases) {
        v.style->setTrackProperties(c.track);
        v.style->syncHolePropertySets();
        editor->setStyle(v.style);
        click(Point2(4, 50));
        EXPECT_EQ(hit(), c.expected) << int(c.track);
        EXPECT_EQ(v.outsideSet().count(), 1) << int(c.track);
    }
    EXPECT_EQ(v.style->holeProperty(0)->count(), 2);
}

// Tool 1 drops the current slot on the marker under the pointer: an interval's or a face's.
TEST_F(ProfileEditorTest, AssignmentsGoToTheMarkerUnderThePointer) {
    const double px = test::ProfileView::pixel();
    editor->setTool(ProfileEditor::kAssignTool);
    editor->setCurrentSlot(4);
    const uint32_t caps = v.style->counter(ObjectXStyle::kCapsCounter);
    const int32_t levels = v.undoLevels();
    press(Point2(-16.5, 100 + 9.5 * px));
    EXPECT_NE(editor->displayFlags() & State::kAssignmentDrag, 0);
    EXPECT_EQ(editor->drawState().faceHit, State::kBackFace);
    editor->mouseUp();
    EXPECT_EQ(v.style->backMtlidx(), 4);
    EXPECT_EQ(hit(), Hit(0, ProfileEditor::kBackSlot));
    EXPECT_NE(v.style->counter(ObjectXStyle::kCapsCounter), caps);
    EXPECT_EQ(v.undoLevels(), levels + 1);
    EXPECT_EQ(editor->displayFlags() & State::kAssignmentDrag, 0);

    editor->setCurrentSlot(2);
    click(Point2(-16.5 + 3 * px, -9.5 * px));
    EXPECT_EQ(v.style->frontMtlidx(), 2);
    EXPECT_EQ(hit(), Hit(0, ProfileEditor::kFrontSlot));

    // The hole edge's interval marker stands 9.5 pixels from the middle of its stretch, against the outline's left
    // normal: to the right of the upward outline.
    editor->setCurrentSlot(5);
    click(Point2(4 + 9.5 * px, 50));
    EXPECT_EQ(v.holeSet().interval(0).material, 5);
    EXPECT_EQ(hit(), Hit(0, ProfileEditor::kHoleSet));
    // Nothing under the pointer: nothing assigned.
    const int32_t before = v.undoLevels();
    click(Point2(-16.5, 50));
    EXPECT_EQ(v.undoLevels(), before);
}

// A press on one outline measures its position there: dragged over to another edge before the release, the click
// splits nothing rather than the other edge's set at a position of the first outline.
TEST_F(ProfileEditorTest, AClickDraggedOntoAnotherEdgeSplitsNothing) {
    const int32_t levels = v.undoLevels();
    press(test::ProfileView::outside(10, 50));
    ASSERT_EQ(editor->gestureState(), ProfileEditor::kPressed);
    move(Point2(4, 50));
    EXPECT_EQ(editor->drawState().edge, State::kOutsideEdge);
    EXPECT_EQ(editor->drawState().pointerT, -1) << "far from the pressed outline";
    editor->mouseUp();
    EXPECT_EQ(v.outsideSet().count(), 1);
    EXPECT_EQ(v.holeSet().count(), 1);
    EXPECT_EQ(hit(), Hit(-1, 0));
    EXPECT_EQ(v.undoLevels(), levels);
}

// With nothing selected the edit's undo level still holds the edited style, so the edit can be undone.
TEST_F(ProfileEditorTest, AnEditWithoutASelectionCanBeUndone) {
    v.scene->clearSelection();
    click(test::ProfileView::outside(10, 50));
    ASSERT_EQ(v.outsideSet().count(), 2);
    ASSERT_GE(undo(*v.scene), 0);
    EXPECT_EQ(v.outsideSet().count(), 1);
}

// An assignment needs a slot of the style: the -2 a split drag leaves behind assigns nothing.
TEST_F(ProfileEditorTest, AnAssignmentWithoutASlotAssignsNothing) {
    const double px = test::ProfileView::pixel();
    click(Point2(-16.5, 0)); // a split-tool press leaves currentSlot at -2
    ASSERT_EQ(editor->currentSlot(), -2);
    editor->setTool(ProfileEditor::kAssignTool);
    const int32_t levels = v.undoLevels();
    const int32_t back = v.style->backMtlidx();
    click(Point2(-16.5, 100 + 9.5 * px));
    EXPECT_EQ(v.style->backMtlidx(), back);
    EXPECT_EQ(v.undoLevels(), levels);
}

TEST_F(ProfileEditorTest, SlotsAndToolsOutsideTheirRangesAreIgnored) {
    editor->setCurrentSlot(3);
    editor->setCurrentSlot(6);
    editor->setCurrentSlot(-1);
    EXPECT_EQ(editor->currentSlot(), 3);

    editor->setTool(ProfileEditor::kAssignTool);
    test::ProfileView::splitSet(v.outsideSet(), 0.5, 1, 2);
    editor->setTool(ProfileEditor::kSplitTool);
    press(test::ProfileView::outside(10, 10 + (0.5 * kBevelLength - std::sqrt(200.0))));
    ASSERT_EQ(editor->gestureState(), ProfileEditor::kDraggingSplit);
    editor->setTool(5);
    EXPECT_EQ(editor->tool(), ProfileEditor::kSplitTool);
    EXPECT_EQ(editor->gestureState(), ProfileEditor::kIdle);
    EXPECT_EQ(editor->drawState().index, -1);
    EXPECT_EQ(editor->drawState().outline, -1);
    EXPECT_EQ(editor->drawState().pointerT, -1);
    EXPECT_EQ(editor->drawState().edge, State::kNoEdge);
    EXPECT_EQ(editor->changedOutline(), -1);
}

// Fitting frames both edges, the outside one mirrored: x from -43 to 4, y from 0 to 100, with a margin.
TEST_F(ProfileEditorTest, FitViewFramesTheMirroredOutsideAndTheHoles) {
    editor->fitView();
    EXPECT_NEAR(v.camera->target().x, (-43 + 4) / 2.0, 1e-9);
    EXPECT_NEAR(v.camera->target().y, 50, 1e-9);
    const double w = v.camera->orthoWidth(), h = w / v.camera->aspect();
    EXPECT_LE(v.camera->target().x - w / 2, -43);
    EXPECT_GE(v.camera->target().x + w / 2, 4);
    EXPECT_LE(v.camera->target().y - h / 2, 0);
    EXPECT_GE(v.camera->target().y + h / 2, 100);
    EXPECT_LT(h, 100 * 1.5) << "framed, not lost in a wide view";
}

TEST_F(ProfileEditorTest, WithoutAStyleNothingHappens) {
    ProfileEditor bare(v.camera, test::ProfileView::view());
    bare.setStyle(nullptr);
    double x, y;
    test::ProfileView::pixelOf(test::ProfileView::outside(10, 50), x, y);
    bare.mouseDown(x, y, 0);
    bare.drag(x, y + 10);
    bare.mouseUp();
    int32_t index = 0, kind = 0;
    bare.hitResult(index, kind);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(v.outsideSet().count(), 1);
    EXPECT_EQ(bare.setDockMaterial(0, NameRef("gold")), -1);
}

} // namespace
} // namespace qx
