// The desktop's calls into a running display presenter (Presenter.h); shared by the layer's own sources only. Each
// call site does nothing more while presenterHooks() is null, so the headless desktop is unchanged.
#pragma once

#include "platform/win32/Types.h"

namespace win32::detail {

class PresenterHooks {
public:
    virtual ~PresenterHooks() = default;
    // A loop found nothing to take. The presenter shows what changed and takes the display's input, waiting for it
    // unless the script has an idle step or a timer is due first. True: look at the queue again; false: let the
    // headless rules go on (run the idle step, move the clock to the next timer, or call the wait stuck).
    virtual bool idle() = 0;
    // A polling loop asks for the key state or the cursor: take the display's waiting input without waiting.
    virtual void poll() = 0;
    virtual void beep(UINT type) = 0;
    virtual void cursorChanged() = 0;
    // Every window is gone (resetDesktop): drop every X window, since handles are handed out again.
    virtual void desktopReset() = 0;
};

// The running presenter, or null. The first call starts one when QX_X11_PRESENTER asks for it.
PresenterHooks* presenterHooks();
// The running presenter without looking at the environment.
PresenterHooks* runningPresenter();

} // namespace win32::detail
