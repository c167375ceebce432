// SceneRollback: takes away again what was added to a scene since it was made, so that a reader that fails half-way
// (or finds nothing worth keeping) leaves the scene as it was. Members join the end of their kind's list, so what
// lies beyond the counts noted at the start is what was added.
//
//   SceneRollback rollback(scene);
//   ReadError e = importByFormat(format, name, path, scene.rootGroup(), &created);
//   if (!e.ok()) rollback.removeAdded();          // objects first, then what they named
#pragma once

#include "scene/doc/SceneX.h"

#include <cstdint>

namespace qx {

class SceneRollback {
public:
    explicit SceneRollback(SceneX& scene);
    // Deletes the members added since; each list is cut back to its noted count.
    void removeAdded();

private:
    SceneX& scene_;
    int32_t counts_[SceneX::kListCount];
};

} // namespace qx
