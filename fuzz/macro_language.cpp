// The macro language's readers of outside text: macro files (the loader and its block check),
// expressions and argument lists, and the formats of the formatted reads and writes.
// Mode (first byte) % 3: 0 a macro file (loaded, and formatted as the developer does); 1 each
// line an argument list, an expression and a GO line's coordinate list (written back and read
// again); 2 the first line a read and write format, the rest the text read with it.
#include <cmath>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroDeveloper.h"
#include "macro/MacroFormat.h"

namespace {

void Loader(std::string_view text)
{
    // The developer's formatting: every line ends with a line feed and formatting again changes nothing.
    const std::string formatted = BeautifyMacroFile(text);
    pxfuzz::Require(formatted.empty() || formatted.back() == '\n', "formatted line end");
    pxfuzz::Require(BeautifyMacroFile(formatted) == formatted, "formatting is stable");
    LoadMacroText(text, "fuzz.mac");
    for (int i = 0; i < MacroCount(); ++i) {
        const tagMACRO* m = MacroAt(i);
        pxfuzz::Require(m != nullptr, "stored macro");
        pxfuzz::Require(m->name.size() <= kMaxMacroNameLength, "macro name bound", m->name);
        for (const tagMACLINE& l : m->lines) {
            pxfuzz::Require(l.text.size() <= kMaxMacroLineLength, "line bound");
            pxfuzz::Require(l.jumpTarget >= 0 && static_cast<size_t>(l.jumpTarget) <= m->lines.size(), "jump target");
        }
        // What was stored reads back to the same lines.
        std::string again;
        for (const tagMACLINE& l : m->lines)
            again += l.text + "\n";
        const std::vector<tagMACLINE> first = m->lines;
        const std::string name = m->name;
        LoadMacroText(again, "again.mac", name);
        const int slot = FindOrAddMacro(name, false, {});
        pxfuzz::Require(slot >= 0, "macro read back", name);
        const tagMACRO* back = MacroAt(slot);
        if (back->lines.size() == first.size())
            for (size_t k = 0; k < first.size(); ++k)
                pxfuzz::Require(back->lines[k].text == first[k].text || first[k].text.back() == '\\', "line read back",
                                first[k].text, back->lines[k].text);
    }
}

void Expressions(std::string_view text)
{
    pxfuzz::Lines lines(text);
    std::string line;
    while (lines.Next(line)) {
        try {
            tagMACPARAMLIST list = MacroArgs(25, {kVarString | kVarReal | kVarInteger | kArgQuoted | kArgExpression});
            const int n = ParseMacroArguments(list, line);
            pxfuzz::Require(n >= 0 && n <= static_cast<int>(kMaxMacroArguments), "argument count");
        } catch (const CMacroErrorException&) {}
        try {
            const std::vector<tagMACROCOORD> entries = ParseMacroCoordinates(line);
            pxfuzz::Require(entries.size() <= kMaxMacroCoordinates, "coordinate bound");
            const std::string again = FormatMacroCoordinates(entries);
            pxfuzz::Require(ParseMacroCoordinates(again) == entries, "coordinates read back", line, again);
        } catch (const CMacroErrorException&) {}
        try {
            const double a = EvaluateMacroExpression(line);
            (void)a;
            MacroValueIsTrue(line);
        } catch (const CMacroErrorException&) {}
    }
}

void Formats(std::string_view text)
{
    const size_t nl = text.find('\n');
    const std::string_view format = text.substr(0, nl);
    const std::string_view data = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (const auto read = ParseReadFormat(format)) {
        std::vector<tagFORMATVALUE> values;
        CStringScanSource src(data);
        const int n = ScanValues(*read, src, values);
        pxfuzz::Require(n >= -1 && n <= static_cast<int>(read->conversions.size()), "scan count");
        for (const auto& v : values)
            pxfuzz::Require(v.text.size() <= kMaxScannedText, "scanned text bound");
    }
    if (const auto write = ParseWriteFormat(format)) {
        std::vector<tagFORMATVALUE> values;
        CStringScanSource src(data);
        for (size_t k = 0; k < write->conversions.size(); ++k) {
            tagFORMATVALUE v;
            v.kind = static_cast<FormatKind>(k % 3);
            v.text = std::string(data.substr(0, 64));
            v.real = static_cast<double>(data.size()) * 1.5e300 * (k % 2 ? -1 : 1);
            v.integer = static_cast<std::int64_t>(data.size()) * (k % 2 ? -1 : 1);
            values.push_back(v);
        }
        const std::string out = FormatValues(*write, values);
        pxfuzz::Require(out.size() <= kMaxWriteLength, "written text bound");
        // A format of literal text alone writes itself back.
        if (write->conversions.empty())
            pxfuzz::Require(out == write->pieces[0], "literal format", out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    // Macro errors throw only while a macro runs; the evaluator is fuzzed as a running macro sees it.
    GetDesignEnv().MacroRunning = 1;
    DefineMacroSystemVariables();
    switch (mode % 3) {
    case 0:
        GetDesignEnv().MacroRunning = 0;
        Loader(text);
        break;
    case 1:
        Expressions(text);
        break;
    default:
        Formats(text);
        break;
    }
    GetDesignEnv().MacroRunning = 0;
    return 0;
}
