/*
 * Feeds text to the header tokeniser and hands the analysis keys it finds to a section reader,
 * which fills a setup and a results object. The file loader, the clipboard paste and the rule-file
 * dialog all end in the same ReadAnalysisText loop and differ in how they come by the text. The
 * line source keeps the last raw line because that loop must look at it again when the tokeniser
 * reports an invalid token. The reader's Finish has to come after the last key.
 */
#include "io/native/AnalysisFiles.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/RuleFile.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "io/native/HeaderToken.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "platform/Settings.h"

namespace {

// A settings file larger than this is no rule file.
constexpr std::size_t kMaxAnalysisFile = 256u * 1024 * 1024;

// Lines of a text, remembering the last one, so that a block the keys do not hold can be passed
// over whole.
class CAnalysisTextSource : public IHeaderLineSource {
public:
    explicit CAnalysisTextSource(std::string_view text) : m_source(text) {}
    bool ReadLine(std::string& line) override
    {
        if (!m_source.ReadLine(line))
            return false;
        m_last = line;
        return true;
    }
    const std::string& LastLine() const { return m_last; }

private:
    CHeaderTextSource m_source;
    std::string m_last;
};

std::string_view TrimLine(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

// Passes over the lines of a block the keys do not hold, up to its "$End".
void SkipUnknownBlock(CAnalysisTextSource& source)
{
    // The block's opening line has already been read, so the count starts at one. After an unknown
    // "$Foo", the lines "$Bar", "$End", "$End" take it to 2, 1 and 0; running out of text ends the
    // loop too.
    int depth = 1;
    std::string line;
    while (depth > 0 && source.ReadLine(line)) {
        const std::string_view t = TrimLine(line);
        if (t.size() < 2 || t.front() != '$')
            continue;
        if (SameNoCase(t, "$End"))
            --depth;
        else if (SameNoCase(t, "$EndHeader"))
            return;
        else
            ++depth;
    }
}

}  // namespace

void ReadAnalysisText(std::string_view text, const CLayerTable& table)
{
    ReadAnalysisText(text, table, AnalysisSetup(), AnalysisResults());
}

void ReadAnalysisText(std::string_view text, const CLayerTable& table, CAnalysisSetup& setup, CAnalysisResults& results)
{
    CAnalysisTextSource source(text);
    CHeaderContext hc(source);
    CAnalysisSectionReader reader(setup, results, &table);
    std::string value;
    for (;;) {
        // Emptied each round, so a key that brings no value cannot be applied with the previous
        // key's value.
        value.clear();
        // Taken before the call because reading a token can change hc.depth, and the test for
        // unknown blocks compares the two.
        const int depth = hc.depth;
        const int code = ReadHeaderToken(hc, value, -1);
        if (code == kTokenEndHeader || code == kTokenEndOfFile)
            break;
        if (code == kTokenInvalid) {
            // A block the keys do not hold keeps its "$End" from closing the block around it.
            const std::string_view t = TrimLine(source.LastLine());
            // A depth that has not risen means the tokeniser did not count this line as opening a
            // block, so its lines are skipped here.
            if (hc.depth <= depth && t.size() > 1 && t.front() == '$' && !SameNoCase(t, "$End"))
                SkipUnknownBlock(source);
            continue;
        }
        if (IsAnalysisSectionKey(code))
            reader.Apply(code, value);
    }
    reader.Finish();
}

bool LoadAnalysisSettingsFile(CLayerTable& table, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char buffer[65536];
    // The last read usually stops short of a full buffer and reports failure; gcount still tells
    // how many bytes arrived, so the tail of the file is kept.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxAnalysisFile)
            return false;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = TrimLine(std::string_view(text).substr(pos, end - pos));
        // The text is passed on from the start of this line, so the tokeniser sees the block's own
        // name. True means that such a line was found, whatever keys follow it.
        if (SameNoCase(line, "$DRC") || SameNoCase(line, "$Analysis")) {
            ReadAnalysisText(std::string_view(text).substr(pos), table);
            return true;
        }
        pos = end + 1;
    }
    return false;
}

bool PasteAnalysisFromClipboard(CLayerTable& table)
{
    std::string text = WindowSide().ClipboardText();
    std::erase(text, '\r');
    if (!IsAnalysisClipboardText(text))
        return false;
    {
        // The lists join the results first; the tree is rebuilt once.
        CNavigatorUpdatesOff off;
        ReadAnalysisText(text, table);
    }
    // Comes after the inner scope, when the object holding updates off is gone.
    UpdateNavigatorAnalysis();
    return true;
}

bool LoadAnalysisRuleFile(CLayerTable& table)
{
    const std::string folder = AppSettings().GetString("Analysis", "Rule Path", ".");
    const std::optional<std::string> path =
        RunFileDialog("Load Analysis Rule File", folder, RuleFileFilter(), "", "rul", kFileDialogOpen);
    if (!path)
        return false;
    if (!LoadAnalysisSettingsFile(table, *path))
        return false;
    CAnalysisSetup& setup = AnalysisSetup();
    // Pass index 0 is selected next, so a rule file that defines no pass gets one named "DEFAULT"
    // first.
    if (setup.GetPassCount() == 0)
        setup.AddPass("DEFAULT");
    setup.currentPass = 0;
    return true;
}
