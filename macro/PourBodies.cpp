// POUR, ADDFILL and ADDPOUR: the POUR block's lines fill the Add Polygon settings of the design
// environment (as the dialog does), and ADDFILL and ADDPOUR run Add Polygon with the line's points.
// ADDPOUR pours with the settings as they stand; ADDFILL first makes them a plain fill of a drawn
// outline (a drawn border, flood fill), so that it never pours around what the layer holds.
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace pourbodies {
namespace {

constexpr int kPourBlock = 0xB015;
constexpr int kCmdAddPolygon = 1320;
constexpr int kHatchLines = 3;

tagAP_POUR& Pour() { return GetDesignEnv().ApPour; }

// The line's error; outside a run it does not stop, and the setting is left as it was.
bool Invalid(std::string_view key)
{
    MacroError(kMacroSyntax, "POUR: Invalid '" + std::string(key) + "' value");
    return true;
}

std::optional<std::vector<double>> Numbers(std::string_view args) { return ParseMacroNumbers(args); }

// Inches as database units; none past the unit's range or below zero when it must not be.
std::optional<int> Length(double inches, bool signedValue)
{
    int db = 0;
    if (!std::isfinite(inches) || (!signedValue && inches < 0) || !ToDbUnitsChecked(inches, false, kUnitInch, db))
        return std::nullopt;
    return db;
}

std::optional<int> WholeNumber(double v, std::int64_t low, std::int64_t high)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const std::int64_t n = RoundMacroValue(v);
    if (n < low || n > high)
        return std::nullopt;
    return static_cast<int>(n);
}

// BORDER, FILLMETHOD, FILLTYPE and FILLSTYLE: 1 picks the second choice, anything else the first
// (as the recorder writes them back).
template <int tagAP_POUR::*Field>
bool Choice(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText)
        return Invalid(k.keyword);
    Pour().*Field = RoundMacroValue(s.number) == 1 ? 1 : 0;
    return true;
}

// TYPE 0 outline, 1 solid, 2 hatched, 3 dotted.
bool Type(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::optional<int> type = s.given && !s.isText ? WholeNumber(s.number, 0, 3) : std::nullopt;
    if (!type)
        return Invalid(k.keyword);
    Pour().VectorPattern = *type;
    return true;
}

// DRAWCLR, FLASHCLR, MINSIZE and MINAREA (the minimum size by its other name): inches.
template <int tagAP_POUR::*Field>
bool Clearance(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::optional<int> v = s.given && !s.isText ? Length(s.number, false) : std::nullopt;
    if (!v)
        return Invalid(k.keyword);
    Pour().*Field = *v;
    return true;
}

// OUTLINEDCODE and FILLDCODE set one D-code; DCODE both.
template <bool Border, bool Fill>
bool DCode(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::optional<int> d = s.given && !s.isText ? WholeNumber(s.number, 0, INT_MAX) : std::nullopt;
    if (!d)
        return Invalid(k.keyword);
    if (Border)
        Pour().BorderDcode = *d;
    if (Fill)
        Pour().FillDcode = *d;
    return true;
}

// LAYER n: the layer the polygons go to (from 1); 0 the active layer.
bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    Pour().DestLayer = MacroLayerOrAllSetting(args);
    return true;
}

bool Smooth(const tagMACKEYWORD&, std::string_view args)
{
    Pour().Smooth = FirstMacroSetting(args).truth;
    return true;
}

// HATCHLINE line, D-code, step, angle: one of the three hatch lines (1 to 3); the D-code -1 leaves
// the line out.
bool HatchLine(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = Numbers(args);
    if (!v || v->size() != 4)
        return Invalid(k.keyword);
    const std::optional<int> line = WholeNumber((*v)[0], 1, kHatchLines);
    const std::optional<int> dcode = WholeNumber((*v)[1], -1, INT_MAX);
    const std::optional<int> step = Length((*v)[2], false);
    if (!line || !dcode || !step || std::fabs((*v)[3]) > 360)
        return Invalid(k.keyword);
    tagHATCHLINE& h = Pour().Hatch[static_cast<size_t>(*line - 1)];
    h.Dcode = *dcode;
    h.Step = *step;
    h.Angle = (*v)[3];
    return true;
}

// DOTDATA D-code, row spacing, column spacing, centre to centre, row stagger, first row offset,
// second row offset: the dotted fill's values in that order.
bool DotData(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = Numbers(args);
    if (!v || v->size() != 7)
        return Invalid(k.keyword);
    const std::optional<int> dcode = WholeNumber((*v)[0], 0, INT_MAX);
    const std::optional<int> rows = Length((*v)[1], false);
    const std::optional<int> columns = Length((*v)[2], false);
    const std::optional<int> offset1 = Length((*v)[5], true);
    const std::optional<int> offset2 = Length((*v)[6], true);
    if (!dcode || !rows || !columns || !offset1 || !offset2)
        return Invalid(k.keyword);
    tagAP_POUR& p = Pour();
    p.DotDcode = *dcode;
    p.RowSpacing = *rows;
    p.ColumnSpacing = *columns;
    p.CentreToCentre = RoundMacroValue((*v)[3]) != 0;
    p.RowStagger = RoundMacroValue((*v)[4]) != 0;
    p.OffsetRow1 = *offset1;
    p.OffsetRow2 = *offset2;
    return true;
}

// A drawn outline closes where it began: the command closes a polygon at a point on its first.
std::string ClosedOutline(std::string_view args)
{
    // "INTERACTIVEONCE" and quoted keys go to the runner as written.
    if (args.find('"') != std::string_view::npos)
        return std::string(args);
    std::vector<tagMACROCOORD> entries = ParseMacroCoordinates(args);
    if (entries.size() < 2)
        return std::string(args);
    for (const tagMACROCOORD& e : entries)
        if (e.key)
            return std::string(args);
    if (!(entries.front() == entries.back()))
        entries.push_back(entries.front());
    return FormatMacroCoordinates(entries);
}

void RunAddPolygon(std::string_view args)
{
    if (Pour().BorderSource == 0)
        RunInteractiveFromMacro(kCmdAddPolygon, ClosedOutline(args), false);
    else
        RunInteractiveFromMacro(kCmdAddPolygon, args, false);
}

bool AddFill(const tagMACKEYWORD&, std::string_view args)
{
    Pour().BorderSource = 0;
    Pour().FillMethod = 0;
    RunAddPolygon(args);
    return true;
}

bool AddPour(const tagMACKEYWORD&, std::string_view args)
{
    RunAddPolygon(args);
    return true;
}

}  // namespace
}  // namespace pourbodies

void RegisterPourBodies()
{
    AddBlockBody(pourbodies::kPourBlock, "BORDER", pourbodies::Choice<&tagAP_POUR::BorderSource>);
    AddBlockBody(pourbodies::kPourBlock, "FILLMETHOD", pourbodies::Choice<&tagAP_POUR::FillMethod>);
    AddBlockBody(pourbodies::kPourBlock, "FILLTYPE", pourbodies::Choice<&tagAP_POUR::FillType>);
    AddBlockBody(pourbodies::kPourBlock, "FILLSTYLE", pourbodies::Choice<&tagAP_POUR::FillStyle>);
    AddBlockBody(pourbodies::kPourBlock, "TYPE", pourbodies::Type);
    AddBlockBody(pourbodies::kPourBlock, "HATCHLINE", pourbodies::HatchLine);
    AddBlockBody(pourbodies::kPourBlock, "DOTDATA", pourbodies::DotData);
    AddBlockBody(pourbodies::kPourBlock, "LAYER", pourbodies::Layer);
    AddBlockBody(pourbodies::kPourBlock, "DRAWCLR", pourbodies::Clearance<&tagAP_POUR::DrawClearance>);
    AddBlockBody(pourbodies::kPourBlock, "FLASHCLR", pourbodies::Clearance<&tagAP_POUR::FlashClearance>);
    AddBlockBody(pourbodies::kPourBlock, "MINSIZE", pourbodies::Clearance<&tagAP_POUR::MinimumSize>);
    AddBlockBody(pourbodies::kPourBlock, "MINAREA", pourbodies::Clearance<&tagAP_POUR::MinimumSize>);
    AddBlockBody(pourbodies::kPourBlock, "DCODE", pourbodies::DCode<true, true>);
    AddBlockBody(pourbodies::kPourBlock, "OUTLINEDCODE", pourbodies::DCode<true, false>);
    AddBlockBody(pourbodies::kPourBlock, "FILLDCODE", pourbodies::DCode<false, true>);
    AddBlockBody(pourbodies::kPourBlock, "SMOOTH", pourbodies::Smooth);
    AddMacroBody("ADDFILL", pourbodies::AddFill);
    AddMacroBody("ADDPOUR", pourbodies::AddPour);
}
