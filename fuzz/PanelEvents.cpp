// The host's events for the effect-controls panel (the type, the point, the modifiers, the drag flags and the
// effect's frame in the host's window are the host's values): each input is a run of events of 12 bytes sent to one
// instance whose panel the first draw made, inside a host window of 400 x 320.
#include "fuzz/PlainSchedule.h"
#include "host/EffectMain.h"
#include "kt/window/ktWindow.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputDriver.h"
#include "scene/core/Diagnostics.h"
#include "setup/app/SetupServices.h"
#include "testhost/TestHost.h"

#include <cstring>
#include <memory>

namespace {

// Enough events for a press, some moves and a release; more only repeat them.
constexpr size_t kMostEvents = 8;
// A draw paints the whole panel with its 3D viewer, by far the dearest event: only the first of an input is sent. The
// panel is still painted after a change: the mouse events that change it redraw it themselves.
constexpr int kMostDraws = 1;
constexpr size_t kEventBytes = 12;

struct Session {
    qxhost::TestHost host{&qx::effectMain};
    qxhost::Instance instance;
    std::unique_ptr<qx::ktWindow> window;
    win32::HDC dc = nullptr;
    int reference = 0;
};

Session* gSession = nullptr;

Session* startSession() {
    qx::DiagnosticsCapture quiet;
    qx::moduleStartup();
    qx::installSetupSide();
    // A modal moment nobody scripted (a menu a press opened) just ends.
    win32::driver::setFailureHandler([](const std::string&) {});
    auto* made = new Session;
    made->window = std::make_unique<qx::ktWindow>(qx::ktRect(0, 0, 400, 320), nullptr, "Effect Controls", true,
                                                  false, false);
    made->window->create();
    made->window->show();
    made->dc = win32::GetDC(made->window->handle());
    made->host.platformData = [made](void* ref, int32_t, void* data) {
        if (ref != &made->reference) return PF_Err_BAD_CALLBACK_PARAM;
        *static_cast<win32::HDC*>(data) = made->dc;
        return PF_Err_NONE;
    };
    made->host.call(PF_Cmd_GLOBAL_SETUP);
    made->host.call(PF_Cmd_PARAMS_SETUP);
    made->host.call(PF_Cmd_SEQUENCE_SETUP, made->instance);
    // The first draw makes the panel and starts the OpenGL driver for its viewer, seconds under the sanitizers: drawn
    // here, it falls on no input.
    PF_EventExtra draw{};
    draw.contextH = &made->reference;
    draw.e_type = PF_Event_DRAW;
    draw.current_frame = {0, 0, 319, 260};
    made->host.call(PF_Cmd_EVENT, made->instance, &draw);
    return made;
}

int16_t read16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    gSession = startSession();
    return qxfuzz::preferPlainSchedule(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::DiagnosticsCapture quiet;
    Session& s = *gSession;
    if (s.instance.sequence == nullptr) return 0;
    int draws = 0;
    for (size_t i = 0; i < kMostEvents && (i + 1) * kEventBytes <= size; ++i) {
        const uint8_t* e = data + i * kEventBytes;
        PF_EventExtra extra{};
        const uint8_t flags = e[1];
        extra.contextH = (flags & 1) != 0 ? nullptr : &s.reference;
        extra.e_type = static_cast<PF_EventType>(e[0] % 6);
        if (extra.e_type == PF_Event_DRAW && ++draws > kMostDraws) continue;
        PF_DoClickEventInfo& info = extra.e_type == PF_Event_DO_CLICK ? extra.u.do_click : extra.u.drag;
        info.screen_point.h = read16(e + 2);
        info.screen_point.v = read16(e + 4);
        info.modifiers = (flags & 2) != 0 ? PF_Mod_SHIFT_KEY : 0;
        info.last_time = (flags & 4) != 0 ? 1 : 0;
        const int16_t left = read16(e + 6);
        const int16_t top = read16(e + 8);
        extra.current_frame = {left, top, left + 319, top + 260};
        s.host.currentTime = e[10] % 4;
        s.host.call(PF_Cmd_EVENT, s.instance, &extra);
    }
    // The host's record of handle calls would otherwise grow with every input of the campaign.
    s.host.heap().clearEvents();
    return 0;
}
