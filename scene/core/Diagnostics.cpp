/*
 * Turns printf-style calls into finished text and passes it to one process-wide sink, or to the
 * standard streams when none is installed. The two variadic entry points only pack their arguments
 * for the shared formatter, which consults the sink pointer. Capture objects swap that pointer
 * when built and put the old one back when destroyed, so nested ones form a stack.
 */
#include "scene/core/Diagnostics.h"

#include <cstdio>
#include <vector>

namespace qx {

namespace {

DiagnosticsSink* currentSink = nullptr;

void writeDefault(DiagChannel channel, std::string_view text) {
    std::FILE* f = channel == DiagChannel::Error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), f);
    // Diagnostics must be seen in order with the host's own output even when the process dies soon after.
    std::fflush(f);
}

} // namespace

DiagnosticsSink* setDiagnosticsSink(DiagnosticsSink* sink) {
    DiagnosticsSink* old = currentSink;
    currentSink = sink;
    return old;
}

void diagnose(DiagChannel channel, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string_view text;
    std::vector<char> big;
    // The terminator needs a byte too: 511 characters still fit here, 512 go to the vector. The
    // first pass consumed only the copy, so args is still unread for the second.
    if (static_cast<size_t>(n) < sizeof small) {
        text = std::string_view(small, static_cast<size_t>(n));
    } else {
        big.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        text = std::string_view(big.data(), static_cast<size_t>(n));
    }
    if (currentSink != nullptr)
        currentSink->write(channel, text);
    else
        writeDefault(channel, text);
}

void diagOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    diagnose(DiagChannel::Output, format, args);
    va_end(args);
}

void diagErr(const char* format, ...) {
    va_list args;
    va_start(args, format);
    diagnose(DiagChannel::Error, format, args);
    va_end(args);
}

DiagnosticsCapture::DiagnosticsCapture() : previous_(setDiagnosticsSink(this)) {}

// Nested captures must end in reverse order of creation, or a sink already destroyed could be
// reinstalled.
DiagnosticsCapture::~DiagnosticsCapture() {
    setDiagnosticsSink(previous_);
}

void DiagnosticsCapture::write(DiagChannel channel, std::string_view text) {
    all_.append(text);
    (channel == DiagChannel::Error ? err_ : out_).append(text);
}

void DiagnosticsCapture::clear() {
    all_.clear();
    out_.clear();
    err_.clear();
}

} // namespace qx
