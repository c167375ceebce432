// Helpers for the reader tests: artwork text with a minimal Illustrator 8 header, read from memory.
#pragma once

#include "shapes/illustrator/IllustratorReader.h"

#include <string>

namespace qx::testing {

// The header and setup that every usable file carries, then the body and the page trailer.
inline std::string aiFile(const std::string& body) {
    return "%!PS-Adobe-3.0\n"
           "%%Creator: Adobe Illustrator(R) 8.0\n"
           "%%EndComments\n"
           "%%BeginProlog\n"
           "%%EndProlog\n"
           "%%BeginSetup\n"
           "%%EndSetup\n" +
           body + "%%PageTrailer\n";
}

struct ReadOptions {
    bool asLayers = false;
    const char* layerName = nullptr;
    bool singleProfile = false;
    bool dismantleGroups = false;
};

// Reads text held in memory; the reader keeps referring to the text, so both live as long as the result.
struct MemoryRead {
    std::string text;
    IllustratorReader reader;
    bool ok;

    MemoryRead(std::string t, SceneX* owner = nullptr, ReadOptions o = {}) : text(std::move(t)), reader(owner) {
        reader.setFile("art.ai");
        reader.setBytes(text.data(), text.size());
        ok = reader.parse(o.asLayers, o.layerName, o.singleProfile, o.dismantleGroups);
    }

    const AiArtworkProfile& profileOf(size_t record) const {
        return reader.artwork()[static_cast<size_t>(reader.profiles()[record].artworkIndex)];
    }
};

} // namespace qx::testing
