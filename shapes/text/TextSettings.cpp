/*
 * Keeps one process-wide record of the default font's path and its last load failure, created on
 * first use. The getters return pointers into the record's strings, so a pointer must not be kept
 * across a later set, note or reset.
 */
#include "shapes/text/TextSettings.h"

#include "scene/core/Diagnostics.h"

#include <string>

namespace qx {

namespace {

struct TextSettings {
    std::string defaultFont = kDefaultFontPath;
    std::string message;
    std::string reportedPath; // the path whose failure was printed last
};

TextSettings& settings() {
    static TextSettings s;
    return s;
}

} // namespace

const char* defaultFontPath() {
    return settings().defaultFont.c_str();
}

void setDefaultFontPath(const char* path) {
    settings().defaultFont = path != nullptr ? path : "";
}

const char* defaultFontMessage() {
    return settings().message.c_str();
}

void noteDefaultFontFailure(const char* path, const char* reason) {
    TextSettings& s = settings();
    const std::string where = path != nullptr && path[0] != '\0' ? path : "(none set)";
    s.message = "The default font " + where + " could not be loaded (" + (reason ? reason : "unknown reason") +
                "); new text objects have no glyphs until a font is chosen.";
    // A successful load clears the message but leaves this path, so the same font failing again
    // renews the message without printing it.
    if (s.reportedPath != where) {
        s.reportedPath = where;
        diagOut("%s\n", s.message.c_str());
    }
}

void noteDefaultFontLoaded() {
    settings().message.clear();
}

void resetTextSettings() {
    settings() = TextSettings();
}

} // namespace qx
