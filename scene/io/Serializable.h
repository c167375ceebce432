// Serializable: everything stored as scene text.
//
// Writing: writeObject puts "begin <class>", pushes the object, lets write() put its keyword lines (nested objects
// call writeObject in turn), pops it and puts "end <class>".
//
// Reading is keyword dispatch: processCommand reads a token, looks it up in the class's keyword table and runs the
// handler registered for it. Unknown tokens are skipped with a warning, at most 100 in a row. "begin" handlers push
// nested objects and the shared "end" handler pops them, so one loop over the top of the stack reads a whole tree:
//
//   static Registry& table() { static Registry t; return t; }
//   Serializable::registerKeyword(table(), "end", Serializable::endHandler);
//   stream.runCommandLoop(object);
#pragma once

#include "scene/core/Registry.h"

#include <cstddef>
#include <cstdint>

namespace qx {

class SceneStream;
class Serializable;

// Reads the values of one keyword for object; 0 on success.
using KeywordHandler = int32_t (*)(SceneStream& stream, Serializable& object);

class Serializable {
public:
    Serializable() = default;
    // Copying a stored object copies nothing of this interface.
    Serializable(const Serializable&) {}
    Serializable& operator=(const Serializable&) { return *this; }
    virtual ~Serializable() = default;

    // The object's keyword lines (not its begin and end lines); 0 on success.
    virtual int32_t write(SceneStream& stream) = 0;
    virtual Registry& keywordTable() = 0;
    virtual const char* className() const = 0;

    // Binds keyword to handler in this object's class table (again: rebinds it and adds a reference).
    void registerKeyword(const char* keyword, KeywordHandler handler);
    static void registerKeyword(Registry& table, const char* keyword, KeywordHandler handler);

    int32_t writeObject(SceneStream& stream);
    // Reads and runs one command: 0, -1, -3 ("**EndOfStream**") or a failing handler's code.
    [[nodiscard]] int32_t processCommand(SceneStream& stream);

    // The shared "end" handler: the token after "end" must be the object's class name; pops the stack.
    static int32_t endHandler(SceneStream& stream, Serializable& object);
};

// Makes a name safe between double quotes, in place: a backslash goes before every double quote. text must hold 256
// bytes; the result holds at most 255 characters and never ends in a backslash, since a backslash before the closing
// quote would escape it (a name's trailing backslashes are left out of the text).
void escapeQuotes(char* text);

} // namespace qx
