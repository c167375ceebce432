// The manipulator's object tools: track, dolly, scale, tumble and roll of the selected scene members, each computed
// from the state its start operation captured and the total pointer offset since the press.
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/math/Box3.h"
#include "scene/math/Transform.h"
#include "scene/member/TransformNode.h"
#include "setup/viewer/Manipulator.h"

#include <cmath>

namespace qx {

namespace {

// A dolly of members close to the camera still moves at the rate of this depth, so it never crawls.
constexpr double kMinDollyDepth = 50.0;
// Pointer turns: radians per unit of the angle offset (200 across the view's width or height).
constexpr double kTurnRate = 0.015;
// Scale factors grow by e per 100 units of the angle offset.
constexpr double kScaleRate = 0.01;
// A turned member's Transform derives its components again once its matrix has drifted this far (the squared
// difference of the 3 x 3 parts) from the last checkpoint.
constexpr double kCheckpointDistance = 1.0;

TransformNode* hierarchyNode(SceneMember* member) {
    if (member == nullptr || !member->isHierarchyKind()) return nullptr;
    return dynamic_cast<TransformNode*>(member);
}

Matrix4 parentWorld(TransformNode& node) {
    TransformNode* parent = node.parent();
    return parent != nullptr ? parent->worldMatrix() : Matrix4::identity();
}

Vector3 worldPivot(TransformNode& node) {
    return Matrix4::transformPoint(node.worldMatrix(), node.transform().origin());
}

Matrix4 aboutCentre(const Vector3& centre, const Matrix4& turn) {
    return Matrix4::multiply(Matrix4::multiply(Matrix4::translationMatrix(-centre), turn),
                             Matrix4::translationMatrix(centre));
}

} // namespace

TransformNode* Manipulator::firstMember() const {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) return nullptr;
    return hierarchyNode(s->selected(0));
}

void Manipulator::storeWorldMatrix(int32_t i, TransformNode& node) {
    const Matrix4 world = node.worldMatrix();
    startMatrices_[i] = world;
    checkpointMatrices_[i] = world;
}

Vector3* Manipulator::selectionCenter() {
    centre_ = Vector3(0, 0, 0);
    SceneX* s = scene();
    const int32_t n = s != nullptr ? s->selectionCount() : 0;
    if (n == 0) return &centre_;
    if (n == 1) {
        if (TransformNode* node = hierarchyNode(s->selected(0))) centre_ = worldPivot(*node);
        return &centre_;
    }
    startMatrices_.setCount(n);
    checkpointMatrices_.setCount(n);
    Vector3 sum(0, 0, 0);
    int32_t objects = 0;
    for (int32_t i = 0; i < n; ++i) {
        TransformNode* node = hierarchyNode(s->selected(i));
        if (node == nullptr || node->kindId() != SceneMember::kObject) continue;
        sum += worldPivot(*node);
        storeWorldMatrix(i, *node);
        ++objects;
    }
    if (objects == 0) {
        // Lights, cameras and groups only: their own pivots give the centre, never a division by no objects.
        for (int32_t i = 0; i < n; ++i) {
            TransformNode* node = hierarchyNode(s->selected(i));
            if (node == nullptr) continue;
            sum += worldPivot(*node);
            ++objects;
        }
    }
    if (objects > 0) centre_ = sum.scaled(1.0 / objects);
    return &centre_;
}

void Manipulator::prepareMove(bool withChildren, bool dolly) {
    SceneX* s = scene();
    if (s == nullptr || camera_ == nullptr) return;
    const int32_t n = s->selectionCount();
    const Matrix4 cameraWorld = camera_->worldMatrix();
    const Matrix4 toCamera = cameraWorld.inverse();
    const Vector3 cameraPosition = cameraWorld.translation();
    const Vector3 forward = (-cameraWorld.row(2)).normalized();

    Box3 box;
    axesX_.setCount(n);
    axesY_.setCount(n);
    startPoints_.setCount(n);
    for (int32_t i = 0; i < n; ++i) {
        TransformNode* node = hierarchyNode(s->selected(i));
        if (node == nullptr) continue;
        Box3 bounds;
        if (withChildren && node->childCount() > 0) {
            for (int32_t c = 0; c < node->childCount(); ++c) {
                if (TransformNode* child = node->child(c)) {
                    child->worldBounds(bounds);
                    box.extendByBox(bounds);
                }
            }
        } else {
            node->worldBounds(bounds);
            box.extendByBox(bounds);
        }
        startPoints_[i] = node->transform().translate();
    }

    // The axes come from the first member for every member, so a selection moves as one.
    TransformNode* first = firstMember();
    Vector3 axisX(0, 0, 0), axisY(0, 0, 0);
    if (objectAxes() && first != nullptr) {
        const Matrix4& local = first->transform().matrix();
        if (dolly)
            axisY = -local.row(2);
        else {
            axisX = local.row(0);
            axisY = local.row(1);
        }
    } else if (dolly) {
        axisY = -toCamera.transpose().row(2);
    } else {
        const Matrix4 parent = first != nullptr ? parentWorld(*first) : Matrix4::identity();
        const Matrix4 T = Matrix4::multiply(parent, toCamera).transpose();
        axisX = T.row(0);
        axisY = T.row(1);
    }

    // The offset of a full view (2 view units) is the view's width at the depth of the selection's box centre, so
    // the selection follows the pointer.
    const double depth = forward.dot(box.center() - cameraPosition);
    double k;
    if (dolly)
        k = camera_->aperture() * std::max(std::fabs(depth), kMinDollyDepth) * 0.5 / camera_->lens();
    else if (camera_->projection() == CameraBase::kPerspective)
        k = camera_->aperture() * depth * 0.5 / camera_->lens();
    else
        k = camera_->orthoWidth() * 0.5;
    const double kY = dolly ? k : k / camera_->aspect();
    for (int32_t i = 0; i < n; ++i) {
        axesX_[i] = axisX.normalized().scaled(k);
        axesY_[i] = axisY.normalized().scaled(kY);
    }
}

void Manipulator::startObjectTrack() {
    prepareMove(true, false);
}

void Manipulator::startObjectDolly() {
    prepareMove(false, true);
}

void Manipulator::objectTrack(double x, double y, int32_t keyboard) {
    SceneX* s = scene();
    if (s == nullptr) return;
    const double dx = 2 * (x - pressPoint_.x) / viewRect_.spanX();
    const double dy = 2 * (y - pressPoint_.y) / viewRect_.spanY();
    const int32_t n = std::min(s->selectionCount(), startPoints_.count());
    for (int32_t i = 0; i < n && i < axesX_.count(); ++i) {
        TransformNode* node = hierarchyNode(s->selected(i));
        if (node == nullptr) continue;
        const Vector3 offset = keyboard != 0 ? axesY_[i].normalized().scaled(y) + axesX_[i].normalized().scaled(x)
                                             : axesY_[i].scaled(dy) + axesX_[i].scaled(dx);
        node->transform().setTranslate(startPoints_[i] + offset);
    }
}

void Manipulator::objectDolly(double x, double y, int32_t keyboard) {
    objectTrack(x, y, keyboard);
}

void Manipulator::startObjectScale() {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) return;
    const int32_t n = s->selectionCount();
    SceneMember* first = s->selected(0);
    if (first != nullptr && first->kindId() == SceneMember::kGroup)
        scaleKind_ = kDepthScale;
    else if (ctrl_ != 0)
        scaleKind_ = shift_ != 0 ? kUniformScale : kDepthScale;
    else
        scaleKind_ = kFreeScale;
    startMatrices_.setCount(n);
    for (int32_t i = 0; i < n; ++i)
        if (TransformNode* node = hierarchyNode(s->selected(i))) startMatrices_[i] = node->worldMatrix();
    selectionCenter();
}

void Manipulator::objectScale(double x, double y, int32_t keyboard) {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) return;
    const double ax = 200 * (x - pressPoint_.x) / viewRect_.spanX();
    const double ay = 200 * (y - pressPoint_.y) / viewRect_.spanY();
    double sx = 1, sy = 1, sz = 1;
    switch (scaleKind_) {
    case kDepthScale:
        sz = keyboard != 0 ? 1 + y : std::exp(kScaleRate * ay);
        break;
    case kUniformScale:
        sx = sy = sz = keyboard != 0 ? 1 + x : std::exp(kScaleRate * ax);
        break;
    default:
        sx = keyboard != 0 ? 1 + x : std::exp(kScaleRate * ax);
        sy = keyboard != 0 ? 1 + y : std::exp(kScaleRate * ay);
        break;
    }
    const int32_t n = std::min(s->selectionCount(), startMatrices_.count());
    for (int32_t i = 0; i < n; ++i) {
        TransformNode* node = hierarchyNode(s->selected(i));
        if (node == nullptr) continue;
        // Along the member's own world axes, about the common centre, on top of the scale it had at the press.
        Transform scratch("rst", "xyz");
        scratch.setMatrix(startMatrices_[i]);
        scratch.setOrigin(centre_);
        const Vector3 r = scratch.rotate();
        Matrix4 M = Matrix4::translationMatrix(-centre_);
        M = Matrix4::multiply(M, Matrix4::eulerRotation(-r.x, -r.y, -r.z, "zyx"));
        M = Matrix4::multiply(M, Matrix4::scaling(sx, sy, sz));
        M = Matrix4::multiply(M, Matrix4::eulerRotation(r.x, r.y, r.z, "xyz"));
        M = Matrix4::multiply(M, Matrix4::translationMatrix(centre_));
        node->transform().setMatrix(
            Matrix4::multiply(Matrix4::multiply(startMatrices_[i], M), parentWorld(*node).inverse()));
    }
}

void Manipulator::startObjectTumble() {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) return;
    const int32_t n = s->selectionCount();
    if (n == 1) {
        TransformNode* node = hierarchyNode(s->selected(0));
        if (node == nullptr) return;
        startMatrices_.setCount(1);
        checkpointMatrices_.setCount(1);
        storeWorldMatrix(0, *node);
        if (objectAxes()) {
            // One member turns about its own axis rows as they are, so its scale along them sets the speed.
            const Matrix4& local = node->transform().matrix();
            axesX_.setCount(1);
            axesY_.setCount(1);
            axesX_[0] = local.row(0);
            axesY_[0] = local.row(1);
        }
        selectionCenter();
        return;
    }
    startMatrices_.setCount(n);
    checkpointMatrices_.setCount(n);
    axesX_.setCount(n);
    axesY_.setCount(n);
    TransformNode* first = firstMember();
    for (int32_t i = 0; i < n; ++i) {
        TransformNode* node = hierarchyNode(s->selected(i));
        if (node == nullptr) continue;
        storeWorldMatrix(i, *node);
        if (objectAxes() && first != nullptr) {
            const Matrix4& local = first->transform().matrix();
            axesX_[i] = local.row(0).normalized();
            axesY_[i] = local.row(1).normalized();
        }
    }
    selectionCenter();
}

void Manipulator::placeTurned(TransformNode& node, int32_t i, const Matrix4& M) {
    const Matrix4 W = Matrix4::multiply(startMatrices_[i], M);
    node.transform().setMatrix(Matrix4::multiply(W, parentWorld(node).inverse()));
    // Between checkpoints the Transform keeps the matrix; past one it reads its angles back near the new ones, so
    // the Euler fit follows a long turn instead of searching from far away.
    if (Matrix4::distance3x3(W, checkpointMatrices_[i]) > kCheckpointDistance) {
        node.transform().rotate();
        checkpointMatrices_[i] = W;
    }
}

void Manipulator::objectTumble(double x, double y, int32_t keyboard) {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) return;
    Vector3 A = pressAxisX_, B(0, 1, 0);
    if (objectAxes() && axesX_.count() > 0 && axesY_.count() > 0) {
        A = axesX_[0];
        B = axesY_[0];
    }
    Vector3 rA, rB;
    if (keyboard != 0) {
        rA = A.normalized().scaled(-y);
        rB = B.normalized().scaled(x);
    } else {
        const double ax = 200 * (x - pressPoint_.x) / viewRect_.spanX();
        const double ay = 200 * (y - pressPoint_.y) / viewRect_.spanY();
        rA = A.scaled(-kTurnRate * ay);
        rB = B.scaled(kTurnRate * ax);
    }
    const Matrix4 M = aboutCentre(centre_, Matrix4::multiply(Matrix4::axisAngle(rB), Matrix4::axisAngle(rA)));
    const int32_t n = s->selectionCount();
    if (n == 1) {
        // A single light or camera keeps its aim: only objects and groups tumble.
        TransformNode* node = hierarchyNode(s->selected(0));
        if (node == nullptr || startMatrices_.count() < 1) return;
        if (node->kindId() != SceneMember::kObject && node->kindId() != SceneMember::kGroup) return;
        placeTurned(*node, 0, M);
        return;
    }
    for (int32_t i = 0; i < n && i < startMatrices_.count(); ++i)
        if (TransformNode* node = hierarchyNode(s->selected(i))) placeTurned(*node, i, M);
}

void Manipulator::startObjectRoll() {
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) return;
    const int32_t n = s->selectionCount();
    TransformNode* first = firstMember();
    if (objectAxes() && first != nullptr) {
        axesX_.setCount(1);
        axesX_[0] = first->worldMatrix().row(2);
    }
    if (n == 1) {
        if (first == nullptr) return;
        startMatrices_.setCount(1);
        checkpointMatrices_.setCount(1);
        storeWorldMatrix(0, *first);
    } else {
        startMatrices_.setCount(n);
        checkpointMatrices_.setCount(n);
        for (int32_t i = 0; i < n; ++i)
            if (TransformNode* node = hierarchyNode(s->selected(i))) storeWorldMatrix(i, *node);
    }
    selectionCenter();
}

void Manipulator::objectRoll(double x, double y, int32_t keyboard) {
    (void)y;
    SceneX* s = scene();
    if (s == nullptr || s->selectionCount() == 0) return;
    Vector3 axis = pressAxisZ_;
    if (objectAxes() && axesX_.count() > 0) axis = axesX_[0];
    Vector3 turn;
    if (keyboard != 0)
        turn = axis.normalized().scaled(-x);
    else
        turn = axis.scaled(-kTurnRate * 200 * (x - pressPoint_.x) / viewRect_.spanX());
    const Matrix4 M = aboutCentre(centre_, Matrix4::axisAngle(turn));
    const int32_t n = std::min(s->selectionCount(), startMatrices_.count());
    for (int32_t i = 0; i < n; ++i)
        if (TransformNode* node = hierarchyNode(s->selected(i))) placeTurned(*node, i, M);
}

} // namespace qx
