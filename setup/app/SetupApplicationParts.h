// The Set-Up side's answers to Application::init: the interface text catalogue and the QuendPreferences with their
// preview scene, thumbnail renderer and custom edges. Installed once at start-up, before the first application is
// initialised.
//
//     installSetupApplicationParts();
//     app->init();   // the application now holds the catalogue and a QuendPreferences
#pragma once

#include "host/ApplicationParts.h"

namespace qx {

class SetupApplicationParts : public ApplicationParts {
public:
    // withSetupSide: each effect application also gets its Set-Up window and selection (installSetupSide); without,
    // the applications stay windowless (tests of the pages and the document).
    explicit SetupApplicationParts(bool withSetupSide = false) : withSetupSide_(withSetupSide) {}
    std::shared_ptr<void> installStrings() override;
    std::unique_ptr<PreferenceValues> createPreferences() override;
    // The instance's SetupSide with its hidden Set-Up window.
    std::unique_ptr<ApplicationSetupSide> createSetupSide(EffectApplication& application) override;

private:
    bool withSetupSide_ = false;
};

// Makes the process-wide SetupApplicationParts (without Set-Up sides) the installed parts.
void installSetupApplicationParts();

} // namespace qx
