// State at namespace scope and in a function, beside a constant that needs code to build.
#include <string>

namespace qx {
namespace {

int gCount = 0;

} // namespace

const std::string kName = std::string("alpha");

int& hits() {
    static int count = 0;
    return count;
}

int alpha() {
    return ++gCount + hits() + static_cast<int>(kName.size());
}

} // namespace qx
