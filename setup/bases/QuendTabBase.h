// QuendTabBase: the base of every tab page, sub-panel and palette of the Set-Up window and the effect-controls
// panel. It owns the static labels and coloured backing panels its page makes, and deletes them with the page.
//
//     class LightsTab : public QuendTabBase {
//     public:
//         LightsTab(const ktRect& r, ktWindow* parent) : QuendTabBase(r, parent) {
//             ...own state...;
//             create();            // each page creates its native window itself, then adds its controls
//             addFill(ktRect(0, 0, 156, 40), this, grey);                        // a backing panel
//             addCaption(ktRect(4, 4, 80, 12), this, "Depth:", 0, 0, nullptr, false); // a label over it
//         }
//     };
//
// A page inside a windowless parent (the effect-controls panel) is itself windowless and drawn by the panel's top
// window. Labels and panels are windows of their own: the page deletes them, the last made first, labels before
// panels, before its window goes.
#pragma once

#include "kt/window/ktPtrArray.h"
#include "kt/window/ktWindow.h"

namespace qx {

class ktCaption;
class ktColor;
class ktFill;
class ktRect;

class QuendTabBase : public ktWindow {
public:
    static constexpr int32_t kListStep = 10;

    // No title, visible, no dialog frame, not asked to be windowless; the native window is not created here.
    QuendTabBase(const ktRect& rect, ktWindow* parent);
    ~QuendTabBase() override;

    void typeName(char* buffer) const override;

    // A label with exactly these arguments (font style 0 "Arial" 14, 1 "System" 10 bold; a null colour keeps the
    // label's default text colour), owned by the page. Raises the allocation failure, the list left as it was.
    virtual ktCaption* addCaption(const ktRect& rect, ktWindow* parent, const char* title, int32_t fontStyle,
                                  int32_t alignment, const ktColor* colour, bool flag);
    // A window filled with one colour, owned by the page.
    virtual ktFill* addFill(const ktRect& rect, ktWindow* parent, const ktColor& colour);

    // Takes ownership of a label / backing panel the page made. Raises the allocation failure (deleting the window,
    // the list left as it was) when the list cannot grow.
    ktWindow* adoptCaption(ktWindow* caption);
    ktWindow* adoptFill(ktWindow* fill);

    const ktPtrArray& captions() const { return captions_; }
    const ktPtrArray& fills() const { return fills_; }

private:
    ktPtrArray captions_{0, kListStep};
    ktPtrArray fills_{0, kListStep};
};

// What both page bases do with their owned lists.
namespace pagelists {
ktWindow* adopt(ktPtrArray& list, ktWindow* window);
// Deletes the windows of the list, the last first.
void deleteAll(ktPtrArray& list);
} // namespace pagelists

} // namespace qx
