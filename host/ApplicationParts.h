// ApplicationParts: the pieces of an application object that the Set-Up side builds, asked for by
// Application::init in its order: first the interface texts, later the preferences with their shared resources.
// The Set-Up side installs its own at start-up; until then the stand-in below answers no texts and plain preferences
// with factory values and no resources.
//
//     setApplicationParts(&setupParts);   // once, before the first application is initialised
//     app->init();                        // asks installStrings() first, then createPreferences()
#pragma once

#include "scene/ports/ApplicationPort.h"

#include <memory>

namespace qx {

class ApplicationParts {
public:
    virtual ~ApplicationParts() = default;

    // The interface texts, held by the application while it lives and released after everything else it owns; the
    // texts stay served while any holder lives. Null when there are none.
    virtual std::shared_ptr<void> installStrings() { return nullptr; }
    // A new preferences object with factory values and its resources built. Raises the allocation failure.
    virtual std::unique_ptr<PreferenceValues> createPreferences() { return std::make_unique<PreferenceValues>(); }
};

// The installed parts, else the stand-in.
ApplicationParts& applicationParts();
// Null restores the stand-in.
void setApplicationParts(ApplicationParts* parts);

} // namespace qx
