// StyleBin: the grid behind each bin. It lists the swatches a bin manager owns, in the order they were added; each
// is placed in a cell (row, column) or kept unplaced at (-1, -1) (in the bin, but not shown). It counts the rows in
// use and the selected swatches; the tabs show a window of it through swatch docks.
//
//     StyleBin bin(5);                             // the material and light bins have five columns
//     bin.placeItem(swatch, -2, -2);               // the first free cell; the bin adopts swatch when it adds it
//     bin.clickSelect(bin.itemAt(0, 1), shift);   // states 1 and 2
//
// The bin owns its swatches and deletes them when they are removed or the bin is emptied. A bin keeps one swatch
// per name: placing a swatch whose name another swatch of the list holds points that one at the new name instead.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class NameRef;
class QuendBinItem;
class QuendMaterialStyle;

class StyleBin {
public:
    static constexpr int32_t kMaterialColumns = 5;
    static constexpr int32_t kLightColumns = 5;
    static constexpr int32_t kObjectStyleColumns = 1;
    static constexpr int32_t kLightingStyleColumns = 1;

    explicit StyleBin(int32_t columns);
    ~StyleBin();
    StyleBin(const StyleBin&) = delete;
    StyleBin& operator=(const StyleBin&) = delete;

    int32_t count() const { return static_cast<int32_t>(items_.size()); }
    QuendBinItem* item(int32_t i) const {
        return i >= 0 && i < count() ? items_[static_cast<size_t>(i)].get() : nullptr;
    }
    bool contains(const QuendBinItem* swatch) const;
    int32_t rows() const { return rows_; }
    void setRows(int32_t rows) { rows_ = rows; }
    int32_t columns() const { return columns_; }
    int32_t selectedCount() const { return selectedCount_; }
    void setSelectedCount(int32_t n) { selectedCount_ = n; }

    // Files swatch at (row, column): (-1, -1) unplaced, -2 in either coordinate the first free cell (or the cell of
    // a placed swatch of the same name). Answers whether swatch is in the list afterwards; when it is not (another
    // swatch of its name took its part), the caller keeps it.
    bool placeItem(QuendBinItem* swatch, int32_t row, int32_t column);
    // Appends an unplaced swatch without the one-per-name rule (the material manager's own filing).
    void append(std::unique_ptr<QuendBinItem> swatch);
    void firstFreeCell(int32_t& row, int32_t& column) const;
    QuendBinItem* itemAt(int32_t row, int32_t column) const;
    // The first swatch whose name text equals the handle's (or the text), byte for byte.
    QuendBinItem* findByName(const NameRef& name) const;
    QuendBinItem* findByName(const char* name) const;
    // Deletes swatch when it is in the list; the others keep their order.
    void removeItem(QuendBinItem* swatch);
    // Takes swatch out of the list without deleting it; null when it is not in the list.
    std::unique_ptr<QuendBinItem> takeItem(QuendBinItem* swatch);
    // Deletes every swatch; rows and the selected count are the caller's to reset.
    void deleteAll();
    void deselectAll();
    // A plain click selects swatch alone (or nothing); with the modifier it toggles swatch.
    void clickSelect(QuendBinItem* swatch, bool modifier);
    void updateRowCount();

    // The material bin's copy: a new swatch copied from swatch in its owner scene under its name (its material gets
    // a free name), filed at the first free cell when place is set, else unplaced. Answers the copy, which the bin
    // owns, or the swatch of its name that took its part.
    QuendMaterialStyle* addCopy(QuendMaterialStyle* swatch, bool place);

private:
    std::vector<std::unique_ptr<QuendBinItem>> items_;
    int32_t rows_ = 0;
    int32_t columns_;
    int32_t selectedCount_ = 0;
};

} // namespace qx
