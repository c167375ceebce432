/*
 * Runs the page that lists the object style bin in rows, each with a description and a marker for
 * a style whose picture is out of date. The base class drives the rows and asks this class for the
 * bin, the descriptions and the row extras. Menu commands go through doBinCommand to the bin's
 * manager, to the selection for applying and removing styles, or to the library functions. Nothing
 * here keeps the manager: it is looked up on each call, and without one the commands do nothing.
 */
#include "bins/pages/ObjectStylesTab.h"

#include "bins/QuendObjectStyle.h"
#include "bins/QuendObjectStyleManager.h"
#include "bins/StyleBin.h"
#include "bins/StylePictures.h"
#include "bins/StyleTexts.h"
#include "bins/SwatchDock.h"
#include "bins/pages/PageHelpers.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/window/ModalLoop.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/ports/UiServices.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/selection/SelectionState.h"
#include "setup/strings/UIStrings.h"
#include "setup/viewer/ViewerController.h"

#include <memory>
#include <vector>

namespace qx {

namespace {

// The description field runs from 17 below the row's top to 81.
constexpr int32_t kDescriptionTop = 17, kDescriptionBottom = 81;
// The marker inside its dock, centred at the dock's foot.
constexpr int32_t kMarkerLeft = 41, kMarkerTop = 58, kMarkerRight = 88, kMarkerBottom = 76;
// The alert's results for its first two buttons, "Yes" and "No"; loadLibrary treats any other
// result as a cancel.
enum KeepAnswer : int32_t { kYes = 1, kNo = 2 };

// Null for a null item and for one that is not an object style, so callers test the result once
// for both cases.
QuendObjectStyle* swatchOf(QuendBinItem* item) {
    return dynamic_cast<QuendObjectStyle*>(item);
}

} // namespace

// build() is called in this constructor's body because virtual calls reach this class's overrides
// only from here on; from the base constructor they would not.
ObjectStylesTab::ObjectStylesTab(const ktRect& rect, ktWindow* parent)
    : StyleRowsTab(rect, parent, kScrollBarId, SwatchDock::kObjectStyleKind, kDescriptionTop, kDescriptionBottom),
      application_(&currentApplication()) {
    build();
    if (StylePages* pages = stylePageSlots(application_)) pages->objectStyles = this;
}

ObjectStylesTab::~ObjectStylesTab() {
    StylePages* pages = stylePageSlots(application_);
    if (pages != nullptr && pages->objectStyles == this) pages->objectStyles = nullptr;
    // The markers are children of the docks: they go first.
    for (auto& m : markers_) m.reset();
}

// The marker is a child of the row's dock, so the dock must already exist. Its id is the first
// marker id plus the row, which onRowExtra subtracts again to find the row. It starts hidden until
// showRowExtras finds a style that needs an update.
void ObjectStylesTab::buildRow(int32_t row) {
    auto marker = std::make_unique<ktPictureButton>(ktRect(kMarkerLeft, kMarkerTop, kMarkerRight, kMarkerBottom),
                                                    dock(row), kFirstMarkerId + row, 0);
    marker->setNormalPicture(kMarkerPicture);
    marker->setPressedPicture(kMarkerPressedPicture);
    marker->hide();
    markers_[static_cast<size_t>(row)] = std::move(marker);
}

ktPictureButton* ObjectStylesTab::marker(int32_t row) const {
    return row >= 0 && row < kRows ? markers_[static_cast<size_t>(row)].get() : nullptr;
}

StyleBin* ObjectStylesTab::bin() const {
    QuendObjectStyleManager* manager = currentObjectStyleManager();
    return manager != nullptr ? &manager->bin() : nullptr;
}

std::string ObjectStylesTab::descriptionOf(QuendBinItem* swatch) const {
    QuendObjectStyle* s = swatchOf(swatch);
    return s != nullptr ? s->description() : std::string();
}

void ObjectStylesTab::setDescriptionOf(QuendBinItem* swatch, const std::string& text) {
    if (QuendObjectStyle* s = swatchOf(swatch)) s->setDescription(text);
}

void ObjectStylesTab::showRowExtras(int32_t row, QuendBinItem* swatch) {
    ktPictureButton* m = marker(row);
    if (m == nullptr) return;
    QuendObjectStyle* s = swatchOf(swatch);
    if (s != nullptr && s->needsUpdate())
        m->show();
    else
        m->hide();
}

// Does nothing for a swatch that has no row on the page, for which rowOf gives a negative number.
void ObjectStylesTab::updateMarker(QuendBinItem* swatch) {
    const int32_t row = rowOf(swatch);
    if (row < 0) return;
    showRowExtras(row, swatch);
    dock(row)->paintNow();
}

// The result tells whether the id belongs to a marker, not whether a picture was made: a marker on
// an empty row still returns true, and only an id outside the rows returns false.
bool ObjectStylesTab::onRowExtra(int32_t id) {
    const int32_t row = id - kFirstMarkerId;
    if (row < 0 || row >= kRows) return false;
    QuendObjectStyle* s = swatchOf(dock(row)->item());
    StyleBin* b = bin();
    if (s == nullptr || b == nullptr) return true;
    b->clickSelect(s, false);
    // The picture is made anew at the size the dock shows it.
    (void)s->renderAnew(styletext::kPictureWidth, styletext::kPictureHeight);
    // Cleared before the row is updated, because showRowExtras decides from this flag whether the
    // marker is visible.
    s->setNeedsUpdate(false);
    updateRow(s);
    redrawWells();
    return true;
}

void ObjectStylesTab::doBinCommand(ktEvent& e) {
    doBinCommand(e.value);
}

void ObjectStylesTab::doBinCommand(int32_t item) {
    QuendObjectStyleManager* manager = currentObjectStyleManager();
    if (manager == nullptr) return;
    StyleBin& b = manager->bin();
    SelectionState* selection = styleSelection();
    switch (item) {
    // Needs both a scene and a current style in the selection; with either one absent, no swatch
    // is filed.
    case kSaveItem: {
        SceneX* scene = pageScene();
        ObjectXStyle* style = selection != nullptr ? selection->currentStyle() : nullptr;
        if (style == nullptr || scene == nullptr) return;
        fileNewSwatch(b, std::make_unique<QuendObjectStyle>(scene, style, CopyMode::kReuse));
        return;
    }
    case kApplyItem:
        // Applies a single style: the first swatch in bin order whose state is exactly kSelected.
        // Swatches that were added to the selection are passed over, and the command ends after
        // that one attempt. The selection and the viewer are updated only if the manager reports
        // success.
        for (int32_t i = 0; i < b.count(); ++i) {
            if (b.item(i)->selectionState() != QuendBinItem::kSelected) continue;
            if (manager->applyToSelected(swatchOf(b.item(i)))) {
                if (selection != nullptr) selection->update();
                if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
            }
            return;
        }
        return;
    case kRemoveItem:
        if (selection != nullptr) selection->removeObjectStyle();
        return;
    case kDuplicateItem: {
        // A copy the bin refuses is not made.
        for (QuendBinItem* s : selectedSwatches(b)) (void)manager->addCopy(swatchOf(s), true);
        refreshRows(true);
        return;
    }
    case kSelectUnusedItem:
        manager->selectAllUnused();
        redrawWells();
        return;
    case kDeleteItem:
        manager->deleteItems(true);
        return;
    case kLoadItem:
    case kAppendItem:
        loadLibrary(item == kLoadItem);
        return;
    case kSaveBinItem:
        saveBin();
        return;
    case kClearBinItem:
        manager->deleteItems(false);
        refreshRows(true);
        return;
    default:
        return;
    }
}

// Removes unused swatches by selecting them and then deleting the selection, so the two manager
// calls must stay in this order and the user's own selection is lost.
void ObjectStylesTab::keepOnlyUsed() {
    QuendObjectStyleManager* manager = currentObjectStyleManager();
    if (manager == nullptr) return;
    manager->selectAllUnused();
    manager->deleteItems(true);
    StyleBin& b = manager->bin();
    // The kept swatches close up from the top, in the order of their rows.
    std::vector<QuendBinItem*> placed;
    for (int32_t row = 0; row < b.rows(); ++row)
        if (QuendBinItem* s = b.itemAt(row, 0)) placed.push_back(s);
    // Swatches left in rows 0, 3 and 5 move to rows 0, 1 and 2.
    for (size_t i = 0; i < placed.size(); ++i) placed[i]->setBinPosition(static_cast<int32_t>(i), 0);
    // The row count is taken after the moves, since it depends on the swatches' final positions.
    b.updateRowCount();
}

// Loads a library in place of the bin's swatches or, when replace is false, in addition to them.
// The question about keeping used swatches comes up only when replacing a bin that is not empty.
void ObjectStylesTab::loadLibrary(bool replace) {
    QuendObjectStyleManager* manager = currentObjectStyleManager();
    if (manager == nullptr) return;
    bool keepUsed = false;
    if (replace && manager->bin().count() > 0) {
        const char* text = uiString(kKeepUsedPrompt);
        const int32_t answer = showAlert(topWindow(), text != nullptr ? text : "", "Yes", "No", "Cancel", 0);
        // Leaving here, before the file dialog, keeps the bin untouched.
        if (answer != kYes && answer != kNo) return;
        keepUsed = answer == kYes;
    }
    char path[UiServices::kPathSize] = {};
    if (!uiServices().openDialog(kLibraryFiles, kOpenPrompt, path)) return;
    DiskFile file(path);
    if (file.openRead() != 0) return;
    // The unused swatches go, and the used ones close up, only once the library was read whole: a bad file
    // leaves the bin as it was.
    const int32_t result =
        keepUsed ? manager->loadLibrary(file, false, [this] { keepOnlyUsed(); }) : manager->loadLibrary(file, replace);
    file.close();
    if (result != 0) uiServices().showMessageBox(kUnreadableLibrary);
    refreshRows(true);
}

void ObjectStylesTab::saveBin() {
    saveBinLibrary(currentObjectStyleManager(), kLibraryFiles, kSavePrompt, kUnsavedLibrary);
}

} // namespace qx
