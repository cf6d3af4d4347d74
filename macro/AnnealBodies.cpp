// The ADVANCEDSORT block: its parameters set the annealing of the advanced drill ordering, each
// refused with a macro error outside the range the settings dialog allows (a change rate of 1 or
// more would never cool).
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "fab/Anneal.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace {

constexpr int kAdvancedSortBlock = 0xB057;

tagANNEALPARAMS& AnnealParams() { return GetDesignEnv().NcInfo.Anneal; }

bool AdvancedSortOpen(const tagMACKEYWORD&, std::string_view) { return true; }

// The number given, or a syntax error; a value outside [low, high] stops with the message.
double AnnealValue(std::string_view args, double low, double high, const std::string& message)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText)
        MacroError(kMacroSyntax);
    if (!std::isfinite(s.number) || s.number < low || s.number > high)
        MacroMessageError(message);
    return s.number;
}

std::string CompensationText()
{
    return "Please enter a number between 0.001 and 1000.";
}

bool AnnealStartLevel(const tagMACKEYWORD&, std::string_view args)
{
    AnnealParams().StartLevel =
        AnnealValue(args, -1.0e300, 1.0e300, "Please enter a starting level that is a number");
    return true;
}

bool AnnealChangeRate(const tagMACKEYWORD&, std::string_view args)
{
    char text[80];
    std::snprintf(text, sizeof text, "Please enter a cooling rate of between 0 and %g", Annealdlg::kMaxChangeRate);
    AnnealParams().ChangeRate = AnnealValue(args, 0, Annealdlg::kMaxChangeRate, text);
    return true;
}

bool AnnealLevelDuration(const tagMACKEYWORD&, std::string_view args)
{
    char text[80];
    std::snprintf(text, sizeof text, "Please enter a duration of between 0 and %d", Annealdlg::kMaxDuration);
    const double v = AnnealValue(args, 0, Annealdlg::kMaxDuration, text);
    AnnealParams().LevelDuration = static_cast<int>(RoundMacroValue(v));
    return true;
}

template <double tagANNEALPARAMS::*Field>
bool AnnealCompensation(const tagMACKEYWORD&, std::string_view args)
{
    AnnealParams().*Field =
        AnnealValue(args, Annealdlg::kMinCompensation, Annealdlg::kMaxCompensation, CompensationText());
    return true;
}

}  // namespace

void RegisterAnnealBodies()
{
    AddMacroBody("ADVANCEDSORT", AdvancedSortOpen);
    AddBlockBody(kAdvancedSortBlock, "STARTLEVEL", AnnealStartLevel);
    AddBlockBody(kAdvancedSortBlock, "CHANGERATE", AnnealChangeRate);
    AddBlockBody(kAdvancedSortBlock, "LEVELDURATION", AnnealLevelDuration);
    AddBlockBody(kAdvancedSortBlock, "XCOMPENSATION", AnnealCompensation<&tagANNEALPARAMS::XCompensation>);
    AddBlockBody(kAdvancedSortBlock, "YCOMPENSATION", AnnealCompensation<&tagANNEALPARAMS::YCompensation>);
}
