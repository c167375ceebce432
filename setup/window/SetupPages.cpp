#include "setup/window/SetupPages.h"

#include <array>

namespace qx {

namespace {

std::array<SetupPageFactory, kSetupPageSlotCount>& factories() {
    static std::array<SetupPageFactory, kSetupPageSlotCount> table;
    return table;
}

size_t indexOf(SetupPageSlot slot) {
    return static_cast<size_t>(slot);
}

} // namespace

void registerSetupPage(SetupPageSlot slot, SetupPageFactory factory) {
    if (indexOf(slot) >= factories().size()) return;
    factories()[indexOf(slot)] = std::move(factory);
}

std::unique_ptr<SetupPage> makeSetupPage(SetupPageSlot slot, const ktRect& rect, ktWindow* parent) {
    if (indexOf(slot) >= factories().size()) return nullptr;
    const SetupPageFactory& factory = factories()[indexOf(slot)];
    if (!factory) return nullptr;
    std::unique_ptr<SetupPage> page = factory(rect, parent);
    // A page without a window cannot be shown or hidden: it counts as none.
    if (page && page->window() == nullptr) page.reset();
    return page;
}

void clearSetupPages() {
    for (SetupPageFactory& f : factories()) f = nullptr;
}

} // namespace qx
