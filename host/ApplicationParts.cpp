/*
 * Keeps the process-wide choice of application parts, answering with a default object while none
 * is installed.
 */
#include "host/ApplicationParts.h"

namespace qx {

namespace {

// Not owned: the installed object must outlive its use here.
ApplicationParts* gParts = nullptr;

} // namespace

ApplicationParts& applicationParts() {
    static ApplicationParts standIn;
    return gParts != nullptr ? *gParts : standIn;
}

void setApplicationParts(ApplicationParts* parts) {
    gParts = parts;
}

} // namespace qx
