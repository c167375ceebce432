// What a layer-cycling profile needs of the profile class it cycles through, which the artwork subsystem defines
// above the scene library: copies into another scene, assignment, and the source file name. That subsystem fills
// this in once at start-up; until then copies of listed profiles are not made and file names read as none.
#pragma once

#include "scene/member/CopyMode.h"

#include <cstdint>

namespace qx {

class Profile;
class SceneInterface;

struct LayerProfileClass {
    // The class name of the profiles it handles ("ProfileI").
    const char* className = nullptr;
    // A copy of source in owner with a copy mode 0 .. 5; the member adds itself to owner.
    Profile* (*copyInto)(SceneInterface* owner, Profile& source, CopyMode mode) = nullptr;
    // Makes target equal to source, both of the class, keeping target's name.
    void (*assign)(Profile& target, Profile& source) = nullptr;
    const char* (*filename)(Profile& profile) = nullptr;
    void (*setFilename)(Profile& profile, const char* text) = nullptr;
};

void registerLayerProfileClass(const LayerProfileClass& entry);
// The registered entry, or null.
const LayerProfileClass* layerProfileClass();
// For tests: nothing registered.
void resetLayerProfileClass();

// Whether a profile is of the registered class.
bool isLayerProfile(Profile& profile);

} // namespace qx
