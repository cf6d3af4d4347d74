// CREATEMILLPATHFROM: its lines set the design's "Create Mill Path From" settings (and the arc
// conversion settings the new path's arcs are found with); GO runs the command on the line's
// points: the outline, the side when a side is specified, and the start. MILL's own lines set the
// same settings, which its GO 1 runs the command with.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace millfrombodies {
namespace {

constexpr int kMillFromBlock = 0xB07A;
constexpr int kMillBlock = 0xB054;
constexpr int kCmdCreateMillPathFrom = 2400;

// The message names the block the line stands in.
void MillFromInvalid(const char* key)
{
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    MacroError(kMacroSyntax, std::string(opener ? opener->keyword : "CREATEMILLPATHFROM") + ": Invalid '" + key +
                                 "' value");
}

CreateMillingTag& MillFromSettings() { return GetDesignEnv().Milling; }

// DESTLAYER (MILL: LAYER) n: a layer of the design, from 1.
bool DestLayer(const tagMACKEYWORD& k, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    const CLayerTable* table = GetLayerTable();
    if (!table || n < 1 || n > table->GetCount())
        MillFromInvalid(k.keyword);
    MillFromSettings().Layer = static_cast<int>(n - 1);
    return true;
}

bool Tool(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    if (n < -1 || n > 999)
        MillFromInvalid("TOOL");
    MillFromSettings().Tool = static_cast<int>(n);
    return true;
}

// MILL's MODE: 0 automatic, 1 interactive, 2 manual.
bool Mode(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (s.isText || !std::isfinite(s.number) || n < 0 || n > 2)
        MillFromInvalid("MODE");
    MillFromSettings().Mode = static_cast<int>(n);
    return true;
}

template <int CreateMillingTag::*Field>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    MillFromSettings().*Field = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// A length in the macro's units; 0 and above.
template <int CreateMillingTag::*Field>
bool Length(const tagMACKEYWORD& k, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    if (!std::isfinite(v) || v < 0 || !ToDbUnitsChecked(v, false, 0, db) || db < 0)
        MillFromInvalid(k.keyword);
    MillFromSettings().*Field = db;
    return true;
}

// Degrees, kept in thousandths.
bool PlungeAngle(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v) || std::fabs(v) > 360.0)
        MillFromInvalid("PLUNGEANGLE");
    MillFromSettings().PlungeAngle = static_cast<int>(std::lround(v * 1000.0));
    return true;
}

// $$COMPENSATION_NONE (0) specifies no side; _LEFT (1) and _RIGHT (2) the side to cut on.
bool Compensation(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    if (n < 0 || n > 2)
        MillFromInvalid("COMPENSATION");
    CreateMillingTag& m = MillFromSettings();
    m.Compensate = n != 0 ? 1 : 0;
    if (n != 0)
        m.CompSide = n == 1 ? 1 : 0;
    return true;
}

bool MinimumArcSegments(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    if (n < 2 || n > 1000000)
        MillFromInvalid("MINIMUMARCSEGMENTS");
    GetDesignEnv().UnsegmentArcs.MinimumSegments = static_cast<int>(n);
    return true;
}

// The arc conversion's lengths (inches) and angle (degrees), as they are stored.
template <double tagUNSEGMENT_ARCS::*Field>
bool ArcValue(const tagMACKEYWORD& k, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v) || v < 0 || v > 1e6)
        MillFromInvalid(k.keyword);
    GetDesignEnv().UnsegmentArcs.*Field = v;
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kCmdCreateMillPathFrom, args, false);
    return true;
}

}  // namespace
}  // namespace millfrombodies

void RegisterMillFromBodies()
{
    using namespace millfrombodies;
    AddBlockBody(kMillFromBlock, "DESTLAYER", DestLayer);
    AddBlockBody(kMillFromBlock, "TOOL", Tool);
    AddBlockBody(kMillFromBlock, "CONVERTARCS", Flag<&CreateMillingTag::ConvArcs>);
    AddBlockBody(kMillFromBlock, "SKIPSLOTS", Flag<&CreateMillingTag::SkipSlots>);
    AddBlockBody(kMillFromBlock, "DOUBLEPATH", Flag<&CreateMillingTag::DblPath>);
    AddBlockBody(kMillFromBlock, "MAXOUTLINEGAP", Length<&CreateMillingTag::Length>);
    AddBlockBody(kMillFromBlock, "PLUNGELENGTH", Length<&CreateMillingTag::PlungeLength>);
    AddBlockBody(kMillFromBlock, "OVERSHOOTLENGTH", Length<&CreateMillingTag::OverShoot>);
    AddBlockBody(kMillFromBlock, "PLUNGEANGLE", PlungeAngle);
    AddBlockBody(kMillFromBlock, "COMPENSATION", Compensation);
    AddBlockBody(kMillFromBlock, "MINIMUMARCSEGMENTS", MinimumArcSegments);
    AddBlockBody(kMillFromBlock, "MAXSEGMENTLENGTH", ArcValue<&tagUNSEGMENT_ARCS::MaximumLength>);
    AddBlockBody(kMillFromBlock, "MAXSHORTSEGMENTLENGTH", ArcValue<&tagUNSEGMENT_ARCS::ShortSegmentLength>);
    AddBlockBody(kMillFromBlock, "SEGMENTLENGTHTOLERANCE", ArcValue<&tagUNSEGMENT_ARCS::LengthTolerance>);
    AddBlockBody(kMillFromBlock, "SEGMENTANGLETOLERANCE", ArcValue<&tagUNSEGMENT_ARCS::AngleTolerance>);
    AddBlockBody(kMillFromBlock, "GO", Go);
    AddBlockBody(kMillBlock, "LAYER", DestLayer);
    AddBlockBody(kMillBlock, "TOOL", Tool);
    AddBlockBody(kMillBlock, "MODE", Mode);
    AddBlockBody(kMillBlock, "COMPENSATE", Flag<&CreateMillingTag::Compensate>);
    AddBlockBody(kMillBlock, "CONVARCS", Flag<&CreateMillingTag::ConvArcs>);
    AddBlockBody(kMillBlock, "SKIPSLOTS", Flag<&CreateMillingTag::SkipSlots>);
    AddBlockBody(kMillBlock, "DBLPATH", Flag<&CreateMillingTag::DblPath>);
    AddBlockBody(kMillBlock, "MAXGAP", Length<&CreateMillingTag::Length>);
    AddBlockBody(kMillBlock, "OVERSHOOT", Length<&CreateMillingTag::OverShoot>);
}
