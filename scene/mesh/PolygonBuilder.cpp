/*
 * Gathers one polygon's section and index lists and passes them with its kind to the sink,
 * returning the sink's result; reset clears section and lists but keeps the kind.
 */
#include "scene/mesh/PolygonBuilder.h"

namespace qx {

PolygonBuilder::PolygonBuilder(MeshSink* sink, int32_t kind)
    : sink_(sink), kind_(kind), vertexList_(0, 10), uvList_(0, 10), normalList_(0, 10) {}

void PolygonBuilder::reset() {
    section_ = -1;
    vertexList_.setCount(0);
    uvList_.setCount(0);
    normalList_.setCount(0);
}

int32_t PolygonBuilder::flush() {
    return sink_->addPolygon(kind_, section_, vertexList_.count(), vertexList_.data(), uvList_.count(), uvList_.data(),
                             normalList_.count(), normalList_.data());
}

} // namespace qx
