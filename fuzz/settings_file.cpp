// The settings file: what loads from a file is the same after the file is written again, both as
// a rewrite of the same file (skipped lines kept) and as a copy made entry by entry.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Settings.h"

namespace {

struct Entry {
    std::string section, name, value;
    bool bare = false;  // a section without entries
};

std::vector<Entry> Contents(const CSettingsFile& file)
{
    std::vector<Entry> out;
    for (const std::string& s : file.SectionNames()) {
        for (const std::string& e : file.EntryNames(s)) {
            std::optional<std::string> v = file.Find(s, e);
            pxfuzz::Require(v.has_value(), "a listed entry is not found", s, e);
            out.push_back({s, e, *v});
        }
        if (file.EntryNames(s).empty())
            out.push_back({s, {}, {}, true});
    }
    return out;
}

void RequireSame(const std::vector<Entry>& a, const std::vector<Entry>& b, const char* what)
{
    pxfuzz::Require(a.size() == b.size(), what);
    for (size_t i = 0; i < a.size(); ++i) {
        pxfuzz::Require(a[i].section == b[i].section, what, a[i].section, b[i].section);
        pxfuzz::Require(a[i].name == b[i].name, what, a[i].name, b[i].name);
        pxfuzz::Require(a[i].value == b[i].value, what, a[i].value, b[i].value);
        pxfuzz::Require(a[i].bare == b[i].bare, what, a[i].section, b[i].section);
    }
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::WorkFolder() + "/fuzz.ini";
    const std::string copyPath = pxfuzz::WorkFolder() + "/copy.ini";
    std::remove(copyPath.c_str());
    pxfuzz::Require(WriteFile(path, data, size), "cannot write the input file");

    std::vector<Entry> read;
    int skipped = 0;
    {
        CSettingsFile file(path);
        read = Contents(file);
        skipped = file.SkippedLines();
        pxfuzz::Require(file.Flush(), "settings file not rewritten", file.LastError());
    }
    {
        CSettingsFile again(path);
        RequireSame(read, Contents(again), "settings differ after the file is rewritten");
        pxfuzz::Require(again.SkippedLines() == skipped, "skipped lines lost on a rewrite");
    }

    // A copy written entry by entry reads back the same (entries the writer refuses are left out).
    std::vector<Entry> kept;
    {
        CSettingsFile copy(copyPath);
        CSettingsBatch batch(copy);
        for (const Entry& e : read) {
            if (e.bare)
                continue;
            if (copy.PutString(e.section, e.name, e.value))
                kept.push_back(e);
        }
    }
    CSettingsFile copy(copyPath);
    std::vector<Entry> back;
    for (const Entry& e : Contents(copy))
        if (!e.bare)
            back.push_back(e);
    RequireSame(kept, back, "settings differ in a copy written entry by entry");
    return 0;
}
