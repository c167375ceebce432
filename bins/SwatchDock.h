// SwatchDock: the square well that shows one swatch and through which swatches are dragged and dropped. The same
// control is a cell of a bin grid, a material well of the palette and the large well of an editor. It knows only
// the kind of swatch it takes (its drag payload), the swatch it shows and the bin cell it stands for; what a drop or
// a double click means is decided by the bin manager of its kind, to which it hands every drop.
//
//     auto* dock = new SwatchDock(rect, page, 10930, SwatchDock::kMaterialKind, true, false);   // a bin cell
//     dock->setCell(0, 0);
//     dock->setItem(bin.itemAt(0, 0), true);
//
// The parent window owns the dock (as with every control); the dock never owns the swatch it shows.
#pragma once

#include "kt/controls/ktDragCtl.h"

#include <cstdint>

namespace qx {

class QuendBinItem;
class SwatchDock;
class ktDevice;

// What a dock hands its drops and double clicks to: the bin manager of the dock's kind.
class SwatchDropHandler {
public:
    virtual ~SwatchDropHandler() = default;
    // target null: a double click on source. True when handled.
    virtual bool onDockDrop(SwatchDock* source, SwatchDock* target) = 0;
};

// The current application's manager of a dock kind, or null.
SwatchDropHandler* swatchDropHandler(int32_t kind);

class SwatchDock : public ktDragCtl {
public:
    enum Kind : int32_t { kMaterialKind = 1, kObjectStyleKind = 3, kLightingStyleKind = 4, kLightKind = 5 };
    // Every pen set has five rings, from the outermost inward.
    static constexpr int32_t kRingCount = 5;
    // The inner fill of a dock without a picture: standard colour 17, dark grey.
    static constexpr int32_t kEmptyColor = 17;

    SwatchDock(const ktRect& rect, ktWindow* parent, int32_t id, int32_t kind, bool showSelection, bool acceptReplace);
    ~SwatchDock() override = default;

    // Command events reach the parent's handler unchanged, so the page sees a dock's clicks under the dock's id.
    bool onCommand(ktEvent& e) override;
    bool dragEnter(ktWindow* dragged, ktEvent& e) override;
    bool dragLeave(ktWindow* dragged, ktEvent& e) override;
    bool drop(ktWindow* dragged, ktEvent& e) override;
    bool onDraw(ktEvent& e) override;
    bool onDoubleClick(ktEvent& e) override;
    // The double click: a drop of this dock without a target.
    void activate() override;
    // Only a dock that shows a swatch starts a drag.
    bool canDrag() override;

    void setItem(QuendBinItem* item, bool redraw);
    void setCell(int32_t row, int32_t column);
    void cell(int32_t& row, int32_t& column) const;
    QuendBinItem* item() const { return item_; }
    int32_t kind() const { return dragPayload(); }
    // Draws the frame at once, then redraws (not while hidden).
    void paintNow();
    // Draws the rings of the chosen pen set; answers their count, the frame's width.
    int32_t drawFrame(ktDevice& device);
    // The ring colours (standard colour numbers, outermost first) drawFrame uses now: one of the four sets below.
    const int32_t* currentPens() const;

    bool isDropHighlighted() const { return dropHighlight_ != 0; }

    // The four sets of ring colours: normal, drop highlight, selected (state 1), further selected (state 2).
    static const int32_t* normalFramePens();
    static const int32_t* dropHighlightPens();
    static const int32_t* selectedPens();
    static const int32_t* secondarySelectedPens();
    // Set n of the four, by number (0 normal, 1 highlight, 2 selected, 3 further).
    static const int32_t* ringColors(int32_t set);

private:
    int32_t penSetIndex() const;
    void draw(ktDevice& device);

    uint8_t showSelection_;
    uint8_t acceptReplace_;
    uint8_t dropHighlight_ = 0;
    int32_t row_ = -1;
    int32_t column_ = -1;
    QuendBinItem* item_ = nullptr;
};

} // namespace qx
