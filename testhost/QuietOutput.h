// QuietOutput: the module's own notes on standard output (tiles, triangle counts, welds of a build) kept from the
// person while a command works, unless asked for. The module's texts go to its own diagnostics sink, which a host
// cannot reach through the module's one exported entry; so the program's standard output goes to /dev/null for the
// object's life, and comes back when it goes (or at restore, for a command's own words after the module's work).
//
//     qxhost::QuietOutput quiet(!options.verbose);
//     ... calls into the module ...
//     quiet.restore();
#pragma once

namespace qxhost {

class QuietOutput {
public:
    // quiet false: standard output stays as it is.
    explicit QuietOutput(bool quiet);
    ~QuietOutput() { restore(); }
    // Standard output is the process's own again.
    void restore();
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int saved_ = -1;
};

} // namespace qxhost
