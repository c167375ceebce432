#include "scene/ports/RenderViewPort.h"

namespace qx {

namespace {

RenderViewMaker gMaker = nullptr;

} // namespace

void setRenderViewMaker(RenderViewMaker maker) {
    gMaker = maker;
}

RenderViewPort* makeRenderView() {
    return gMaker != nullptr ? gMaker() : new RenderViewPort();
}

} // namespace qx
