// A scene owner for member tests: a name table and one list of members per kind, with the selection kept in order.
#pragma once

#include "scene/core/Registry.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/SceneMember.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::test {

// Members are held as plain pointers and never deleted here, so the test owns them. The containers
// are public so that a test can inspect or fill them directly.
class FakeScene : public SceneInterface {
public:
    Registry& keywordTable() override {
        // One keyword table serves all scenes in the process, while the name table is a field of
        // the scene, so equal member names in two scenes do not clash.
        static Registry table;
        return table;
    }
    const char* className() const override { return "SceneX"; }
    Registry& nameRegistry() override { return names; }
    const char* name() const override { return sceneName.c_str(); }
    void setName(const char* text) override { sceneName = text; }

    void select(SceneMember* m) override { selection = {m}; }
    // A member toggled off and on again moves to the end of the selection.
    void toggleSelect(SceneMember* m) override {
        auto it = std::find(selection.begin(), selection.end(), m);
        if (it != selection.end())
            selection.erase(it);
        else
            selection.push_back(m);
    }
    // No check for duplicates: a member added twice is listed twice, and a toggle then removes
    // only the first entry.
    void addToSelection(SceneMember* m) override { selection.push_back(m); }
    int32_t selectionCount() override { return static_cast<int32_t>(selection.size()); }
    // The index is not checked; it must be from 0 to selectionCount() - 1.
    SceneMember* selected(int32_t i) override { return selection[static_cast<size_t>(i)]; }
    void deleteSelection() override {}
    void clearSelection() override { selection.clear(); }

    void addMember(SceneMember* m, int32_t kind) override { lists[kind].push_back(m); }
    // A member that is not in the list is ignored, so removing it twice does no harm.
    void removeMember(SceneMember* m, int32_t kind) override {
        auto& list = lists[kind];
        auto it = std::find(list.begin(), list.end(), m);
        if (it != list.end()) list.erase(it);
    }

    Registry names;
    std::string sceneName = "scene";
    std::vector<SceneMember*> selection;
    // Indexed directly by the kind number, which must be 0 to 9.
    std::vector<SceneMember*> lists[10];
};

// A member class with a few keywords of its own: "size" (one number), "fail" (a handler that fails with 7) and
// "end".
class Thing : public SceneMember {
public:
    Thing(SceneInterface* owner, const char* name) : SceneMember(owner, kMaterial, name) { declareKeywords(); }
    // Needs no keyword declarations, because the table is shared by the whole class. Only the base
    // part is copied: size starts at 1.5 again and children is empty.
    Thing(SceneInterface* owner, const Thing& source, CopyMode mode) : SceneMember(owner, source, mode) {}

    static Registry& table() {
        static Registry t;
        return t;
    }
    Registry& keywordTable() override { return table(); }
    const char* className() const override { return "Thing"; }
    int32_t kindId() const override { return kMaterial; }
    void markChanged() override { setChanged(true); }

    // Writes the base part, then the size line, then the children in order, and stops at the first
    // non-zero result. writeFails is returned last, so a test can make the write fail after all
    // the output has gone out.
    int32_t write(SceneStream& stream) override {
        if (int32_t r = SceneMember::write(stream)) return r;
        stream.setLine("size ");
        stream.appendFixed(size, 6);
        stream.appendToLine("\n");
        if (int32_t r = stream.writeLine()) return r;
        for (Thing* child : children)
            if (int32_t r = child->writeObject(stream)) return r;
        return writeFails;
    }

    void declareKeywords() {
        declareNameKeyword();
        // The handler casts to Thing without checking, which holds because this table belongs to
        // Thing alone.
        registerKeyword("size",
                        [](SceneStream& s, Serializable& o) { return s.readDouble(static_cast<Thing&>(o).size); });
        registerKeyword("fail", [](SceneStream&, Serializable&) { return 7; });
        registerKeyword("end", Serializable::endHandler);
    }

    double size = 1.5;
    std::vector<Thing*> children;
    int32_t writeFails = 0;
};

} // namespace qx::test
