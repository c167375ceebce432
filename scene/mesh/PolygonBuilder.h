// PolygonBuilder: collects the index lists of one polygon at a time and hands them to a MeshSink.
//
//   PolygonBuilder b = PolygonBuilder::initFaces(mesh);
//   b.reset(); b.setSection(2); b.addVertexIndex(0); b.addVertexIndex(1); b.addVertexIndex(2); b.flush();
//
// flush does not empty the lists: callers reset before each polygon.
#pragma once

#include "scene/core/Array.h"
#include "scene/mesh/MeshSink.h"

#include <cstdint>

namespace qx {

class PolygonBuilder {
public:
    PolygonBuilder(MeshSink* sink, int32_t kind);

    static PolygonBuilder initFaces(MeshSink* sink) { return PolygonBuilder(sink, kPolygonFace); }
    static PolygonBuilder initLines(MeshSink* sink) { return PolygonBuilder(sink, kPolygonLine); }
    static PolygonBuilder initPoints(MeshSink* sink) { return PolygonBuilder(sink, kPolygonPoint); }

    void reset();
    void setKind(int32_t kind) { kind_ = kind; }
    void setSection(int32_t section) { section_ = section; }
    void addVertexIndex(int32_t i) { vertexList_.append(i); }
    void addUVIndex(int32_t i) { uvList_.append(i); }
    void addNormalIndex(int32_t i) { normalList_.append(i); }
    int32_t flush();

    int32_t kind() const { return kind_; }
    int32_t section() const { return section_; }
    int32_t vertexIndexCount() const { return vertexList_.count(); }

private:
    MeshSink* sink_;
    int32_t kind_;
    int32_t section_ = -1;
    Array<int32_t> vertexList_;
    Array<int32_t> uvList_;
    Array<int32_t> normalList_;
};

} // namespace qx
