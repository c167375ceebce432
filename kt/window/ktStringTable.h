// ktStringTable: texts of up to 255 characters by integer id, in the order they were added. The application object
// owns one; the Set-Up window's string catalogue fills it and reads its texts by number. An id added twice keeps
// both entries and lookups find the first.
//
//     ktStringTable table;
//     table.addString(7, "Open");
//     const char* text = table.getString(7, nullptr); // "Open"; null for an unknown id
#pragma once

#include <cstdint>
#include <list>

namespace qx {

class ktStringTable {
public:
    static constexpr int32_t kMaxText = 255; // characters; a longer text is cut to this many

    ktStringTable();
    virtual ~ktStringTable();
    ktStringTable(const ktStringTable&) = delete;
    ktStringTable& operator=(const ktStringTable&) = delete;

    virtual void setString(int32_t id, const char* text);
    virtual void addString(int32_t id, const char* text);
    virtual const char* getString(int32_t id, char* out);
    virtual const char* findString(int32_t id, char* out);
    virtual void init();
    virtual void Add(int32_t id, const char* text);
    // The first entry's text, also copied into out (256 bytes) when out is given; out is emptied first. Null and an
    // empty out when no entry has the id.
    virtual const char* Find(int32_t id, char* out);

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }

private:
    struct Entry {
        int32_t id;
        char text[kMaxText + 1];
    };
    std::list<Entry> entries_;
};

} // namespace qx
