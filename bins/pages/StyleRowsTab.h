// StyleRowsTab: what the object-styles and lighting-styles tabs share: a scrolling column of five rows over a
// one-column style bin, each row a swatch dock with the style's name and description beside it, both editable, and a
// vertical scroll bar whose range lets one empty row below the last style scroll into view for drops.
//
//     class ObjectStylesTab : public StyleRowsTab { ... };   // names the bin, its kind and its texts
//     tab->refreshRows(true);                                 // after the bin changed
//
// A name or description acts when the field commits (Return or the focus leaving), on the whole text the field holds;
// a click into a field selects the row as a plain click on its dock does (Shift there is for typing capitals). The
// tab owns its controls; the bin belongs to the manager.
#pragma once

#include "bins/StylePages.h"
#include "setup/bases/QuendTabBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qx {

class ktEditField;
class ktScrollbar;
class QuendBinItem;
class StyleBin;
class SwatchDock;

class StyleRowsTab : public QuendTabBase, public StyleRowsPage {
public:
    static constexpr int32_t kRows = 5;
    static constexpr int32_t kRowHeight = 83;
    static constexpr int32_t kDockWidth = 120;
    static constexpr int32_t kScrollPage = 5;

    ~StyleRowsTab() override;

    bool onCommand(ktEvent& e) override;
    // A press on the page itself deselects every style.
    bool onMouseDown(ktEvent& e) override;

    void refreshRows(bool redraw) override;
    void redrawWells() override;
    int32_t scrollRow() const override;

    SwatchDock* dock(int32_t row) const;
    ktEditField* nameField(int32_t row) const;
    ktEditField* descriptionField(int32_t row) const;
    ktScrollbar* scrollBar() const { return scrollBar_.get(); }

protected:
    // The ids of the tab: the scroll bar at base, the docks at base + 10 + row, the names at base + 20 + row, the
    // descriptions at base + 30 + row.
    StyleRowsTab(const ktRect& rect, ktWindow* parent, int32_t baseId, int32_t dockKind, int32_t descriptionTop,
                 int32_t descriptionBottom);
    // Builds the rows and the scroll bar (the kinds add their own parts in buildRow).
    void build();
    virtual void buildRow(int32_t row) { (void)row; }

    // The bin shown, or null.
    virtual StyleBin* bin() const = 0;
    virtual std::string descriptionOf(QuendBinItem* swatch) const = 0;
    virtual void setDescriptionOf(QuendBinItem* swatch, const std::string& text) = 0;
    // What a row shows of its swatch beyond the dock and the two fields (the object styles' marker).
    virtual void showRowExtras(int32_t row, QuendBinItem* swatch) {
        (void)row;
        (void)swatch;
    }
    // Events of ids past the descriptions' (the object styles' markers); false when not handled.
    virtual bool onRowExtra(int32_t id) {
        (void)id;
        return false;
    }

    int32_t baseId() const { return baseId_; }
    // The row that shows the swatch, or -1.
    int32_t rowOf(const QuendBinItem* swatch) const;
    // Files a new swatch at the bin's first free cell and selects it alone; a swatch the bin refused is dropped.
    void fileNewSwatch(StyleBin& b, std::unique_ptr<QuendBinItem> swatch);
    // The whole text of an edit field (up to 255 characters), not only the 63 it hands out.
    static std::string fieldText(ktEditField* field);

private:
    void onScroll(ktEvent& e);
    void onRowEvent(int32_t part, int32_t row, ktEvent& e);

    int32_t baseId_;
    int32_t dockKind_;
    int32_t descriptionTop_;
    int32_t descriptionBottom_;
    std::array<std::unique_ptr<ktEditField>, kRows> names_;
    std::array<std::unique_ptr<ktEditField>, kRows> descriptions_;
    std::array<std::unique_ptr<SwatchDock>, kRows> docks_;
    std::unique_ptr<ktScrollbar> scrollBar_;
    // Whether the user typed into the field since it was last filled: only an edit is renamed or stored.
    std::array<bool, kRows> nameEdited_{};
    std::array<bool, kRows> descriptionEdited_{};
    bool filling_ = false;
};

} // namespace qx
