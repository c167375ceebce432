// The one place that holds the host's memory handles for the call in progress.
#include "scene/io/HostHandles.h"

namespace qx {

namespace {

HostHandles* gHandles = nullptr;

} // namespace

HostHandles* hostHandles() {
    return gHandles;
}

void setHostHandles(HostHandles* handles) {
    gHandles = handles;
}

} // namespace qx
