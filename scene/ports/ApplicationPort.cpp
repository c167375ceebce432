// The one place that holds the application the scene model serves.
#include "scene/ports/ApplicationPort.h"

namespace qx {

namespace {

// Only preferences() is pure in the base, so viewers, bins and requests keep its defaults.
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

// Not owned: replacing it deletes nothing, so whoever installs an application must clear this
// before destroying it.
ApplicationPort* gApplication = nullptr;

} // namespace

ApplicationPort& currentApplication() {
    return gApplication != nullptr ? *gApplication : headless();
}

void setCurrentApplication(ApplicationPort* application) {
    gApplication = application;
}

// Assigns in place, so references from preferences() stay valid; an installed application is
// untouched.
void resetHeadlessApplication() {
    headless().reset();
}

} // namespace qx
