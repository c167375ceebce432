// CommandLine: the options of the host program's commands, read and described from one table, so that what a
// command takes and what its --help says cannot part. Every option is taken as "--name VALUE" and "--name=VALUE"
// (a switch as "--name" only); "--help" and "-h" ask for the help text; other arguments are the command's own.
//
//     std::vector<qxhost::OptionSpec> specs = {
//         {"--fps", "N", "frames per second (default 30)", [&](const std::string& v, std::string& e) { ... }},
//         {"--verbose", "", "also the module's notes", [&](const std::string&, std::string&) { return on = true; }},
//     };
//     if (!qxhost::parseCommandLine(specs, args, positional, help, error)) ... one line in error ...
//     std::fputs(qxhost::optionsHelp(specs).c_str(), stdout);
//
// The table and the functions it holds are the caller's; a function sees the option's value and says why it is bad.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qxhost {

struct OptionSpec {
    std::string name;      // "--frames"
    std::string valueName; // "A[-B]"; empty for a switch
    std::string help;      // what --help says of it, lines parted by '\n'
    // Takes the value (empty for a switch); false with a one-line reason in error.
    std::function<bool(const std::string& value, std::string& error)> take;
};

// Reads args (the program's name left out) against specs: the arguments that are no options go to positional in
// order, help is set for --help or -h (and nothing more is read). False with a one-line reason in error.
bool parseCommandLine(const std::vector<OptionSpec>& specs, const std::vector<std::string>& args,
                      std::vector<std::string>& positional, bool& help, std::string& error);

// The options block of a command's help: one option a line or more, each description in one column.
std::string optionsHelp(const std::vector<OptionSpec>& specs);

} // namespace qxhost
