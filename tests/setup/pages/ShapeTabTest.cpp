// The shape page and the imported object page: the edge menus hold the library's 107 profiles in eight groups under
// their menu names (and the custom edges first when there are any), the page follows the current object's face and
// style, hands imported models over to the imported object page, and each control change is one command of the
// selection state with one undo level and one viewer redraw.
#include "setup/pages/ShapeTab.h"

#include "kt/window/ktEvent.h"
#include "platform/win32/Fonts.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/DefaultScene.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/ProfileM.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/pages/EdgeMenuNames.h"
#include "setup/pages/ImportedObjectTab.h"
#include "setup/subpanels/ObjectPanelServices.h"
#include "setup/subpanels/TextObjectPanel.h"
#include "shapes/illustrator/ProfileI.h"
#include "tests/setup/pages/PagesFixture.h"
#include "tests/support/EachCase.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// The first test checks the table of menu names against the edge library without any page; the
// others drive the pages. There, a test changes a control and sends its notification to the shape
// page, which goes through the page links to the selection state; that changes the styles of the
// selected objects and refreshes the page through the wired parts. A check can therefore look at
// the object, the control, the undo count or the redraw count. Selecting through select() is what
// loads an object into the page, and custom edges appear only after their files are written and
// reloadCustomEdges() is called.
TEST(EdgeMenuNames, EveryMenuNameStandsForExactlyOneLibraryProfileInTheLibrarysOrder) {
    registerShapeClasses();
    // The library is left as this test found it: the applications of other tests load it with their own parts.
    struct Library {
        // The member initializer runs before the constructor's body, so it sees whether a library
        // was there before loadEdgeLibrary(). Only a library loaded here is reset at the end.
        bool loadedHere = edgeLibraryScene() == nullptr;
        Library() { (void)loadEdgeLibrary(); }
        ~Library() {
            if (loadedHere) resetEdgeLibrary();
        }
    } library;
    ASSERT_EQ(edgeLibraryCount(), kEdgeMenuEntryCount);
    std::map<std::string, int32_t> uses;
    for (const EdgeMenuEntry& e : edgeMenuEntries()) {
        // A name that is not in the library gives -1, which must stop the test before it is used
        // as an index.
        const int32_t k = edgeLibraryIndexOfMenuName(e.name);
        ASSERT_GE(k, 0) << e.name;
        ++uses[e.name];
        // The library's own name of entry k is what the menu name translates back to.
        EXPECT_STREQ(edgeLibraryProfileName(k), edgeLibraryName(k)) << e.name;
        // The translation also has to work the other way: the library's name of entry k leads back
        // to the same menu name.
        EXPECT_STREQ(edgeMenuNameOfProfile(edgeLibraryName(k)), e.name);
    }
    // With 107 different names, each counted once, no name is repeated and none stands for two
    // profiles.
    EXPECT_EQ(uses.size(), 107u);
    for (const auto& [name, count] : uses) EXPECT_EQ(count, 1) << name;
    int32_t renamed = 0;
    for (int32_t k = 0; k < kEdgeMenuEntryCount; ++k)
        if (std::string(edgeMenuNamesInLibraryOrder()[k]) != edgeLibraryName(k)) ++renamed;
    // For the other 94 entries the menu and the library use the same name.
    EXPECT_EQ(renamed, 13);
    EXPECT_STREQ(edgeMenuNameOfProfile("Semicircle"), "Half Pipe");
    EXPECT_STREQ(edgeMenuNameOfProfile("Piping, Large"), "Pipe, Large");
    // A custom edge is named by file and layer and has no entry in the table, so the lookup gives
    // null. The next check asks for a menu name that only exists as a library name.
    EXPECT_EQ(edgeMenuNameOfProfile("Arrows.ai:Layer 1"), nullptr);
    EXPECT_EQ(edgeLibraryIndexOfMenuName("Semicircle"), -1);
}

class ShapeTabTest : public PagesFixture {
protected:
    // The pages are built first and wired up last, so a refresh reaches them only when both exist.
    explicit ShapeTabTest(bool realPanels = false) {
        (void)createBuiltinImages(); // as start-up loads the library: with the backdrops of swatches
        // One test records a level for each of its 17 control changes and compares the count every
        // time. A depth below that would drop old levels, and the count would stop growing.
        app.document().setUndoLevels(40);
        // The stand-in panels tell what the pages gave them; the real text panel lists a fixed set of fonts.
        if (realPanels)
            win32::setInstalledFonts(
                {{"DejaVu Sans", "DejaVu Sans", "Book", win32::ANSI_CHARSET, win32::TRUETYPE_FONTTYPE}});
        // This maker lives only until the constructor ends, so the pages may use it just while
        // they are being built. The services behind it are a member, as the real panels need them
        // for longer.
        ObjectPanelMaker real(&panelServices);
        ObjectPanelMaker* panels = realPanels ? &real : &standIns;
        imported = std::make_unique<ImportedObjectTab>(&root, panels);
        page = std::make_unique<ShapeTab>(&root, panels, &links);
        links.imported = imported.get();
        wired.shapeTab = page.get();
    }
    // The links are cut before the pages are destroyed, so a refresh or a page switch during the
    // teardown finds null and not a page that is half gone.
    ~ShapeTabTest() override {
        wired.shapeTab = nullptr;
        links.imported = nullptr;
        page.reset();
        imported.reset();
    }

    // An extruded object with its own style on the library profile named edge.
    ObjectX* addShape(const char* name, const char* edge = "Bevel, Medium", Profile* face = nullptr) {
        // A profile already in the scene is used again, so two shapes on "Bevel, Medium" share one
        // profile. Only when the scene has none is it made from the library.
        Profile* profile = scene().findProfile(edge);
        if (profile == nullptr) profile = createLibraryProfile(&scene(), findLibraryProfile(edge));
        const std::string styleName = std::string(name) + " style";
        auto* style = new ObjectXStyle(&scene(), styleName.c_str(), ObjectXStyle::kAllParts);
        // Without a profile the new style keeps the edges it was created with.
        if (profile != nullptr) {
            style->setPerimProfile(profile->name());
            style->setHoleProfile(profile->name());
        }
        // Hole edges of their own: each test turns on the tracking it is about.
        style->setTrackProfile(0);
        style->setTrackXScale(0);
        style->setTrackProperties(0);
        auto* object = new ObjectX(&scene(), name);
        object->setStyle(styleName.c_str());
        if (face != nullptr) object->setFace(face->name());
        return object;
    }
    // The cast holds only for objects whose style is an ObjectXStyle, such as those from
    // addShape().
    ObjectXStyle* styleOf(ObjectX* x) { return static_cast<ObjectXStyle*>(x->style()); }
    // The scene's selection alone does not reach the page; state.update() passes the new current
    // object on. Null leaves nothing selected.
    void select(SceneMember* m) {
        scene().select(m);
        state.update();
    }
    // The page returns false even for commands it carries out, whereas the preferences dialog
    // returns true.
    void send(int32_t id, int32_t value = 0) {
        ktEvent e(page.get());
        e.id = id;
        e.value = value;
        EXPECT_FALSE(page->handleEvent(e));
    }
    // The box is flipped before the notification goes out, because the event carries no state and
    // the page has to read it from the box.
    void toggle(ktCheckbox* box) {
        if (box->isChecked())
            box->uncheck();
        else
            box->check();
        send(box->id());
    }
    // What a menu shows: its fixed title, else the selected item.
    static std::string shown(ktMenu* menu) {
        if (menu->label()[0] != '\0') return menu->label();
        char t[ktMenu::kTextEntrySize];
        menu->selectionText(t, menu->currentIndex(), menu->submenuIndex());
        return t;
    }
    // The menu's top level as "text" and each submenu as "text: first=value ... last=value (count)".
    static std::vector<std::string> outline(ktMenu* menu) {
        // A group of 14 edges gives, for example, "Sharp: Pleats, 2=1050 ... Threads=1063 (14)". A
        // submenu must hold at least one item, since the last one is asked for by itemCount() - 1.
        std::vector<std::string> out;
        for (int32_t i = 0; i < menu->itemCount(); ++i) {
            char t[ktMenu::kTextEntrySize];
            menu->itemText(i, t);
            std::string line = t;
            if (ktMenu* sub = menu->submenuAt(i)) {
                char first[ktMenu::kTextEntrySize], last[ktMenu::kTextEntrySize];
                sub->itemText(0, first);
                sub->itemText(sub->itemCount() - 1, last);
                line += std::string(": ") + first + "=" + std::to_string(sub->valueAt(0)) + " ... " + last + "=" +
                        std::to_string(sub->valueAt(sub->itemCount() - 1)) + " (" + std::to_string(sub->itemCount()) +
                        ")";
            }
            out.push_back(line);
        }
        return out;
    }
    // Two custom edges in the plug-in folder: "Arrows.ai" with the layer "Layer 1" and "Bolts.ai" with "Edge".
    void writeCustomEdges() {
        // Both files come from the same drawing, whose layer is called "Edge"; the copy for
        // "Arrows.ai" gets another layer name. The brackets and "Ln" are part of the search so
        // that only the layer's name entry matches. If it were not found, replace() would throw.
        const std::string art = fileText(kit::testData("setup/hole-edge.ai"));
        std::string arrows = art;
        const std::string layer = "(Edge) Ln";
        arrows.replace(arrows.find(layer), layer.size(), "(Layer 1) Ln");
        app.plugin().write("Custom Edges/Arrows.ai", arrows);
        app.plugin().write("Custom Edges/Bolts.ai", art);
    }

    // What the real panels follow: the fixture's selection state.
    class Services : public ObjectPanelServices {
    public:
        explicit Services(SelectionState& s) : state(s) {}
        SelectionState* selection() override { return &state; }
        SelectionState& state;
    };

    Services panelServices{state};
    StandInObjectPanelMaker standIns;
    std::unique_ptr<ImportedObjectTab> imported;
    std::unique_ptr<ShapeTab> page;
};

// The pages with the real file and layer-cycling panels.
class HostedPanelsTest : public ShapeTabTest {
protected:
    HostedPanelsTest() : ShapeTabTest(true) {}
};

TEST_F(ShapeTabTest, WithoutCustomEdgesTheEdgeMenuStartsWithBevelsAndNumbersTheLibraryFrom1000) {
    // The numbers run on from group to group: 19 bevels take 1000 to 1018, so the next group
    // starts at 1019. The eight counts add up to 107, which makes 1106 the last value.
    const std::vector<std::string> expected = {
        "Bevels: Basic, Flat Sides=1000 ... Round, Bumper=1018 (19)",
        "Inset Face: Bevel, Power=1019 ... Wavey=1035 (17)",
        "Pipes and Half Pipes: Half Pipe, Double=1036 ... Pipe, Full=1049 (14)",
        "Sharp: Pleats, 2=1050 ... Threads=1063 (14)",
        "Stacks: Fins, Thin=1064 ... Tiers, Rounded=1071 (8)",
        "Woodwork: Grooves, Beveled=1072 ... Tongue, Large=1082 (11)",
        "Special Purpose: Bowl, Crescent=1083 ... VexCave, Pouting=1098 (16)",
        "Chiseled: Chiseled=1099 ... Chiseled, Steps=1106 (8)",
    };
    EXPECT_EQ(outline(page->outsideEdgeMenu()), expected);
    EXPECT_EQ(outline(page->holeEdgeMenu()), expected);
    char t[ktMenu::kTextEntrySize];
    // The reload item belongs to the custom edges group, so without custom edges its value is
    // nowhere in the menu.
    EXPECT_FALSE(page->outsideEdgeMenu()->textOfValue(ShapeTab::kReloadCustomEdgesValue, t));
}

TEST_F(ShapeTabTest, WithTwoCustomEdgesTheMenuStartsWithThemAndTheirReloadItem) {
    writeCustomEdges();
    page->reloadCustomEdges();
    ktMenu* menu = page->outsideEdgeMenu();
    // Eight library groups and the custom one in front of them.
    ASSERT_EQ(menu->itemCount(), 9);
    char t[ktMenu::kTextEntrySize];
    menu->itemText(0, t);
    EXPECT_STREQ(t, "Custom Edges");
    ktMenu* custom = menu->submenuAt(0);
    ASSERT_NE(custom, nullptr);
    // Custom edges count from 1, well below the library's 1000, so the two ranges stay apart. The
    // separator carries -1, which is no edge.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Reload Custom Edges", 10000}, {"-", -1}, {"Arrows.ai:Layer 1", 1}, {"Bolts.ai:Edge", 2}};
    ASSERT_EQ(custom->itemCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        custom->itemText(i, t);
        EXPECT_EQ(t, expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(custom->valueAt(i), expected[static_cast<size_t>(i)].second);
    }
    ktMenuItemStyle* reload = custom->styleForValue(10000);
    ASSERT_NE(reload, nullptr);
    EXPECT_TRUE(reload->italic);
    // The custom group moves the library groups down by one place but leaves their values alone:
    // the bevels still start at 1000.
    EXPECT_EQ(menu->submenuAt(1)->valueAt(0), 1000);
    EXPECT_EQ(outline(page->holeEdgeMenu()).front(), "Custom Edges: Reload Custom Edges=10000 ... Bolts.ai:Edge=2 (4)");
}

TEST_F(ShapeTabTest, ChoosingLibraryAndCustomEdgesAppliesThemToTheSelectedObjects) {
    writeCustomEdges();
    page->reloadCustomEdges();
    ObjectX* a = addShape("a");
    // The second object starts on another edge, so the checks show that both selected objects are
    // changed and not just the current one.
    ObjectX* b = addShape("b", "Bevel, Large");
    scene().select(a);
    scene().addToSelection(b);
    state.update();
    // "Half Pipe" (value 1039) is the library's "Semicircle", after the two custom edges.
    send(ShapeTab::kOutsideEdgeMenu, 1039);
    EXPECT_STREQ(styleOf(a)->perimRef().name(), "Semicircle");
    EXPECT_STREQ(styleOf(b)->perimRef().name(), "Semicircle");
    // From here on the hole follows the outside edge, so one choice in the outside menu has to
    // change both references and what the hole menu shows.
    toggle(page->sameProfileBox());
    send(ShapeTab::kOutsideEdgeMenu, 1);
    EXPECT_STREQ(styleOf(a)->perimRef().name(), "Arrows.ai:Layer 1");
    EXPECT_STREQ(styleOf(a)->holeRef().name(), "Arrows.ai:Layer 1");
    EXPECT_EQ(shown(page->holeEdgeMenu()), "Arrows.ai:Layer 1");
    // Neither the separator nor a value no item carries changes anything.
    const int32_t levels = undoLevels();
    send(ShapeTab::kOutsideEdgeMenu, -1);
    send(ShapeTab::kOutsideEdgeMenu, 5000);
    EXPECT_EQ(undoLevels(), levels);
    EXPECT_STREQ(styleOf(a)->perimRef().name(), "Arrows.ai:Layer 1");
}

TEST_F(ShapeTabTest, LibrarySemicircleShowsAsHalfPipeAndACustomHoleEdgeByItsLayer) {
    writeCustomEdges();
    page->reloadCustomEdges();
    ObjectX* x = addShape("x", "Semicircle");
    select(x);
    EXPECT_EQ(shown(page->outsideEdgeMenu()), "Half Pipe");
    // An empty label means that the name comes from a selected item and not from a fixed title.
    EXPECT_STREQ(page->outsideEdgeMenu()->label(), "");

    scene().select(x);
    state.update();
    send(ShapeTab::kHoleEdgeMenu, 1);
    ASSERT_STREQ(styleOf(x)->holeRef().name(), "Arrows.ai:Layer 1");
    // Loading the page again gives the hole menu a fixed title made of the layer alone, "Layer 1",
    // although the item is called "Arrows.ai:Layer 1". The menu stays enabled because the hole
    // does not track the outside edge.
    page->loadFromObject();
    EXPECT_STREQ(page->holeEdgeMenu()->label(), "Layer 1");
    EXPECT_FALSE(page->holeEdgeMenu()->isDisabled());
}

TEST_F(ShapeTabTest, AnImportedModelSwitchesTheAreaToTheImportedPageAndAVectorShapeBack) {
    ObjectP* model = addCube("model");
    ObjectX* shape = addShape("shape");
    select(model);
    EXPECT_EQ(links.areaPage, PageLinks::kImportedPage);
    auto* stats = static_cast<StandInObjectPanel*>(imported->statsPanel());
    EXPECT_EQ(stats->shownObject(), model);
    EXPECT_STREQ(imported->titleCaption()->title(), "Imported Object");
    select(shape);
    EXPECT_EQ(links.areaPage, PageLinks::kShapePage);
    EXPECT_EQ(static_cast<StandInObjectPanel*>(page->statsPanel())->shownObject(), shape);
    select(nullptr);
    EXPECT_EQ(static_cast<StandInObjectPanel*>(page->statsPanel())->shownObject(), nullptr);
    EXPECT_TRUE(page->outsideEdgeMenu()->isDisabled());
    // Two switches only: to the imported page for the model and back for the shape. Selecting
    // nothing disables the controls but leaves the area on the page it shows.
    EXPECT_EQ(links.areaCommands, (std::vector<int32_t>{3, 0}));
}

TEST_F(ShapeTabTest, TitleAndSubPanelFollowTheFaceClass) {
    auto* cycle = new ProfileM(&scene(), "cycle face");
    ObjectX* cycling = addShape("cycling", "Bevel, Medium", cycle);
    ObjectX* text = addBevelledText(scene(), "text", "A");
    ASSERT_NE(text, nullptr) << "the DejaVu font is missing";
    ObjectX* plain = addShape("plain");
    const struct {
        ObjectX* object;
        const char* title;
        ObjectPanel* panel;
    } cases[] = {{cycling, "Layer Cycling Object", page->cyclePanel()},
                 {text, "Quendrix Text Object", page->textPanel()},
                 {plain, "Vector Shape Object", nullptr},
                 {cycling, "Layer Cycling Object", page->cyclePanel()}};
    eachCase(cases, [&](const auto& c) {
        select(c.object);
        EXPECT_STREQ(page->titleCaption()->title(), c.title);
        EXPECT_EQ(page->subPanel(), c.panel);
        EXPECT_EQ(page->cyclePanel()->window().isHidden(), c.panel != page->cyclePanel());
        EXPECT_EQ(page->textPanel()->window().isHidden(), c.panel != page->textPanel());
        if (c.panel != nullptr) {
            // The panel must hold the face of the object just selected, not one left over from an
            // earlier case.
            EXPECT_EQ(static_cast<StandInObjectPanel*>(c.panel)->loadedProfile(), c.object->face());
        }
    });
}

TEST_F(ShapeTabTest, UseSameScaleMovesTheDisabledHoleSliderWithTheOutsideOne) {
    ObjectX* x = addShape("x");
    select(x);
    toggle(page->sameScaleBox());
    EXPECT_EQ(styleOf(x)->trackXScale(), 1);
    EXPECT_TRUE(page->slider(ShapeTab::kHoleScaleSlider)->isDisabled());
    // The sliders count in percent and the style in factors, so 150 is stored as 1.5. The hole
    // slider is disabled but still has to show the value it follows.
    page->slider(ShapeTab::kOutsideScaleSlider)->setValue(150);
    send(ShapeTab::kOutsideScaleSlider);
    EXPECT_DOUBLE_EQ(styleOf(x)->perimXScale(), 1.5);
    EXPECT_DOUBLE_EQ(styleOf(x)->holeXScale(), 1.5);
    EXPECT_DOUBLE_EQ(page->slider(ShapeTab::kHoleScaleSlider)->value(), 150.0);
    toggle(page->sameScaleBox());
    EXPECT_FALSE(page->slider(ShapeTab::kHoleScaleSlider)->isDisabled());
    EXPECT_EQ(styleOf(x)->trackXScale(), 0);
}

TEST_F(ShapeTabTest, UncheckingUseSameProfileUnchecksAndDisablesUseSameMaterial) {
    ObjectX* x = addShape("x");
    select(x);
    // The profile option is turned on first, because the material option is only available while
    // the profile is shared.
    toggle(page->sameProfileBox());
    toggle(page->sameMaterialBox());
    ASSERT_EQ(styleOf(x)->trackProperties(), 1);
    EXPECT_TRUE(page->holeEdgeMenu()->isDisabled());
    toggle(page->sameProfileBox());
    EXPECT_FALSE(page->sameMaterialBox()->isChecked());
    EXPECT_TRUE(page->sameMaterialBox()->isDisabled());
    EXPECT_FALSE(page->holeEdgeMenu()->isDisabled());
    EXPECT_EQ(styleOf(x)->trackProperties(), 0);
    EXPECT_EQ(styleOf(x)->trackProfile(), 0);
    // One click, one undo: both options come back together.
    (void)undo(scene());
    EXPECT_EQ(styleOf(x)->trackProfile(), 1);
    EXPECT_EQ(styleOf(x)->trackProperties(), 1);
}

TEST_F(ShapeTabTest, TypedValuesAreClampedSpikeBusterTo359AndTheFlatteningStepsToAtLeast001) {
    ObjectX* x = addShape("x");
    select(x);
    // The spike angle stops at 359, so 400 becomes 359. The two flattening steps may not reach 0
    // and become 0.01, while a depth of 35 is within its range and stays.
    const struct {
        int32_t slider;
        const char* typed;
        double expected;
    } cases[] = {{ShapeTab::kSpikeSlider, "400", 359.0},
                 {ShapeTab::kDraftSlider, "0", 0.01},
                 {ShapeTab::kBestSlider, "0", 0.01},
                 {ShapeTab::kDepthSlider, "35", 35.0}};
    eachCase(cases, [&](const auto& c) {
        ktSlider* s = page->slider(c.slider);
        s->numberField()->setText(c.typed);
        // The event goes to the slider and not to the page: a value of 1 ends the edit, and the
        // slider then limits the number and passes it on.
        ktEvent e(s);
        e.id = ktSlider::kFieldId;
        e.value = 1;
        (void)s->onCommand(e);
        EXPECT_DOUBLE_EQ(s->value(), c.expected);
    });
    // These checks show that the limited numbers also reached the object. The flattening steps are
    // kept on the object itself, the angle and the depth on its style.
    EXPECT_DOUBLE_EQ(styleOf(x)->spikeAngle(), 359.0);
    EXPECT_DOUBLE_EQ(x->flatPreview(), 0.01);
    EXPECT_DOUBLE_EQ(x->flatRender(), 0.01);
    EXPECT_DOUBLE_EQ(styleOf(x)->depth(), 35.0);
}

TEST_F(ShapeTabTest, EveryControlChangeLeavesOneUndoLevelAndOneRedraw) {
    ObjectX* x = addShape("x");
    select(x);
    // The profile box is listed twice, so turning it on and turning it off are both checked.
    const int32_t controls[] = {ShapeTab::kFrontBox,        ShapeTab::kBackBox,         ShapeTab::kOutsideBox,
                                ShapeTab::kHoleBox,         ShapeTab::kOffsetSlider,    ShapeTab::kOutsideScaleSlider,
                                ShapeTab::kHoleScaleSlider, ShapeTab::kDepthSlider,     ShapeTab::kSpikeSlider,
                                ShapeTab::kDraftSlider,     ShapeTab::kBestSlider,      ShapeTab::kSameScaleBox,
                                ShapeTab::kSameMaterialBox, ShapeTab::kOutsideEdgeMenu, ShapeTab::kHoleEdgeMenu,
                                ShapeTab::kSameProfileBox,  ShapeTab::kSameProfileBox};
    eachCase(controls, [&](int32_t id) {
        const int32_t levels = undoLevels();
        const int32_t redraws = links.redraws;
        // partBox() gives null for an id that is not one of the part boxes. The sliders are not
        // moved before their notification is sent; it counts as a change all the same.
        if (ktCheckbox* box = page->partBox(id))
            toggle(box);
        else if (id == ShapeTab::kSameScaleBox)
            toggle(page->sameScaleBox());
        else if (id == ShapeTab::kSameMaterialBox)
            toggle(page->sameMaterialBox());
        else if (id == ShapeTab::kSameProfileBox)
            toggle(page->sameProfileBox());
        else if (id == ShapeTab::kOutsideEdgeMenu || id == ShapeTab::kHoleEdgeMenu)
            send(id, 1010);
        else
            send(id);
        EXPECT_EQ(undoLevels(), levels + 1) << id;
        EXPECT_EQ(links.redraws, redraws + 1) << id;
    });
    // Without a current object the commands have nothing to act on: a redraw, no level.
    select(nullptr);
    const int32_t levels = undoLevels();
    send(ShapeTab::kDepthSlider);
    EXPECT_EQ(undoLevels(), levels);
}

TEST_F(HostedPanelsTest, PagesLookAsTheCheckedInImages) {
    // The main window shows one page of its right-hand area at a time.
    auto showOnly = [](ktWindow* shown, ktWindow* hidden) {
        // The other page is hidden first, so the two never lie over each other in the root window.
        hidden->hide();
        shown->show();
    };
    ObjectX* x = addShape("x", "Semicircle");
    select(x);
    showOnly(page.get(), imported.get());
    expectGolden(page->handle(), "shape-tab.png");
    // An imported model makes the other page the current one, so that page is the one shown and
    // compared.
    select(addCube("model"));
    showOnly(imported.get(), page.get());
    expectGolden(imported->handle(), "imported-object-tab.png");
    select(addShape("cycling", "Bevel, Medium", new ProfileM(&scene(), "cycle face")));
    showOnly(page.get(), imported.get());
    expectGolden(page->handle(), "shape-tab-layer-cycle.png");
    // The shape page is still visible from the image before, so selecting the text object is
    // enough to change its panel.
    ObjectX* text = addBevelledText(scene(), "text", "Quend");
    ASSERT_NE(text, nullptr) << "the DejaVu font is missing";
    select(text);
    expectGolden(page->handle(), "shape-tab-text.png");
}

} // namespace
} // namespace qx::test
