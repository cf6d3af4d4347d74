/*
 * Stores the paste layer report's macro parameters one line at a time, then runs the report from
 * them without a window. SetPasteReportMacroSetting writes into the shared record that
 * PasteReportMacro returns, and RunPasteReportMacro later reads the same record, so the parameter
 * lines must come before the run. A value stays in the record until another line replaces it. An
 * unknown key is accepted without a message.
 */
#include "shell/PasteReportMacro.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "shell/WindowDialogs.h"
#include "stencil/report/PasteLayerReport.h"
#include "stencil/report/PasteReportDesign.h"

namespace {

constexpr int kPasteMacroListWidth = 900;

// 1-based column numbers, each a column of the report.
std::optional<std::vector<int>> PasteMacroColumns(std::string_view args)
{
    const std::optional<std::vector<double>> numbers = ParseMacroNumbers(args);
    if (!numbers)
        return std::nullopt;
    // Values are rounded to the nearest whole number, so 2.6 names column 3. No range is checked
    // here; that is left to the caller.
    std::vector<int> columns;
    for (double v : *numbers)
        columns.push_back(int(std::lround(v)));
    return columns;
}

}  // namespace

std::string SetPasteReportMacroSetting(bool print, const std::string& key, std::string_view args)
{
    PasteReportMacroSettings& s = PasteReportMacro();
    const tagMACSETTING v = FirstMacroSetting(args);
    if (key == "LAYER") {
        s.Layer = MacroLayerOrAllSetting(args);
    } else if (key == "THICKNESS") {
        // A negative or non-finite thickness is ignored without a message and the earlier value
        // stays. The two ratio limits below refuse only non-finite numbers.
        if (std::isfinite(v.number) && v.number >= 0)
            s.ThicknessInches = v.number;
    } else if (key == "AREARATIO") {
        if (std::isfinite(v.number))
            s.AreaRatioLimit = v.number;
    } else if (key == "ASPECTRATIO") {
        if (std::isfinite(v.number))
            s.AspectRatioLimit = v.number;
    } else if (key == "IGNORE2PINPARTS") {
        s.IgnoreTwoPinParts = v.truth;
    } else if (key == "FILENAME") {
        s.FileName = MacroReportFileSetting(args);
    } else if (key == "HIDECOLUMN") {
        const long n = std::lround(v.number);
        if (!v.given || n < 1 || n > kPasteReportColumnCount)
            return "Invalid hide column specified.";
        // Column n owns bit n - 1: hiding column 3 clears the bit with value 4. Lines add up,
        // since each one only clears its own bit.
        s.ColumnMask &= ~(1u << unsigned(n - 1));
    } else if (key == "COLUMNORDER") {
        const std::optional<std::vector<int>> columns = PasteMacroColumns(args);
        if (columns && columns->size() > std::size_t(kPasteReportColumnCount))
            return "Too many column order values specified.";
        // Saving and printing part here. For a saved report the order goes to
        // SetPasteReportColumnOrder and an unreadable list is skipped, while printing stops the
        // macro with a message.
        if (!print) {
            if (columns)
                SetPasteReportColumnOrder(*columns);
            return {};
        }
        if (!columns)
            return "Invalid column specified in column order.";
        // The whole list is checked before any position is changed, so a refused line leaves the
        // stored order as it was.
        for (int c : *columns)
            if (c < 1 || c > kPasteReportColumnCount)
                return "Invalid column specified in column order.";
        // The columns named print in that order; the others not at all.
        s.ColumnPositions.fill(-1);
        // The list 3 1 3 gives column 3 position 0 and column 1 position 1. The second 3 finds its
        // position taken and uses up no number; the rest stay at -1.
        int position = 0;
        for (int c : *columns)
            if (s.ColumnPositions[std::size_t(c - 1)] < 0)
                s.ColumnPositions[std::size_t(c - 1)] = position++;
    } else if (key == "PRINTEMBEDFILE") {
        s.LogoFile = v.text;
    } else if (key == "PRINTTITLE") {
        s.Title = v.text;
    } else if (key == "PRINTLINE1LBL") {
        s.Line1Label = v.text;
    } else if (key == "PRINTLINE1TXT") {
        s.Line1Text = v.text;
    } else if (key == "PRINTLINE2LBL") {
        s.Line2Label = v.text;
    } else if (key == "PRINTLINE2TXT") {
        s.Line2Text = v.text;
    } else if (key == "OPTIONALTEXTLEFT") {
        s.OptionalLeft = v.text;
    } else if (key == "OPTIONALTEXTRIGHT") {
        s.OptionalRight = v.text;
    } else if (key == "LAYERBLOCKFIRST") {
        s.LayersFirst = v.truth;
    } else if (key == "PRINTLAYER") {
        const long n = std::lround(v.number);
        const CLayerTable* table = GetLayerTable();
        // The macro counts layers from 1 and the table from 0, so layer 1 is tested and stored as
        // index 0. A text value is refused even if it could be read as a number.
        if (!v.given || v.isText || !table || n < 1 || !table->IsValidLayer(int(n - 1), false))
            return "Invalid layer specified.";
        // A layer named twice is kept once, at the place of its first mention.
        if (std::find(s.PrintLayers.begin(), s.PrintLayers.end(), int(n - 1)) == s.PrintLayers.end())
            s.PrintLayers.push_back(int(n - 1));
    } else if (key == "PRINTINCOLOR") {
        s.PrintInColor = v.truth;
    } else if (key == "PRINTBACKGROUND") {
        s.PrintBackground = v.truth;
    } else if (key == "ADDBORDERLAYER") {
        s.AddBorder = v.truth;
    } else if (key == "FONTNAME") {
        if (!v.text.empty())
            s.FontName = v.text;
    } else if (key == "FONTPOINTS") {
        const long n = std::lround(v.number);
        // A size outside 1 to 72 is ignored and the earlier one stays.
        if (n >= 1 && n <= 72)
            s.FontPoints = int(n);
    }
    return {};
}

bool RunPasteReportMacro(bool print)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    const PasteReportMacroSettings& s = PasteReportMacro();
    // The report is built on this data, so it is declared first and is destroyed after the report.
    // It must also be loaded before the report is constructed.
    auto data = std::make_unique<PasteReportDesignData>();
    LoadPasteReportDesign(*design, *data);
    CPasteLayerReportDlg report(data->Design, true);
    // The order matters: the dialog is set up first, the macro's settings are laid over it, and
    // only then are the limits read and the rows filled for output.
    report.OnInitDialog(kPasteMacroListWidth);
    report.ApplyPasteReportMacroSettings(s);
    // The limits and the thickness read as the controls would give them; the rows filled.
    report.OnLimitsChanged();
    bool done = false;
    if (print) {
        IWindowDialogs* dialogs = WindowDialogs();
        // Without a dialog host nothing can be printed, and the macro gets false.
        done = dialogs && dialogs->PrintPasteReportForMacro(report, s);
    } else {
        done = report.SaveReportFile(s);
    }
    report.Close();
    return done;
}
