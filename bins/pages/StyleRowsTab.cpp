#include "bins/pages/StyleRowsTab.h"

#include "bins/QuendBinItem.h"
#include "bins/StyleBin.h"
#include "bins/SwatchDock.h"
#include "bins/pages/PageHelpers.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktScrollbar.h"
#include "platform/win32/Win32.h"
#include "scene/core/Registry.h"

#include <algorithm>

namespace qx {

namespace {

constexpr int32_t kFieldLeft = 126;
constexpr int32_t kFieldRight = 300;
constexpr int32_t kNameHeight = 18;
constexpr int32_t kScrollLeft = 300;
constexpr int32_t kScrollRight = 316;
constexpr int32_t kScrollBottom = 415;
// Parts of a row by their id offset from the tab's base id.
constexpr int32_t kDockPart = 10, kNamePart = 20, kDescriptionPart = 30;

} // namespace

StyleRowsTab::StyleRowsTab(const ktRect& rect, ktWindow* parent, int32_t baseId, int32_t dockKind,
                           int32_t descriptionTop, int32_t descriptionBottom)
    : QuendTabBase(rect, parent), baseId_(baseId), dockKind_(dockKind), descriptionTop_(descriptionTop),
      descriptionBottom_(descriptionBottom) {}

void StyleRowsTab::build() {
    create();
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t top = kRowHeight * i;
        const size_t k = static_cast<size_t>(i);
        names_[k] = std::make_unique<ktEditField>(ktRect(kFieldLeft, top, kFieldRight, top + kNameHeight), this,
                                                  baseId_ + kNamePart + i, false, false, false, false, 0);
        descriptions_[k] = std::make_unique<ktEditField>(
            ktRect(kFieldLeft, top + descriptionTop_, kFieldRight, top + descriptionBottom_), this,
            baseId_ + kDescriptionPart + i, false, true, false, false, 0);
        docks_[k] = std::make_unique<SwatchDock>(ktRect(4, top, 4 + kDockWidth, top + kRowHeight), this,
                                                 baseId_ + kDockPart + i, dockKind_, true, false);
        docks_[k]->setCell(i, 0);
        buildRow(i);
    }
    scrollBar_ = std::make_unique<ktScrollbar>(ktRect(kScrollLeft, 0, kScrollRight, kScrollBottom), this, baseId_, true,
                                               0, 0, 0);
    refreshRows(true);
}

StyleRowsTab::~StyleRowsTab() {
    for (auto& d : docks_)
        if (d) d->setItem(nullptr, false);
}

SwatchDock* StyleRowsTab::dock(int32_t row) const {
    return row >= 0 && row < kRows ? docks_[static_cast<size_t>(row)].get() : nullptr;
}

ktEditField* StyleRowsTab::nameField(int32_t row) const {
    return row >= 0 && row < kRows ? names_[static_cast<size_t>(row)].get() : nullptr;
}

ktEditField* StyleRowsTab::descriptionField(int32_t row) const {
    return row >= 0 && row < kRows ? descriptions_[static_cast<size_t>(row)].get() : nullptr;
}

int32_t StyleRowsTab::scrollRow() const {
    return scrollBar_ ? scrollBar_->position() : 0;
}

int32_t StyleRowsTab::rowOf(const QuendBinItem* swatch) const {
    if (swatch == nullptr) return -1;
    for (int32_t i = 0; i < kRows; ++i)
        if (docks_[static_cast<size_t>(i)] && docks_[static_cast<size_t>(i)]->item() == swatch) return i;
    return -1;
}

std::string StyleRowsTab::fieldText(ktEditField* field) {
    // Room for the longest text a style keeps and a little more, so a longer one is seen as longer.
    char text[Registry::kMaxNameLength + 2] = {};
    win32::GetWindowTextA(field->handle(), text, sizeof text);
    return text;
}

void StyleRowsTab::refreshRows(bool redraw) {
    StyleBin* b = bin();
    if (b == nullptr || !scrollBar_) return;
    b->updateRowCount();
    scrollBar_->setMinimum(0);
    scrollBar_->setMaximum(std::max(b->rows() - (kRows - 1), 0));
    scrollBar_->setPageStep(kScrollPage);
    const int32_t first = scrollBar_->position();
    filling_ = true;
    for (int32_t i = 0; i < kRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        QuendBinItem* swatch = b->itemAt(first + i, 0);
        docks_[k]->setItem(swatch, redraw);
        names_[k]->setText(swatch != nullptr ? swatch->name() : "");
        descriptions_[k]->setText(swatch != nullptr ? descriptionOf(swatch).c_str() : "");
        nameEdited_[k] = false;
        descriptionEdited_[k] = false;
        showRowExtras(i, swatch);
    }
    filling_ = false;
}

void StyleRowsTab::fileNewSwatch(StyleBin& b, std::unique_ptr<QuendBinItem> swatch) {
    QuendBinItem* made = swatch.get();
    if (!b.placeItem(made, -2, -2)) return;
    (void)swatch.release(); // the bin holds the swatch from here on
    b.updateRowCount();
    b.clickSelect(made, false);
    refreshRows(true);
}

void StyleRowsTab::redrawWells() {
    for (auto& d : docks_) d->paintNow();
}

bool StyleRowsTab::onMouseDown(ktEvent&) {
    if (StyleBin* b = bin()) b->deselectAll();
    redrawWells();
    return false;
}

void StyleRowsTab::onScroll(ktEvent& e) {
    scrollBar_->setPosition(binScrollPosition(*scrollBar_, e, kScrollPage));
    refreshRows(true);
}

bool StyleRowsTab::onCommand(ktEvent& e) {
    const int32_t offset = e.id - baseId_;
    if (offset == 0) {
        onScroll(e);
        return false;
    }
    for (int32_t part : {kDockPart, kNamePart, kDescriptionPart}) {
        if (offset >= part && offset < part + kRows) {
            onRowEvent(part, offset - part, e);
            return false;
        }
    }
    (void)onRowExtra(e.id); // the event goes no further whether a page took it or not
    return false;
}

void StyleRowsTab::onRowEvent(int32_t part, int32_t row, ktEvent& e) {
    // The fields' own notices of the texts a refresh shows are no user's edits.
    if (filling_ && part != kDockPart) return;
    StyleBin* b = bin();
    if (b == nullptr) return;
    const size_t k = static_cast<size_t>(row);
    QuendBinItem* swatch = docks_[k]->item();
    if (part != kDockPart && e.value != 0) {
        // A field that lost the focus without an edit: no click of the user's on its row.
        const bool edited = part == kNamePart ? nameEdited_[k] : descriptionEdited_[k];
        if (!edited) return;
    }
    if (swatch == nullptr) {
        b->deselectAll();
        if (part == kDockPart) redrawWells();
        return;
    }
    if (part == kDockPart) {
        b->clickSelect(swatch, e.shift);
        redrawWells();
        return;
    }
    // In a field, Shift types capitals: every notice selects the row alone, as a plain click would.
    if (swatch->selectionState() != QuendBinItem::kSelected || b->selectedCount() != 1) {
        b->clickSelect(swatch, false);
        redrawWells();
    }
    bool& edited = part == kNamePart ? nameEdited_[k] : descriptionEdited_[k];
    if (e.value == 0) {
        edited = true;
        return;
    }
    if (e.value != 1 || !edited) return;
    edited = false;
    if (part == kNamePart) {
        const std::string typed = fieldText(names_[k].get());
        if (typed.empty() || typed == swatch->name()) return;
        // A refused name stays in the field until the next refresh shows the style's own again.
        (void)swatch->rename(typed.c_str());
        return;
    }
    const std::string typed = fieldText(descriptions_[k].get());
    // An emptied field keeps the old description.
    if (typed.empty() || typed == descriptionOf(swatch)) return;
    setDescriptionOf(swatch, typed);
}

} // namespace qx
