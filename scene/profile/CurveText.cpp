// Scene text of Curve2 and CompositeCurve2: nested blocks inside an InputProfile2.
#include "scene/io/SceneStream.h"
#include "scene/profile/Curve2.h"

#include <cstring>

namespace qx {

namespace {

// Folds every nonzero result of readToken into -1, so the handlers below have one failure value to
// test and pass on.
int32_t readWord(SceneStream& stream, char* token) {
    return stream.readToken(token, SceneStream::kTokenSize) == 0 ? 0 : -1;
}

// The match is exact and case-sensitive. An unknown word fails and leaves the segment's type as it
// was.
int32_t curveType(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (readWord(stream, token) != 0) return -1;
    Curve2& c = static_cast<Curve2&>(object);
    if (std::strcmp(token, "Linear") == 0)
        c.setType(Curve2::kLinear);
    else if (std::strcmp(token, "Bezier") == 0)
        c.setType(Curve2::kBezier);
    else if (std::strcmp(token, "Empty") == 0)
        c.setType(Curve2::kEmpty);
    else
        return -1;
    return 0;
}

// Points are appended, so their order in the text is the order along the curve. The count is not
// checked here; isDrawable later treats a segment with too few or too many points as having no
// shape.
int32_t curvePoint(SceneStream& stream, Serializable& object) {
    Point2 p;
    if (stream.readPoint2(p) != 0) return -1;
    static_cast<Curve2&>(object).addPoint(p);
    return 0;
}

// The bit is a template argument because a handler receives only the stream and the object; each
// instantiation is a separate function that can be registered under its own keyword.
template <uint16_t Bit>
int32_t curveFlag(SceneStream& stream, Serializable& object) {
    int32_t on = 0;
    if (stream.readBool(on) != 0) return -1;
    // Zero leaves the flags as they are: the writer never needs to clear a bit of a fresh segment.
    if (on != 0) static_cast<Curve2&>(object).setFlags(Bit, 1);
    return 0;
}

// Needs its own handler because the arc length is not in the text: it is derived from the points,
// so it can be computed only once the whole block has been read. The pop matches the push in
// chainBegin.
int32_t curveEnd(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (readWord(stream, token) != 0 || std::strcmp(token, "Curve2") != 0) return -1;
    // A segment read from text is ready for evaluation.
    static_cast<Curve2&>(object).updateLength();
    stream.pop();
    return 0;
}

int32_t chainBegin(SceneStream& stream, Serializable& object) {
    CompositeCurve2& chain = static_cast<CompositeCurve2&>(object);
    Curve2& segment = chain.addSegment();
    char token[SceneStream::kTokenSize];
    if (readWord(stream, token) != 0 || std::strcmp(token, segment.className()) != 0) return -1;
    // The pushed pointer refers into the chain's own array. Adding another segment to this chain
    // before the pop could move the array and leave the pointer dangling.
    stream.push(&segment);
    return 0;
}

int32_t chainClosed(SceneStream& stream, Serializable& object) {
    int32_t on = 0;
    if (stream.readBool(on) != 0) return -1;
    if (on != 0) static_cast<CompositeCurve2&>(object).setFlags(CompositeCurve2::kClosed, 1);
    return 0;
}

Registry* makeCurveTable() {
    Registry* t = new Registry();
    Serializable::registerKeyword(*t, "type", curveType);
    Serializable::registerKeyword(*t, "p", curvePoint);
    Serializable::registerKeyword(*t, "attachedHead", curveFlag<Curve2::kAttachedHead>);
    Serializable::registerKeyword(*t, "attachedTail", curveFlag<Curve2::kAttachedTail>);
    Serializable::registerKeyword(*t, "closed", curveFlag<Curve2::kClosed>);
    Serializable::registerKeyword(*t, "end", curveEnd);
    return t;
}

Registry* makeChainTable() {
    Registry* t = new Registry();
    Serializable::registerKeyword(*t, "begin", chainBegin);
    Serializable::registerKeyword(*t, "closed", chainClosed);
    Serializable::registerKeyword(*t, "end", Serializable::endHandler);
    return t;
}

} // namespace

// The tables live until exit; they are built on first use, which is the first construction of the class.
Registry& Curve2::keywordTable() {
    static Registry* table = makeCurveTable();
    return *table;
}

Registry& CompositeCurve2::keywordTable() {
    static Registry* table = makeChainTable();
    return *table;
}

int32_t Curve2::write(SceneStream& stream) {
    switch (type_) {
    // An empty segment ends after its type; points or flags it still holds are not written and so
    // are lost on reload.
    case kEmpty:
        stream.setLine("type Empty");
        return stream.writeLine();
    case kLinear:
        stream.setLine("type Linear\n");
        break;
    case kBezier:
        stream.setLine("type Bezier\n");
        break;
    default:
        return -1;
    }
    // Results are OR-ed together, so a failed line does not stop the later ones, yet the return
    // value is nonzero if any line failed.
    int32_t r = stream.writeLine();
    for (const Point2& p : points_) {
        stream.setLine("p ");
        stream.appendFixed(p.x, 6);
        stream.appendToLine(" ");
        stream.appendFixed(p.y, 6);
        stream.appendToLine("\n");
        r |= stream.writeLine();
    }
    // Each flag gets its own line: flags of 5 (kAttachedHead 1 + kClosed 4) give attachedHead 1,
    // attachedTail 0, closed 1.
    stream.setLine("attachedHead %d\n", testFlags(kAttachedHead) ? 1 : 0);
    r |= stream.writeLine();
    stream.setLine("attachedTail %d\n", testFlags(kAttachedTail) ? 1 : 0);
    r |= stream.writeLine();
    stream.setLine("closed %d\n", testFlags(kClosed) ? 1 : 0);
    r |= stream.writeLine();
    return r;
}

int32_t CompositeCurve2::write(SceneStream& stream) {
    // Writes the whole flag word; kClosed is 1 and the only flag defined, so a closed chain gives
    // "closed 1".
    stream.setLine("closed %u\n", flags_);
    int32_t r = stream.writeLine();
    if (r != 0) return r;
    for (Curve2& s : segments_) {
        // Uses writeObject because Curve2::write emits only the inner lines, not the begin and end
        // that chainBegin and curveEnd read.
        r = s.writeObject(stream);
        if (r != 0) return r;
    }
    return 0;
}

} // namespace qx
