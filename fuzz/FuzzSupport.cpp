#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace pxfuzz {
namespace {

// Made on first use under $TMPDIR; settings, configuration and data of the run live there.
class ProcessFolder {
public:
    ProcessFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pxfuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("pxfuzz: cannot make a temporary folder");
            std::abort();
        }
        path = pattern;
        std::filesystem::create_directories(path + "/config");
        std::filesystem::create_directories(path + "/data");
        std::filesystem::create_directories(path + "/tmp");
        ::setenv("PRADELIX_HEADLESS", "1", 1);
        ::setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        ::setenv("TMPDIR", (path + "/tmp").c_str(), 1);
        ::setenv("TMP", (path + "/tmp").c_str(), 1);
        ::setenv("TEMP", (path + "/tmp").c_str(), 1);
        SetSettingsPath(path + "/settings.ini");
    }
    ~ProcessFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

ProcessFolder& Folder()
{
    static ProcessFolder folder;
    return folder;
}

}  // namespace

const std::string& WorkFolder() { return Folder().path; }

void BeginInput()
{
    Folder();
    SetUiPort(nullptr);
    HeadlessUiPort().Clear();
    // A whole reset rebuilds the design's aperture list (its intrinsics read from the file) and
    // costs most of an input's time; the targets keep their data in objects of their own, so the
    // session (logs above all) is put back every so many inputs, the first one included.
    static unsigned inputs = 0;
    if (inputs++ % 256 == 0)
        ResetSession();
}

void Require(bool cond, std::string_view what, std::string_view first, std::string_view second)
{
    if (cond)
        return;
    std::fprintf(stderr, "pxfuzz: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!first.empty() || !second.empty()) {
        std::fprintf(stderr, "first:  [%.*s]\nsecond: [%.*s]\n", static_cast<int>(first.size()), first.data(),
                     static_cast<int>(second.size()), second.data());
    }
    std::abort();
}

}  // namespace pxfuzz
