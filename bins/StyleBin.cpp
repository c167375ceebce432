/*
 * Keeps swatches in one owning list, with the grid existing only as the row and column each swatch
 * carries, so cell and name lookups are linear scans. Placing looks up the name, settles the cell,
 * adopts the swatch if needed and recounts the rows, which the free-cell search relies on. Taking
 * or deleting swatches leaves the row count unchanged until updateRowCount or setRows runs.
 */
#include "bins/StyleBin.h"

#include "bins/QuendBinItem.h"
#include "bins/QuendMaterialStyle.h"
#include "scene/core/Registry.h"

#include <algorithm>
#include <cstring>

namespace qx {

StyleBin::StyleBin(int32_t columns) : columns_(columns) {}

StyleBin::~StyleBin() {
    deleteAll();
}

bool StyleBin::contains(const QuendBinItem* swatch) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == swatch; });
}

bool StyleBin::placeItem(QuendBinItem* swatch, int32_t row, int32_t column) {
    if (swatch == nullptr) return false;
    QuendBinItem* twin = findByName(swatch->name());
    if (row >= 0 && column >= 0) {
        // The displaced swatch stays in the list unplaced. If it is the very swatch being placed,
        // it gets its cell back below.
        if (QuendBinItem* occupant = itemAt(row, column)) occupant->setBinPosition(-1, -1);
    }
    if (row == -2 || column == -2) {
        // A swatch already placed under this name finds itself as twin and so keeps its cell.
        if (twin == nullptr || !twin->isPlaced()) {
            firstFreeCell(row, column);
        } else {
            row = twin->row();
            column = twin->column();
        }
    }
    bool inList = true;
    if (twin == nullptr) {
        // The list takes ownership here; a swatch listed twice would be deleted twice.
        if (!contains(swatch)) items_.emplace_back(swatch);
    } else if (twin != swatch) {
        // One swatch per name: the existing one now stands for the new swatch's thing.
        NameRef name(*swatch->nameRef());
        twin->setName(name, nullptr);
        // True only if the swatch was listed earlier, since append lets names repeat.
        inList = contains(swatch);
    }
    swatch->setBinPosition(row, column);
    updateRowCount();
    return inList;
}

void StyleBin::append(std::unique_ptr<QuendBinItem> swatch) {
    if (swatch && !contains(swatch.get())) items_.push_back(std::move(swatch));
}

// Gaps are filled row by row before the grid grows: with five columns and two full rows the answer
// is (2, 0), a row that counts only once a swatch is placed there.
void StyleBin::firstFreeCell(int32_t& row, int32_t& column) const {
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            if (itemAt(r, c) == nullptr) {
                row = r;
                column = c;
                return;
            }
        }
    }
    row = rows_;
    column = 0;
}

// Asking for (-1, -1) would match the first unplaced swatch, so placeItem checks for negative
// coordinates first.
QuendBinItem* StyleBin::itemAt(int32_t row, int32_t column) const {
    for (const auto& p : items_)
        if (p->row() == row && p->column() == column) return p.get();
    return nullptr;
}

QuendBinItem* StyleBin::findByName(const NameRef& name) const {
    return findByName(name.name());
}

QuendBinItem* StyleBin::findByName(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& p : items_)
        if (std::strcmp(p->name(), name) == 0) return p.get();
    return nullptr;
}

void StyleBin::removeItem(QuendBinItem* swatch) {
    std::unique_ptr<QuendBinItem> gone = takeItem(swatch);
}

std::unique_ptr<QuendBinItem> StyleBin::takeItem(QuendBinItem* swatch) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == swatch; });
    if (it == items_.end()) return nullptr;
    // The count is kept by hand, so a selected swatch must leave it together with the list.
    if (swatch->selectionState() != QuendBinItem::kNotSelected) --selectedCount_;
    std::unique_ptr<QuendBinItem> taken = std::move(*it);
    items_.erase(it);
    items_.shrink_to_fit();
    return taken;
}

void StyleBin::deleteAll() {
    // Swatches go from the last to the first, each while the list still holds the others.
    while (!items_.empty()) {
        std::unique_ptr<QuendBinItem> last = std::move(items_.back());
        items_.pop_back();
    }
    items_.shrink_to_fit();
}

void StyleBin::deselectAll() {
    for (const auto& p : items_) p->deselect();
    selectedCount_ = 0;
}

void StyleBin::clickSelect(QuendBinItem* swatch, bool modifier) {
    if (!modifier) {
        deselectAll();
        if (swatch != nullptr) {
            swatch->select();
            selectedCount_ = 1;
        }
        return;
    }
    if (swatch == nullptr) return;
    if (swatch->selectionState() == QuendBinItem::kNotSelected) {
        // The first swatch picked is selected the plain way, later ones join through
        // addToSelection.
        if (selectedCount_ == 0)
            swatch->select();
        else
            swatch->addToSelection();
        ++selectedCount_;
    } else {
        swatch->deselect();
        --selectedCount_;
    }
}

QuendMaterialStyle* StyleBin::addCopy(QuendMaterialStyle* swatch, bool place) {
    if (swatch == nullptr || swatch->owner() == nullptr || swatch->material() == nullptr) return nullptr;
    auto* copy = new QuendMaterialStyle(swatch->owner(), *swatch, swatch->name(), CopyMode::kCopyAnew);
    const int32_t cell = place ? -2 : -1;
    if (placeItem(copy, cell, cell)) return copy;
    // Another swatch of the copy's name took its part; it names the same material, which keeps its protection.
    auto* twin = dynamic_cast<QuendMaterialStyle*>(findByName(copy->name()));
    copy->setName(NameRef(globalNameRegistry(), "unnamed", nullptr), nullptr);
    delete copy;
    return twin;
}

void StyleBin::updateRowCount() {
    // Unplaced swatches have row -1, so rows -1, 0 and 3 give 4, and a bin with nothing placed
    // gives 0.
    int32_t greatest = -1;
    for (const auto& p : items_) greatest = std::max(greatest, p->row());
    rows_ = greatest + 1;
}

} // namespace qx
