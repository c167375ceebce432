/*
 * Measures how far a polygon mesh is from a closed, outward-turned solid, and writes meshes out as
 * text. Vertices are first welded into shared points and faces fanned into triangles over them;
 * from there on two corners are the same exactly when their indices are equal. The triangles'
 * edges give the closure counts and join triangles into shells, and signed volumes decide which
 * shells form one solid. The intersection pass comes last, because it needs the solids and the
 * corners of zero-area triangles to sort the pairs it finds.
 */
#include "tests/shapes/build/SolidCheck.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/box_intersection_d.h>
#include <CGAL/intersections.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qx::test {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using P3 = Kernel::Point_3;
using T3 = Kernel::Triangle_3;
using S3 = Kernel::Segment_3;
using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 3, size_t>;
using Tri = std::array<size_t, 3>;

// Corners within the tolerance on every axis become one point: a grid of tolerance-sized cells, searched with its
// neighbours.
std::vector<size_t> weld(const PolyMesh& mesh, double tol, std::vector<P3>& points) {
    // Different cells can hash to one key, so a bucket may mix them; the distance test below keeps
    // such a collision from welding distant points.
    std::unordered_map<int64_t, std::vector<size_t>> grid;
    auto key = [](int64_t x, int64_t y, int64_t z) { return (x * 73856093LL) ^ (y * 19349663LL) ^ (z * 83492791LL); };
    std::vector<size_t> rep(static_cast<size_t>(mesh.vertexCount()));
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& v = mesh.getVertex(i);
        // Values within tol of each other fall in the same cell or in adjacent ones, so one step
        // each way is enough: with tol 1, 0.9 and 1.1 lie in cells 0 and 1. The tolerance divides
        // here and must be above zero.
        const auto cx = static_cast<int64_t>(std::floor(v.x / tol)), cy = static_cast<int64_t>(std::floor(v.y / tol)),
                   cz = static_cast<int64_t>(std::floor(v.z / tol));
        int64_t found = -1;
        for (int64_t dx = -1; dx <= 1 && found < 0; ++dx)
            for (int64_t dy = -1; dy <= 1 && found < 0; ++dy)
                for (int64_t dz = -1; dz <= 1 && found < 0; ++dz) {
                    auto it = grid.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == grid.end()) continue;
                    for (size_t w : it->second) {
                        const P3& q = points[w];
                        if (std::fabs(q.x() - v.x) <= tol && std::fabs(q.y() - v.y) <= tol &&
                            std::fabs(q.z() - v.z) <= tol) {
                            found = static_cast<int64_t>(w);
                            break;
                        }
                    }
                }
        // A vertex is compared with the first vertex of a group, not its later members, so welding
        // does not creep along a chain: with tol 1 and x at 0, 0.9 and 1.8, the second joins the
        // first and the third starts a new point.
        if (found < 0) {
            found = static_cast<int64_t>(points.size());
            points.emplace_back(v.x, v.y, v.z);
            grid[key(cx, cy, cz)].push_back(static_cast<size_t>(found));
        }
        rep[static_cast<size_t>(i)] = static_cast<size_t>(found);
    }
    return rep;
}

// Finds the representative of a union-find set, the element that is its own parent. Each step
// points x at its grandparent to shorten later walks, so even a lookup changes the vector.
size_t root(std::vector<size_t>& parent, size_t x) {
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// Whether two triangles of the mesh meet in more than the corners and edge they share.
bool pairIntersects(const std::vector<P3>& pts, const Tri& A, const Tri& B) {
    // Both triangles need three distinct corners and a nonzero area, which checkSolid sees to.
    // Distinct corners limit the matches to three, so sa and sb cannot overflow;
    // coplanar_orientation needs the area.
    int32_t shared = 0, sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            if (A[i] == B[j]) {
                sa[shared] = i;
                sb[shared] = j;
                ++shared;
            }
    const T3 ta(pts[A[0]], pts[A[1]], pts[A[2]]), tb(pts[B[0]], pts[B[1]], pts[B[2]]);
    if (shared == 3) return true; // the same triangle twice
    if (shared == 2) {
        // Two triangles on one edge meet elsewhere only when they fold onto each other.
        const int32_t ra = 3 - sa[0] - sa[1], rb = 3 - sb[0] - sb[1];
        // The positions 0, 1 and 2 add up to 3, so shared corners 0 and 2 leave corner 1.
        const P3 &p = pts[A[sa[0]]], &q = pts[A[sa[1]]], &r = pts[A[ra]], &s = pts[B[rb]];
        // The coplanar test must come first, as the orientation is defined for four points in one
        // plane. POSITIVE means r and s lie on the same side of the shared edge, so the triangles
        // overlap; on opposite sides they are flat neighbours.
        return CGAL::coplanar(p, q, r, s) && CGAL::coplanar_orientation(p, q, r, s) == CGAL::POSITIVE;
    }
    if (shared == 1) {
        const int32_t ia = sa[0], ib = sb[0];
        // The triangles always touch at the shared corner, so testing them whole would report each
        // such pair. Any further contact reaches the edge opposite that corner in one of them, so
        // testing each opposite edge against the other triangle is enough.
        const S3 oa(pts[A[(ia + 1) % 3]], pts[A[(ia + 2) % 3]]);
        const S3 ob(pts[B[(ib + 1) % 3]], pts[B[(ib + 2) % 3]]);
        return CGAL::do_intersect(ta, ob) || CGAL::do_intersect(tb, oa);
    }
    return CGAL::do_intersect(ta, tb);
}

} // namespace

std::string SolidReport::describe() const {
    std::ostringstream s;
    s << triangles << " triangles, " << open << " open, " << overShared << " over-shared, " << flipped << " flipped, "
      << shells << " shells, volume " << volume << ", " << zeroArea << " zero-area, " << intersecting
      << " intersecting pairs (" << crossingWalls << " within one solid, " << betweenShells
      << " between shells, away from zero-area triangles)";
    return s.str();
}

SolidReport checkSolid(const PolyMesh& mesh, double tol) {
    SolidReport r;
    std::vector<P3> pts;
    const std::vector<size_t> rep = weld(mesh, tol, pts);

    std::vector<Tri> tris;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        if (p.kind() != kPolygonFace || p.count() < 3) continue;
        // A polygon of n corners gives n - 2 triangles around its first corner: five corners give
        // (0,1,2), (0,2,3) and (0,3,4).
        for (int32_t k = 1; k + 1 < p.count(); ++k) {
            const Tri t{rep[static_cast<size_t>(p.vertexList()[0])], rep[static_cast<size_t>(p.vertexList()[k])],
                        rep[static_cast<size_t>(p.vertexList()[k + 1])]};
            // A triangle that welds down to an edge or a point encloses nothing and joins no edge.
            if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
            tris.push_back(t);
        }
    }
    r.triangles = static_cast<int64_t>(tris.size());

    std::map<std::pair<size_t, size_t>, std::vector<std::pair<size_t, int32_t>>> edges;
    for (size_t f = 0; f < tris.size(); ++f)
        for (int32_t k = 0; k < 3; ++k) {
            const size_t a = tris[f][k], b = tris[f][(k + 1) % 3];
            // The key ignores direction and the sign keeps it: triangle (0,1,2) stores +1 for 0-1
            // and 1-2, and -1 for 2-0. Neighbours turned the same way run their common edge in
            // opposite directions, so equal signs mean a flip.
            edges[{std::min(a, b), std::max(a, b)}].push_back({f, a < b ? 1 : -1});
        }
    std::vector<size_t> parent(tris.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    for (const auto& [edge, uses] : edges) {
        if (uses.size() == 1)
            ++r.open;
        else if (uses.size() > 2)
            ++r.overShared;
        else if (uses[0].second == uses[1].second)
            ++r.flipped;
        for (size_t i = 1; i < uses.size(); ++i) parent[root(parent, uses[i].first)] = root(parent, uses[0].first);
    }
    for (size_t i = 0; i < parent.size(); ++i)
        if (root(parent, i) == i) ++r.shells;
    // A shell turned inside out (enclosing less than nothing) belongs to the solid it shares a corner with: a loop's
    // walls collapsed onto a point come out as one, joined to the rest at that corner, and so does the hollow a counter
    // closed to a point at two depths leaves inside; their crossings with the rest are the solid's own. Separate
    // outlines that meet at a corner make shells that share it too, each enclosing something: where their solids grow
    // into each other, that is two solids.
    std::vector<double> shellVolume(tris.size(), 0.0);
    for (size_t f = 0; f < tris.size(); ++f) {
        const P3 &a = pts[tris[f][0]], &b = pts[tris[f][1]], &c = pts[tris[f][2]];
        // Signed volume of the tetrahedron from the origin to the triangle: (1,0,0), (0,1,0),
        // (0,0,1) gives 1/6. Over a closed shell the parts outside cancel, leaving a positive sum
        // when faces turn outward and a negative one when they turn inward.
        const double v = (a.x() * (b.y() * c.z() - b.z() * c.y()) - a.y() * (b.x() * c.z() - b.z() * c.x()) +
                          a.z() * (b.x() * c.y() - b.y() * c.x())) /
                         6.0;
        r.volume += v;
        shellVolume[root(parent, f)] += v;
    }
    // A second union-find starts from the finished shells, so merging them into solids leaves the
    // shell count and the volumes kept under parent's roots untouched.
    std::vector<size_t> solid(tris.size());
    for (size_t f = 0; f < tris.size(); ++f) solid[f] = root(parent, f);
    {
        constexpr size_t kNone = std::numeric_limits<size_t>::max();
        std::vector<size_t> shellAt(pts.size(), kNone);
        for (size_t f = 0; f < tris.size(); ++f)
            for (const size_t v : tris[f]) {
                const size_t a = root(parent, f);
                if (shellAt[v] == kNone) {
                    shellAt[v] = a;
                    continue;
                }
                // Later triangles are compared with the first shell seen at the corner. Shells of
                // volume 10 and -0.5 merge; shells of 10 and 3 stay apart.
                const size_t b = shellAt[v];
                if (a != b && (shellVolume[a] <= 0 || shellVolume[b] <= 0)) solid[root(solid, a)] = root(solid, b);
            }
    }

    std::vector<Box> boxes;
    std::vector<char> onZeroArea(pts.size(), 0);
    for (size_t f = 0; f < tris.size(); ++f) {
        const P3 &a = pts[tris[f][0]], &b = pts[tris[f][1]], &c = pts[tris[f][2]];
        if (CGAL::collinear(a, b, c)) {
            ++r.zeroArea;
            // The marks must be complete before pairs are examined, since a pair may touch a
            // zero-area triangle found later in this loop.
            for (size_t v : tris[f]) onZeroArea[v] = 1;
            continue;
        }
        // The box carries the triangle's index because the box search below reorders the boxes.
        boxes.emplace_back(T3(a, b, c).bbox(), f);
    }
    CGAL::box_self_intersection_d(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
        const Tri &ta = tris[a.info()], &tb = tris[b.info()];
        if (!pairIntersects(pts, ta, tb)) return;
        ++r.intersecting;
        bool nearZeroArea = false;
        for (size_t v : ta) nearZeroArea = nearZeroArea || onZeroArea[v];
        for (size_t v : tb) nearZeroArea = nearZeroArea || onZeroArea[v];
        if (nearZeroArea) return;
        if (root(solid, a.info()) == root(solid, b.info()))
            ++r.crossingWalls;
        else
            ++r.betweenShells;
    });
    return r;
}

std::string objText(const PolyMesh& mesh) {
    std::string out;
    char line[128];
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& v = mesh.getVertex(i);
        std::snprintf(line, sizeof line, "v %.17g %.17g %.17g\n", v.x, v.y, v.z);
        out += line;
    }
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        if (p.kind() != kPolygonFace || p.count() < 3) continue;
        out += "f";
        // OBJ counts vertices from 1; they were written unwelded in mesh order, so adding one is
        // enough.
        for (int32_t k = 0; k < p.count(); ++k) out += " " + std::to_string(p.vertexList()[k] + 1);
        out += "\n";
    }
    return out;
}

} // namespace qx::test
