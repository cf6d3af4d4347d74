// The IMPORTHPGL (and MERGEHPGL) block: PLOTSIZE, ROTATE, PENSIZE and PEN fill the design's HPGL
// import settings, which the Import HPGL dialog shows too; GO ["<file>"[, <layer>]] merges the
// plot into the layer (the active one without a number; without a file the user picks it).
// The Import HPGL command records the one-line form IMPORTHPGL "<file>": a file on the opening
// line is imported at once and the block closes again, as no END follows it.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace hpglimport_block {
namespace {

constexpr int kImportHpglBlock = 0xB02F;
constexpr int kPenCount = 8;

tagHPGLIN& Settings() { return GetDesignEnv().HpglIn; }

// "<file>"[, <layer>] into the shell's HPGL merge; $STATUS 1 when the plot was read.
void Merge(std::string_view args)
{
    std::string path;
    int layer = 0;
    if (!args.empty()) {
        tagMACPARAMLIST list = MacroArgs(25, {kArgText, kVarReal | kVarInteger | kArgExpression});
        const int n = ParseMacroArguments(list, args);
        if (n > 2)
            MacroError(kMacroSyntax);
        path = list.params[0].value;
        if (n >= 2) {
            const std::int64_t v = RoundMacroValue(list.params[1].number);
            if (v < 0 || v > INT32_MAX)
                MacroError(kMacroSyntax, "Invalid layer specified.");
            layer = static_cast<int>(v);
        }
    }
    SetMacroStatus(MacroShell().ImportFile(kMacroImportHpgl, path, layer) ? 1 : 0);
}

bool Open(const tagMACKEYWORD&, std::string_view args)
{
    if (args.empty())
        return true;
    // The recorded one-line form: nothing of a block follows.
    PopMacroContext();
    Merge(args);
    return true;
}

// PLOTSIZE "Large" | "Small": the frame an IN line sets up.
bool PlotSize(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const char c = s.text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.text[0])));
    if (!s.given || !s.isText || (c != 'L' && c != 'S'))
        MacroError(kMacroSyntax, "Invalid PLOTSIZE parameter");
    Settings().SmallPlotSize = c == 'S' ? 1 : 0;
    return true;
}

bool Rotate(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Rotate = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// The pen number of "<pen>, <value>", 1 to 8, and the value.
int PenAndValue(std::string_view args, const char* keyword, double& value)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    const std::int64_t pen = ParseMacroArguments(list, args) == 2 ? RoundMacroValue(list.params[0].number) : 0;
    value = list.params[1].number;
    if (pen < 1 || pen > kPenCount || !std::isfinite(value))
        MacroError(kMacroSyntax, std::string("Invalid ") + keyword + " parameter");
    return static_cast<int>(pen) - 1;
}

// PENSIZE <pen>, <width in inches>: the round the pen draws with; it must have a width.
bool PenSize(const tagMACKEYWORD&, std::string_view args)
{
    double inches = 0;
    const int pen = PenAndValue(args, "PENSIZE", inches);
    int db = 0;
    if (inches <= 0 || !ToDbUnitsChecked(inches, false, 0, db) || db < 1)
        MacroError(kMacroSyntax, "Invalid PENSIZE parameter");
    Settings().PenSizes[static_cast<std::size_t>(pen)] = db;
    return true;
}

// PEN <pen>, <D-code>: the pen draws with that D-code (a round of the pen's size when the code has
// no aperture yet); 0 lets each import take a free one again.
bool Pen(const tagMACKEYWORD&, std::string_view args)
{
    double value = 0;
    const int pen = PenAndValue(args, "PEN", value);
    const std::int64_t d = RoundMacroValue(value);
    if (d != 0 && (d < kFirstUserDCode || d > kLastUserDCode))
        MacroError(kMacroSyntax, "Invalid PEN parameter");
    Settings().PenDcodes[static_cast<std::size_t>(pen)] = d == 0 ? -1 : static_cast<int>(d);
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    Merge(args);
    return true;
}

}  // namespace
}  // namespace hpglimport_block

void RegisterHpglImportBodies()
{
    namespace hb = hpglimport_block;
    AddMacroBody("IMPORTHPGL", hb::Open);
    AddMacroBody("MERGEHPGL", hb::Open);
    AddBlockBody(hb::kImportHpglBlock, "PLOTSIZE", hb::PlotSize);
    AddBlockBody(hb::kImportHpglBlock, "ROTATE", hb::Rotate);
    AddBlockBody(hb::kImportHpglBlock, "PENSIZE", hb::PenSize);
    AddBlockBody(hb::kImportHpglBlock, "PEN", hb::Pen);
    AddBlockBody(hb::kImportHpglBlock, "GO", hb::Go);
}
