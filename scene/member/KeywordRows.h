// The keyword table of a scene member class, declared as one list: the "name" keyword every member reads, then the
// class's own keywords in order, each beside its handler.
//
//   declareMemberKeywords(*this, {
//       {"libIdx", readLibIdx},
//       {"end", Serializable::endHandler},
//   });
#pragma once

#include "scene/io/Serializable.h"
#include "scene/member/SceneMember.h"

#include <initializer_list>

namespace qx {

struct KeywordRow {
    const char* keyword;
    KeywordHandler handler;
};

// Registers the rows in the member's class table after "name", in the order given (a keyword given again rebinds).
inline void declareMemberKeywords(SceneMember& member, std::initializer_list<KeywordRow> rows) {
    member.declareNameKeyword();
    for (const KeywordRow& row : rows) member.registerKeyword(row.keyword, row.handler);
}

} // namespace qx
