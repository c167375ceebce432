#include "bins/StyleTexts.h"

#include "scene/io/SceneStream.h"

namespace qx {

std::string typedDescription(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A line break of a multi-line field, CR LF or alone, is one blank of the one-line text.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.push_back(' ');
            continue;
        }
        out.push_back(c);
    }
    if (out.size() > styletext::kMaxDescription) out.resize(styletext::kMaxDescription);
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

int32_t writeQuotedLine(SceneStream& stream, const char* keyword, const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '"') escaped.push_back('\\');
        escaped.push_back(c);
    }
    // A text from outside may still end in a backslash: left out, so the closing quote stays a quote.
    while (!escaped.empty() && escaped.back() == '\\') escaped.pop_back();
    stream.setLine("%s \"%s\"\n", keyword, escaped.c_str());
    return stream.writeLine();
}

} // namespace qx
