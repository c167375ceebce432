// Constants only.
namespace qx {

constexpr int kSides = 4;
const char* const kLabels[] = {"a", "b"};

int gamma() {
    return kSides + kLabels[1][0];
}

} // namespace qx
