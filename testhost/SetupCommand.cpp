#include "testhost/SetupCommand.h"

#include "testhost/RenderCommand.h"
#include "testhost/TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qxhost {

namespace {

namespace fs = std::filesystem;

constexpr const char* kEndMarker = "**EndOfStream**";

void fail(const std::string& text) {
    std::fprintf(stderr, "quendrix-setup: error: %s\n", text.c_str());
}

std::string usage(const char* program) {
    const std::string p = program != nullptr ? program : "quendrix-setup";
    return "usage: " + p +
           " [project.ktp]\n"
           "Opens the Set-Up window of the effect on the X display ($DISPLAY) through the effect module.\n"
           "With a project the window opens on it, and Ok writes it back; without one the start-up dialog comes\n"
           "first and nothing is written.\n";
}

// Flattens the instance and takes it up again, as a host does when it saves a composition: the project text.
bool currentText(TestHost& host, Instance& instance, std::string& text) {
    if (host.call(PF_Cmd_SEQUENCE_FLATTEN, instance) != PF_Err_NONE) return false;
    const bool ok = projectTextOfRecord(host.heap().bytes(instance.sequence), text);
    return host.call(PF_Cmd_SEQUENCE_RESETUP, instance) == PF_Err_NONE && ok;
}

bool writeAtomically(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) {
            error = "cannot write '" + temporary + "': " + std::strerror(errno);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        error = "cannot replace '" + path + "': " + ec.message();
        return false;
    }
    return true;
}

} // namespace

bool projectTextOfRecord(const std::vector<uint8_t>& bytes, std::string& text) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "FLAT", 4) != 0) return false;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
    if (size < 8 || size > bytes.size()) return false;
    std::string all(reinterpret_cast<const char*>(bytes.data()) + 8, size - 8);
    const size_t end = all.find(kEndMarker);
    if (end == std::string::npos) return false;
    text = all.substr(0, end);
    return true;
}

int runSetupCommand(const SetupOptions& o) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "quendrix-setup: no display: DISPLAY is not set, so the Set-Up window cannot open\n");
        return kSetupNoDisplay;
    }
    std::string error;
    std::string text;
    if (!o.project.empty() && !readProjectFile(o.project, text, error)) {
        fail(error);
        return kSetupUsage;
    }
    // The module's windows appear on the display through its presenter.
    setenv("QX_X11_PRESENTER", "1", 0);
    const std::string module = o.module.empty() ? defaultModulePath() : fs::absolute(o.module).string();
    std::unique_ptr<TestHost> host = TestHost::load(module, error);
    if (!host) {
        fail(error);
        return kSetupFailed;
    }
    PF_Err err = host->call(PF_Cmd_GLOBAL_SETUP);
    if (err == PF_Err_NONE) err = host->call(PF_Cmd_PARAMS_SETUP);
    if (err != PF_Err_NONE) {
        fail("the effect module did not start: " + hostErrorText(err));
        return kSetupFailed;
    }
    Instance instance;
    if (!o.project.empty()) {
        instance.sequence = host->heap().makeHandle(flattenedRecord(text));
        err = host->call(PF_Cmd_SEQUENCE_RESETUP, instance);
        if (err != PF_Err_NONE) {
            fail("the project '" + o.project + "' could not be opened: " + hostErrorText(err));
            return kSetupUsage;
        }
    } else {
        err = host->call(PF_Cmd_SEQUENCE_SETUP, instance);
        if (err != PF_Err_NONE) {
            std::fprintf(stderr, "quendrix-setup: no scene was made (the start-up dialog was cancelled)\n");
            (void)host->call(PF_Cmd_GLOBAL_SETDOWN);
            return kSetupOk;
        }
    }
    std::string before;
    if (!currentText(*host, instance, before)) {
        fail("the effect did not hand its project back");
        return kSetupFailed;
    }
    err = host->call(PF_Cmd_DO_DIALOG, instance);
    std::string after;
    const bool got = currentText(*host, instance, after);
    int result = err == PF_Err_NONE && got ? kSetupOk : kSetupFailed;
    if (!got) fail("the effect did not hand its project back");
    if (got && !o.project.empty() && after != before) {
        if (writeAtomically(o.project, after, error)) {
            std::fprintf(stderr, "quendrix-setup: wrote %s\n", o.project.c_str());
        } else {
            fail(error);
            result = kSetupFailed;
        }
    }
    (void)host->call(PF_Cmd_SEQUENCE_SETDOWN, instance);
    (void)host->call(PF_Cmd_GLOBAL_SETDOWN);
    return result;
}

} // namespace qxhost

extern "C" int qxSetupCommandMain(int argc, char** argv) {
    qxhost::SetupOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(qxhost::usage(argv[0]).c_str(), stdout);
            return qxhost::kSetupOk;
        }
        if (arg.rfind("--module=", 0) == 0) {
            options.module = arg.substr(9);
        } else if (!arg.empty() && arg[0] != '-' && options.project.empty()) {
            options.project = arg;
        } else {
            std::fputs(qxhost::usage(argv[0]).c_str(), stderr);
            return qxhost::kSetupUsage;
        }
    }
    return qxhost::runSetupCommand(options);
}
