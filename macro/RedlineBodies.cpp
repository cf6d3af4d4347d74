// The REDLINE block: MODE picks what its GO adds on the active layer's redline layer (0 text, 1
// and 2 a balloon, 3 an arrow, 4 a line, 5 a sketch, 6 deletes redlining), DCODE and COLOR the
// D-code and colour the redlining of the active layer takes, and GO runs the redline command with
// the line's points; for text and balloons a leading text goes into the text command's file first.
// A TEXT block inside REDLINE sets the text settings only (its ADDTEXT and GO add nothing).
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "netshared/Redline.h"

namespace redlinebodies {
namespace {

constexpr int kRedlineBlock = 0xB014;
constexpr int kCmdRedlineArrow = 1140;
constexpr int kCmdRedlineBalloon = 1150;
constexpr int kCmdRedlineLine = 1160;
constexpr int kCmdRedlineText = 1170;
constexpr int kCmdRedlineDelete = 1180;
constexpr int kCmdRedlineSketch = 1200;
constexpr int kRedlineTypes = 7;

int& RedlineType()
{
    static CSessionValue<int> type(SessionTier::Commands, "macro.redlineType", 0);
    return *type;
}

bool Invalid(std::string_view key)
{
    MacroError(kMacroSyntax, "REDLINE: Invalid '" + std::string(key) + "' value");
    return true;
}

// The active layer, and its redline layer made usable; null without a design.
CLayer* ActiveLayer(CLayer** redline)
{
    CLayerTable* design = GetLayerTable();
    const int n = GetDesignEnv().ActiveLayer;
    CLayer* layer = design && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
    *redline = layer ? layer->GetRedlineLayer() : nullptr;
    if (*redline)
        InitShadowLayer(*redline);
    return layer;
}

bool Mode(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = s.given && !s.isText && std::isfinite(s.number) ? RoundMacroValue(s.number) : -1;
    if (n < 0 || n >= kRedlineTypes)
        return Invalid(k.keyword);
    RedlineType() = static_cast<int>(n);
    return true;
}

// DCODE n: the active layer's redline D-code (a user D-code, 10 or more).
bool DCode(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = s.given && !s.isText && std::isfinite(s.number) ? RoundMacroValue(s.number) : -1;
    if (n < 10 || n > INT_MAX)
        return Invalid(k.keyword);
    CLayer* redline = nullptr;
    if (ActiveLayer(&redline))
        SetRedlineDCode(*GetLayerTable(), GetDesignEnv().ActiveLayer, static_cast<int>(n));
    return true;
}

// COLOR "<name>": the colour the active layer's redlining is drawn in.
bool Color(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::optional<int> index = s.isText ? ProgramColors().FindName(s.text) : std::nullopt;
    if (!index)
        return Invalid(k.keyword);
    CLayer* redline = nullptr;
    ActiveLayer(&redline);
    if (redline)
        redline->DrawColor = static_cast<std::uint32_t>(*index);
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    static constexpr int kCommands[kRedlineTypes] = {kCmdRedlineText,  kCmdRedlineBalloon, kCmdRedlineBalloon,
                                                     kCmdRedlineArrow, kCmdRedlineLine,    kCmdRedlineSketch,
                                                     kCmdRedlineDelete};
    const int type = RedlineType();
    if (type < 0 || type >= kRedlineTypes)
        return true;
    std::string_view rest = args;
    if (type <= 2 && !PrepareMacroTextFile(args, rest))
        return true;
    RunInteractiveFromMacro(kCommands[type], rest, false);
    return true;
}

}  // namespace
}  // namespace redlinebodies

void RegisterRedlineBodies()
{
    AddBlockBody(redlinebodies::kRedlineBlock, "MODE", redlinebodies::Mode);
    AddBlockBody(redlinebodies::kRedlineBlock, "DCODE", redlinebodies::DCode);
    AddBlockBody(redlinebodies::kRedlineBlock, "COLOR", redlinebodies::Color);
    AddBlockBody(redlinebodies::kRedlineBlock, "GO", redlinebodies::Go);
}
