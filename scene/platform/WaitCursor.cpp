#include "scene/platform/WaitCursor.h"

#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>

namespace qx {

namespace {

CursorSink* gSink = nullptr;

void show(int32_t id) {
    if (gSink) gSink->showCursor(id);
}

} // namespace

void setCursorSink(CursorSink* sink) {
    gSink = sink;
}

WaitCursor::WaitCursor(bool show) : shown_(show), cursorId_(kFirstFrame) {
    if (show) qx::show(kFirstFrame);
}

void WaitCursor::step(int32_t direction) {
    if (!shown_) {
        shown_ = true;
        cursorId_ = kLastFrame + 1;
    }
    if (cursorId_ > kLastFrame)
        cursorId_ = kFirstFrame;
    else if (cursorId_ < kFirstFrame)
        cursorId_ = kLastFrame;
    show(cursorId_);
    cursorId_ += direction < 0 ? -1 : 1;
}

void WaitCursor::restoreArrowCursor() {
    if (gSink) gSink->showArrow();
}

uint64_t freeMemoryProbe() {
    // MemAvailable counts the page cache the system would give up, which is what "available" means to a budget;
    // kernels without it fall back to the free pages.
    if (FILE* f = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                found = true;
                break;
            }
        }
        std::fclose(f);
        if (found) return static_cast<uint64_t>(kb) * 1024u;
    }
    struct sysinfo info;
    if (::sysinfo(&info) == 0) return static_cast<uint64_t>(info.freeram) * info.mem_unit;
    return 0;
}

} // namespace qx
