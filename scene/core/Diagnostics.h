// Diagnostics: the one route by which library code reports what it does not show the user.
//
// The geometry kernel, the font and model readers and the renderer write their stored diagnostic texts to standard
// output (a few to standard error). Library code never prints directly: it calls diagOut / diagErr, which hand the
// formatted text to the process's sink. The default sink writes to stdout / stderr; a test installs a
// DiagnosticsCapture for its scope to read the texts instead of letting them reach the console.
//
//     qx::diagOut("profile '%s' not found.\n", name);
//
//     qx::DiagnosticsCapture capture;              // in a test
//     build();
//     EXPECT_EQ(capture.text(), "bad hole path.\n");
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace qx {

enum class DiagChannel { Output, Error };

class DiagnosticsSink {
public:
    virtual ~DiagnosticsSink() = default;
    virtual void write(DiagChannel channel, std::string_view text) = 0;
};

// Installs sink (nullptr: the default, standard output and error) and returns the one it replaces.
DiagnosticsSink* setDiagnosticsSink(DiagnosticsSink* sink);

// Formats as printf does and hands the whole text to the sink (no length limit).
void diagOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void diagErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
void diagnose(DiagChannel channel, const char* format, va_list args);

// Collects every diagnostic written while it lives (both channels, in order); the previous sink comes back when it
// goes. Not thread-safe, like the rest of the system.
class DiagnosticsCapture final : public DiagnosticsSink {
public:
    DiagnosticsCapture();
    ~DiagnosticsCapture() override;
    DiagnosticsCapture(const DiagnosticsCapture&) = delete;
    DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;

    void write(DiagChannel channel, std::string_view text) override;
    const std::string& text() const { return all_; }
    const std::string& output() const { return out_; }
    const std::string& errors() const { return err_; }
    void clear();

private:
    DiagnosticsSink* previous_;
    std::string all_, out_, err_;
};

// Drops every diagnostic written while it lives (benchmarks, where the texts are not what is measured and collecting
// them would grow without end); the previous sink comes back when it goes.
class DiagnosticsSilencer final : public DiagnosticsSink {
public:
    DiagnosticsSilencer() : previous_(setDiagnosticsSink(this)) {}
    ~DiagnosticsSilencer() override { setDiagnosticsSink(previous_); }
    DiagnosticsSilencer(const DiagnosticsSilencer&) = delete;
    DiagnosticsSilencer& operator=(const DiagnosticsSilencer&) = delete;

    void write(DiagChannel, std::string_view) override {}

private:
    DiagnosticsSink* previous_;
};

} // namespace qx
