/*
 * Keeps the installed services unowned and falls back on the base class itself, whose methods
 * answer without any window.
 */
#include "scene/ports/UiServices.h"

#include "scene/core/Diagnostics.h"

namespace qx {

namespace {

UiServices* gServices = nullptr;

} // namespace

void UiServices::showMessageBox(const char* text) {
    diagErr("%s\n", text != nullptr ? text : "");
}

// The path buffer is left untouched, so the result must be tested before the path is read.
bool UiServices::openDialog(int32_t, const char*, char*) {
    return false;
}

bool UiServices::saveDialog(int32_t, const char*, const char*, char*) {
    return false;
}

ktPicture* UiServices::pictureFromFile(const char*, int32_t, int32_t) {
    return nullptr;
}

UiServices& uiServices() {
    static UiServices standIn;
    return gServices != nullptr ? *gServices : standIn;
}

void setUiServices(UiServices* services) {
    gServices = services;
}

UiServices* installedUiServices() {
    return gServices;
}

} // namespace qx
