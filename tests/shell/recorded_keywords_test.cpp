// Every keyword the program's commands record, found in the sources by the names they record it
// with (the keyword texts of RecordMacroLine and its kin, the keyword ids of the Record calls),
// must replay: a recorded macro that stops with "not available in this version" at its first line
// is no recording. The keywords whose bodies are not built yet are named here, so that the list
// only shrinks: a newly recorded keyword without a body, or a built one still on the list, fails.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "macro/Keywords.h"
#include "macro/MacroBodies.h"
#include "macro/MacroRecorder.h"

namespace fs = std::filesystem;

namespace {

// Recorded by their commands, still without a body of their own.
const std::set<std::string> kNotBuiltYet = {
    "VIRTUAL",
};

// Recorded under a text the keyword table does not have: the recorder writes nothing for them.
const std::set<std::string> kNoKeyword = {"HIGHLIGHT"};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Scan {
    std::set<std::string> texts;  // recorded by keyword text
    std::set<std::string> names;  // keyword id constants the program's sources use
    std::map<std::string, int> values;  // every keyword id constant's value
};

// Each match of a pattern that begins with the anchor, tried only where the anchor is: the same
// matches as a search of the whole text (no match holds another's anchor), without running the
// regex over every character of the sources, which took over a minute in the unoptimised sanitizer
// build.
template <typename F>
void ForEachMatchAt(const std::string& text, std::string_view anchor, const std::regex& pattern, F f)
{
    using std::regex_constants::match_continuous;
    using std::regex_constants::match_prev_avail;
    std::smatch m;
    for (size_t at = text.find(anchor); at != std::string::npos; at = text.find(anchor, at + 1))
        if (std::regex_search(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), m, pattern,
                              at > 0 ? match_continuous | match_prev_avail : match_continuous))
            f(m);
}

Scan ScanSources(const fs::path& root)
{
    static const std::regex byText(R"re(Record(?:MacroLine|MacroFileLayer)\(\s*"([A-Z0-9.]+)")re");
    static const std::regex commandTable(R"re(return "([A-Z0-9]+)";)re");
    static const std::regex idName(R"(\bk(?:Macro)?Keyword[A-Za-z0-9]+)");
    static const std::regex idValue(R"(constexpr int (k(?:Macro)?Keyword[A-Za-z0-9]+) = (0x[0-9A-Fa-f]+);)");
    Scan scan;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string rel = fs::relative(p, root).generic_string();
        if (it->is_directory()) {
            // The program's sources only: no tests, fuzz targets, benchmarks or build trees.
            if (it.depth() == 0 &&
                (rel == "tests" || rel == "fuzz" || rel == "bench" || rel.rfind("build", 0) == 0 || rel[0] == '.'))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h"))
            continue;
        const std::string text = ReadAll(p);
        ForEachMatchAt(text, "constexpr int k", idValue,
                       [&](const std::smatch& m) { scan.values[m[1]] = std::stoi(m[2], nullptr, 16); });
        // The macro library names its own ids; the program's commands name what they record.
        if (rel.rfind("macro/", 0) == 0)
            continue;
        ForEachMatchAt(text, "Record", byText, [&](const std::smatch& m) { scan.texts.insert(m[1]); });
        if (text.find("RecordMacroFormatBlock(") != std::string::npos && rel != "shell/ShellOperations.cpp")
            scan.texts.insert("FORMAT");
        if (rel == "shell/MacroCommandsPort.cpp")
            ForEachMatchAt(text, "return \"", commandTable, [&](const std::smatch& m) { scan.texts.insert(m[1]); });
        for (const char* anchor : {"kKeyword", "kMacroKeyword"})
            ForEachMatchAt(text, anchor, idName, [&](const std::smatch& m) { scan.names.insert(m[0]); });
    }
    return scan;
}

const tagMACKEYWORD* Keyword(const std::string& text)
{
    int index = FindKeywordIndexByName(text, true);
    if (index < 0)
        index = FindKeywordIndexByName(text, false);
    return index < 0 ? nullptr : &MacroKeywordAt(index);
}

}  // namespace

TEST(RecordedKeywords, EveryRecordedKeywordReplaysOrIsNamedAsNotBuilt)
{
    const fs::path root = fs::path(PRADELIX_TEST_DATA).parent_path().parent_path();
    ASSERT_TRUE(fs::exists(root / "shell" / "NetlistCommands.cpp")) << root;
    const Scan scan = ScanSources(root);
    std::set<std::string> recorded = scan.texts;
    for (const std::string& name : scan.names) {
        // Only the constants that hold a keyword id.
        const auto v = scan.values.find(name);
        if (v == scan.values.end())
            continue;
        const std::string text = KeywordNameById(v->second);
        EXPECT_FALSE(text.empty()) << name;
        recorded.insert(text);
    }
    // The walk finds what the commands record.
    for (const char* k : {"NETLIST", "PLOTHPGL", "SPREAD", "EXPORTAOT", "GERBER2NC", "EXPORTIPCD350", "IMPORTIPCD356"})
        EXPECT_TRUE(recorded.count(k)) << k;
    std::set<std::string> notBuilt, noKeyword;
    for (const std::string& text : recorded) {
        const tagMACKEYWORD* k = Keyword(text);
        if (!k)
            noKeyword.insert(text);
        else if (!IsMacroKeywordBuilt(*k))
            notBuilt.insert(text);
    }
    EXPECT_EQ(notBuilt, kNotBuiltYet);
    EXPECT_EQ(noKeyword, kNoKeyword);
}
