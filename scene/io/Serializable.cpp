#include "scene/io/Serializable.h"

#include "scene/io/SceneStream.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// A command gives up after this many tokens that are no keyword of the class.
constexpr int32_t kTokenTries = 100;

KeywordHandler handlerOf(const Registry::Entry* entry) {
    while (entry->forward) entry = entry->forward;
    return reinterpret_cast<KeywordHandler>(entry->value);
}

} // namespace

void Serializable::registerKeyword(const char* keyword, KeywordHandler handler) {
    return registerKeyword(keywordTable(), keyword, handler);
}

void Serializable::registerKeyword(Registry& table, const char* keyword, KeywordHandler handler) {
    table.acquire(keyword, reinterpret_cast<void*>(handler));
}

int32_t Serializable::writeObject(SceneStream& stream) {
    stream.setLine("begin %s\n", className());
    if (int32_t r = stream.writeLine()) return r;
    stream.push(this);
    if (int32_t r = write(stream)) return r;
    stream.pop();
    stream.setLine("end %s\n", className());
    return stream.writeLine();
}

int32_t Serializable::processCommand(SceneStream& stream) {
    stream.clearReaderMessage();
    char token[SceneStream::kTokenSize];
    token[0] = '\0';
    for (int32_t tries = kTokenTries; tries > 0; --tries) {
        int32_t r = stream.readToken(token, SceneStream::kTokenSize);
        if (r == -3) return 0;
        if (r == 0) {
            if (std::strcmp(token, "**EndOfStream**") == 0) return -3;
            // A plain lookup: successful commands take no reference, so the table's counts stay where the
            // registrations left them however much text is read.
            if (Registry::Entry* entry = keywordTable().find(token)) {
                if (KeywordHandler handler = handlerOf(entry)) {
                    stream.beginCommand(className(), token);
                    int32_t result = handler(stream, *this);
                    stream.endCommand();
                    if (result != 0) {
                        stream.setReaderMessage(ReadCode::kDamaged,
                                                "Error processing scene command <<%s>> for class <<%s>> at byte %d.",
                                                token, className(), stream.position());
                        stream.noteProblem(stream.readerMessage());
                    }
                    return result;
                }
            }
        }
        if (stream.readerError().reason().empty()) {
            // A warning: the reader goes on, but the text was damaged.
            stream.setReaderMessage(
                ReadCode::kOk,
                "Warning: Recovering from scene data error for command <<%s>> for class <<%s>> at byte %d.", token,
                className(), stream.position());
            stream.noteProblem(stream.readerMessage());
        }
    }
    stream.setReaderMessage(ReadCode::kDamaged, "Scene error: unknown command <<%s>> for class <<%s>> at byte %d.",
                            token, className(), stream.position());
    stream.noteProblem(stream.readerMessage());
    return -1;
}

int32_t Serializable::endHandler(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, SceneStream::kTokenSize) != 0) return -1;
    if (std::strcmp(token, object.className()) != 0) return -1;
    stream.pop();
    return 0;
}

void escapeQuotes(char* text) {
    char out[Registry::kMaxNameLength + 1];
    int32_t n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '"') {
            if (n + 2 > Registry::kMaxNameLength) break; // never a lone backslash whose quote was cut off
            out[n++] = '\\';
            out[n++] = '"';
        } else {
            if (n + 1 > Registry::kMaxNameLength) break;
            out[n++] = *p;
        }
    }
    // A backslash just before the closing quote would escape it, and the string would run on into the following
    // lines. Stored text has no way to hold such a name, so its trailing backslashes are dropped.
    // (An escaped quote ends in '"', so every trailing backslash here belongs to the name.)
    while (n > 0 && out[n - 1] == '\\') --n;
    std::memcpy(text, out, static_cast<size_t>(n));
    text[n] = '\0';
}

} // namespace qx
