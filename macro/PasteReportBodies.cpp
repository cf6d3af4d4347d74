// SAVEPASTELAYERREPORT and PRINTPASTELAYERREPORT: one opener that resets the paste report's
// settings, the parameter lines that the shell stores (a refused one stops the macro with its
// message) and GO, whose outcome is the status.
#include <string>
#include <string_view>

#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace pastereportlines {
namespace {

// Ties the lines of the two paste report blocks to the macro shell, which holds the settings and
// runs the report. An opener resets the settings, the parameter lines then change them one at a
// time, and GO runs the report with what has been gathered. Save and print share the same
// templates, told apart by a bool that is passed on to the shell.
constexpr int kSavePasteReportBlock = 0xB021;
constexpr int kPrintPasteReportBlock = 0xB022;

// Both openers come here, so values from an earlier block of either kind do not carry over. A
// setting has to follow its opener to count.
bool PasteReportOpen(const tagMACKEYWORD&, std::string_view)
{
    MacroShell().ResetPasteReportSettings();
    return true;
}

// One body serves all the parameter keys, since the keyword itself goes to the shell along with
// the text.
template <bool Print>
bool PasteReportSetting(const tagMACKEYWORD& keyword, std::string_view args)
{
    // The shell answers with the message to show; an empty string means that the value was taken.
    const std::string refused = MacroShell().SetPasteReportSetting(Print, keyword.keyword, args);
    if (!refused.empty())
        MacroError(kMacroSyntax, refused);
    return true;
}

template <bool Print>
bool PasteReportGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().RunPasteReport(Print) ? 1 : 0);
    return true;
}

// Keys known to both blocks. The two lists after it belong to one block each, so a new key must go
// into the list that matches where it may be used.
const char* const kSharedKeys[] = {"LAYER", "THICKNESS", "AREARATIO", "ASPECTRATIO", "IGNORE2PINPARTS", "COLUMNORDER"};
const char* const kSaveKeys[] = {"FILENAME", "HIDECOLUMN"};
const char* const kPrintKeys[] = {"PRINTEMBEDFILE",    "PRINTTITLE",      "PRINTLINE1LBL",  "PRINTLINE1TXT",
                                  "PRINTLINE2LBL",     "PRINTLINE2TXT",   "OPTIONALTEXTLEFT", "OPTIONALTEXTRIGHT",
                                  "LAYERBLOCKFIRST",   "PRINTLAYER",      "PRINTINCOLOR",   "PRINTBACKGROUND",
                                  "ADDBORDERLAYER",    "FONTNAME",        "FONTPOINTS"};

}  // namespace
}  // namespace pastereportlines

using namespace pastereportlines;

void RegisterPasteReportBodies()
{
    AddMacroBody("SAVEPASTELAYERREPORT", PasteReportOpen);
    AddMacroBody("PRINTPASTELAYERREPORT", PasteReportOpen);
    // A shared key is added once for each block. The block number and the template argument must
    // agree, or a line would be stored for the other report.
    for (const char* key : kSharedKeys) {
        AddBlockBody(kSavePasteReportBlock, key, PasteReportSetting<false>);
        AddBlockBody(kPrintPasteReportBlock, key, PasteReportSetting<true>);
    }
    for (const char* key : kSaveKeys)
        AddBlockBody(kSavePasteReportBlock, key, PasteReportSetting<false>);
    for (const char* key : kPrintKeys)
        AddBlockBody(kPrintPasteReportBlock, key, PasteReportSetting<true>);
    AddBlockBody(kSavePasteReportBlock, "GO", PasteReportGo<false>);
    AddBlockBody(kPrintPasteReportBlock, "GO", PasteReportGo<true>);
}
