// StyleLink: what an extruded object asks of its object style, reached through a table of entry points that the
// style class fills in at start-up.
//
// The object refers to its style by name and only needs a handful of its answers (material slots, the part mask,
// the material comparison). Until the style class has filled in its entries they answer as if the object had no
// style, so objects read, write and set up triangles without it.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"

#include <cstdint>

namespace qx {

class MaterialX;
class SceneMember;

struct StyleLink {
    // The style's six material name handles.
    const Array<NameRef>* (*materialNames)(SceneMember& style) = nullptr;
    int32_t (*materialCount)(SceneMember& style) = nullptr;
    // Handle i, or null outside the slots.
    const NameRef* (*materialRef)(SceneMember& style, int32_t i) = nullptr;
    // The resolved material of slot i, or null outside the slots.
    MaterialX* (*material)(SceneMember& style, int32_t i) = nullptr;
    void (*setMaterial)(SceneMember& style, int32_t slot, const char* name) = nullptr;
    void (*resolveMaterials)(SceneMember& style) = nullptr;
    // Bits 1 front, 2 back, 4 perim, 8 hole.
    uint16_t (*partMask)(SceneMember& style) = nullptr;
    // Whether two styles name the same six materials, slot by slot.
    bool (*sameMaterials)(SceneMember& style, SceneMember& other) = nullptr;
};

void registerStyleLink(const StyleLink& link);
const StyleLink& styleLink();
// For tests: every entry empty again.
void resetStyleLink();

} // namespace qx
