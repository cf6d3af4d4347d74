// The UNSEGMENTARCS block: its lines fill the design's unsegment settings, which the Unsegment
// Arcs command shares (lengths in inches, as the settings keep them); each GO turns the runs of
// segments on the layer (or on every shown layer) into arcs, without the command's questions.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace unsegment {
namespace {

constexpr int kUnsegmentBlock = 0xB05E;
constexpr double kMaxInches = 100.0;

tagUNSEGMENT_ARCS& Settings() { return GetDesignEnv().UnsegmentArcs; }

bool RepFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings().ReportFile = MacroReportFileSetting(args);
    return true;
}

// LAYER n: a layer of the design from 1, or 0 for every shown layer.
bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Layer = MacroLayerOrAllSetting(args);
    return true;
}

// A number of the line within [low, high]; else the block's syntax error naming the keyword.
double Bounded(const tagMACKEYWORD& keyword, std::string_view args, double low, double high)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText || !std::isfinite(s.number) || s.number < low || s.number > high)
        MacroError(kMacroSyntax, std::string("UNSEGMENTARCS: Invalid '") + keyword.keyword + "' value");
    return s.number;
}

bool MinSegs(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().MinimumSegments = static_cast<int>(RoundMacroValue(Bounded(k, args, 2, 10000)));
    return true;
}

template <double tagUNSEGMENT_ARCS::*Field>
bool Inches(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().*Field = Bounded(k, args, 0, kMaxInches);
    return true;
}

bool AngleTolerance(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().AngleTolerance = Bounded(k, args, 0, 180);
    return true;
}

bool AttachShort(const tagMACKEYWORD&, std::string_view args)
{
    Settings().AttachShortSegments = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// GO: $STATUS 1 when the conversion ran to its end.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().UnsegmentArcs() ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace unsegment

void RegisterUnsegmentBodies()
{
    using Settings = tagUNSEGMENT_ARCS;
    AddBlockBody(unsegment::kUnsegmentBlock, "REPFILE", unsegment::RepFile);
    AddBlockBody(unsegment::kUnsegmentBlock, "LAYER", unsegment::Layer);
    AddBlockBody(unsegment::kUnsegmentBlock, "MINSEGS", unsegment::MinSegs);
    AddBlockBody(unsegment::kUnsegmentBlock, "SHORTSEG", unsegment::Inches<&Settings::ShortSegmentLength>);
    AddBlockBody(unsegment::kUnsegmentBlock, "LONGSEG", unsegment::Inches<&Settings::MaximumLength>);
    AddBlockBody(unsegment::kUnsegmentBlock, "LENTOLERANCE", unsegment::Inches<&Settings::LengthTolerance>);
    AddBlockBody(unsegment::kUnsegmentBlock, "ANGTOLERANCE", unsegment::AngleTolerance);
    AddBlockBody(unsegment::kUnsegmentBlock, "ATTACHSHORTSEGS", unsegment::AttachShort);
    AddBlockBody(unsegment::kUnsegmentBlock, "GO", unsegment::Go);
}
