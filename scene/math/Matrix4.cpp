#include "scene/math/Matrix4.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace qx {

Matrix4 Matrix4::zero() {
    Matrix4 r;
    std::memset(r.m, 0, sizeof r.m);
    return r;
}

Matrix4 Matrix4::identity() {
    return Matrix4();
}

void Matrix4::setIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

bool Matrix4::operator==(const Matrix4& b) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != b.m[i][j]) return false;
    return true;
}

Matrix4 Matrix4::multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Matrix4 Matrix4::translationMatrix(double tx, double ty, double tz) {
    Matrix4 r;
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    r.m[3][2] = tz;
    return r;
}

Matrix4 Matrix4::scaling(double sx, double sy, double sz) {
    Matrix4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix4 Matrix4::axisAngle(const Vector3& v) {
    Matrix4 r;
    double theta = v.length();
    if (theta < 1e-5) return r;
    double a = v.x / theta, b = v.y / theta, c = v.z / theta;
    double s = std::sin(theta), k = std::cos(theta), t = 1 - k;
    r.m[0][0] = t * a * a + k;
    r.m[0][1] = t * a * b + s * c;
    r.m[0][2] = t * a * c - s * b;
    r.m[1][0] = t * a * b - s * c;
    r.m[1][1] = t * b * b + k;
    r.m[1][2] = t * b * c + s * a;
    r.m[2][0] = t * a * c + s * b;
    r.m[2][1] = t * b * c - s * a;
    r.m[2][2] = t * c * c + k;
    return r;
}

Matrix4 Matrix4::eulerRotation(double x, double y, double z, const char* order) {
    if (order == nullptr) order = "xyz";
    double ax = x * kDegToRad, ay = y * kDegToRad, az = z * kDegToRad;
    Matrix4 M;
    // Multiplying on the right by a rotation in the plane of columns (i, j) mixes those two columns of every row.
    auto turn = [&M](int i, int j, double angle, bool negateSecond) {
        double s = std::sin(angle), c = std::cos(angle);
        for (int r = 0; r < 4; ++r) {
            double a = M.m[r][i], b = M.m[r][j];
            if (negateSecond) {
                M.m[r][i] = c * a - s * b;
                M.m[r][j] = s * a + c * b;
            } else {
                M.m[r][i] = c * a + s * b;
                M.m[r][j] = -s * a + c * b;
            }
        }
    };
    for (size_t n = std::strlen(order); n-- > 0;) {
        char ch = order[n];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch == 'x')
            turn(1, 2, ax, true); // p . Rx = (x, c y - s z, s y + c z)
        else if (ch == 'y')
            turn(0, 2, ay, false); // p . Ry = (c x + s z, y, -s x + c z)
        else if (ch == 'z')
            turn(0, 1, az, true); // p . Rz = (c x - s y, s x + c y, z)
        else
            break;
    }
    return M;
}

Matrix4 Matrix4::fromAxes(const Vector3& origin, const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
    Matrix4 r;
    const Vector3* rows[4] = {&xAxis, &yAxis, &zAxis, &origin};
    for (int i = 0; i < 4; ++i) {
        r.m[i][0] = rows[i]->x;
        r.m[i][1] = rows[i]->y;
        r.m[i][2] = rows[i]->z;
    }
    return r;
}

Vector3 Matrix4::row(int32_t i) const {
    if (i < 0 || i > 2) return Vector3(0, 0, 0);
    return Vector3(m[i][0], m[i][1], m[i][2]);
}

Matrix4 Matrix4::transpose() const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
}

int32_t Matrix4::invert() {
    Matrix4 A = *this, B;
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(A.m[r][c]) > std::fabs(A.m[p][c])) p = r;
        // Only an exact zero counts as singular; callers depend on nearly singular matrices still inverting.
        if (A.m[p][c] == 0) return -1;
        if (p != c) {
            std::swap(A.m[p], A.m[c]);
            std::swap(B.m[p], B.m[c]);
        }
        double d = 1.0 / A.m[c][c];
        for (int j = 0; j < 4; ++j) {
            A.m[c][j] *= d;
            B.m[c][j] *= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            double f = A.m[r][c];
            for (int j = 0; j < 4; ++j) {
                A.m[r][j] -= f * A.m[c][j];
                B.m[r][j] -= f * B.m[c][j];
            }
        }
    }
    *this = B;
    return 0;
}

Matrix4 Matrix4::inverse() const {
    Matrix4 r = *this;
    (void)r.invert(); // a singular matrix comes back as it is, as inverse promises
    return r;
}

Vector3 Matrix4::transformPoint(const Matrix4& M, const Vector3& p) {
    return Vector3(p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0],
                   p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1],
                   p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2]);
}

Vector3 Matrix4::transformPointColumns(const Matrix4& M, const Vector3& p) {
    return Vector3(M.m[0][0] * p.x + M.m[0][1] * p.y + M.m[0][2] * p.z + M.m[0][3],
                   M.m[1][0] * p.x + M.m[1][1] * p.y + M.m[1][2] * p.z + M.m[1][3],
                   M.m[2][0] * p.x + M.m[2][1] * p.y + M.m[2][2] * p.z + M.m[2][3]);
}

Vector3 Matrix4::rotateVector(const Matrix4& M, const Vector3& v) {
    return Vector3(M.row(0).dot(v), M.row(1).dot(v), M.row(2).dot(v));
}

double Matrix4::distance3x3(const Matrix4& a, const Matrix4& b) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double d = a.m[i][j] - b.m[i][j];
            s += d * d;
        }
    return s;
}

namespace {

// A search whose best neighbour keeps being one step along an axis is crawling down a valley that runs across the
// axes (near a gimbal lock, or towards a rotation the order cannot make); at the finer steps such a crawl took
// millions of iterations. After this many moves at one step size, the way travelled is tried again, doubling, for
// as long as it keeps improving. A search that never crawls this far is not changed by it.
constexpr int kFitCrawlMoves = 128;
// The crawl's pattern moves make the search end in a few thousand iterations at worst; this bound only makes the
// end certain, whatever the matrix and the starting angles.
constexpr long kFitMaxIterations = 100000;

} // namespace

void Matrix4::fitEuler(const Matrix4& M, double& x, double& y, double& z, const char* order) {
    if (order == nullptr) order = "xyz";
    auto error = [&](double ex, double ey, double ez) { return distance3x3(eulerRotation(ex, ey, ez, order), M); };
    double e0 = error(x, y, z);
    // The step is in degrees; the search stops at a coarse fit, which is all that reading back a user's angles
    // needs, and the step halves at most 19 times before it is too small to matter.
    double h = 3.1415927;
    int moves = 0;
    double fromX = x, fromY = y, fromZ = z;
    for (long iteration = 0; iteration < kFitMaxIterations; ++iteration) {
        double cand[7][3] = {{x, y, z},     {x + h, y, z}, {x - h, y, z}, {x, y + h, z},
                             {x, y - h, z}, {x, y, z + h}, {x, y, z - h}};
        int best = 0;
        double bestErr = e0;
        for (int i = 1; i < 7; ++i) {
            double e = error(cand[i][0], cand[i][1], cand[i][2]);
            if (e < bestErr) {
                best = i;
                bestErr = e;
            }
        }
        if (best == 0) {
            h *= 0.5;
            moves = 0;
            fromX = x, fromY = y, fromZ = z;
        } else {
            x = cand[best][0];
            y = cand[best][1];
            z = cand[best][2];
            if (++moves == kFitCrawlMoves) {
                double dx = x - fromX, dy = y - fromY, dz = z - fromZ;
                for (;;) {
                    double e = error(x + dx, y + dy, z + dz);
                    if (!(e < bestErr)) break;
                    x += dx, y += dy, z += dz;
                    bestErr = e;
                    dx *= 2, dy *= 2, dz *= 2;
                }
                moves = 0;
                fromX = x, fromY = y, fromZ = z;
            }
        }
        e0 = bestErr;
        // A matrix holding a not-a-number never improves, so its step halves until it ends the search too.
        if (e0 < 0.001 || h < 1e-5) break;
    }
}

} // namespace qx
