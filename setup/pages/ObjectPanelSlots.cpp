#include "setup/pages/ObjectPanelSlots.h"

#include "setup/bases/QuendTabBase.h"
#include "setup/subpanels/LayerCyclePanel.h"
#include "setup/subpanels/ObjectStatsPanel.h"
#include "setup/subpanels/TextObjectPanel.h"

namespace qx {

namespace {

class EmptyPanelPage : public QuendTabBase {
public:
    EmptyPanelPage(const ktRect& rect, ktWindow* parent) : QuendTabBase(rect, parent) { create(); }
};

// A sub-panel of the object panels' own base, hosted as a slot.
class HostedPanel : public ObjectPanel {
public:
    explicit HostedPanel(std::unique_ptr<ObjectSubPanel> panel) : panel_(std::move(panel)) {}
    ktWindow& window() override { return *panel_; }
    void showObject(SceneMember* object) override { panel_->showObject(object); }
    void loadFromProfile(Profile* profile) override { panel_->loadFromProfile(profile); }

private:
    std::unique_ptr<ObjectSubPanel> panel_;
};

} // namespace

StandInObjectPanel::StandInObjectPanel(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent)
    : kind_(kind), window_(std::make_unique<EmptyPanelPage>(rect, parent)) {}

StandInObjectPanel::~StandInObjectPanel() = default;

std::unique_ptr<ObjectPanel> ObjectPanelMaker::make(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent) {
    switch (kind) {
    case ObjectPanelKind::kStats:
        return std::make_unique<HostedPanel>(std::make_unique<ObjectStatsPanel>(rect, parent, services_));
    case ObjectPanelKind::kLayerCycle:
        return std::make_unique<HostedPanel>(std::make_unique<LayerCyclePanel>(rect, parent, services_));
    case ObjectPanelKind::kText:
        return std::make_unique<HostedPanel>(std::make_unique<TextObjectPanel>(rect, parent, services_));
    }
    // The switch has no default: a value outside the three kinds lands here and yields an empty
    // panel, not null.
    return std::make_unique<StandInObjectPanel>(kind, rect, parent);
}

std::unique_ptr<ObjectPanel> StandInObjectPanelMaker::make(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent) {
    return std::make_unique<StandInObjectPanel>(kind, rect, parent);
}

} // namespace qx
