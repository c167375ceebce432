// CornerTable: gives records that compare equal one shared index. The mesh writers key polygon corners (vertex,
// texture and normal indices) with it so that each distinct corner is written once.
//
//   CornerTable t(records);          // records: PtrArrayOf<CornerTable::Record>
//   t.uniqueCount();  t.unique(i);   // one representative per distinct key, ascending
//   t.indexOf(k);                    // the representative's index for input position k
#pragma once

#include "scene/core/Array.h"
#include "scene/core/PtrArray.h"

#include <cstdint>

namespace qx {

class CornerTable {
public:
    class Record {
    public:
        // Negative, zero or positive, as for a sort.
        virtual int32_t compare(const Record& other) const = 0;
        virtual ~Record() = default;
    };

    // The table owns its arrays, not the records.
    explicit CornerTable(const PtrArrayOf<Record>& records);
    // A list of a kind of record.
    template <class R>
    explicit CornerTable(const PtrArrayOf<R>& records) : CornerTable(PtrArrayOf<Record>(records)) {}

    int32_t uniqueCount() const { return unique_.count(); }
    Record* unique(int32_t i) const { return unique_.at(i); }
    int32_t indexOf(int32_t i) const { return map_[i]; }

private:
    PtrArrayOf<Record> unique_;
    Array<int32_t> map_;
};

} // namespace qx
