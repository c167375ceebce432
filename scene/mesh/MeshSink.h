// MeshSink and MeshSink2D: the indexed-mesh interfaces every polygon mesh and every outline set travels through.
//
//   sink.addVertex(p); sink.addNormal(n); sink.addUV(t);        // each returns the new element's index
//   sink.addPolygon(kind, section, nV, v, nUV, uv, nN, n);        // kind 0 face, 1 line, 2 point; section 0..5 or -1
//
// The add order is vertex, normal, texture vertex, but counts and getters go vertex, texture vertex, normal; in
// addPolygon and getPolygon the texture list comes before the normal list. getPolygon copies the lists into arrays
// the caller provides and sizes. The bodies here are the defaults for implementations that do not replace a slot.
#pragma once

#include "scene/math/Point2.h"
#include "scene/math/Vector3.h"

#include <cstdint>

namespace qx {

enum PolygonKind : int32_t { kPolygonFace = 0, kPolygonLine = 1, kPolygonPoint = 2 };

class MeshSink {
public:
    virtual ~MeshSink() = default;

    virtual int32_t addVertex(const Vector3& position);
    virtual int32_t addNormal(const Vector3& normal);
    virtual int32_t addUV(const Vector3& uv);
    virtual int32_t addPolygon(int32_t kind, int32_t section, int32_t nV, const int32_t* vertices, int32_t nUV,
                               const int32_t* uvs, int32_t nN, const int32_t* normals);
    virtual int32_t vertexCount() const;
    virtual int32_t uvCount() const;
    virtual int32_t normalCount() const;
    virtual int32_t polygonCount() const;
    virtual const Vector3& getVertex(int32_t i) const;
    virtual const Vector3& getUV(int32_t i) const;
    virtual const Vector3& getNormal(int32_t i) const;
    virtual void getPolygon(int32_t i, int32_t* kind, int32_t* section, int32_t* nV, int32_t* vertices, int32_t* nUV,
                            int32_t* uvs, int32_t* nN, int32_t* normals) const;

    // The vector the default getters answer with.
    static const Vector3& sharedZero();
};

class MeshSink2D {
public:
    virtual ~MeshSink2D() = default;

    virtual int32_t addVertex(const Point2& position);
    virtual int32_t addNormal(const Point2& normal);
    virtual int32_t addUV(const Point2& uv);
    virtual int32_t addPolygon(int32_t kind, int32_t section, int32_t nV, const int32_t* vertices, int32_t nUV,
                               const int32_t* uvs, int32_t nN, const int32_t* normals);
    virtual int32_t vertexCount() const;
    virtual int32_t uvCount() const;
    virtual int32_t normalCount() const;
    virtual int32_t polygonCount() const;
    virtual const Point2& getVertex(int32_t i) const;
    virtual const Point2& getUV(int32_t i) const;
    virtual const Point2& getNormal(int32_t i) const;
    virtual void getPolygon(int32_t i, int32_t* kind, int32_t* section, int32_t* nV, int32_t* vertices, int32_t* nUV,
                            int32_t* uvs, int32_t* nN, int32_t* normals) const;

    static const Point2& sharedZero();
};

} // namespace qx
