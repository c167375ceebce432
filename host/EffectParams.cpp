/*
 * Builds the effect's parameter list for a given host version and declares it row by row.
 * makeParamDef turns a position of the newest list into a full definition, choosing the kind of
 * row by position ranges and taking slider, colour and popup labels from the shared table gNames.
 * ParamLayout::forVersion walks the same positions, leaves out the rows an older host does not get
 * and records the mapping in both directions. paramsSetup then declares the rows in layout order,
 * and that order is what makes the host's indices agree with the layout.
 */
#include "host/EffectParams.h"

#include "scene/member/ObjectPlacement.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The arbitrary-data id and reference the panel's definition carries; the host hands them back unchanged.
constexpr int16_t kPanelArbitraryId = 1234;
constexpr uintptr_t kPanelRefcon = 0xDEADBEEF;
constexpr int16_t kPanelWidth = 319;
constexpr int16_t kPanelHeight = 260;

// SUPERVISE asks the host to report a user's change to the parameter; CANNOT_TIME_VARY, below,
// rules out keyframes on the switches and the popup.
constexpr int32_t kSliderFlags = PF_ParamFlag_SUPERVISE | PF_ParamFlag_COLLAPSE_TWIRLY;
constexpr int32_t kSwitchFlags = PF_ParamFlag_CANNOT_TIME_VARY | PF_ParamFlag_SUPERVISE;

// Name-table slots.
constexpr int32_t kNameCameraType = 0;
// The popup's choices are one entry parted by bars. Their order fixes the values 1 to 3 that
// cameraModeFromPopup decodes.
constexpr int32_t kNameCameraChoices = 1;
// Eleven names, slots 2 to 12, in the order of positions kEyeX to kOrthoSize.
constexpr int32_t kNameFirstCamera = 2;
// Four names for each of three lights, slots 13 to 24.
constexpr int32_t kNameFirstLight = 13;
// Seven names for each of nine sets, slots 25 to 87, which ends the table of 88.
constexpr int32_t kNameFirstSet = 25;

// The popup's definition points into this table instead of copying from it, so the text has to
// stay in place while such a definition is in use.
char gNames[kParamNameCount][kParamNameSize];
bool gNamesFilled = false;

// Writes the names strictly in slot order through one running counter. Adding or removing a name
// shifts every later slot, so the kNameFirst constants and kParamNameCount must change with it.
void buildNames(char names[kParamNameCount][kParamNameSize]) {
    static const char* const kFixed[] = {
        "Camera Type",
        "Orbit|Look At|Hand Held",
        "(L,H) Camera Eye X",
        "(L,H) Camera Eye Y",
        "(L,H) Camera Eye Z",
        "(O,L) Camera Target X",
        "(O,L) Camera Target Y",
        "(O,L) Camera Target Z",
        "(O) Camera Distance",
        "(O,H) Camera Tumble Left",
        "(O,H) Camera Tumble Up",
        "(O,L,H) Camera Roll",
        "(O,L,H) Camera Ortho Size",
    };
    int32_t slot = 0;
    for (const char* name : kFixed) std::snprintf(names[slot++], kParamNameSize, "%s", name);
    static const char* const kLightParts[] = {"Color", "Intensity", "Direction", "Elevation"};
    for (int32_t k = 1; k <= 3; ++k)
        for (const char* part : kLightParts) std::snprintf(names[slot++], kParamNameSize, "Light %d %s", k, part);
    static const char* const kSetParts[] = {"X Position", "Y Position", "Z Position", "X Rotation",
                                            "Y Rotation", "Z Rotation", "Depth Scale"};
    for (int32_t n = 1; n <= 9; ++n)
        for (const char* part : kSetParts) std::snprintf(names[slot++], kParamNameSize, "Set %d %s", n, part);
}

void ensureNames() {
    if (gNamesFilled) return;
    buildNames(gNames);
    gNamesFilled = true;
}

// Converts to 16.16 by truncating toward zero: 0.5 becomes 32768. The result must fit 32 bits, so
// the magnitude has to stay below 32768; the widest bound used here, 30000, gives 1966080000.
PF_Fixed fixed(double v) {
    return static_cast<PF_Fixed>(v * 65536.0);
}

void setName(PF_ParamDef& def, const char* name) {
    std::snprintf(def.name, sizeof def.name, "%s", name);
}

// Takes the valid range as ready 16.16 values and stores it untouched, for a bound that has to be
// an exact raw number.
void slider(PF_ParamDef& def, int32_t nameSlot, double dflt, PF_Fixed validMin, PF_Fixed validMax, double sliderMin,
            double sliderMax) {
    def.param_type = PF_Param_FIX_SLIDER;
    setName(def, paramName(nameSlot));
    def.flags = kSliderFlags;
    PF_FixedSliderDef& fd = def.u.fd;
    fd.dephault = fixed(dflt);
    fd.value = fd.dephault;
    fd.valid_min = validMin;
    fd.valid_max = validMax;
    fd.slider_min = fixed(sliderMin);
    fd.slider_max = fixed(sliderMax);
    fd.precision = 2;
    fd.display_flags = 0;
}

// Bounds given as doubles select this overload and are converted; bounds of type PF_Fixed select
// the one above and are not scaled again.
void slider(PF_ParamDef& def, int32_t nameSlot, double dflt, double validMin, double validMax, double sliderMin,
            double sliderMax) {
    slider(def, nameSlot, dflt, fixed(validMin), fixed(validMax), sliderMin, sliderMax);
}

void groupStart(PF_ParamDef& def, const char* name) {
    def.param_type = PF_Param_GROUP_START;
    setName(def, name);
}

// Keeps only the pointer to the label, so the text must outlive the definition; the callers pass
// literals. The row's own name stays empty.
void checkbox(PF_ParamDef& def, const char* label, int32_t flags) {
    def.param_type = PF_Param_CHECKBOX;
    def.flags = flags;
    def.u.bd.value = 0;
    def.u.bd.dephault = 0;
    def.u.bd.nameptr = label;
}

void colour(PF_ParamDef& def, int32_t nameSlot, uint8_t r, uint8_t g, uint8_t b) {
    def.param_type = PF_Param_COLOR;
    setName(def, paramName(nameSlot));
    def.flags = kSliderFlags;
    def.u.cd.dephault = PF_Pixel{255, r, g, b};
    def.u.cd.value = def.u.cd.dephault;
}

// Identity of each position of the newest list.
int32_t idOf(int32_t position) {
    // Ids are separate from list order. These rows take 121 to 124, just past 120, the highest id
    // the last line gives (position 123).
    if (position == ParamPos::kUseCompCamera) return 123;
    if (position == ParamPos::kUseCompLights) return 124;
    if (position == ParamPos::kOrthoSize) return 122;
    if (position == ParamPos::kCompositeOnOriginal) return 121;
    if (position == ParamPos::kScenePreview) return 1;
    if (position >= 4 && position <= 15) return position - 2;
    return position - 3; // 17 .. 123 run on from id 14
}

// Fills one of a light's six rows: group start, colour, intensity, direction, elevation, group
// end. k counts from 1 and picks both the defaults and the name slots; light 2, for instance, uses
// slots 17 to 20.
void lightRow(int32_t k, int32_t offset, PF_ParamDef& def) {
    static const uint8_t kColours[3][3] = {{255, 255, 255}, {255, 222, 178}, {255, 181, 161}};
    static const double kIntensity[3] = {100, 80, 30};
    static const double kDirection[3] = {-38, 94, -170};
    static const double kElevation[3] = {-42, 48, 11};
    const int32_t names = kNameFirstLight + 4 * (k - 1);
    char group[32];
    switch (offset) {
    case 0:
        std::snprintf(group, sizeof group, "Light %d", k);
        groupStart(def, group);
        break;
    case 1:
        colour(def, names, kColours[k - 1][0], kColours[k - 1][1], kColours[k - 1][2]);
        break;
    case 2:
        slider(def, names + 1, kIntensity[k - 1], 0.0, 300.0, 0.0, 200.0);
        break;
    case 3:
        slider(def, names + 2, kDirection[k - 1], -7200.0, 7200.0, -360.0, 360.0);
        break;
    case 4:
        slider(def, names + 3, kElevation[k - 1], -7200.0, 7200.0, -90.0, 90.0);
        break;
    default:
        def.param_type = PF_Param_GROUP_END;
        break;
    }
}

// Fills one of a set's nine rows: offsets 1 to 6 are position and rotation, 7 is the depth scale
// in percent, 8 closes the group. Set 3 at offset 7 takes slot 39 + 6 = 45, "Set 3 Depth Scale".
void setRow(int32_t n, int32_t offset, PF_ParamDef& def) {
    const int32_t names = kNameFirstSet + 7 * (n - 1);
    if (offset == 0) {
        char group[32];
        std::snprintf(group, sizeof group, "Set %d", n);
        groupStart(def, group);
    } else if (offset <= 6) {
        slider(def, names + offset - 1, 0.0, -30000.0, 30000.0, -3000.0, 3000.0);
    } else if (offset == 7) {
        slider(def, names + 6, 100.0, 0.0, 30000.0, 0.0, 500.0);
    } else {
        def.param_type = PF_Param_GROUP_END;
    }
}

// Builds the whole row just to read its type, so the layout cannot disagree with makeParamDef
// about which rows are groups. The panel flag passed here does not affect the type.
bool isGroupRow(int32_t position) {
    PF_ParamDef def;
    makeParamDef(position, true, def);
    return def.param_type == PF_Param_GROUP_START || def.param_type == PF_Param_GROUP_END;
}

} // namespace

// Fills the table on first use, so callers need no setup call before it. A slot outside the table
// yields an empty text, not null.
const char* paramName(int32_t slot) {
    ensureNames();
    return slot >= 0 && slot < kParamNameCount ? gNames[slot] : "";
}

void fillParamNames(PF_InData* inData) {
    // The names are built in a local table first because the host's callback copies from one
    // buffer into another. Without the callback a plain memory copy does the same.
    char names[kParamNameCount][kParamNameSize];
    buildNames(names);
    PF_Err (*copy)(char*, const char*) =
        inData != nullptr && inData->utils != nullptr ? inData->utils->ansi_strcpy : nullptr;
    for (int32_t slot = 0; slot < kParamNameCount; ++slot) {
        if (copy != nullptr) {
            copy(gNames[slot], names[slot]);
        } else {
            std::memcpy(gNames[slot], names[slot], kParamNameSize);
        }
        // Ends the entry within its 256 bytes whatever the callback wrote.
        gNames[slot][kParamNameSize - 1] = '\0';
    }
    gNamesFilled = true;
}

// Clearing the flag as well makes the next paramName call build the names again.
void resetParamNames() {
    std::memset(gNames, 0, sizeof gNames);
    gNamesFilled = false;
}

void makeParamDef(int32_t position, bool dontErasePanel, PF_ParamDef& def) {
    // Rows set only the fields they need, so everything else, flags included, has to start at
    // zero.
    std::memset(&def, 0, sizeof def);
    def.uu.id = idOf(position);
    if (position == ParamPos::kScenePreview) {
        def.param_type = PF_Param_NO_DATA;
        setName(def, "Scene Preview");
        def.ui_flags = PF_PUI_CONTROL | (dontErasePanel ? PF_PUI_DONT_ERASE_CONTROL : 0);
        def.ui_width = kPanelWidth;
        def.ui_height = kPanelHeight;
        def.flags = kSwitchFlags;
        def.u.arb_d.id = kPanelArbitraryId;
        def.u.arb_d.refconPV = reinterpret_cast<void*>(kPanelRefcon);
    } else if (position == ParamPos::kUseCompCamera) {
        checkbox(def, "Use Comp Camera", kSwitchFlags);
    } else if (position == ParamPos::kUseCompLights) {
        checkbox(def, "Use Comp Lights", kSwitchFlags);
    } else if (position == ParamPos::kCameraGroup) {
        groupStart(def, "Camera");
    } else if (position == ParamPos::kCameraType) {
        def.param_type = PF_Param_POPUP;
        setName(def, paramName(kNameCameraType));
        def.flags = kSwitchFlags;
        def.u.pd.num_choices = 3;
        def.u.pd.dephault = 1;
        def.u.pd.value = 1;
        def.u.pd.namesptr = paramName(kNameCameraChoices);
    } else if (position >= ParamPos::kEyeX && position <= ParamPos::kOrthoSize) {
        // Indexed by distance from kEyeX: three eye values, three target values, distance, two
        // tumbles, roll and ortho size.
        static const double kDefaults[] = {300, 500, 500, 0, 0, -15, 907, 30, -20, 0, 500};
        const int32_t i = position - ParamPos::kEyeX;
        const int32_t names = kNameFirstCamera + i;
        if (position < ParamPos::kCameraDistance) {
            slider(def, names, kDefaults[i], -30000.0, 30000.0, -3000.0, 3000.0);
        } else if (position == ParamPos::kCameraDistance) {
            slider(def, names, kDefaults[i], 0.0, 30000.0, 0.0, 3000.0);
        } else if (position < ParamPos::kRoll) {
            slider(def, names, kDefaults[i], -30000.0, 30000.0, -1800.0, 1800.0);
        } else if (position == ParamPos::kRoll) {
            slider(def, names, kDefaults[i], -30000.0, 30000.0, -360.0, 360.0);
        } else {
            // The smallest ortho size is the 16.16 value 6553, about 0.1.
            slider(def, names, kDefaults[i], PF_Fixed{6553}, fixed(5000.0), 1.0, 1000.0);
        }
    } else if (position == 17) {
        def.param_type = PF_Param_GROUP_END;
    } else if (position == ParamPos::kLightsGroup) {
        groupStart(def, "Lights");
    } else if (position >= 19 && position <= 36) {
        // Six rows per light: position 27 is 8 past the start, so light 2, offset 2, its
        // intensity.
        lightRow((position - 19) / 6 + 1, (position - 19) % 6, def);
    } else if (position == 37 || position == 111 || position == 123) {
        // These rows close the Lights, Sets and Layer Maps groups; 17 above closes Camera.
        def.param_type = PF_Param_GROUP_END;
    } else if (position == ParamPos::kSetsGroup) {
        groupStart(def, "Sets");
    } else if (position >= 39 && position <= 110) {
        // Nine rows per set: position 60 is 21 past the start, so set 3, offset 3, its Z position.
        setRow((position - 39) / 9 + 1, (position - 39) % 9, def);
    } else if (position == ParamPos::kLayerMapsGroup) {
        groupStart(def, "Layer Maps");
    } else if (position >= 113 && position <= 122) {
        def.param_type = PF_Param_LAYER;
        std::snprintf(def.name, sizeof def.name, "Layer Map %d", position - 112);
        def.u.ld.dephault = PF_LayerDefault_NONE;
    } else if (position == ParamPos::kCompositeOnOriginal) {
        checkbox(def, "Composite On Original", PF_ParamFlag_SUPERVISE);
    }
}

ParamLayout ParamLayout::forHost(const PF_InData* inData) {
    if (inData == nullptr) return forVersion(0, 0);
    return forVersion(inData->version.major, inData->version.minor);
}

// Decides row by row what a host gets. From 12.10 all 125 rows are present; 12.0 to 12.9 lack the
// two comp switches, leaving 123. Before 12 the 30 group rows and the 35 values of sets 4 to 8 go
// as well, leaving 58.
ParamLayout ParamLayout::forVersion(int16_t major, int16_t minor) {
    const bool compSwitches = major > 12 || (major == 12 && minor >= 10);
    const bool groups = major >= 12;
    ParamLayout layout;
    layout.dontErase_ = major > 12 || (major == 12 && minor >= 2);
    layout.setCount_ = groups ? 9 : 4;
    int32_t next = 0;
    for (int32_t position = 0; position < ParamPos::kCount; ++position) {
        bool present = true;
        if (position == ParamPos::kUseCompCamera || position == ParamPos::kUseCompLights) present = compSwitches;
        // Position 0, the input layer, is never tested: it has no definition and is present for
        // every host.
        if (!groups && position > 0) {
            if (isGroupRow(position)) present = false;
            if (position >= ParamPos::setGroup(4) && position < ParamPos::setGroup(9)) present = false;
        }
        if (present) {
            // The two arrays are inverses over the rows present. Before version 12 the camera
            // type, position 5, gets index 2, since positions 2 to 4 are left out.
            layout.index_[position] = next;
            layout.position_[next] = position;
            ++next;
        } else {
            layout.index_[position] = -1;
        }
    }
    for (int32_t i = next; i < ParamPos::kCount; ++i) layout.position_[i] = -1;
    layout.count_ = next;
    return layout;
}

PF_Err paramsSetup(PF_InData* inData, PF_OutData* outData) {
    ensureNames();
    const ParamLayout layout = ParamLayout::forHost(inData);
    if (inData->inter.add_param == nullptr || inData->inter.register_ui == nullptr) return PF_Err_INVALID_CALLBACK;
    // Index 0 is the input layer, which the host supplies itself; it is not added here but does
    // count in num_params below.
    for (int32_t index = 1; index < layout.count(); ++index) {
        PF_ParamDef def;
        makeParamDef(layout.position(index), layout.dontErasePanel(), def);
        // The -1 appends the row, so calls must run in index order. A refusal ends setup at once,
        // with num_params and the set limit still untouched.
        const PF_Err err = inData->inter.add_param(inData->effect_ref, -1, &def);
        if (err != PF_Err_NONE) return err;
    }
    outData->num_params = layout.count();
    // The scene's set commands offer as many sets as this host declares.
    setTransformSetLimit(layout.setCount());
    PF_CustomUIInfo info;
    std::memset(&info, 0, sizeof info);
    info.events = PF_CustomEFlag_EFFECT;
    return inData->inter.register_ui(inData->effect_ref, &info);
}

} // namespace qx
