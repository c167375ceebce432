// Transform: a local placement made of a pivot (origin), a translation, Euler angles in degrees and scale factors,
// composed in the order a short string of R, S and T gives, with the resulting matrix cached.
//
// It works both ways. Setting a component marks the matrix for a rebuild; setting the matrix directly (manipulators,
// model readers, re-parenting) marks the components stale, and they are derived from the matrix when next touched.
// The two flags are never both set. The pivot is never derived: a matrix is read back around the existing pivot.
#pragma once

#include "scene/math/Matrix4.h"
#include "scene/math/Vector3.h"

#include <cstdint>

namespace qx {

class Transform {
public:
    // "rst" is the default of nodes and image maps, "trs" that of everything whose matrix is set directly.
    explicit Transform(const char* order = "rst", const char* rotationOrder = "xyz");

    const char* order() const { return order_; }
    const char* rotationOrder() const { return rotationOrder_; }
    // Neither marks the cached matrix stale.
    void setOrder(const char* s);
    void setRotationOrder(const char* s);

    Vector3 origin();
    Vector3 translate();
    Vector3 rotate();
    Vector3 scale();
    void setOrigin(const Vector3& v);
    void setTranslate(const Vector3& v);
    void setRotate(const Vector3& v);
    void setScale(const Vector3& v);

    const Matrix4& matrix();
    void setMatrix(const Matrix4& M);
    void decompose();
    void reset();

    bool componentsStale() const { return componentsStale_ != 0; }
    bool matrixDirty() const { return matrixDirty_ != 0; }

private:
    void deriveIfStale() {
        if (componentsStale_) decompose();
    }
    Matrix4 stepMatrix(char step, const Vector3& pivot) const;

    Vector3 origin_{0, 0, 0};
    Vector3 translate_{0, 0, 0};
    Vector3 rotate_{0, 0, 0};
    Vector3 scale_{1, 1, 1};
    int32_t componentsStale_ = 0;
    Matrix4 matrix_;
    int32_t matrixDirty_ = 1;
    char order_[4] = {};
    char rotationOrder_[4] = {};
};

} // namespace qx
