// The effect's parameters: the table of their names, the list declared to the host (which depends on the host's
// interface version), and the map from a parameter's position in the newest hosts' list, by which every other part
// of the system names parameters, to its index in the list the host at hand actually got.
//
//     fillParamNames(inData);                               // global setup
//     paramsSetup(inData, outData);                         // params setup: declares 125, 123 or 58 parameters
//     ParamLayout layout = ParamLayout::forHost(inData);
//     int32_t at = layout.index(ParamPos::kCameraDistance); // -1 when this host has no such parameter
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>

namespace qx {

// Positions of the parameters in the list of hosts 12.10 or later (position 0 is the input layer).
namespace ParamPos {
constexpr int32_t kScenePreview = 1;
constexpr int32_t kUseCompCamera = 2;
constexpr int32_t kUseCompLights = 3;
constexpr int32_t kCameraGroup = 4;
constexpr int32_t kCameraType = 5;
constexpr int32_t kEyeX = 6;
constexpr int32_t kTargetX = 9;
constexpr int32_t kCameraDistance = 12;
constexpr int32_t kTumbleLeft = 13;
constexpr int32_t kTumbleUp = 14;
constexpr int32_t kRoll = 15;
constexpr int32_t kOrthoSize = 16;
constexpr int32_t kLightsGroup = 18;
// Light k (1..3): its group starts at kLightGroup(k); colour, intensity, direction and elevation follow.
constexpr int32_t lightGroup(int32_t k) {
    return 19 + 6 * (k - 1);
}
constexpr int32_t lightColor(int32_t k) {
    return lightGroup(k) + 1;
}
constexpr int32_t kSetsGroup = 38;
// Set n (1..8): its group starts at setGroup(n); X/Y/Z position, X/Y/Z rotation and depth scale follow.
constexpr int32_t setGroup(int32_t n) {
    return 39 + 9 * (n - 1);
}
constexpr int32_t kLayerMapsGroup = 112;
// Layer map i (1..10).
constexpr int32_t layerMap(int32_t i) {
    return 112 + i;
}
constexpr int32_t kCompositeOnOriginal = 124;
constexpr int32_t kCount = 125;
} // namespace ParamPos

// The name table: 88 names of up to 255 characters, filled at global setup.
constexpr int32_t kParamNameCount = 88;
constexpr int32_t kParamNameSize = 256;
const char* paramName(int32_t slot);
// Copies the names into the table with the host's string-copy callback.
void fillParamNames(PF_InData* inData);
// For tests: empties the table.
void resetParamNames();

// The list declared to one host: which rows of the newest list it holds, in order.
class ParamLayout {
public:
    static ParamLayout forHost(const PF_InData* inData);
    static ParamLayout forVersion(int16_t major, int16_t minor);

    // Parameters declared including the input layer: 125, 123 or 58.
    int32_t count() const { return count_; }
    // The index in the host's list of the parameter at position in the newest list; -1 when this host lacks it.
    int32_t index(int32_t position) const {
        return position >= 0 && position < ParamPos::kCount ? index_[position] : -1;
    }
    // The position in the newest list of the host's parameter at index; -1 outside the list.
    int32_t position(int32_t index) const { return index >= 0 && index < count_ ? position_[index] : -1; }
    // Sets declared plus one: 9 on hosts 12.0 or later, 4 before.
    int32_t setCount() const { return setCount_; }
    // "Scene Preview" takes its don't-erase flag from 12.2 on.
    bool dontErasePanel() const { return dontErase_; }

private:
    int32_t count_ = 0;
    int32_t setCount_ = 0;
    bool dontErase_ = false;
    int32_t index_[ParamPos::kCount] = {};
    int32_t position_[ParamPos::kCount] = {};
};

// Fills def as the newest list's row at position says (1 .. 124), for a host whose panel takes the don't-erase
// flag or not. Names come from the name table.
void makeParamDef(int32_t position, bool dontErasePanel, PF_ParamDef& def);

// Declares the parameters of the host at hand and registers the panel: 0, or the first failing callback's code.
[[nodiscard]] PF_Err paramsSetup(PF_InData* inData, PF_OutData* outData);

} // namespace qx
