/*
 * Keeps the one registered class entry in a static slot, whose className doubles as the sign that
 * something is registered.
 */
#include "scene/profile/LayerProfileClass.h"

#include "scene/profile/Profile.h"

#include <cstring>

namespace qx {

namespace {

LayerProfileClass& slot() {
    static LayerProfileClass entry;
    return entry;
}

} // namespace

void registerLayerProfileClass(const LayerProfileClass& entry) {
    // Copies the pointers only, so the className text must outlive the registration.
    slot() = entry;
}

const LayerProfileClass* layerProfileClass() {
    return slot().className ? &slot() : nullptr;
}

void resetLayerProfileClass() {
    slot() = LayerProfileClass();
}

bool isLayerProfile(Profile& profile) {
    const LayerProfileClass* c = layerProfileClass();
    return c && std::strcmp(profile.className(), c->className) == 0;
}

} // namespace qx
