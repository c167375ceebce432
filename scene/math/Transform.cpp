#include "scene/math/Transform.h"

#include <cstring>

namespace qx {

namespace {

// The order strings hold three letters; a longer string is cut rather than overrunning the field.
void copyOrder(char (&dst)[4], const char* src) {
    std::memset(dst, 0, sizeof dst);
    if (src) std::strncpy(dst, src, sizeof dst - 1);
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

Transform::Transform(const char* order, const char* rotationOrder) {
    copyOrder(order_, order);
    copyOrder(rotationOrder_, rotationOrder);
}

void Transform::setOrder(const char* s) {
    copyOrder(order_, s);
}

void Transform::setRotationOrder(const char* s) {
    copyOrder(rotationOrder_, s);
}

Vector3 Transform::origin() {
    deriveIfStale();
    return origin_;
}

Vector3 Transform::translate() {
    deriveIfStale();
    return translate_;
}

Vector3 Transform::rotate() {
    deriveIfStale();
    return rotate_;
}

Vector3 Transform::scale() {
    deriveIfStale();
    return scale_;
}

void Transform::setOrigin(const Vector3& v) {
    deriveIfStale();
    origin_ = v;
    matrixDirty_ = 1;
}

void Transform::setTranslate(const Vector3& v) {
    deriveIfStale();
    translate_ = v;
    matrixDirty_ = 1;
}

void Transform::setRotate(const Vector3& v) {
    deriveIfStale();
    rotate_ = v;
    matrixDirty_ = 1;
}

void Transform::setScale(const Vector3& v) {
    deriveIfStale();
    scale_ = v;
    matrixDirty_ = 1;
}

Matrix4 Transform::stepMatrix(char step, const Vector3& pivot) const {
    switch (lower(step)) {
    case 'r':
        return Matrix4::multiply(
            Matrix4::multiply(Matrix4::translationMatrix(-pivot),
                              Matrix4::eulerRotation(rotate_.x, rotate_.y, rotate_.z, rotationOrder_)),
            Matrix4::translationMatrix(pivot));
    case 's':
        return Matrix4::multiply(
            Matrix4::multiply(Matrix4::translationMatrix(-pivot), Matrix4::scaling(scale_.x, scale_.y, scale_.z)),
            Matrix4::translationMatrix(pivot));
    case 't':
        return Matrix4::translationMatrix(translate_);
    default:
        // A letter outside R, S and T adds no step.
        return Matrix4();
    }
}

const Matrix4& Transform::matrix() {
    if (matrixDirty_) {
        // The last letter acts first; each step turns or scales about the pivot as moved by the steps before it, so
        // where T stands in the string does not matter, only the order of R and S.
        Vector3 pivot = origin_;
        for (int k = 0; k < 3; ++k) {
            Matrix4 step = stepMatrix(order_[2 - k], pivot);
            matrix_ = k == 0 ? step : Matrix4::multiply(matrix_, step);
            pivot = Matrix4::transformPoint(matrix_, origin_);
        }
        matrixDirty_ = 0;
    }
    return matrix_;
}

void Transform::setMatrix(const Matrix4& M) {
    matrix_ = M;
    matrixDirty_ = 0;
    componentsStale_ = 1;
}

void Transform::decompose() {
    const Matrix4& M = matrix(); // a cache still waiting for its rebuild is rebuilt first, never read stale
    Vector3 r[3] = {M.row(0), M.row(1), M.row(2)};
    double s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = r[i].length();
        if (s[i] > 0) r[i] = r[i].scaled(1.0 / s[i]);
    }
    scale_ = Vector3(s[0], s[1], s[2]);

    // Rebuild the two weakest axes from the others, so a squashed or zero row still gives a proper rotation.
    auto rebuild = [&r](int i) { r[i] = r[(i + 1) % 3].cross(r[(i + 2) % 3]).normalized(); };
    int i = 0;
    if (s[1] < s[i]) i = 1;
    if (s[2] < s[i]) i = 2;
    rebuild(i);
    int j = (i + 1) % 3, k = (i + 2) % 3;
    rebuild(s[k] < s[j] ? k : j);

    Matrix4 R = Matrix4::fromAxes(Vector3(0, 0, 0), r[0], r[1], r[2]);
    Matrix4::fitEuler(R, rotate_.x, rotate_.y, rotate_.z, rotationOrder_);

    // The steps before T and after it, rebuilt with the new rotation and scale; what lies between them is T.
    Matrix4 pre, post;
    bool seenT = false;
    Vector3 pivot = origin_;
    for (int n = 0; n < 3; ++n) {
        char step = lower(order_[2 - n]);
        if (step == 't') {
            seenT = true;
            continue;
        }
        if (seenT)
            post = Matrix4::multiply(post, stepMatrix(step, pivot));
        else
            pre = Matrix4::multiply(pre, stepMatrix(step, pivot));
        pivot = Matrix4::transformPoint(Matrix4::multiply(pre, post), origin_);
    }
    if (!seenT) {
        post = pre;
        pre = Matrix4();
    }
    translate_ = Matrix4::multiply(Matrix4::multiply(pre.inverse(), M), post.inverse()).translation();
    componentsStale_ = 0;
}

void Transform::reset() {
    origin_ = Vector3(0, 0, 0);
    translate_ = Vector3(0, 0, 0);
    rotate_ = Vector3(0, 0, 0);
    scale_ = Vector3(1, 1, 1);
    matrixDirty_ = 1;
    componentsStale_ = 0;
}

} // namespace qx
