/*
 * Looks only at a name's first and last characters, so an empty name passes while null is refused.
 */
#include "setup/names/UserNames.h"

#include <cstring>

namespace qx {

bool isAllowedUserName(const char* name) {
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    if (length > 0 && name[0] == kReservedNamePrefix) return false;
    if (length > 0 && name[length - 1] == '\\') return false;
    return true;
}

} // namespace qx
