#include "shapes/build/EdgeSweep.h"

#include "shapes/loops/OutlineOffset.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qx {

int32_t computeArcParams(const Array<Point2>& loop, Array<double>& out) {
    const int32_t n = loop.count();
    out.setCount(n);
    if (n == 0) return -1;
    out[0] = 0;
    for (int32_t i = 1; i < n; ++i) out[i] = out[i - 1] + Point2::distance(loop[i], loop[i - 1]);
    const double total = out[n - 1] + Point2::distance(loop[0], loop[n - 1]);
    if (total <= 0) return -1;
    for (int32_t i = 1; i < n; ++i) out[i] /= total;
    return 0;
}

namespace {

// A profile segment shorter than this is used unscaled in the tangent at its ends, so that it barely sways the
// direction of its neighbour: flattened curves end in such stubs.
constexpr double kShortProfileSegment = 0.001;

// A profile curve whose last point comes this close (squared) to its first, running on smoothly, is closed.
constexpr double kClosedProfileGapSquared = 0.001;

// Corners of a side band nearer than this on every axis are one corner: a band collapsing there gives a triangle.
constexpr double kSameCorner = 1e-6;

bool differs(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) >= kSameCorner || std::fabs(a.y - b.y) >= kSameCorner ||
           std::fabs(a.z - b.z) >= kSameCorner;
}

} // namespace

void addSideFaces(PolyMesh& mesh, int32_t n, int32_t material, int32_t prev, int32_t cur) {
    if (n <= 0) return;
    const int32_t m = n + 1;
    const int32_t tPrev = mesh.uvCount() - 2 * m;
    // A band is a ring's worth of quads and the tables do not move while it is added: positions are read in place.
    const Vector3* position = &mesh.getVertex(0);
    int32_t v[4], t[4];
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t wrapped = i == n ? 0 : i;
        const int32_t a = prev + i - 1, b = cur + i - 1, c = prev + wrapped, d = cur + wrapped;
        const int32_t ta = tPrev + i - 1, tc = tPrev + i;
        int32_t k = 0;
        v[k] = b;
        t[k++] = ta + m;
        if (differs(position[d], position[v[k - 1]])) {
            v[k] = d;
            t[k++] = tc + m;
        }
        if (differs(position[c], position[v[k - 1]])) {
            v[k] = c;
            t[k++] = tc;
        }
        if (differs(position[a], position[v[k - 1]]) && differs(position[a], position[v[0]])) {
            v[k] = a;
            t[k++] = ta;
        }
        if (k >= 3) mesh.addPolygon(kPolygonFace, material, k, v, k, t, k, v);
    }
}

void sweepLoop(const Array<Point2>& P, bool odd, const Array<SweepRecord>& records, double xs, const SweepParts& parts,
               PolyMesh& mesh) {
    const int32_t n = P.count();
    if (n == 0) return;
    const double depth = parts.depth;
    Array<double> u(n, 20);
    // A loop of no length keeps u = 0 at every point.
    if (computeArcParams(P, u) != 0)
        for (double& x : u) x = 0;
    if (odd)
        for (double& x : u) x = 1 - x;
    // The seam closes u where the loop's own u runs to: 1 for loops whose u grows, 0 for mirrored ones.
    const double seamU = odd ? 0.0 : 1.0;

    Array<Point2> N2(n, 20);
    closedOutlineNormals(P, N2);
    Array<Vector3> N(n, 20), T(n, 20);
    N.setCount(n);
    T.setCount(n);
    for (int32_t i = 0; i < n; ++i) {
        N[i] = Vector3(N2[i].x, N2[i].y, 0);
        T[i] = Vector3(-N2[i].y, N2[i].x, 0);
    }

    Array<Point2> R(n, 20), ring(n, 20), fast(n, 20);
    for (const SweepRecord& rec : records) {
        const Array<Point2>& Q = rec.points;
        const int32_t m = Q.count();
        if (m == 0) continue;
        Array<Point2> tangents(m, 20);
        tangents.setCount(m);
        for (int32_t j = 0; j < m; ++j) {
            Point2 d1 = j > 0 ? Q[j] - Q[j - 1] : Point2();
            Point2 d2 = j + 1 < m ? Q[j + 1] - Q[j] : Point2();
            if (d1.length() > kShortProfileSegment) d1 = d1 * (1.0 / d1.length());
            if (d2.length() > kShortProfileSegment) d2 = d2 * (1.0 / d2.length());
            tangents[j] = (d1 + d2).normalized();
        }
        double largest = 0;
        if (parts.mitreMethod == 0) {
            for (int32_t j = 0; j < m; ++j) {
                const double off = xs * Q[j].x * depth;
                if (std::fabs(off) > std::fabs(largest)) largest = off;
            }
            offsetOutline(P, largest, fast);
        }
        const int32_t ringBase = mesh.vertexCount();
        for (int32_t j = 0; j < m; ++j) {
            const double offset = xs * Q[j].x * depth;
            const double z = -(depth * Q[j].y);
            const double v = rec.v[j];
            if (parts.mitreMethod == 1) {
                // A ring of no offset is the outline itself, bit for bit, so that it meets the cap corner for corner.
                if (offset == 0)
                    ring = P;
                else
                    offsetOutline(P, offset, ring);
            } else {
                const double s = largest != 0 ? offset / largest : 0.0;
                ring.setCount(n);
                for (int32_t i = 0; i < n; ++i) ring[i] = P[i] * (1 - s) + fast[i] * s;
            }
            const Vector3 tz(0, 0, tangents[j].y);
            // The ring's entries are written in place: appended one by one, each paid the tables' growth checks.
            Vector3* positions = mesh.appendVertices(n);
            Vector3* normals = mesh.appendNormals(n);
            Vector3* uvs = mesh.appendUVs(n + 1);
            for (int32_t i = 0; i < n; ++i) {
                positions[i] = Vector3(ring[i].x, ring[i].y, z);
                uvs[i] = Vector3(u[i], v, 0);
                const Vector3 K = tz - N[i].scaled(xs * tangents[j].x);
                normals[i] = T[i].cross(K).normalized();
            }
            uvs[n] = Vector3(seamU, v, 0);
            if (j == 0) continue;
            const int32_t vc = mesh.vertexCount();
            const int32_t prevStart = vc - 2 * n;
            int32_t curStart = vc - n;
            if (j == m - 1) {
                // A closed profile curve that runs on smoothly through its start joins its last band onto the first
                // ring, so the surface has no seam of doubled vertices there.
                const Vector3 first = mesh.getVertex(ringBase), last = mesh.getVertex(curStart);
                const Vector3 startDir = (mesh.getVertex(ringBase + n) - first).normalized();
                const Vector3 endDir = (last - mesh.getVertex(prevStart)).normalized();
                if ((first - last).lengthSquared() < kClosedProfileGapSquared && startDir.dot(endDir) > 0.75)
                    curStart = ringBase;
            }
            addSideFaces(mesh, n, rec.materials[j - 1], prevStart, curStart);
        }
    }
}

SweptLoops::SweptLoops(const PolyShape2& faceLoops) : shape(faceLoops) {
    shape.loopNesting(starts, depths);
}

void SweptLoops::sweepPass(bool perimPass, const Array<SweepRecord>& records, const SweepParts& parts, PolyMesh& mesh) {
    if ((parts.partMask & (perimPass ? 4 : 8)) == 0) return;
    Array<int32_t> ids(0, 100);
    // The pass's loops are read first, so that the mesh's tables can be made large enough for all their rings at
    // once: grown ring by ring, they were copied over and over.
    Array<Array<Point2>> loops(0, 16);
    Array<int32_t> loopOf(0, 16);
    int64_t corners = 0;
    for (int32_t l = 0; l < starts.count(); ++l) {
        if ((depths[l] == 0) != perimPass) continue;
        // Loops are read to their end whatever their length, and the shape's reader is left idle.
        shape.extractWholeLoopAt(starts[l], ids);
        Array<Point2>& P = loops[loops.appendNew()];
        P.setCount(ids.count());
        for (int32_t k = 0; k < ids.count(); ++k) P[k] = shape.vertex(ids[k]);
        loopOf.append(l);
        corners += ids.count();
    }
    int64_t ringPoints = 0;
    for (const SweepRecord& rec : records) ringPoints += rec.points.count();
    const int64_t vertices = corners * ringPoints, uvs = vertices + static_cast<int64_t>(loops.count()) * ringPoints;
    if (uvs <= std::numeric_limits<int32_t>::max())
        mesh.reserveMore(static_cast<int32_t>(vertices), static_cast<int32_t>(vertices), static_cast<int32_t>(uvs),
                         static_cast<int32_t>(vertices));
    for (int32_t k = 0; k < loops.count(); ++k) {
        const int32_t l = loopOf[k];
        sweepLoop(loops[k], depths[l] % 2 == 1, records, perimPass ? parts.perimXScale : parts.holeXScale, parts, mesh);
    }
}

void sweepEdges(const PolyShape2& faceLoops, const Array<SweepRecord>& perim, const Array<SweepRecord>& hole,
                const SweepParts& parts, PolyMesh& mesh) {
    SweptLoops loops(faceLoops);
    loops.sweepPass(true, perim, parts, mesh);
    loops.sweepPass(false, hole, parts, mesh);
}

} // namespace qx
