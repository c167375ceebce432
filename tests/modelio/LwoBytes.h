// Small LightWave files built in memory for the reader tests, and a chunk walker for the writer tests.
#pragma once

#include "modelio/IffCursor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::test {

// A FORM of the given type around chunks added one by one.
class LwoBuilder {
public:
    explicit LwoBuilder(std::string_view formType) {
        form_ = w.beginChunk("FORM");
        w.id(formType);
    }
    size_t begin(std::string_view id) { return w.beginChunk(id); }
    void end(size_t at) { w.endChunk(at); }
    std::vector<uint8_t> finish() {
        w.endChunk(form_);
        return w.bytes();
    }
    void points(const std::vector<float>& xyz) {
        size_t at = begin("PNTS");
        for (float v : xyz) w.f32(v);
        end(at);
    }
    void layer(std::string_view name) {
        size_t at = begin("LAYR");
        w.u16(0);
        w.u16(0);
        for (int i = 0; i < 3; ++i) w.f32(0);
        w.s0(name);
        end(at);
    }
    void tags(const std::vector<std::string>& names, std::string_view id = "TAGS") {
        size_t at = begin(id);
        for (const auto& n : names) w.s0(n);
        end(at);
    }
    // LWO2 faces.
    void faces(const std::vector<std::vector<uint32_t>>& list) {
        size_t at = begin("POLS");
        w.id("FACE");
        for (const auto& f : list) {
            w.u16(static_cast<uint16_t>(f.size()));
            for (uint32_t i : f) w.vx(i);
        }
        end(at);
    }
    void ptag(std::string_view type, const std::vector<std::pair<uint32_t, uint16_t>>& pairs) {
        size_t at = begin("PTAG");
        w.id(type);
        for (auto [p, t] : pairs) {
            w.vx(p);
            w.u16(t);
        }
        end(at);
    }

    IffWriter w;

private:
    size_t form_;
};

struct Chunk {
    std::string id;
    uint32_t size;
    size_t data; // offset of the data
};

// The chunks inside the FORM, in order.
inline std::vector<Chunk> formChunks(const std::vector<uint8_t>& bytes) {
    std::vector<Chunk> out;
    IffCursor c(bytes.data(), bytes.size());
    (void)c.skip(12);
    while (c.remaining() >= 8) {
        Chunk k;
        k.id.assign(reinterpret_cast<const char*>(bytes.data() + c.position()), 4);
        (void)c.skip(4);
        k.size = c.u32();
        k.data = c.position();
        out.push_back(k);
        if (!c.skip(k.size)) break;
    }
    return out;
}

} // namespace qx::test
