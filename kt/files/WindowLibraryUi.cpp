/*
 * Shows the requested message box and file dialogs as real windows. Each dialog call checks the
 * file type, runs a ktFileSpec dialog that offers this one type, and copies the chosen path into
 * the caller's buffer. True means that the path was copied; a cancelled dialog, an unknown type or
 * a path that does not fit gives false and leaves the buffer as it was.
 */
#include "kt/files/WindowLibraryUi.h"

#include "kt/files/ktFileSpec.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/User.h"

#include <cstring>

namespace qx {

using namespace win32;

namespace {

// The chosen path, when it fits the caller's buffer; a cut path could name another file.
bool handOver(ktFileSpec& spec, char* path) {
    const char* chosen = spec.path();
    const size_t length = std::strlen(chosen);
    // kPathSize includes the terminator, so a path of exactly kPathSize characters is refused.
    if (path == nullptr || length == 0 || length >= static_cast<size_t>(UiServices::kPathSize)) return false;
    std::memcpy(path, chosen, length + 1);
    return true;
}

bool knownType(int32_t fileType) {
    return fileType >= 0 && fileType < kFileTypeCount;
}

} // namespace

void WindowLibraryUi::showMessageBox(const char* text) {
    (void)MessageBoxA(GetActiveWindow(), text != nullptr ? text : "", "", MB_OK); // one OK button: nothing to choose
}

bool WindowLibraryUi::openDialog(int32_t fileType, const char* title, char* path) {
    if (!knownType(fileType)) return false;
    ktFileSpec spec(false);
    const int32_t types[] = {fileType};
    return spec.openDialog(1, types, title) && handOver(spec, path);
}

bool WindowLibraryUi::saveDialog(int32_t fileType, const char* title, const char* defaultName, char* path) {
    if (!knownType(fileType)) return false;
    ktFileSpec spec(false);
    const int32_t types[] = {fileType};
    return spec.saveDialog(1, types, title, defaultName, nullptr) && handOver(spec, path);
}

} // namespace qx
