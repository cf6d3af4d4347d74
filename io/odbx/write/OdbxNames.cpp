/*
 * Turns lengths, angles, layers and net texts into the strings of the file. The formatting
 * functions keep no state, while COdbxNetNames remembers the names it gave, so a net's suffix
 * depends on the order in which nets are first asked for.
 */
#include "io/odbx/write/OdbxNames.h"

#include <cmath>
#include <cstdio>

#include "io/export/ExportText.h"
#include "layers/Layer.h"

namespace {

constexpr double kUnitsPerMil = 2540.0;

}  // namespace

std::string FormatMils(int64_t units)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.3f", static_cast<double>(units) / kUnitsPerMil);
    return CutFractionZeros(text);
}

std::string FormatRoundSymbol(int64_t diameter) { return "r" + FormatMils(diameter); }

std::string MakeODBXName(std::string_view text) { return MakeLetterFirstName(text); }

std::string LayerODBXName(const CLayer& layer)
{
    const char* name = layer.GetName();
    return "L" + std::to_string(layer.GetNumber() + 1) + "_" + MakeODBXName(name ? name : "");
}

std::string FormatOdbxAngle(double degrees)
{
    // NaN or infinity would survive fmod as NaN and be printed as a word instead of a number.
    if (!std::isfinite(degrees))
        degrees = 0.0;
    // fmod keeps the sign of its dividend: -90 stays -90 and becomes 270.0 only through the
    // addition below.
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    char text[32];
    std::snprintf(text, sizeof text, "%1.1f", a);
    // 359.96 prints as 360.0: that is 0.
    if (std::string_view(text) == "360.0" || std::string_view(text) == "-0.0")
        return "0.0";
    return text;
}

const std::string& COdbxNetNames::NameOf(std::string_view netText)
{
    if (auto it = m_byText.find(netText); it != m_byText.end())
        return it->second;
    const std::string base = MakeODBXName(netText);
    std::string name = base;
    // "A+" and "A/" both reduce to "A_", so the second becomes "A__2"; the loop goes on while a
    // candidate is already taken by another net.
    for (int n = 2; m_used.count(name); ++n)
        name = base + "_" + std::to_string(n);
    m_used.insert(name);
    return m_byText.emplace(std::string(netText), name).first->second;
}
