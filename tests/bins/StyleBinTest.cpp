// The bin grid: placement (occupants unplaced, one swatch per name, -2 as the first free cell), the free-cell scan,
// click selection and removal.
#include "bins/StyleBin.h"

#include "tests/bins/BinFixtures.h"
#include "tests/support/EachCase.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace qx {
namespace {

using test::CountingSwatch;

// The pointer is raw because tests hand the swatch to a bin. One that the bin refuses stays with
// the test, which then has to free it.
CountingSwatch* swatch(const char* name) {
    auto* s = new CountingSwatch();
    s->setName(NameRef(globalNameRegistry(), name), nullptr);
    return s;
}

// Row comes first, as in placeItem.
std::pair<int32_t, int32_t> cellOf(const QuendBinItem* s) {
    return {s->row(), s->column()};
}

TEST(StyleBin, PlacingUnplacesTheOccupantAndKeepsTheRowCount) {
    StyleBin bin(StyleBin::kMaterialColumns);
    CountingSwatch* a = swatch("a");
    CountingSwatch* b = swatch("b");
    EXPECT_TRUE(bin.placeItem(a, 0, 1));
    // The cell is taken, so a gives way: it loses its position but stays in the list, which keeps
    // the count at 2.
    EXPECT_TRUE(bin.placeItem(b, 0, 1));
    EXPECT_EQ(cellOf(a), std::make_pair(-1, -1));
    EXPECT_EQ(cellOf(b), std::make_pair(0, 1));
    // The row count is the highest used row plus one, here 0 + 1.
    EXPECT_EQ(bin.rows(), 1);
    EXPECT_EQ(bin.count(), 2);
    // Unplaced: appended, rows unchanged.
    CountingSwatch* c = swatch("c");
    bin.placeItem(c, -1, -1);
    EXPECT_EQ(bin.count(), 3);
    EXPECT_EQ(bin.rows(), 1);
    EXPECT_EQ(cellOf(c), std::make_pair(-1, -1));
}

TEST(StyleBin, MinusTwoFillsFreeCellsRowByRow) {
    StyleBin bin(StyleBin::kMaterialColumns);
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const char* n : names) {
        CountingSwatch* s = swatch(n);
        bin.placeItem(s, -2, -2);
        cells.push_back(cellOf(s));
    }
    // A material bin is five cells wide, so the sixth swatch wraps to the start of row 1 and
    // brings the row count to 2.
    const std::vector<std::pair<int32_t, int32_t>> want = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}};
    EXPECT_EQ(cells, want);
    EXPECT_EQ(bin.rows(), 2);
}

TEST(StyleBin, SwatchAlreadyListedAndUnplacedTakesTheFirstFreeCellWithoutBeingAddedAgain) {
    StyleBin bin(StyleBin::kMaterialColumns);
    CountingSwatch* a = swatch("a");
    bin.placeItem(a, 0, 0);
    CountingSwatch* b = swatch("b");
    bin.placeItem(b, -1, -1);
    // Being listed already, b just receives a cell, (0, 1) next to a. A second entry in the list
    // would raise the count to 3.
    EXPECT_TRUE(bin.placeItem(b, -2, -2));
    EXPECT_EQ(cellOf(b), std::make_pair(0, 1));
    EXPECT_EQ(bin.count(), 2);
}

TEST(StyleBin, OneSwatchPerNameThePlacedTwinKeepsItsCell) {
    StyleBin bin(StyleBin::kMaterialColumns);
    CountingSwatch* first = swatch("gold");
    bin.placeItem(first, 1, 3);
    // Kept in a unique_ptr because the bin refuses this swatch and so does not take it over.
    auto second = std::unique_ptr<CountingSwatch>(swatch("gold"));
    EXPECT_FALSE(bin.placeItem(second.get(), -2, -2));
    EXPECT_EQ(bin.count(), 1);
    EXPECT_EQ(cellOf(first), std::make_pair(1, 3));
    // Even the refused swatch is given its twin's cell, so a caller can read from it where the
    // name already sits.
    EXPECT_EQ(cellOf(second.get()), std::make_pair(1, 3));
    EXPECT_EQ(bin.findByName("gold"), first);
}

TEST(StyleBin, FirstFreeCellExamples) {
    // Each case gives the column count, the taken cells and the expected answer. With (0, 0), (0,
    // 1) and (0, 3) taken the gap at (0, 2) wins over the end of the row; a full first row leads
    // to (1, 0).
    struct Case {
        int32_t columns;
        std::vector<std::pair<int32_t, int32_t>> taken;
        std::pair<int32_t, int32_t> free;
    } cases[] = {
        {5, {}, {0, 0}},
        {5, {{0, 0}, {0, 1}, {0, 3}}, {0, 2}},
        {5, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}}, {1, 2}},
        {5, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, {1, 0}},
        {1, {{3, 0}}, {0, 0}},
    };
    test::eachCase(cases, [&](const Case& c) {
        StyleBin bin(c.columns);
        int32_t n = 0;
        for (auto [r, col] : c.taken) {
            char name[16];
            // Names must differ, s0, s1 and so on, since the bin keeps one swatch per name and
            // would refuse the rest.
            std::snprintf(name, sizeof name, "s%d", n++);
            bin.placeItem(swatch(name), r, col);
        }
        std::pair<int32_t, int32_t> got;
        bin.firstFreeCell(got.first, got.second);
        EXPECT_EQ(got, c.free);
    });
    StyleBin column(1);
    column.placeItem(swatch("low"), 3, 0);
    // Rows 0 to 2 are empty but still count, so a swatch in row 3 makes four rows.
    EXPECT_EQ(column.rows(), 4);
}

TEST(StyleBin, ItemAtAnswersTheFirstOfTwoSwatchesOnOneCell) {
    StyleBin bin(StyleBin::kMaterialColumns);
    CountingSwatch* a = swatch("a");
    CountingSwatch* b = swatch("b");
    bin.placeItem(a, -1, -1);
    bin.placeItem(b, -1, -1);
    // As two "BinPosition" lines of scene text would leave them.
    a->setBinPosition(2, 2);
    b->setBinPosition(2, 2);
    // The search follows list order, and a was added first.
    EXPECT_EQ(bin.itemAt(2, 2), a);
    EXPECT_EQ(bin.itemAt(0, 0), nullptr);
    // The bin has to be told to count again after positions were set directly; row 2 then gives
    // three rows.
    bin.updateRowCount();
    EXPECT_EQ(bin.rows(), 3);
}

TEST(StyleBin, ShiftClicksGiveOneThenTwosAndAPlainClickLeavesOne) {
    StyleBin bin(StyleBin::kMaterialColumns);
    CountingSwatch* s[3] = {swatch("a"), swatch("b"), swatch("c")};
    for (CountingSwatch* x : s) bin.placeItem(x, -2, -2);
    for (CountingSwatch* x : s) bin.clickSelect(x, true);
    // State 1 marks the first swatch selected and 2 those added to it.
    EXPECT_EQ(s[0]->selectionState(), 1);
    EXPECT_EQ(s[1]->selectionState(), 2);
    EXPECT_EQ(s[2]->selectionState(), 2);
    EXPECT_EQ(bin.selectedCount(), 3);
    // Toggling the first off leaves the others at 2.
    bin.clickSelect(s[0], true);
    EXPECT_EQ(s[0]->selectionState(), 0);
    EXPECT_EQ(s[1]->selectionState(), 2);
    EXPECT_EQ(bin.selectedCount(), 2);
    bin.clickSelect(s[2], false);
    EXPECT_EQ(s[0]->selectionState(), 0);
    EXPECT_EQ(s[1]->selectionState(), 0);
    EXPECT_EQ(s[2]->selectionState(), 1);
    EXPECT_EQ(bin.selectedCount(), 1);
    // A click on no swatch clears the selection, except with shift, where it changes nothing.
    bin.clickSelect(nullptr, true);
    EXPECT_EQ(bin.selectedCount(), 1);
    bin.clickSelect(nullptr, false);
    EXPECT_EQ(bin.selectedCount(), 0);
    EXPECT_EQ(s[2]->selectionState(), 0);
}

TEST(StyleBin, RemovingASelectedSwatchLowersTheCountAndAStrangerChangesNothing) {
    StyleBin bin(StyleBin::kMaterialColumns);
    CountingSwatch* a = swatch("a");
    CountingSwatch* b = swatch("b");
    bin.placeItem(a, -2, -2);
    bin.placeItem(b, -2, -2);
    bin.clickSelect(a, true);
    // The bin must lower its selected count itself here, since the swatch leaves while still
    // selected.
    bin.removeItem(a);
    EXPECT_EQ(bin.selectedCount(), 0);
    EXPECT_EQ(bin.count(), 1);
    // A swatch on the stack that was not placed: the bin must neither count it out nor take hold
    // of it.
    CountingSwatch stranger;
    bin.removeItem(&stranger);
    EXPECT_EQ(bin.count(), 1);
    bin.deleteAll();
    EXPECT_EQ(bin.count(), 0);
}

} // namespace
} // namespace qx
