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
    // Views may be empty with no data behind them: write them, never print them through %s.
    const auto put = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); };
    put("pxfuzz: ");
    put(what);
    put("\n");
    if (!first.empty() || !second.empty()) {
        put("first:  [");
        put(first);
        put("]\nsecond: [");
        put(second);
        put("]\n");
    }
    std::abort();
}

bool Lines::Next(std::string& line)
{
    if (m_pos >= m_text.size())
        return false;
    size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos)
        end = m_text.size();
    line.assign(m_text.substr(m_pos, end - m_pos));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    m_pos = end + 1;
    return true;
}

std::string Written(const std::function<bool(std::FILE*)>& write, std::string_view what)
{
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* f = open_memstream(&buffer, &length);
    Require(f != nullptr, "no memory stream");
    const bool ok = write(f);
    std::fclose(f);
    std::string text(buffer ? buffer : "", length);
    std::free(buffer);
    Require(ok, what);
    return text;
}

std::string InputFile(const std::string& name, std::string_view bytes)
{
    const std::string path = WorkFolder() + "/tmp/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Require(f != nullptr, "cannot make the input file", path);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    Require(std::fclose(f) == 0 && ok, "cannot write the input file", path);
    return path;
}

std::string HexRecordField(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string& value = text.empty() ? std::string("$NOT_SET$") : text;
    std::string out;
    for (unsigned char c : value) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace pxfuzz
