// The host's effect interface as this system uses it: command selectors, the input and output records handed to
// the entry point, parameter definitions, pixel worlds, panel events, the utility and interaction callbacks, the
// named suites reached through the basic suite, and the codes and flags that cross the boundary.
//
// The effect module and the test host both compile against this header, so the two sides always agree on the
// layouts. Only what the effect reads or writes is declared; numbers are the ones the host interface defines.
//
//     PF_Err main(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
//                 PF_LayerDef* output, void* extra);
#pragma once

#include <cstdint>

extern "C" {

using PF_Err = int32_t;
using PF_Fixed = int32_t;
// A movable block of host memory; only the host's utility callbacks look inside.
using PF_Handle = void*;
// The host's reference to the effect instance under way, passed back on every callback.
using PF_ProgPtr = void*;

// ---- Codes returned to the host
enum : PF_Err {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_INVALID_INDEX = 513,
    PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
    PF_Err_INVALID_CALLBACK = 515,
    PF_Err_BAD_CALLBACK_PARAM = 516,
    PF_Interrupt_CANCEL = 517,
};

// ---- Command selectors
enum PF_Cmd : int32_t {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_UNUSED_2 = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_EVENT = 15,
    PF_Cmd_UNUSED_16 = 16,
    PF_Cmd_UNUSED_17 = 17,
    PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
    PF_Cmd_COUNT = 19,
};

// ---- Out flags (global setup, render)
enum : int32_t {
    PF_OutFlag_KEEP_RESOURCE_OPEN = 0x00000001,
    PF_OutFlag_NON_PARAM_VARY = 0x00000004,
    // Set in the answer to a dialog (PF_Cmd_DO_DIALOG, or a panel event whose button ran one) that the person ended
    // with Ok: what the instance holds is to be kept. A dialog ended with Cancel or a close leaves it clear.
    PF_OutFlag_FORCE_RERENDER = 0x00000008,
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x00000010,
    PF_OutFlag_I_DO_DIALOG = 0x00000020,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x00000100,
    PF_OutFlag_PIX_INDEPENDENT = 0x00000400,
    PF_OutFlag_CUSTOM_UI = 0x00008000,
    PF_OutFlag_REFRESH_UI = 0x00020000,
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000,
};
enum : int32_t {
    PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS = 0x1,
    PF_OutFlag2_I_USE_3D_CAMERA = 0x2,
    PF_OutFlag2_I_USE_3D_LIGHTS = 0x4,
};

// ---- Parameters
enum PF_ParamType : int32_t {
    PF_Param_LAYER = 0,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POPUP = 7,
    PF_Param_NO_DATA = 9,
    PF_Param_GROUP_START = 13,
    PF_Param_GROUP_END = 14,
};
enum : int32_t {
    PF_ParamFlag_CANNOT_TIME_VARY = 0x02,
    PF_ParamFlag_COLLAPSE_TWIRLY = 0x20,
    PF_ParamFlag_SUPERVISE = 0x40,
};
enum : int32_t {
    PF_PUI_CONTROL = 0x02,
    PF_PUI_DISABLED = 0x20,
    PF_PUI_DONT_ERASE_CONTROL = 0x80,
};
enum : int32_t { PF_ChangeFlag_CHANGED_VALUE = 1 };
enum : int32_t { PF_LayerDefault_NONE = 0 };
enum : int32_t { PF_Quality_LO = 0, PF_Quality_HI = 1 };
enum : int32_t { PF_WorldFlag_WRITEABLE = 2 };

constexpr int32_t PF_MAX_EFFECT_PARAM_NAME_LEN = 31;

struct PF_Pixel {
    uint8_t alpha, red, green, blue;
};

struct PF_RationalScale {
    int32_t num;
    uint32_t den;
};

struct PF_SpecVersion {
    int16_t major, minor;
};

struct PF_Rect {
    int32_t left, top, right, bottom;
};

struct PF_Point {
    int16_t v, h;
};

// A pixel world: rows of 8-bit A, R, G, B pixels, top row first, rowbytes apart. A layer parameter holds one too,
// with its default layer.
struct PF_LayerDef {
    void* reserved0;
    int32_t world_flags;
    PF_Pixel* data;
    int32_t rowbytes;
    int32_t width;
    int32_t height;
    PF_Rect extent_hint;
    int32_t dephault;
};
using PF_EffectWorld = PF_LayerDef;

struct PF_FixedSliderDef {
    PF_Fixed value;
    char value_str[32];
    char value_desc[32];
    PF_Fixed valid_min, valid_max;
    PF_Fixed slider_min, slider_max;
    PF_Fixed dephault;
    int16_t precision;
    int16_t display_flags;
};

struct PF_ColorDef {
    PF_Pixel value;
    PF_Pixel dephault;
};

struct PF_CheckBoxDef {
    int32_t value;
    int32_t dephault;
    const char* nameptr; // the label beside the box
};

struct PF_PopupDef {
    int32_t value;
    int16_t num_choices;
    int16_t dephault;
    const char* namesptr; // the choices, separated by "|"
};

struct PF_ArbitraryDef {
    int16_t id;
    int16_t pad;
    PF_Handle dephault;
    PF_Handle value;
    void* refconPV;
};

union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_FixedSliderDef fd;
    PF_ColorDef cd;
    PF_CheckBoxDef bd;
    PF_PopupDef pd;
    PF_ArbitraryDef arb_d;
};

struct PF_ParamDef {
    union {
        int32_t id;           // when declared
        int32_t change_flags; // when handed back by the host
    } uu;
    int32_t ui_flags;
    int16_t ui_width;
    int16_t ui_height;
    PF_ParamType param_type;
    char name[32];
    int32_t flags;
    PF_ParamDefUnion u;
};
using PF_ParamList = PF_ParamDef**;

// ---- Custom interface and events
enum : int32_t { PF_CustomEFlag_EFFECT = 4 };

struct PF_CustomUIInfo {
    int32_t events;
    int32_t comp_ui_width, comp_ui_height, comp_ui_alignment;
    int32_t layer_ui_width, layer_ui_height, layer_ui_alignment;
    int32_t preview_ui_width, preview_ui_height, preview_ui_alignment;
};

enum PF_EventType : int32_t { PF_Event_NONE = 0, PF_Event_DO_CLICK = 2, PF_Event_DRAG = 3, PF_Event_DRAW = 4 };
enum : int32_t { PF_Mod_SHIFT_KEY = 0x200 };
enum : int32_t { PF_EO_HANDLED_EVENT = 1 };

struct PF_DoClickEventInfo {
    uint32_t when;
    PF_Point screen_point;
    int32_t num_clicks;
    int32_t modifiers;
    int32_t continue_refcon[4];
    int32_t send_drag;
    int32_t last_time;
};

struct PF_EventExtra {
    void* contextH; // the host window's reference, for the platform drawing data
    PF_EventType e_type;
    union {
        PF_DoClickEventInfo do_click;
        PF_DoClickEventInfo drag;
    } u;
    PF_Rect current_frame; // the effect's area in the host window
    int32_t evt_out_flags;
};

struct PF_UserChangedParamExtra {
    int32_t param_index;
};

// ---- Callbacks
enum : int32_t {
    PF_PlatData_MAIN_WND = 0,
    PF_PlatData_EXE_FILE_PATH = 1,
    PF_PlatData_RES_FILE_PATH = 2,
    PF_PlatData_HOST_SURFACE = 3,
    PF_PlatData_X_DISPLAY = 4,
    PF_PlatData_RENDER_THREADS = 5,
    PF_PlatData_HOST_REPORT = 6,
};

// Settings of the host for the whole module, asked with no window reference; data is a const char** that the host
// points at its text, valid until the call returns. A host without the setting refuses. PF_PlatData_X_DISPLAY names
// the X display the host shows its windows on, where an effect whose window layer is not the host's shows its own;
// PF_PlatData_RENDER_THREADS is the most threads an effect's render may use, as the person wrote it (a whole number;
// 0: every core). PF_PlatData_HOST_REPORT is a message of the host for the person (a project it could not write),
// which a host with no window layer of its own asks the effect to show: the effect shows it in a message box at the
// start of a PF_Cmd_DO_DIALOG or PF_Cmd_EVENT call, before that call's own work; a host with nothing to say refuses.

// The pixels of the host window an event is for, asked with PF_PlatData_HOST_SURFACE by an effect whose window layer
// is not the host's (a device context of the host means nothing to it). The effect sets struct_size before asking;
// the host refuses a size it does not know and fills the rest. Pixels are 0x00RRGGBB, top row first, rowbytes apart,
// and stay the host's: the effect writes what it draws into them during the event and keeps no pointer afterwards.
// screen_h and screen_v place the surface's top-left corner on the screen (pop-ups the effect opens over it).
struct PF_HostSurface {
    uint32_t struct_size;
    int32_t width;
    int32_t height;
    int32_t rowbytes;
    uint32_t* pixels;
    int32_t screen_h;
    int32_t screen_v;
};

struct PF_UtilCallbacks {
    PF_Handle (*host_new_handle)(uint64_t size);
    void* (*host_lock_handle)(PF_Handle handle);
    void (*host_unlock_handle)(PF_Handle handle);
    void (*host_dispose_handle)(PF_Handle handle);
    uint64_t (*host_get_handle_size)(PF_Handle handle);
    PF_Err (*host_resize_handle)(uint64_t new_size, PF_Handle* handle);
    PF_Err (*ansi_strcpy)(char* dest, const char* src);
    // which: one of PF_PlatData_*; for the panel's device context the event's window reference comes in data.
    PF_Err (*get_platform_data)(PF_ProgPtr effect_ref, void* window_ref, int32_t which, void* data);
};

struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, int32_t index, int32_t what_time, int32_t time_step,
                             uint32_t time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, int32_t index, PF_ParamDef* def);
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, int32_t current, int32_t total);
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* info);
};

// ---- Suites
struct SPBasicSuite {
    // 0 with the suite's function table in *suite; non-zero when the host has no such suite.
    int32_t (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    int32_t (*ReleaseSuite)(const char* name, int32_t version);
};

// The composition suites: layers, streams and lights as the effect reads them, and the parameter-interface update.
using AEGP_LayerH = void*;
using AEGP_CompH = void*;

struct A_Time {
    int32_t value;
    uint32_t scale;
};

// Row vectors, translation in the fourth row.
struct A_Matrix4 {
    double mat[4][4];
};

enum : int32_t { AEGP_LTimeMode_CompTime = 1 };
enum : int32_t { AEGP_ObjectType_AV = 0, AEGP_ObjectType_LIGHT = 1, AEGP_ObjectType_CAMERA = 2 };
enum : int32_t {
    AEGP_LightType_PARALLEL = 0,
    AEGP_LightType_SPOT = 1,
    AEGP_LightType_POINT = 2,
    AEGP_LightType_AMBIENT = 3,
};
enum : int32_t {
    AEGP_LayerStream_ZOOM = 11,
    AEGP_LayerStream_INTENSITY = 16,
    AEGP_LayerStream_COLOR = 17,
    AEGP_LayerStream_CONE_ANGLE = 18,
    AEGP_LayerStream_CONE_FEATHER = 19,
    AEGP_LayerStream_SHADOW_DARKNESS = 20,
    AEGP_LayerStream_SHADOW_DIFFUSION = 21,
    AEGP_LayerStream_CASTS_SHADOWS = 28,
};

struct AEGP_ColorVal {
    double alpha, red, green, blue; // 0 .. 1
};

union AEGP_StreamVal {
    double one_d;
    AEGP_ColorVal color;
};

struct AEGP_PFInterfaceSuite1 {
    PF_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layer);
    PF_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref, int32_t what_time, uint32_t time_scale,
                                           A_Time* comp_time);
    // No camera active at that time: success with a null layer.
    PF_Err (*AEGP_GetEffectCamera)(PF_ProgPtr effect_ref, const A_Time* comp_time, AEGP_LayerH* camera);
};

struct AEGP_LayerSuite5 {
    PF_Err (*AEGP_IsVideoActive)(AEGP_LayerH layer, int32_t time_mode, const A_Time* time, int32_t* active);
    PF_Err (*AEGP_GetLayerToWorldXform)(AEGP_LayerH layer, const A_Time* comp_time, A_Matrix4* xform);
    PF_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layer, AEGP_CompH* comp);
    PF_Err (*AEGP_GetCompNumLayers)(AEGP_CompH comp, int32_t* count);
    PF_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH comp, int32_t index, AEGP_LayerH* layer);
    PF_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layer, int32_t* type);
};

struct AEGP_StreamSuite4 {
    PF_Err (*AEGP_GetLayerStreamValue)(AEGP_LayerH layer, int32_t stream, int32_t time_mode, const A_Time* time,
                                       int32_t pre_expression, AEGP_StreamVal* value, int32_t* stream_type);
};

struct AEGP_LightSuite1 {
    PF_Err (*AEGP_GetLightType)(AEGP_LayerH light, int32_t* type);
};

struct PF_ParamUtilsSuite1 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, int32_t param_index, const PF_ParamDef* def);
};

// ---- Records
struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    int32_t quality;
    PF_SpecVersion version;
    int32_t serial_num;
    int32_t appl_id;
    int32_t num_params;
    int32_t current_time;
    int32_t time_step;
    int32_t total_time;
    int32_t local_time_step;
    uint32_t time_scale;
    int32_t width;
    int32_t height;
    PF_RationalScale pixel_aspect_ratio;
    PF_Handle global_data;
    PF_Handle sequence_data;
    SPBasicSuite* pica_basicP;
};

struct PF_OutData {
    uint32_t my_version;
    char name[32];
    PF_Handle global_data;
    int32_t num_params;
    PF_Handle sequence_data;
    int32_t flat_sdata_size;
    int32_t out_flags;
    char return_msg[256];
    int32_t out_flags2;
};

// The entry point the module exports.
using PF_EntryPoint = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);
}
