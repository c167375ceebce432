// Host memory handles over std::vector for tests. Every resize moves the block (so a stream that keeps a stale
// pointer fails under the address sanitizer), and resizes can be made to fail (all, or those past a size) or to claim
// success without growing.
#pragma once

#include "scene/io/HostHandles.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

class FakeHostHandles : public HostHandles {
public:
    struct Block {
        std::vector<char> bytes;
        int32_t locks = 0;
    };

    HostHandle make(int32_t size, char fill = '\0') {
        blocks.push_back(std::make_unique<Block>());
        blocks.back()->bytes.assign(static_cast<size_t>(size), fill);
        return blocks.back().get();
    }
    HostHandle make(const std::string& bytes) {
        HostHandle h = make(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), block(h).bytes.begin());
        return h;
    }
    static Block& block(HostHandle h) { return *static_cast<Block*>(h); }
    static std::string text(HostHandle h) { return std::string(block(h).bytes.begin(), block(h).bytes.end()); }

    void* lock(HostHandle h) override {
        if (failLocks) return nullptr;
        ++block(h).locks;
        return block(h).bytes.data();
    }
    void unlock(HostHandle h) override { --block(h).locks; }
    int32_t size(HostHandle h) override { return static_cast<int32_t>(block(h).bytes.size()); }
    int32_t resize(int32_t newSize, HostHandle* h) override {
        resizes.push_back(newSize);
        if (failResizes || newSize > largestBlock) return -1;
        if (resizesDoNothing) return 0;
        std::vector<char> moved(static_cast<size_t>(newSize), '\0');
        std::copy_n(block(*h).bytes.begin(), std::min(moved.size(), block(*h).bytes.size()), moved.begin());
        block(*h).bytes.swap(moved);
        return 0;
    }

    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<int32_t> resizes;
    bool failResizes = false;
    int32_t largestBlock = INT32_MAX; // larger resizes fail
    bool resizesDoNothing = false;
    bool failLocks = false;
};

} // namespace qx::test
