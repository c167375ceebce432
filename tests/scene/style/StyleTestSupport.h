// Test support for object styles: a curve profile stub that can stand for any profile class (its class name is
// chosen when it is made and kept by its copies), registered in the member-class table under "ProfileI" and
// "ProfileL", and helpers that write a member as top-level scene text and read keyword lines into it.
#pragma once

#include "scene/doc/SceneX.h"
#include "scene/member/MemberClassTable.h"
#include "scene/profile/Profile.h"
#include "tests/scene/doc/TextStream.h"

#include <string>

namespace qx::test {

class StubProfile : public Profile {
public:
    StubProfile(SceneInterface* owner, const char* name, const char* cls, int32_t curveCount = 1)
        : Profile(owner, name), cls_(cls) {
        for (int32_t i = 0; i < curveCount; ++i) curves.addCurve();
    }
    StubProfile(SceneInterface* owner, const StubProfile& source, CopyMode mode)
        : Profile(owner, source, mode), cls_(source.cls_), curves(source.curves), content(source.content) {}

    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return cls_; }
    void markChanged() override { setChanged(true); }
    uint32_t stamp() override { return changeStamp; }
    void touch() override { ++changeStamp; }
    InputProfile2* sourceCurves() override { return &curves; }
    const PolyMesh2* getOutlines(double, double, uint32_t* stampOut) override {
        ++fetches;
        if (stampOut) *stampOut = changeStamp;
        return &outlines;
    }
    Box2 bounds() override { return Box2(); }
    void assign(const StubProfile& source) {
        curves = source.curves;
        content = source.content;
        ++assigned;
    }

    const char* cls_;
    InputProfile2 curves;
    PolyMesh2 outlines;
    uint32_t changeStamp = 1;
    int32_t fetches = 0;
    int32_t assigned = 0;
    int32_t content = 0; // stands for the profile's curves when copies and assignments are compared
};

template <const char* Name>
MemberClass stubProfileClass() {
    MemberClass c;
    c.className = Name;
    c.kind = SceneMember::kProfile;
    c.defaultNameFormat = "profile%d";
    c.create = [](SceneX& scene, const char* name) -> SceneMember* { return new StubProfile(&scene, name, Name); };
    c.copyWithMode = [](SceneX& target, SceneMember& source, CopyMode mode) -> SceneMember* {
        return new StubProfile(&target, static_cast<StubProfile&>(source), mode);
    };
    c.assign = [](SceneMember& target, SceneMember& source, CopyMode) {
        static_cast<StubProfile&>(target).assign(static_cast<StubProfile&>(source));
    };
    return c;
}

inline constexpr char kArtProfile[] = "ProfileI";
inline constexpr char kLibraryProfile[] = "ProfileL";

// The scene library's own classes, with the stubs standing in for the artwork and library profiles.
inline void registerStubProfiles() {
    resetMemberClasses();
    registerMemberClass(stubProfileClass<kArtProfile>());
    registerMemberClass(stubProfileClass<kLibraryProfile>());
}

// The member as top-level scene text.
inline std::string textOf(Serializable& object) {
    TextStream out;
    object.writeObject(out);
    return out.text();
}

// Runs the keyword lines of text (up to the object's own end line) into object; the loop's result, and the
// stream's reader message into message when one is given.
inline int32_t readInto(Serializable& object, const std::string& text, std::string* message = nullptr) {
    TextStream in(text);
    const int32_t r = in.runCommandLoop(object);
    if (message != nullptr) *message = in.readerMessage();
    return r;
}

// The text after the first line ("begin <class>").
inline std::string body(const std::string& text) {
    return text.substr(text.find('\n') + 1);
}

} // namespace qx::test
