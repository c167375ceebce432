// The Set-Up side's answers to Application::init: the interface text catalogue and the QuendPreferences with their
// preview scene, thumbnail renderer and custom edges. Installed once at start-up, before the first application is
// initialised.
//
//     installSetupApplicationParts();
//     app->init();   // the application now holds the catalogue and a QuendPreferences
#pragma once

#include "host/ApplicationParts.h"

namespace qx {

class QuendPreferences;

class SetupApplicationParts : public ApplicationParts {
public:
    std::shared_ptr<void> installStrings() override;
    std::unique_ptr<PreferenceValues> createPreferences() override;
};

// Makes the process-wide SetupApplicationParts the installed parts.
void installSetupApplicationParts();

// The current application's preferences when they are the Set-Up side's, else null (the headless stand-in, or an
// application initialised before the parts were installed).
QuendPreferences* currentPreferences();

} // namespace qx
