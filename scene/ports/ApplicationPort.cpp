// The one place that holds the application the scene model serves.
#include "scene/ports/ApplicationPort.h"

#include "scene/doc/SceneX.h"
#include "scene/member/MappedObject.h"

namespace qx {

namespace {

class HeadlessApplication : public ApplicationPort {
public:
    PreferenceValues& preferences() override { return preferences_; }
    void reset() { preferences_ = PreferenceValues(); }

private:
    PreferenceValues preferences_;
};

HeadlessApplication& headless() {
    static HeadlessApplication application;
    return application;
}

ApplicationPort* gApplication = nullptr;

} // namespace

void ApplicationPort::request(SetupRequest what, SceneX* target, int32_t) {
    if (target == nullptr) return;
    SceneX& scene = *target;
    switch (what) {
    case SetupRequest::kDeselectAll:
        scene.clearSelection();
        break;
    case SetupRequest::kSelectAllVisible:
        for (int32_t i = 0; i < scene.objectCount(); ++i) {
            MappedObject* object = scene.object(i);
            if (object->isEnabled()) scene.addToSelection(object);
        }
        break;
    case SetupRequest::kDeleteSelected:
        scene.deleteSelection();
        break;
    default:
        break;
    }
}

ApplicationPort& currentApplication() {
    return gApplication != nullptr ? *gApplication : headless();
}

void setCurrentApplication(ApplicationPort* application) {
    gApplication = application;
}

void resetHeadlessApplication() {
    headless().reset();
}

} // namespace qx
