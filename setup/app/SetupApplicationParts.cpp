/*
 * Builds what an application asks of its installed parts: the text catalogue, preferences with
 * their preview scene already loaded, and, when switched on, a Set-Up side tied to the current
 * services.
 */
#include "setup/app/SetupApplicationParts.h"

#include "host/ApplicationServices.h"
#include "scene/platform/WaitCursor.h"
#include "setup/app/SetupServices.h"
#include "setup/app/SetupSide.h"
#include "setup/prefs/QuendPreferences.h"
#include "setup/strings/UIStrings.h"

namespace qx {

std::shared_ptr<void> SetupApplicationParts::installStrings() {
    return installUIStrings();
}

std::unique_ptr<PreferenceValues> SetupApplicationParts::createPreferences() {
    auto preferences = std::make_unique<QuendPreferences>();
    preferences->loadPreviewScene();
    return preferences;
}

// The cast below gives null when the installed services are not SetupServices, so those must be in
// place first.
std::unique_ptr<ApplicationSetupSide> SetupApplicationParts::createSetupSide(EffectApplication& application) {
    if (!withSetupSide_) return nullptr;
    WaitCursor busy(true);
    // The side's viewers and first answers are the Set-Up services' that the module installed for the host.
    auto side = std::make_unique<SetupSide>(application, dynamic_cast<SetupServices*>(&applicationServices()));
    WaitCursor::restoreArrowCursor();
    return side;
}

void installSetupApplicationParts() {
    // Static because only its address is handed over; the default flag makes createSetupSide
    // answer null.
    static SetupApplicationParts parts;
    setApplicationParts(&parts);
}

} // namespace qx
