/*
 * Makes a sink that overrides nothing act as an empty mesh that takes no elements: the add methods
 * return -1 and store nothing, the counts stay 0, and the getters answer for whatever index they
 * are given. The 3D and 2D halves differ only in their point type and share one helper for the
 * polygon answer. No state changes between calls, so call order does not matter here.
 */
#include "scene/mesh/MeshSink.h"

namespace qx {

namespace {

// Each pointer may be null when the caller does not want that value. Kind -1 matches no
// PolygonKind, whereas section -1 is also legal for a real polygon, so only the kind marks the
// absence.
void noPolygon(int32_t* kind, int32_t* section, int32_t* nV, int32_t* nUV, int32_t* nN) {
    if (kind) *kind = -1;
    if (section) *section = -1;
    if (nV) *nV = 0;
    if (nUV) *nUV = 0;
    if (nN) *nN = 0;
}

} // namespace

// The getters return references, so the zero must outlive the call; a function-local static is
// built on first use and lasts until program exit.
const Vector3& MeshSink::sharedZero() {
    static const Vector3 zero(0, 0, 0);
    return zero;
}

int32_t MeshSink::addVertex(const Vector3&) {
    return -1;
}
int32_t MeshSink::addNormal(const Vector3&) {
    return -1;
}
int32_t MeshSink::addUV(const Vector3&) {
    return -1;
}
int32_t MeshSink::addPolygon(int32_t, int32_t, int32_t, const int32_t*, int32_t, const int32_t*, int32_t,
                             const int32_t*) {
    return -1;
}
int32_t MeshSink::vertexCount() const {
    return 0;
}
int32_t MeshSink::uvCount() const {
    return 0;
}
int32_t MeshSink::normalCount() const {
    return 0;
}
int32_t MeshSink::polygonCount() const {
    return 0;
}
const Vector3& MeshSink::getVertex(int32_t) const {
    return sharedZero();
}
const Vector3& MeshSink::getUV(int32_t) const {
    return sharedZero();
}
const Vector3& MeshSink::getNormal(int32_t) const {
    return sharedZero();
}
// The unnamed index-list arrays are left unwritten; the zero counts tell the caller to read
// nothing from them.
void MeshSink::getPolygon(int32_t, int32_t* kind, int32_t* section, int32_t* nV, int32_t*, int32_t* nUV, int32_t*,
                          int32_t* nN, int32_t*) const {
    noPolygon(kind, section, nV, nUV, nN);
}

const Point2& MeshSink2D::sharedZero() {
    static const Point2 zero(0, 0);
    return zero;
}

int32_t MeshSink2D::addVertex(const Point2&) {
    return -1;
}
int32_t MeshSink2D::addNormal(const Point2&) {
    return -1;
}
int32_t MeshSink2D::addUV(const Point2&) {
    return -1;
}
int32_t MeshSink2D::addPolygon(int32_t, int32_t, int32_t, const int32_t*, int32_t, const int32_t*, int32_t,
                               const int32_t*) {
    return -1;
}
int32_t MeshSink2D::vertexCount() const {
    return 0;
}
int32_t MeshSink2D::uvCount() const {
    return 0;
}
int32_t MeshSink2D::normalCount() const {
    return 0;
}
int32_t MeshSink2D::polygonCount() const {
    return 0;
}
const Point2& MeshSink2D::getVertex(int32_t) const {
    return sharedZero();
}
const Point2& MeshSink2D::getUV(int32_t) const {
    return sharedZero();
}
const Point2& MeshSink2D::getNormal(int32_t) const {
    return sharedZero();
}
void MeshSink2D::getPolygon(int32_t, int32_t* kind, int32_t* section, int32_t* nV, int32_t*, int32_t* nUV, int32_t*,
                            int32_t* nN, int32_t*) const {
    noPolygon(kind, section, nV, nUV, nN);
}

} // namespace qx
