// libFuzzer's entropic schedule keeps a frequency for every feature an input reaches, and for targets that reach
// tens of thousands of features (a mesh build, a scene set up and drawn) that bookkeeping took from a sixth to half
// of every input's time. Those targets run under the plain schedule, which runs up to twice the inputs in the same
// minutes; the coverage a minute reaches stays close (within a tenth in the runs measured). A target chooses it from
// its LLVMFuzzerInitialize, and the command line can still choose for itself:
//
//     extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return qxfuzz::preferPlainSchedule(argc, argv); }
#pragma once

#include <cstring>
#include <vector>

namespace qxfuzz {

inline int preferPlainSchedule(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-entropic=", 10) == 0) return 0;
    static std::vector<char*> args;
    static char plainSchedule[] = "-entropic=0";
    args.assign(*argv, *argv + *argc);
    args.push_back(plainSchedule);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

} // namespace qxfuzz
