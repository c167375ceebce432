// Fuzz target: the Illustrator reader must take any bytes, in every reading mode, without reading or writing out of
// bounds; every record it hands out must name a profile it made, and every curve point must be finite.
#include "shapes/illustrator/IllustratorReader.h"
#include "scene/doc/SceneX.h"
#include "shapes/illustrator/ProfileI.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void check(const qx::IllustratorReader& reader, bool inScene) {
    for (const qx::AIProfileRecord& r : reader.profiles()) {
        if (r.artworkIndex < 0 || static_cast<size_t>(r.artworkIndex) >= reader.artwork().size()) std::abort();
        if (inScene && !r.profile) std::abort();
    }
    for (const qx::AiArtworkProfile& p : reader.artwork()) {
        for (const qx::CompositeCurve2& c : p.curves) {
            for (int32_t i = 0; i < c.segmentCount(); ++i) {
                const qx::Curve2& s = c.segment(i);
                for (int32_t k = 0; k < s.pointCount(); ++k)
                    if (!std::isfinite(s.point(k).x) || !std::isfinite(s.point(k).y)) std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    struct Mode {
        bool asLayers;
        const char* layer;
        bool single, dismantle;
    } modes[] = {{false, nullptr, false, false},
                 {true, nullptr, false, false},
                 {true, "Logo", false, false},
                 {false, nullptr, true, true}};
    for (const Mode& m : modes) {
        // One mode also makes the scene profiles, the others read alone.
        const bool inScene = &m == &modes[0];
        std::unique_ptr<qx::SceneX> scene(inScene ? new qx::SceneX("fuzz") : nullptr);
        qx::IllustratorReader reader(scene.get());
        reader.setFile("fuzz.ai");
        reader.setBytes(reinterpret_cast<const char*>(data), size);
        reader.parse(m.asLayers, m.layer, m.single, m.dismantle);
        check(reader, inScene && reader.error().ok());
    }
    return 0;
}
