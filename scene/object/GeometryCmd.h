// GeometryCmd: the nested block in which an imported object keeps its polygon mesh in scene text.
//
//   begin GeometryCmd
//    v 0.000000 0.000000 0.000000        vertices, texture vertices and normals that polygons use,
//    vt ...  vn ...                      renumbered from 0 in order of first use
//    # 3 vertices  0 texture vertices  3 normals
//    f3 -1 0//0 1//1 2//2                keyword, section, then one corner v/t/n per vertex
//    # 1 elements
//   end GeometryCmd
//
// Polygon keywords state kind and size: f3, f4, "fn <count>", l2, l3, l4, "ln <count>", p, "pn <count>"; in the
// counted forms the count comes before the section. Every corner the writer puts has two slashes (v/t/n, v//n,
// v/t/, v//), the only shapes the reader takes.
//
// Texture vertices: blocks are stored with u and v exchanged and v flipped (a stored "vt a b c" is the texture vertex
// (b, 1 - a, c)); the writer stores (1 - v, u, w) so that reading gives back what was written.
//
// Indices in a block refer to the elements the mesh holds when the polygon is read; an index outside them fails
// the command, so no polygon of the mesh ever names an element it does not hold.
#pragma once

#include "scene/io/Serializable.h"
#include "scene/mesh/MeshSink.h"

#include <cstdint>

namespace qx {

class GeometryCmd : public Serializable {
public:
    // The sink is written from or read into; it is not owned.
    explicit GeometryCmd(MeshSink* sink);

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "GeometryCmd"; }

    MeshSink* sink() const { return sink_; }

    static Registry& classKeywordTable();

    // One corner token: 0 with the vertex index and the texture and normal indices (-1 when absent), or -1 when
    // the token is not a corner (no "/", or a texture index not closed by a second "/").
    [[nodiscard]] static int32_t parseCorner(const char* token, int32_t& vertex, int32_t& texture, int32_t& normal);

private:
    MeshSink* sink_;
};

} // namespace qx
