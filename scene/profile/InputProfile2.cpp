#include "scene/profile/InputProfile2.h"

#include "scene/io/PathName.h"
#include "scene/io/SceneStream.h"
#include "scene/mesh/ObjReader.h"
#include "scene/mesh/PolyMesh.h"

#include <cstring>

namespace qx {

namespace {

int32_t beginChain(SceneStream& stream, Serializable& object) {
    CompositeCurve2& chain = static_cast<InputProfile2&>(object).addCurve();
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0 || std::strcmp(token, chain.className()) != 0) return -1;
    stream.push(&chain);
    return 0;
}

int32_t infileObj(SceneStream& stream, Serializable& object) {
    char path[PathName::kSize];
    if (stream.readToken(path, sizeof path) != 0) return -1;
    // A trailing ",<n>,<m>" names a part of a file, not the file.
    PathName file(path, true);
    return static_cast<InputProfile2&>(object).importObj(file.c_str());
}

// Kept so that the argument form stays readable; there is no import behind it.
int32_t infileIllustrator(SceneStream& stream, Serializable&) {
    char path[PathName::kSize];
    (void)stream.readToken(path, sizeof path); // only skipped
    return -1;
}

Registry* makeTable() {
    Registry* t = new Registry();
    Serializable::registerKeyword(*t, "begin", beginChain);
    Serializable::registerKeyword(*t, "end", Serializable::endHandler);
    Serializable::registerKeyword(*t, "infileObj", infileObj);
    Serializable::registerKeyword(*t, "infileIllustrator", infileIllustrator);
    return t;
}

} // namespace

InputProfile2::InputProfile2() {
    keywordTable();
}

Registry& InputProfile2::keywordTable() {
    static Registry* table = makeTable();
    return *table;
}

int32_t InputProfile2::write(SceneStream& stream) {
    for (CompositeCurve2& chain : curves_) {
        int32_t r = chain.writeObject(stream);
        if (r != 0) return r;
    }
    return 0;
}

void InputProfile2::assign(const InputProfile2& other) {
    if (&other == this) return;
    clear();
    for (const CompositeCurve2& source : other.curves_) {
        CompositeCurve2& chain = addCurve();
        chain.setFlags(CompositeCurve2::kClosed, source.hasFlags(CompositeCurve2::kClosed) ? 1 : 0);
        for (int32_t i = 0; i < source.segmentCount(); ++i) chain.addSegment() = source.segment(i);
    }
}

void InputProfile2::assignTranslated(const InputProfile2& other, const Point2& offset) {
    const int32_t n = other.curves_.count(); // other may be this profile
    // Each new chain is written in place rather than built aside and copied in. Growing the list may move every
    // chain (other may be this profile), so the source is looked up only after the new chain is added.
    for (int32_t i = 0; i < n; ++i) {
        CompositeCurve2& chain = addCurve();
        // A slot past the count may hold a chain left from before: it starts empty and without flags, as a new one.
        chain.clear();
        chain.setFlags(~0u, 0);
        chain.assignTranslated(other.curves_[i], offset);
    }
}

void InputProfile2::scale(double s) {
    for (CompositeCurve2& chain : curves_)
        for (int32_t i = 0; i < chain.segmentCount(); ++i) chain.segment(i).scale(s);
}

void InputProfile2::clear() {
    for (CompositeCurve2& chain : curves_) chain.clear();
    curves_.setCount(0);
}

int32_t InputProfile2::flatten(double flatness, double creaseDegrees, PolyMesh2& outlines) const {
    for (const CompositeCurve2& chain : curves_) {
        int32_t r = chain.flatten(flatness, creaseDegrees, outlines);
        if (r != 0) return r;
    }
    return 0;
}

void InputProfile2::orient() {
    for (const CompositeCurve2& chain : curves_) {
        if (chain.hasFlags(CompositeCurve2::kClosed) || chain.segmentCount() == 0) continue;
        Point2 start, end, direction;
        chain.segment(0).startPoint(&start, &direction);
        chain.segment(chain.segmentCount() - 1).endPoint(&end, &direction);
        if (start.y >= 0 && end.y >= 0 && end.y < start.y) {
            for (CompositeCurve2& c : curves_) c.reverse();
            break;
        }
    }
    snapEnds();
}

void InputProfile2::snapEnds() {
    for (CompositeCurve2& chain : curves_) {
        for (int32_t i = 0; i < chain.segmentCount(); ++i) {
            Curve2& s = chain.segment(i);
            for (int32_t k = 0; k < s.pointCount(); ++k) {
                const Point2& p = s.point(k);
                if (p.x < -0.5 || p.x > 0.5) continue;
                if (p.y >= -0.5 && p.y <= 0.5)
                    s.setPoint(Point2(0, 0), k);
                else if (p.y >= 99.95 && p.y <= 100.5)
                    s.setPoint(Point2(0, 100), k);
            }
            s.updateLength();
        }
    }
}

int32_t InputProfile2::importObj(const char* path) {
    PolyMesh mesh;
    if (!readObjFile(mesh, path).ok()) return -1;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        CompositeCurve2& chain = addCurve();
        chain.setFlags(CompositeCurve2::kClosed, 1);
        Curve2& s = chain.addSegment();
        s.setType(Curve2::kLinear);
        s.setFlags(Curve2::kClosed, 1);
        for (int32_t k = 0; k < p.count(); ++k) {
            const Vector3& v = mesh.getVertex(p.vertexList()[k]);
            s.addPoint(Point2(v.x, v.y));
        }
        s.updateLength();
    }
    return 0;
}

} // namespace qx
