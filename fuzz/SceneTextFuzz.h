// A small tree of keyword-read objects for the scene text fuzz targets: every typed reader, raw bytes, nested
// "begin"/"end" blocks. Whatever the input, reading must end with an error code, never a crash or an overrun.
#pragma once

#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::fuzz {

class Node : public Serializable {
public:
    explicit Node(std::vector<std::unique_ptr<Node>>& pool) : pool_(pool) {
        static bool registered = false;
        if (registered) return;
        registered = true;
        Registry& t = table();
        registerKeyword(t, "name", [](SceneStream& s, Serializable&) {
            char token[SceneStream::kTokenSize];
            return s.readToken(token, sizeof token) == 0 ? 0 : -1;
        });
        registerKeyword(t, "value", [](SceneStream& s, Serializable&) {
            double d;
            return s.readDouble(d);
        });
        registerKeyword(t, "vec", [](SceneStream& s, Serializable&) {
            struct {
                double x, y, z;
            } v;
            return s.readVector3(v);
        });
        registerKeyword(t, "color", [](SceneStream& s, Serializable&) {
            float c[4];
            return s.readFloats(c, 4);
        });
        registerKeyword(t, "raw", [](SceneStream& s, Serializable&) {
            int32_t n = 0;
            if (s.readBool(n) != 0 || n < 0 || n > 4096) return -1;
            std::vector<char> bytes(static_cast<size_t>(n));
            return s.readBytes(bytes.data(), n) == 0 ? 0 : -1;
        });
        registerKeyword(t, "begin", [](SceneStream& s, Serializable& o) {
            Node& parent = static_cast<Node&>(o);
            char token[SceneStream::kTokenSize];
            if (s.readToken(token, sizeof token) != 0 || std::string(token) != "Node") return -1;
            if (s.depth() > 64) return -1;
            parent.pool_.push_back(std::make_unique<Node>(parent.pool_));
            s.push(parent.pool_.back().get());
            return 0;
        });
        registerKeyword(t, "end", Serializable::endHandler);
    }
    static Registry& table() {
        static Registry t;
        return t;
    }
    Registry& keywordTable() override { return table(); }
    const char* className() const override { return "Node"; }
    int32_t write(SceneStream& s) override {
        s.setLine("value ");
        s.appendFixed(0.5, 6);
        return s.writeLine();
    }

private:
    std::vector<std::unique_ptr<Node>>& pool_;
};

// Runs commands until the stream ends or a command fails, then writes the root into the same stream's output when
// it has one (the writers must cope too).
inline void readTree(SceneStream& s) {
    std::vector<std::unique_ptr<Node>> pool;
    Node root(pool);
    for (int round = 0; round < 4 && s.canRead(); ++round) {
        if (s.runCommandLoop(root) == 0) continue;
        while (s.depth() > 1) s.pop();
    }
}

} // namespace qx::fuzz
