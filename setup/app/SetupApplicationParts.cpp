#include "setup/app/SetupApplicationParts.h"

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

void installSetupApplicationParts() {
    static SetupApplicationParts parts;
    setApplicationParts(&parts);
}

QuendPreferences* currentPreferences() {
    return dynamic_cast<QuendPreferences*>(&currentApplication().preferences());
}

} // namespace qx
