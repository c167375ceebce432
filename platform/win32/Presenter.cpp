/*
 * Keeps the one installed presenter in a function-local static and passes display requests to it
 * while it is alive; with none, or with one that has stopped, presentWindows does nothing and the
 * desktop stays headless.
 */
#include "platform/win32/Presenter.h"

#include "platform/win32/DesktopState.h"
#include "platform/win32/PresenterHooks.h"

namespace win32 {
namespace detail {

namespace {

std::unique_ptr<PresenterHooks>& presenterSlot() {
    static std::unique_ptr<PresenterHooks> slot;
    return slot;
}

} // namespace

void installPresenter(std::unique_ptr<PresenterHooks> presenter) {
    // The one before closes its display before the next opens one.
    presenterSlot().reset();
    presenterSlot() = std::move(presenter);
}

PresenterHooks* installedPresenter() {
    return presenterSlot().get();
}

PresenterHooks* runningPresenter() {
    PresenterHooks* p = presenterSlot().get();
    return p && p->alive() ? p : nullptr;
}

} // namespace detail

using namespace detail;

bool presenterRunning() {
    return runningPresenter() != nullptr;
}

void presentWindows() {
    if (PresenterHooks* p = runningPresenter()) p->present();
}

void showElsewhere(HWND hwnd) {
    // Handles that name no window are ignored, so only windows existing now are marked.
    if (findWindow(hwnd) != nullptr) desktop().shownElsewhere.insert(hwnd);
}

} // namespace win32
