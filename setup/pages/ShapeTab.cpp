/*
 * Builds the tab that edits the style of the selected shape, and moves values between its controls
 * and the selection. loadFromObject reads the current object and style into the controls, while
 * handleEvent writes a changed control into the SelectionState and then asks the page links for a
 * viewer redraw. Both edge menus are filled by buildEdgeMenu, whose item values chooseEdge turns
 * back into profile indexes, custom edges first and library edges after them. The hole controls
 * mirror the outside ones while the matching "same" box is checked. Reloading the custom edges
 * rebuilds both menus, so their shown names must be set again afterwards.
 */
#include "setup/pages/ShapeTab.h"

#include "kt/controls/ktButton.h"
#include "kt/draw/ktColor.h"
#include "kt/geometry/ktRect.h"
#include "scene/doc/SceneX.h"
#include "scene/member/SceneInterface.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/pages/EdgeMenuNames.h"
#include "setup/pages/ImportedObjectTab.h"
#include "setup/pages/PageLinks.h"
#include "setup/prefs/QuendPreferences.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

// Standard interface colours of the title strip, the rules and the divider.
constexpr int32_t kStripColour = 8;
constexpr int32_t kDarkRule = 6;
constexpr int32_t kLightRule = 7;

// The scale sliders show per cent of the style's fraction.
constexpr double kPercent = 100.0;
// The edge scales' detent, the spike angle's range, and the smallest flattening step: a step of 0 would flatten a
// curve into endless points.
constexpr int32_t kScaleDetent = 100;
constexpr double kMaxSpikeAngle = 359.0;
constexpr double kMinFlatness = 0.01;

// Takes a width and a height where ktRect takes right and bottom: box(0, 23, 320, 1) becomes
// ktRect(0, 23, 320, 24), a rule one unit high.
ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

// A missing string becomes an empty one, so the result can go straight to captions and controls as
// a non-null pointer.
const char* text(int32_t id) {
    const char* t = uiString(id);
    return t != nullptr ? t : "";
}

// The scene stays owned by the preferences. It is fetched anew on each call and not kept, and it
// is null without preferences or without a custom edge scene.
SceneX* customEdges() {
    QuendPreferences* prefs = currentPreferences();
    return prefs != nullptr ? prefs->userEdgeStyles.get() : nullptr;
}

// This count is also the offset of the library edges in chooseEdge, so no custom scene must count
// as 0.
int32_t customEdgeCount() {
    SceneX* edges = customEdges();
    return edges != nullptr ? edges->profileCount() : 0;
}

// Compares the exact class name, so an object that reports another name does not match even if its
// class is derived from the wanted one. The static_casts below rely on this test; null gives
// false.
bool isClass(const SceneMember* m, const char* name) {
    return m != nullptr && std::strcmp(m->className(), name) == 0;
}

// Whether any item of the menu or its submenus has the text.
bool menuHasText(ktMenu& menu, const char* wanted) {
    char item[ktMenu::kTextEntrySize];
    for (int32_t i = 0; i < menu.itemCount(); ++i) {
        // An item that opens a submenu is searched through its contents; its own title is not
        // compared, so a group title is never taken for an edge name.
        if (ktMenu* sub = menu.submenuAt(i)) {
            if (menuHasText(*sub, wanted)) return true;
        } else if (menu.valueAt(i) != ktMenu::kSubmenuValue && menu.itemText(i, item) &&
                   std::strcmp(item, wanted) == 0) {
            return true;
        }
    }
    return false;
}

void setEnabled(ktControl& c, bool on) {
    if (on)
        c.enable();
    else
        c.disable();
}

// The box is redrawn even when its state did not change.
void setChecked(ktCheckbox& box, bool on) {
    if (on)
        box.check();
    else
        box.uncheck();
    box.redraw();
}

} // namespace

// Translates by position: the library's name k and the menu's name k stand for the same edge. An
// empty result means the name is no library edge, and callers then treat it as a custom one.
const char* ShapeTab::menuNameOfProfile(const char* profileName) {
    if (profileName == nullptr) return "";
    // The library's own names when it is loaded: stored scenes name profiles by them.
    const int32_t count = edgeLibraryCount();
    std::span<const char* const> names = edgeMenuNamesInLibraryOrder();
    // Stops at the shorter of the two lists, so a library with more edges than the menu has names
    // is not read past the end.
    for (int32_t k = 0; k < count && k < static_cast<int32_t>(names.size()); ++k) {
        const char* name = edgeLibraryName(k);
        if (name != nullptr && std::strcmp(name, profileName) == 0) return names[static_cast<size_t>(k)];
    }
    // The fixed name table is used only while the library has no entries. With a loaded library, a
    // name it lacks stays unknown.
    if (count == 0) {
        if (const char* menu = edgeMenuNameOfProfile(profileName)) return menu;
    }
    return "";
}

// Without links the tab keeps the links_ it already has. create() runs before any child control is
// made, because they all take this window as their parent.
ShapeTab::ShapeTab(const ktRect& rect, ktWindow* parent, ObjectPanelMaker* panels, PageLinks* links)
    : QuendTabBase(rect, parent) {
    if (links != nullptr) links_ = links;
    create();
    const ktColor strip(kStripColour);
    addFill(box(0, 0, 320, 3), this, strip);
    titleCaption_ = addCaption(box(0, 2, 320, 19), this, text(4), 1, 1, &strip, true);
    addFill(box(0, 23, 320, 1), this, ktColor(kDarkRule));

    // The maker is used only during construction, so a local one serves when the caller gives
    // none.
    ObjectPanelMaker realPanels;
    ObjectPanelMaker& maker = panels != nullptr ? *panels : realPanels;
    statsPanel_ = maker.make(ObjectPanelKind::kStats, box(1, 30, 156, 60), this);
    // The cycle and text panels share one rectangle. Both start hidden, and loadFromObject shows
    // at most one of them.
    cyclePanel_ = maker.make(ObjectPanelKind::kLayerCycle, box(1, 88, 156, 132), this);
    cyclePanel_->window().hide();
    textPanel_ = maker.make(ObjectPanelKind::kText, box(1, 88, 156, 132), this);
    textPanel_->window().hide();

    addCaption(box(172, 27, 138, 18), this, text(8), 1, 1, nullptr, false);
    addCaption(box(4, 228, 153, 18), this, text(9), 1, 1, nullptr, false);
    addCaption(box(174, 173, 163, 13), this, text(11), 0, 0, nullptr, false);
    addCaption(box(172, 46, 163, 18), this, text(12), 0, 0, nullptr, false);

    outside_.menu = std::make_unique<ktMenu>(box(168, 65, 137, 17), this, kOutsideEdgeMenu, false, false, false);
    buildEdgeMenu(outside_.menu.get());
    outside_.menu->setFocusOnClick(true);
    // The menu must be stored in hole_ before it is filled. edgeMenuOf compares against
    // hole_.menu, so a menu not yet stored there would pass for the outside one, and filling it
    // would clear the submenus the outside menu shows.
    hole_.menu = std::make_unique<ktMenu>(box(168, 222, 137, 17), this, kHoleEdgeMenu, false, false, false);
    buildEdgeMenu(hole_.menu.get());
    hole_.menu->setFocusOnClick(true);
    hole_.menu->disable();

    sameProfileBox_ =
        std::make_unique<ktCheckbox>(box(185, 186, 117, 30), this, text(27), kSameProfileBox, true, false);
    sameMaterialBox_ =
        std::make_unique<ktCheckbox>(box(185, 238, 117, 30), this, text(29), kSameMaterialBox, true, false);
    sameScaleBox_ = std::make_unique<ktCheckbox>(box(185, 266, 117, 30), this, text(28), kSameScaleBox, true, false);
    frontBox_ = std::make_unique<ktCheckbox>(box(19, 343, 111, 15), this, text(30), kFrontBox, false, false);
    backBox_ = std::make_unique<ktCheckbox>(box(19, 358, 111, 15), this, text(31), kBackBox, false, false);
    outsideBox_ = std::make_unique<ktCheckbox>(box(19, 373, 111, 15), this, text(32), kOutsideBox, false, false);
    holeBox_ = std::make_unique<ktCheckbox>(box(19, 388, 111, 15), this, text(33), kHoleBox, false, false);

    addFill(box(6, 220, 150, 2), this, ktColor(kDarkRule));
    addFill(box(168, 163, 145, 2), this, ktColor(kLightRule));
    addFill(box(168, 332, 145, 2), this, ktColor(kDarkRule));
    addFill(box(6, 332, 150, 2), this, ktColor(kDarkRule));
    addFill(box(162, 29, 1, 377), this, ktColor(kLightRule));

    // Arguments after the id are the title's string id, the rectangle, the range, the starting
    // value, the decimals shown and the curved flag.
    auto slider = [this](int32_t id, int32_t title, const ktRect& r, double low, double high, double value,
                         int32_t decimals, bool curved) {
        auto s = std::make_unique<ktSlider>(text(title), r, this, id, low, high, value, decimals, 1, true, curved);
        s->setValue(value);
        return s;
    };
    outsideScaleSlider_ = slider(kOutsideScaleSlider, 16, box(169, 89, 142, 28), -100, 200, 100, 0, false);
    outsideScaleSlider_->setSnap(kScaleDetent);
    offsetSlider_ = slider(kOffsetSlider, 15, box(169, 125, 142, 28), -10, 10, 0, 1, false);
    holeScaleSlider_ = slider(kHoleScaleSlider, 17, box(169, 300, 142, 28), -100, 200, 100, 0, false);
    holeScaleSlider_->setSnap(kScaleDetent);
    // Stays disabled until loadFromObject finds a style whose hole scale does not follow the
    // outside scale.
    holeScaleSlider_->disable();
    depthSlider_ = slider(kDepthSlider, 18, box(169, 343, 142, 28), 0, 100, 20, 0, false);
    spikeSlider_ = slider(kSpikeSlider, 19, box(169, 378, 142, 28), 0, 110, 0, 0, false);
    // The limits reach 359, beyond the upper end of 110 given to the constructor.
    spikeSlider_->setLimits(0.0, kMaxSpikeAngle);
    spikeSlider_->disable();
    draftSlider_ = slider(kDraftSlider, 20, box(11, 252, 142, 28), 0.1, 10, 1.0, 2, true);
    // The limit of 0.01 lies below the range's lower end of 0.1, yet still keeps the step above 0.
    draftSlider_->setLowLimit(kMinFlatness);
    bestSlider_ = slider(kBestSlider, 21, box(11, 292, 142, 28), 0.1, 10, 0.1, 2, true);
    bestSlider_->setLowLimit(kMinFlatness);
}

ShapeTab::ShapeTab(ktWindow* parent, ObjectPanelMaker* panels, PageLinks* links)
    : ShapeTab(box(kLeft, kTop, kWidth, kHeight), parent, panels, links) {}

ShapeTab::~ShapeTab() {
    // The menus go before the submenus they show.
    outside_.menu.reset();
    hole_.menu.reset();
}

// Gives null for an id other than the four part boxes. handleEvent uses the result unchecked, so
// it may pass only those four.
ktCheckbox* ShapeTab::partBox(int32_t id) const {
    switch (id) {
    case kFrontBox:
        return frontBox_.get();
    case kBackBox:
        return backBox_.get();
    case kOutsideBox:
        return outsideBox_.get();
    case kHoleBox:
        return holeBox_.get();
    default:
        return nullptr;
    }
}

// Null for an id that is no slider. The sliderValue helper in handleEvent does not test for it, so
// a new slider case there needs its entry here as well.
ktSlider* ShapeTab::slider(int32_t id) const {
    switch (id) {
    case kOffsetSlider:
        return offsetSlider_.get();
    case kOutsideScaleSlider:
        return outsideScaleSlider_.get();
    case kHoleScaleSlider:
        return holeScaleSlider_.get();
    case kDepthSlider:
        return depthSlider_.get();
    case kSpikeSlider:
        return spikeSlider_.get();
    case kDraftSlider:
        return draftSlider_.get();
    case kBestSlider:
        return bestSlider_.get();
    default:
        return nullptr;
    }
}

// Whatever is not the hole menu counts as the outside one.
ShapeTab::EdgeMenu& ShapeTab::edgeMenuOf(ktMenu* menu) {
    return menu == hole_.menu.get() ? hole_ : outside_;
}

// Refills the menu from nothing, so it can be called again after the custom edges change. The
// selection is lost, and the caller has to show the profile name again.
ktMenu* ShapeTab::buildEdgeMenu(ktMenu* menu) {
    EdgeMenu& edge = edgeMenuOf(menu);
    // The items are removed before the submenus they show are destroyed.
    menu->removeAll();
    edge.submenus.clear();
    // Each submenu gets the id of its parent menu, the id by which handleEvent tells the outside
    // menu from the hole menu. The EdgeMenu owns the submenus; the menu only receives pointers.
    auto submenu = [&]() {
        edge.submenus.push_back(std::make_unique<ktMenu>(ktRect(), nullptr, menu->id(), false, false, true));
        return edge.submenus.back().get();
    };
    // Without custom edges the whole submenu is left out, the reload item included.
    if (SceneX* custom = customEdges(); custom != nullptr && custom->profileCount() > 0) {
        ktMenu* sub = submenu();
        sub->appendItem("Reload Custom Edges", kReloadCustomEdgesValue);
        sub->setStyleForValue(kReloadCustomEdgesValue, false, true, false);
        sub->appendItem("-", kCustomSeparatorValue);
        // The value is the profile's index plus 1, so custom edge 0 has value 1; chooseEdge
        // subtracts the 1 again.
        for (int32_t i = 0; i < custom->profileCount(); ++i) {
            Profile* p = custom->profile(i);
            if (isClass(p, "ProfileI")) {
                char name[SceneInterface::kNameBufferSize];
                // reloadCustomEdges builds names with the same function to match the scene's
                // profiles, so both places must keep using it.
                customEdgeName(static_cast<ProfileI*>(p), name);
                sub->appendItem(name, i + 1);
            } else {
                sub->appendItem(p != nullptr ? p->name() : "", i + 1);
            }
        }
        menu->appendSubmenu("Custom Edges", sub);
    }
    // Values run on through all groups without restarting, so each library item has its own value
    // within the menu.
    int32_t value = kFirstLibraryValue;
    const char* group = nullptr;
    ktMenu* sub = nullptr;
    for (const EdgeMenuEntry& entry : edgeMenuEntries()) {
        // A submenu is closed when the group name changes. With entries in groups A, A, B, submenu
        // A is appended on reaching B, still under the old name in group. Entries of one group
        // must stand together, or the group would appear twice.
        if (group == nullptr || std::strcmp(group, entry.group) != 0) {
            if (sub != nullptr && sub->itemCount() > 0) menu->appendSubmenu(group, sub);
            group = entry.group;
            sub = submenu();
        }
        sub->appendItem(entry.name, value++);
    }
    // The last group has no following entry to close it, so it is appended here.
    if (sub != nullptr && sub->itemCount() > 0) menu->appendSubmenu(group, sub);
    return menu;
}

// Selects the item of a library edge. A name the menu does not have, such as that of a custom
// edge, is shown as a label instead.
void ShapeTab::showProfileName(ktMenu& menu, const char* name) {
    const char* shown = menuNameOfProfile(name);
    if (shown[0] != '\0' && menuHasText(menu, shown)) {
        menu.selectItemByText(shown);
        // Clears the label that a custom edge shown earlier may have left.
        menu.setLabel("", true);
        return;
    }
    // A custom edge ("file.ai:layer") is shown by its layer when it has one longer than one character.
    std::string title = name != nullptr ? name : "";
    const size_t colon = title.find(':');
    // For "logo.ai:rim" the part after the colon has 11 - 7 - 1 = 3 characters, so "rim" is shown.
    // For "logo.ai:1" it has only 1, and the full name stays. The first colon decides.
    if (colon != std::string::npos && title.size() - colon - 1 > 1) title = title.substr(colon + 1);
    menu.setLabel(title.c_str(), true);
}

// Switches the hole menu and the hole scale slider too, regardless of tracking. After enabling,
// the caller must disable them again where they follow the outside; loadFromObject does so.
void ShapeTab::enableControls(bool on) {
    ktControl* controls[] = {outside_.menu.get(), hole_.menu.get(),          sameProfileBox_.get(),
                             sameScaleBox_.get(), sameMaterialBox_.get(),    frontBox_.get(),
                             backBox_.get(),      outsideBox_.get(),         holeBox_.get(),
                             offsetSlider_.get(), outsideScaleSlider_.get(), holeScaleSlider_.get(),
                             depthSlider_.get(),  spikeSlider_.get(),        draftSlider_.get(),
                             bestSlider_.get()};
    for (ktControl* c : controls) setEnabled(*c, on);
}

// The bits follow the order front, back, outside, hole, as in the shift in handleEvent. Without a
// selection state all four boxes are unchecked.
void ShapeTab::loadParts() {
    SelectionState* state = selection();
    const int32_t bits[] = {1, 2, 4, 8};
    ktCheckbox* boxes[] = {frontBox_.get(), backBox_.get(), outsideBox_.get(), holeBox_.get()};
    for (int32_t i = 0; i < 4; ++i) setChecked(*boxes[i], state != nullptr && state->partOn(bits[i]));
}

void ShapeTab::loadValues() {
    SelectionState* state = selection();
    if (state == nullptr) return;
    depthSlider_->setValue(state->shapeValue(kShapeDepth));
    outsideScaleSlider_->setValue(state->shapeValue(kShapePerimScale) * kPercent);
    holeScaleSlider_->setValue(state->shapeValue(kShapeHoleScale) * kPercent);
    draftSlider_->setValue(state->shapeValue(kShapeDraftFlatness));
    bestSlider_->setValue(state->shapeValue(kShapeBestFlatness));
    offsetSlider_->setValue(state->shapeValue(kShapeFrontFaceOffset));
    spikeSlider_->setValue(state->shapeValue(kShapeSpikeAngle));
}

// Tells three cases apart: an object without a style goes to the imported page, no object disables
// the controls, and an object with a style fills them. Pages are switched only between the shape
// and imported pages, so another open page stays in front.
void ShapeTab::loadFromObject() {
    SelectionState* state = selection();
    PageLinks& links = *links_;
    SceneMember* current = state != nullptr ? state->currentObject() : nullptr;
    ObjectXStyle* style = state != nullptr ? state->currentStyle() : nullptr;

    // The object is shown in the imported tab's statistics, and this tab's controls keep their
    // former contents.
    if (style == nullptr && current != nullptr) {
        if (links.objectAreaPage() == PageLinks::kShapePage) links.showObjectAreaPage(PageLinks::kImportedPage);
        if (ImportedObjectTab* imported = links.importedObjectTab()) imported->statsPanel()->showObject(current);
        return;
    }
    if (current == nullptr) {
        if (links.objectAreaPage() == PageLinks::kImportedPage) links.showObjectAreaPage(PageLinks::kShapePage);
        statsPanel_->showObject(nullptr);
        // The sub-panel stays visible and is only emptied of its profile.
        if (subPanel_ != nullptr) subPanel_->loadFromProfile(nullptr);
        enableControls(false);
        return;
    }
    // From here on both current and style are non-null, since the two branches above returned for
    // the other cases.
    if (links.objectAreaPage() == PageLinks::kImportedPage) links.showObjectAreaPage(PageLinks::kShapePage);
    statsPanel_->showObject(current);

    // The cast is valid only after the class test. For any other class, face stays null, which
    // selects the plain title and no sub-panel.
    Profile* face = isClass(current, "ObjectX") ? static_cast<ObjectX*>(current)->face() : nullptr;
    ObjectPanel* wanted = nullptr;
    if (isClass(face, "ProfileM")) {
        titleCaption_->setText(text(6));
        wanted = cyclePanel_.get();
    } else if (isClass(face, "ProfileT")) {
        titleCaption_->setText(text(7));
        wanted = textPanel_.get();
    } else {
        titleCaption_->setText(text(4));
    }
    // Hides the old panel before showing the new one, as both occupy the same place. With an
    // unchanged kind of face nothing is hidden or shown.
    if (wanted != subPanel_) {
        if (subPanel_ != nullptr) subPanel_->window().hide();
        if (wanted != nullptr) wanted->window().show();
        subPanel_ = wanted;
    }
    // Runs even when the panel stayed the same, because another object of the same kind brings
    // another face.
    if (subPanel_ != nullptr) subPanel_->loadFromProfile(face);

    // Must come before the tracking tests below, which disable the hole menu and the hole scale
    // again; in the other order this call would undo them.
    enableControls(true);
    loadParts();
    loadValues();
    showProfileName(*outside_.menu, style->perimRef().name());
    // While the profile is tracked the hole menu shows the outside profile's name, not the one
    // stored for the hole.
    showProfileName(*hole_.menu, style->trackProfile() != 0 ? style->perimRef().name() : style->holeRef().name());

    const bool trackProfile = style->trackProfile() != 0;
    setChecked(*sameProfileBox_, trackProfile);
    setEnabled(*hole_.menu, !trackProfile);
    const bool trackScale = style->trackXScale() != 0;
    setChecked(*sameScaleBox_, trackScale);
    setEnabled(*holeScaleSlider_, !trackScale);
    setChecked(*sameMaterialBox_, style->trackProperties() != 0);
    drawNow(false);
}

// Changes only what the hole menu shows; the style is not written. Without a current style the
// menu stays as it is.
void ShapeTab::showOutsideOnHoleMenu() {
    SelectionState* state = selection();
    ObjectXStyle* style = state != nullptr ? state->currentStyle() : nullptr;
    if (style == nullptr) return;
    // A custom edge is no library profile: its item carries the profile's own name.
    const char* name = style->perimRef().name();
    const char* menuName = menuNameOfProfile(name);
    hole_.menu->selectItemByText(menuName[0] != '\0' ? menuName : name);
    hole_.menu->setLabel("", true);
}

// Reads the outside scale from the selection, not from its slider, so a new value has to be stored
// before this call.
void ShapeTab::showHoleScaleFromOutside() {
    if (SelectionState* state = selection()) holeScaleSlider_->setValue(state->shapeValue(kShapePerimScale) * kPercent);
}

// Turns a menu value into a profile index with the custom edges first. With 3 custom edges, value
// 2 is custom edge 1, and an item naming library edge 5 gives 3 + 5 = 8.
void ShapeTab::chooseEdge(ktMenu& menu, int32_t value) {
    if (value == kReloadCustomEdgesValue) {
        reloadCustomEdges();
        return;
    }
    SelectionState* state = selection();
    int32_t index = -1;
    if (value >= kFirstLibraryValue) {
        char item[ktMenu::kTextEntrySize];
        if (menu.textOfValue(value, item)) {
            // The library edge is found by the item's text, not by its value, so the order of the
            // menu need not match that of the library.
            const int32_t k = edgeLibraryIndexOfMenuName(item);
            if (k >= 0) index = customEdgeCount() + k;
        }
    } else {
        index = value - 1;
    }
    // An index that names no profile (a separator, a missing name) changes nothing.
    if (index < 0 || state == nullptr) return;
    const bool hole = &menu == hole_.menu.get();
    state->applyEdgeProfile(hole, index);
    menu.setLabel("", true);
    // Follows applyEdgeProfile because the hole menu takes its name from the style's outside
    // profile, which must be the new one by then.
    if (!hole && sameProfileBox_->isChecked()) showOutsideOnHoleMenu();
}

// Writes the changed control into the selection. Without a selection state nothing is stored,
// though boxes and menus still switch each other on and off.
bool ShapeTab::handleEvent(ktEvent& e) {
    SelectionState* state = selection();
    auto sliderValue = [&](int32_t id) { return slider(id)->value(); };
    switch (e.id) {
    case kFrontBox:
    case kBackBox:
    case kOutsideBox:
    case kHoleBox:
        // Relies on the four ids being consecutive in the order front, back, outside, hole: the
        // hole box is 3 past the front box and gives 1 << 3 = 8, the bit loadParts reads.
        if (state != nullptr) state->setPart(1 << (e.id - kFrontBox), partBox(e.id)->isChecked());
        break;
    case kOffsetSlider:
        if (state != nullptr) state->setShapeValue(kShapeFrontFaceOffset, sliderValue(e.id));
        break;
    case kOutsideScaleSlider:
        // Per cent goes back to a fraction, so 150 is stored as 1.5. This precedes the mirror step
        // below, which reads the stored value.
        if (state != nullptr) state->setShapeValue(kShapePerimScale, sliderValue(e.id) / kPercent);
        if (sameScaleBox_->isChecked()) showHoleScaleFromOutside();
        break;
    case kHoleScaleSlider:
        if (state != nullptr) state->setShapeValue(kShapeHoleScale, sliderValue(e.id) / kPercent);
        break;
    case kDepthSlider:
        if (state != nullptr) state->setShapeValue(kShapeDepth, sliderValue(e.id));
        break;
    case kSpikeSlider:
        if (state != nullptr) state->setShapeValue(kShapeSpikeAngle, sliderValue(e.id));
        break;
    case kDraftSlider:
        if (state != nullptr) state->setShapeValue(kShapeDraftFlatness, sliderValue(e.id));
        break;
    case kBestSlider:
        if (state != nullptr) state->setShapeValue(kShapeBestFlatness, sliderValue(e.id));
        break;
    case kOutsideEdgeMenu:
        chooseEdge(*outside_.menu, e.value);
        break;
    case kHoleEdgeMenu:
        chooseEdge(*hole_.menu, e.value);
        break;
    case kSameProfileBox:
        // Track option 0 belongs to the profile box, 1 to the material box and 2 to the scale box.
        // Checking this box also makes the material box available and applies its present state.
        if (sameProfileBox_->isChecked()) {
            if (state != nullptr) state->setTrackOption(0, true);
            showOutsideOnHoleMenu();
            hole_.menu->disable();
            sameMaterialBox_->enable();
            if (state != nullptr) state->setTrackOption(1, sameMaterialBox_->isChecked(), false);
        } else {
            hole_.menu->enable();
            if (state != nullptr) state->setTrackOption(0, false);
            // The material can follow only while the profile does, so releasing the profile also
            // clears, disables and switches off the material option.
            setChecked(*sameMaterialBox_, false);
            sameMaterialBox_->disable();
            if (state != nullptr) state->setTrackOption(1, false, false);
        }
        break;
    case kSameScaleBox:
        // The slider shows the outside scale before it is disabled, so the greyed control displays
        // the value being followed.
        if (sameScaleBox_->isChecked()) {
            if (state != nullptr) state->setTrackOption(2, true);
            showHoleScaleFromOutside();
            holeScaleSlider_->disable();
        } else {
            holeScaleSlider_->enable();
            if (state != nullptr) state->setTrackOption(2, false);
        }
        break;
    case kSameMaterialBox:
        if (state != nullptr) state->setTrackOption(1, sameMaterialBox_->isChecked());
        break;
    default:
        break;
    }
    // Reached after every event, including ids not handled above.
    links_->requestViewerRedraw();
    return false;
}

// Reads the custom edges anew, rebuilds both menus, copies the new shapes into the scene's
// profiles of the same name, and finally restores the names shown on the menus.
void ShapeTab::reloadCustomEdges() {
    QuendPreferences* prefs = currentPreferences();
    // Edges that could not be read are left out of the menu built next.
    if (prefs != nullptr) (void)prefs->loadCustomEdges();
    // Both menus need this, because their custom items hold positions in the custom scene, which
    // the reload may have changed.
    buildEdgeMenu(outside_.menu.get());
    buildEdgeMenu(hole_.menu.get());
    SelectionState* state = selection();
    SceneX* scene = state != nullptr ? state->scene() : nullptr;
    SceneX* custom = customEdges();
    if (scene != nullptr && custom != nullptr && custom->profileCount() > 0) {
        // The scene has its own profile objects. A match is overwritten in place, so whatever
        // points to it keeps the same object with new contents; a profile whose name is no longer
        // found keeps its old shape.
        for (int32_t i = 0; i < scene->profileCount(); ++i) {
            Profile* used = scene->profile(i);
            if (!isClass(used, "ProfileI")) continue;
            for (int32_t k = 0; k < custom->profileCount(); ++k) {
                Profile* source = custom->profile(k);
                if (!isClass(source, "ProfileI")) continue;
                char name[SceneInterface::kNameBufferSize];
                customEdgeName(static_cast<ProfileI*>(source), name);
                if (std::strcmp(name, used->name()) != 0) continue;
                static_cast<ProfileI*>(used)->assign(*static_cast<ProfileI*>(source));
                used->touch();
                // With duplicate names among the custom edges, the first one is used.
                break;
            }
        }
    }
    ObjectXStyle* style = state != nullptr ? state->currentStyle() : nullptr;
    if (style == nullptr) return;
    // The rebuilt menus have lost their selection: they show the style's profiles again.
    showProfileName(*outside_.menu, style->perimRef().name());
    Profile* outside = style->perimProfile();
    if (isClass(outside, "ProfileI")) static_cast<ProfileI*>(outside)->fixCurveEnds();
    showProfileName(*hole_.menu, style->trackProfile() != 0 ? style->perimRef().name() : style->holeRef().name());
    Profile* holeProfile = style->holeProfile();
    // Skips a hole that follows the outside or uses the same profile object, so one profile is not
    // treated twice.
    if (style->trackProfile() == 0 && holeProfile != outside && isClass(holeProfile, "ProfileI"))
        static_cast<ProfileI*>(holeProfile)->fixCurveEnds();
}

} // namespace qx
