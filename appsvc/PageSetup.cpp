/*
 * Takes a print settings record through one edit. The constructor copies the record in force and
 * turns its overlap and scale into text, Read checks the texts and moves them back into the copy,
 * and Ok puts the copy in force. Flags go straight into the copy, while the public fields wait
 * there until Read.
 */
#include "appsvc/PageSetup.h"

#include <cmath>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"

namespace {

constexpr std::uint32_t kExclusive = kPrintWindow | kPrintScreen;

bool DesignMetric() { return GetDesignEnv().ViewMetric != 0; }

}  // namespace

std::string FormatPrintScale(double scale)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-6.4lf", scale > 0 && std::isfinite(scale) ? scale : 1.0);
    return buf;
}

CPageSetup::CPageSetup() : m_work(PrintSettingsInForce())
{
    if (!(m_work.scale > 0))
        m_work.scale = 1.0;
    border = m_work.addBorder;
    borderText = m_work.borderText;
    overlapText = FormatCoord(m_work.overlap);
    scaleText = FormatPrintScale(m_work.scale);
}

void CPageSetup::SetChecked(std::uint32_t flag, bool on)
{
    m_work.Set(flag, on);
    // Turning on 0x8 clears 0x10, since 0x18 & ~0x8 is 0x10. Turning a flag off leaves the other
    // alone, so both may be off.
    if (on && (flag & kExclusive))
        m_work.Set(kExclusive & ~flag, false);
}

bool CPageSetup::Read()
{
    double overlap = 0, scale = 0;
    int db = 0;
    if (!ParseNumber(overlapText, overlap) ||
        !ToDbUnitsChecked(overlap, DesignMetric(), GetDesignEnv().Units, db)) {
        ShowMessage(MSGICON_EXCLAMATION, "Page Setup", "The overlap \"" + overlapText + "\" is not a length.");
        return false;
    }
    // The test is on the float: 1e39 is finite as a double but not as a float, so it is refused.
    if (!ParseNumber(scaleText, scale) || !std::isfinite(static_cast<float>(scale))) {
        ShowMessage(MSGICON_EXCLAMATION, "Page Setup", "The scale \"" + scaleText + "\" is not a number.");
        return false;
    }
    // Both texts have passed by now; a failed read leaves the copy untouched.
    m_work.overlap = db;
    m_work.scale = static_cast<float>(scale);
    if (!(m_work.scale > 0))
        m_work.scale = 1.0;
    m_work.addBorder = border;
    m_work.borderText = borderText.substr(0, kBorderTextMax);
    scaleText = FormatPrintScale(m_work.scale);
    return true;
}

bool CPageSetup::Ok()
{
    if (!Read())
        return false;
    PrintSettingsInForce() = m_work;
    return true;
}

bool CPageSetup::SetAsDefault()
{
    if (!Ok())
        return false;
    // The copy is already in force here, and a failed save does not take it back.
    return SavePageSetup(m_work);
}
