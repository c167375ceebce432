#include "setup/window/SetupPages.h"

namespace qx {

namespace {

size_t indexOf(SetupPageSlot slot) {
    return static_cast<size_t>(slot);
}

} // namespace

void SetupPageFactories::set(SetupPageSlot slot, SetupPageFactory factory) {
    if (indexOf(slot) >= factories_.size()) return;
    factories_[indexOf(slot)] = std::move(factory);
}

std::unique_ptr<SetupPage> SetupPageFactories::make(SetupPageSlot slot, const ktRect& rect, ktWindow* parent) const {
    if (indexOf(slot) >= factories_.size()) return nullptr;
    const SetupPageFactory& factory = factories_[indexOf(slot)];
    if (!factory) return nullptr;
    std::unique_ptr<SetupPage> page = factory(rect, parent);
    // A page without a window cannot be shown or hidden: it counts as none.
    if (page && page->window() == nullptr) page.reset();
    return page;
}

void SetupPageFactories::clear() {
    for (SetupPageFactory& f : factories_) f = nullptr;
}

} // namespace qx
