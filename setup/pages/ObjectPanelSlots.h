// ObjectPanelSlots: the object sub-panels the shape page and the imported object page host (the file panel with
// "Stats", "Reload" and "Replace", the layer-cycling panel and the text panel), as the pages see them: a window to
// place, show and hide, the current object to show and a face profile to load. The plain maker builds the real
// sub-panels; tests hand the pages the stand-in maker, whose panels are empty pages that remember what they were
// given. The plain maker hands its ObjectPanelServices to every panel it makes (null: each panel uses a plain instance
// of its own, which answers no selection).
//
//     ObjectPanelMaker maker(&services);   // services not owned; they outlive the panels
//     std::unique_ptr<ObjectPanel> stats = maker.make(ObjectPanelKind::kStats, rect, page);
//     stats->showObject(current);
//     cycle->loadFromProfile(face);   // null: no face
#pragma once

#include "kt/geometry/ktRect.h"

#include <memory>

namespace qx {

class ObjectPanelServices;
class Profile;
class SceneMember;
class ktWindow;

enum class ObjectPanelKind { kStats, kLayerCycle, kText };

class ObjectPanel {
public:
    virtual ~ObjectPanel() = default;
    // The panel's window, owned by the panel.
    virtual ktWindow& window() = 0;
    virtual void showObject(SceneMember* object) = 0;
    virtual void loadFromProfile(Profile* profile) = 0;
};

class ObjectPanelMaker {
public:
    explicit ObjectPanelMaker(ObjectPanelServices* services = nullptr) : services_(services) {}
    virtual ~ObjectPanelMaker() = default;
    // The panel of that kind at rect (page pixels) in parent, its window created. Raises the allocation failure.
    virtual std::unique_ptr<ObjectPanel> make(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent);

private:
    ObjectPanelServices* services_;
};

// The stand-in panel: an empty page that remembers the last object and profile it was given.
class StandInObjectPanel : public ObjectPanel {
public:
    StandInObjectPanel(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent);
    ~StandInObjectPanel() override;
    ktWindow& window() override { return *window_; }
    void showObject(SceneMember* object) override {
        object_ = object;
        ++shows_;
    }
    void loadFromProfile(Profile* profile) override {
        profile_ = profile;
        ++loads_;
    }

    ObjectPanelKind kind() const { return kind_; }
    SceneMember* shownObject() const { return object_; }
    Profile* loadedProfile() const { return profile_; }
    int32_t shows() const { return shows_; }
    int32_t loads() const { return loads_; }

private:
    ObjectPanelKind kind_;
    std::unique_ptr<ktWindow> window_;
    SceneMember* object_ = nullptr;
    Profile* profile_ = nullptr;
    int32_t shows_ = 0;
    int32_t loads_ = 0;
};

// Makes stand-ins of every kind.
class StandInObjectPanelMaker : public ObjectPanelMaker {
public:
    std::unique_ptr<ObjectPanel> make(ObjectPanelKind kind, const ktRect& rect, ktWindow* parent) override;
};

} // namespace qx
