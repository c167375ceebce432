/*
 * Walks the arguments once from left to right, matches each option against the caller's table and
 * runs its function at once, and lays the same table out as help text. When a later argument
 * fails, the options before it have therefore already taken effect. Positional arguments are
 * appended to whatever the caller's vector holds.
 */
#include "testhost/CommandLine.h"

namespace qxhost {

namespace {

// Where the descriptions start in the help text, and the indent of the option names.
constexpr size_t kDescriptionColumn = 21;
constexpr size_t kNameIndent = 2;

const OptionSpec* findSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& spec : specs)
        if (spec.name == name) return &spec;
    return nullptr;
}

} // namespace

bool parseCommandLine(const std::vector<OptionSpec>& specs, const std::vector<std::string>& args,
                      std::vector<std::string>& positional, bool& help, std::string& error) {
    help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        }
        // A lone "-" or an empty string is positional; "-5" is not, and ends as an unknown option.
        if (a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        const size_t equals = a.find('=');
        // Without '=' the position is npos and the whole argument is the name; "--fps=30" gives
        // "--fps".
        const std::string name = a.substr(0, equals);
        const OptionSpec* spec = a.compare(0, 2, "--") == 0 ? findSpec(specs, name) : nullptr;
        if (spec == nullptr) {
            error = "unknown option '" + name + "' (see --help)";
            return false;
        }
        std::string value;
        if (spec->valueName.empty()) {
            if (equals != std::string::npos) {
                error = "option " + name + " takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            value = a.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: "--fps --help" hands "--help" to
            // the option as its value.
            value = args[++i];
        } else {
            error = "option " + name + " needs a value (" + name + " " + spec->valueName + ")";
            return false;
        }
        if (!spec->take(value, error)) return false;
    }
    return true;
}

std::string optionsHelp(const std::vector<OptionSpec>& specs) {
    std::string out;
    for (const OptionSpec& spec : specs) {
        std::string head = std::string(kNameIndent, ' ') + spec.name;
        if (!spec.valueName.empty()) head += " " + spec.valueName;
        // A name too long for its column has the description start on the next line.
        if (head.size() + 1 > kDescriptionColumn) {
            out += head + "\n";
            head.clear();
        }
        size_t at = 0;
        do {
            const size_t end = spec.help.find('\n', at);
            const std::string line = spec.help.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Pads the name on the first line, and an empty head on later ones, to the same
            // column: "  --fps N" is 9 characters and gets 12 spaces.
            head.resize(kDescriptionColumn, ' ');
            out += head + line + "\n";
            head.clear();
            at = end == std::string::npos ? std::string::npos : end + 1;
        } while (at != std::string::npos);
    }
    return out;
}

} // namespace qxhost
