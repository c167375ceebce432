/*
 * Makes render views through one replaceable function pointer, looked up per call, so views
 * already made are unaffected.
 */
#include "scene/ports/RenderViewPort.h"

namespace qx {

namespace {

RenderViewMaker gMaker = nullptr;

} // namespace

void setRenderViewMaker(RenderViewMaker maker) {
    gMaker = maker;
}

std::unique_ptr<RenderViewPort> makeRenderView() {
    return gMaker != nullptr ? gMaker() : std::make_unique<RenderViewPort>();
}

} // namespace qx
