// The desktop's calls into a running display presenter (Presenter.h); shared by the layer's own sources and the
// presenter that installs itself here (platform/x11). Each call site does nothing more while no presenter runs, so
// the headless desktop is unchanged.
#pragma once

#include "platform/win32/Types.h"

#include <memory>

namespace win32::detail {

class PresenterHooks {
public:
    virtual ~PresenterHooks() = default;
    // False once the display was lost or an error stopped it: the desktop goes on headless.
    virtual bool alive() const = 0;
    // Shows what changed and waits until the display has it.
    virtual void present() = 0;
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

// The presenter the desktop calls; installing another (or null) ends the one before. One stays installed after it
// stopped by itself, until the next.
void installPresenter(std::unique_ptr<PresenterHooks> presenter);
PresenterHooks* installedPresenter();
// The installed presenter while it is alive, or null.
PresenterHooks* runningPresenter();

} // namespace win32::detail
