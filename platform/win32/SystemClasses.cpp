#include "platform/win32/DesktopState.h"

namespace win32::detail {

// Every desktop starts with the system's control classes, as every Windows process finds them registered.
void registerSystemClasses() {
    registerEditClass();
}

} // namespace win32::detail
