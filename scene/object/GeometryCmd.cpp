#include "scene/object/GeometryCmd.h"

#include "scene/core/NumberText.h"
#include "scene/io/SceneStream.h"
#include "scene/mesh/PolygonBuilder.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace qx {

namespace {

MeshSink& sinkOf(Serializable& object) {
    return *static_cast<GeometryCmd&>(object).sink();
}

int32_t writeVectorLine(SceneStream& stream, const char* keyword, double a, double b, double c) {
    return stream.writeNumbersLine(keyword, {a, b, c});
}

int32_t readVertex(SceneStream& stream, Serializable& object) {
    Vector3 v;
    if (stream.readVector3(v) != 0) return -1;
    sinkOf(object).addVertex(v);
    return 0;
}

int32_t readNormal(SceneStream& stream, Serializable& object) {
    Vector3 v;
    if (stream.readVector3(v) != 0) return -1;
    sinkOf(object).addNormal(v);
    return 0;
}

// Stored blocks, the built-in preset objects among them, hold texture vertices with u and v exchanged and v
// flipped; the writer stores them the same way.
int32_t readTextureVertex(SceneStream& stream, Serializable& object) {
    Vector3 v;
    if (stream.readVector3(v) != 0) return -1;
    sinkOf(object).addUV(Vector3(v.y, 1.0 - v.x, v.z));
    return 0;
}

// Decimal digits with an optional sign, stopping at the first other character; no digits read as 0.
int32_t leadingInt(const char* text) {
    int32_t value = 0;
    parseInt(text, std::strlen(text), value);
    return value;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the first byte of a corner token that no index of it uses lies ("104{/147/", "92\xd5//"), or -1 for a whole
// one: each index runs from its slash to the next, and the normal's to the end. parseCorner reads such a token as
// it always has; the stream notes the damage, so that a render of the project is not drawn from an index the file
// never held.
int32_t cornerDamageAt(const char* token) {
    const char* const slash = std::strchr(token, '/');
    if (slash == nullptr) return -1;
    auto wholeIndex = [](const char* from, const char* to) {
        int32_t value;
        const size_t n = static_cast<size_t>(to - from);
        return from + (n == 0 ? 0 : parseInt(from, n, value));
    };
    if (slash == token) return 0;
    const char* bad = wholeIndex(token, slash);
    if (bad != slash) return static_cast<int32_t>(bad - token);
    const char* rest = slash + 2;
    if (slash[1] != '/') {
        const char* const second = std::strchr(slash + 1, '/');
        if (second == nullptr) return -1;
        bad = wholeIndex(slash + 1, second);
        if (bad != second) return static_cast<int32_t>(bad - token);
        rest = second + 1;
    }
    const char* const end = rest + std::strlen(rest);
    bad = wholeIndex(rest, end);
    return bad == end ? -1 : static_cast<int32_t>(bad - token);
}

// A corner of plain digits and its two slashes ("12/4/7", "12//", "3//5"), nearly every corner a model holds, read in
// one pass. Such a corner is whole and reads as parseCorner reads it; any other (a sign, a stray byte, a missing
// slash, an index long enough to be held at the limit) is left to parseCorner and the damage check.
bool plainCorner(const char* token, int32_t& vertex, int32_t& texture, int32_t& normal) {
    int32_t values[3];
    const char* p = token;
    for (int32_t k = 0; k < 3; ++k) {
        const char* const from = p;
        int32_t value = 0;
        while (isDigit(*p) && p - from < 9) value = value * 10 + (*p++ - '0');
        if (isDigit(*p) || (k == 0 && p == from)) return false;
        values[k] = p == from ? -1 : value;
        if (*p != (k < 2 ? '/' : '\0')) return false;
        ++p;
    }
    vertex = values[0];
    texture = values[1];
    normal = values[2];
    return true;
}

// Reads one polygon line after its keyword: the count for the counted forms (fixed is 0), the section, then the
// corners. Nothing reaches the mesh unless every corner is well formed and names an element the mesh holds.
int32_t readPolygon(SceneStream& stream, Serializable& object, int32_t kind, int32_t fixed) {
    MeshSink& mesh = sinkOf(object);
    int32_t count = fixed;
    if (fixed == 0 && stream.readBool(count) != 0) return -1;
    int32_t section = -1;
    if (stream.readBool(section) != 0) return -1;

    PolygonBuilder builder(&mesh, kind);
    builder.reset();
    builder.setSection(section);
    const int32_t nv = mesh.vertexCount(), nt = mesh.uvCount(), nn = mesh.normalCount();
    char token[SceneStream::kTokenSize];
    for (int32_t k = 0; k < count; ++k) {
        if (stream.readToken(token, sizeof token) != 0) return -1;
        int32_t v, t, n;
        if (!plainCorner(token, v, t, n)) {
            if (GeometryCmd::parseCorner(token, v, t, n) != 0) return -1;
            const int32_t damage = cornerDamageAt(token);
            if (damage >= 0) stream.noteBadNumber(token, static_cast<size_t>(damage));
        }
        if (v < 0 || v >= nv || t >= nt || n >= nn) return -1;
        builder.addVertexIndex(v);
        if (t >= 0) builder.addUVIndex(t);
        if (n >= 0) builder.addNormalIndex(n);
    }
    builder.flush();
    return 0;
}

template <int32_t Kind, int32_t Fixed>
int32_t polygonHandler(SceneStream& stream, Serializable& object) {
    return readPolygon(stream, object, Kind, Fixed);
}

// A polygon line made straight into the stream's line buffer: a model's face lines are most of a large project's
// text, and formatting each index through printf was most of the time a save took. The text is what "%d" makes.
class PolygonLine {
public:
    explicit PolygonLine(SceneStream& stream) : start_(stream.lineBuffer()), at_(start_) {}

    void text(const char* bytes, size_t n) {
        std::memcpy(at_, bytes, n);
        at_ += n;
    }
    void character(char c) { *at_++ = c; }
    void number(int32_t value) { at_ = std::to_chars(at_, at_ + 11, value).ptr; }
    // The keyword and, for the counted forms, the count that follows it.
    void keyword(int32_t kind, int32_t count) {
        const char letter = kind == kPolygonLine ? 'l' : kind == kPolygonPoint ? 'p' : 'f';
        const bool fixed = kind == kPolygonLine    ? count >= 2 && count <= 4
                           : kind == kPolygonPoint ? count == 1
                                                   : count == 3 || count == 4;
        character(letter);
        if (kind == kPolygonPoint && fixed) return;
        if (!fixed) text("n ", 2);
        number(count);
    }
    void restart() { at_ = start_; }
    void end() { *at_ = '\0'; }
    int32_t length() const { return static_cast<int32_t>(at_ - start_); }

private:
    char* const start_;
    char* at_;
};

// One polygon's lists, fetched through the sink interface.
struct PolygonLists {
    int32_t kind = 0, section = -1, nv = 0, nt = 0, nn = 0;
    std::vector<int32_t> v, t, n;

    void fetch(const MeshSink& mesh, int32_t i) {
        mesh.getPolygon(i, &kind, &section, &nv, nullptr, &nt, nullptr, &nn, nullptr);
        v.resize(static_cast<size_t>(nv > 0 ? nv : 0));
        t.resize(static_cast<size_t>(nt > 0 ? nt : 0));
        n.resize(static_cast<size_t>(nn > 0 ? nn : 0));
        mesh.getPolygon(i, &kind, &section, &nv, v.data(), &nt, t.data(), &nn, n.data());
    }
};

} // namespace

GeometryCmd::GeometryCmd(MeshSink* sink) : sink_(sink) {
    // Once per process: the table is shared by every block, and registering again would only add references.
    static const bool registered = [] {
        Registry& table = classKeywordTable();
        registerKeyword(table, "v", readVertex);
        registerKeyword(table, "vn", readNormal);
        registerKeyword(table, "vt", readTextureVertex);
        registerKeyword(table, "f3", polygonHandler<kPolygonFace, 3>);
        registerKeyword(table, "f4", polygonHandler<kPolygonFace, 4>);
        registerKeyword(table, "fn", polygonHandler<kPolygonFace, 0>);
        registerKeyword(table, "l2", polygonHandler<kPolygonLine, 2>);
        registerKeyword(table, "l3", polygonHandler<kPolygonLine, 3>);
        registerKeyword(table, "l4", polygonHandler<kPolygonLine, 4>);
        registerKeyword(table, "ln", polygonHandler<kPolygonLine, 0>);
        registerKeyword(table, "p", polygonHandler<kPolygonPoint, 1>);
        registerKeyword(table, "pn", polygonHandler<kPolygonPoint, 0>);
        registerKeyword(table, "end", Serializable::endHandler);
        return true;
    }();
    (void)registered;
}

Registry& GeometryCmd::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

int32_t GeometryCmd::parseCorner(const char* token, int32_t& vertex, int32_t& texture, int32_t& normal) {
    vertex = texture = normal = -1;
    const char* slash = std::strchr(token, '/');
    if (slash == nullptr) return -1;
    vertex = leadingInt(token);
    const char* rest;
    if (slash[1] == '/') {
        rest = slash + 2;
    } else {
        const char* second = std::strchr(slash + 1, '/');
        if (second == nullptr) return -1;
        texture = leadingInt(slash + 1);
        rest = second + 1;
    }
    if (isDigit(*rest)) normal = leadingInt(rest);
    return 0;
}

int32_t GeometryCmd::write(SceneStream& stream) {
    const MeshSink& mesh = *sink_;
    const int32_t polygonCount = mesh.polygonCount();
    const int32_t counts[3] = {mesh.vertexCount(), mesh.uvCount(), mesh.normalCount()};
    std::vector<int32_t> renumber[3];
    for (int32_t k = 0; k < 3; ++k) renumber[k].assign(static_cast<size_t>(counts[k]), -1);
    int32_t written[3] = {0, 0, 0};
    PolygonLists p;

    // A mesh whose polygons name elements it does not hold cannot be written truthfully.
    for (int32_t i = 0; i < polygonCount; ++i) {
        p.fetch(mesh, i);
        const std::vector<int32_t>* lists[3] = {&p.v, &p.t, &p.n};
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t index : *lists[k])
                if (index < 0 || index >= counts[k]) return -1;
    }

    // Vertices, then texture vertices, then normals, each in order of first use over the polygons' corners.
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < polygonCount; ++i) {
            p.fetch(mesh, i);
            const std::vector<int32_t>& list = k == 0 ? p.v : k == 1 ? p.t : p.n;
            for (int32_t index : list) {
                int32_t& slot = renumber[k][static_cast<size_t>(index)];
                if (slot != -1) continue;
                slot = written[k]++;
                int32_t r;
                if (k == 0) {
                    const Vector3& v = mesh.getVertex(index);
                    r = writeVectorLine(stream, "v", v.x, v.y, v.z);
                } else if (k == 1) {
                    const Vector3& t = mesh.getUV(index);
                    r = writeVectorLine(stream, "vt", 1.0 - t.y, t.x, t.z);
                } else {
                    const Vector3& n = mesh.getNormal(index);
                    r = writeVectorLine(stream, "vn", n.x, n.y, n.z);
                }
                if (r != 0) return r;
            }
        }
    }

    stream.setLine("# %d vertices ", written[0]);
    stream.appendToLine(" %d texture vertices ", written[1]);
    stream.appendToLine(" %d normals\n", written[2]);
    if (int32_t r = stream.writeLine()) return r;

    // A corner is at most three indices of 11 characters and their separators, so a line cut before
    // kLineBufferSize - 64 characters never reaches the end of the buffer.
    PolygonLine line(stream);
    for (int32_t i = 0; i < polygonCount; ++i) {
        p.fetch(mesh, i);
        line.restart();
        line.keyword(p.kind, p.nv);
        const bool hasT = p.nt == p.nv && p.nv > 0, hasN = p.nn == p.nv && p.nv > 0;
        line.character(' ');
        line.number(p.section);
        for (int32_t c = 0; c < p.nv; ++c) {
            // Corners are read as tokens whatever the lines, so a polygon too long for one line goes on the next.
            if (line.length() > SceneStream::kLineBufferSize - 64) {
                line.end();
                if (int32_t r = stream.writeLine()) return r;
                line.restart();
            }
            line.character(' ');
            line.number(renumber[0][static_cast<size_t>(p.v[static_cast<size_t>(c)])]);
            line.character('/');
            if (hasT) line.number(renumber[1][static_cast<size_t>(p.t[static_cast<size_t>(c)])]);
            line.character('/');
            if (hasN) line.number(renumber[2][static_cast<size_t>(p.n[static_cast<size_t>(c)])]);
        }
        line.character('\n');
        line.end();
        if (int32_t r = stream.writeLine()) return r;
    }

    stream.setLine("# %d elements\n", polygonCount);
    return stream.writeLine();
}

} // namespace qx
