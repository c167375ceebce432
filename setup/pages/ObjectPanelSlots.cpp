#include "setup/pages/ObjectPanelSlots.h"

#include "setup/pages/QuendTabBase.h"

namespace qx {

namespace {

class EmptyPanelPage : public QuendTabBase {
public:
    EmptyPanelPage(const ktRect& rect, ktWindow* parent) : QuendTabBase(rect, parent) { create(); }
};

ObjectPanelMaker*& installedMaker() {
    static ObjectPanelMaker* maker = nullptr;
    return maker;
}

} // namespace

StandInObjectPanel::StandInObjectPanel(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent)
    : kind_(kind), window_(std::make_unique<EmptyPanelPage>(rect, parent)) {}

StandInObjectPanel::~StandInObjectPanel() = default;

std::unique_ptr<ObjectPanel> ObjectPanelMaker::make(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent) {
    return std::make_unique<StandInObjectPanel>(kind, rect, parent);
}

ObjectPanelMaker& objectPanelMaker() {
    static ObjectPanelMaker standIn;
    ObjectPanelMaker* maker = installedMaker();
    return maker != nullptr ? *maker : standIn;
}

void setObjectPanelMaker(ObjectPanelMaker* maker) {
    installedMaker() = maker;
}

} // namespace qx
