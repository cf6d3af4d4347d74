/*
 * Turns what is typed into the mask dialogs into database integers and maps control numbers onto
 * the shared mask settings. Text passes a character filter first, then a number parser, then a
 * range check, and the output is written only when it gets through. Finish takes that outcome,
 * warns about refused text and rewrites the edit from the stored value.
 */
#include "fab/mask/MaskDialogFields.h"

#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"

bool MaskDlgOnlyOf(std::string_view text, std::string_view allowed)
{
    // Empty text passes, so the parsers below settle for themselves what empty means.
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool MaskDlgParseLength(const std::string& text, int& out)
{
    // Letters stop here, so a form such as 1e5 is refused. A minus sign gets through, and a
    // negative value is turned down in MaskDlgToDbUnits.
    if (!MaskDlgOnlyOf(text, "0123456789.+-"))
        return false;
    if (text.empty()) {
        out = 0;
        return true;
    }
    double v = 0;
    return ParseNumber(text, v) && MaskDlgToDbUnits(v, out);
}

bool MaskDlgToDbUnits(double value, int& out)
{
    // NaN compares false with 0, so the finite test has to catch it.
    if (!std::isfinite(value) || value < 0)
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    int db = 0;
    if (!ToDbUnitsChecked(value, env.ViewMetric != 0, env.Units, db) || db < 0)
        return false;
    out = db;
    return true;
}

bool MaskDlgTakeCount(const std::string& text, int& field)
{
    return MaskDlgParseWhole(text, "0123456789+", 0, INT_MAX, field);
}

bool MaskDlgTakeLength(const std::string& text, int& field) { return MaskDlgParseLength(text, field); }

bool MaskDlgParseWhole(const std::string& text, std::string_view allowed, long long low, long long high, int& out)
{
    if (!MaskDlgOnlyOf(text, allowed))
        return false;
    long long v = 0;
    // Empty text skips the parser and leaves v at 0, which must still lie within the bounds: with
    // low at 1 it is refused.
    if (!text.empty() && !ParseInteger(text, v))
        return false;
    if (v < low || v > high)
        return false;
    // The cast loses nothing as long as the caller's bounds fit in an int, as 0 and INT_MAX do.
    out = static_cast<int>(v);
    return true;
}

bool CMaskDlgTexts::Finish(int edit, bool ok, const char* warning, std::string stored)
{
    if (!ok)
        ReportError(warning, kMaskDlgWarning);
    // The stored text replaces the typed one on success too.
    m_texts[edit] = std::move(stored);
    return ok;
}

std::string CMaskDlgTexts::Text(int edit) const
{
    const auto it = m_texts.find(edit);
    return it == m_texts.end() ? std::string() : it->second;
}

bool CMaskDlgCommonControls::IsChecked(const CMaskBase& s, int control, bool& checked) const
{
    if (control == detectFinePitch)
        checked = s.DetectFinePitch;
    else if (control == edgeToEdge)
        checked = s.FinePitchEdgeToEdge;
    else if (control == centreToCentre)
        checked = !s.FinePitchEdgeToEdge;
    else if (control == ignoreSmall)
        checked = s.IgnoreSmallPads;
    else if (control == ignoreSelectGroup)
        checked = s.IgnoreSelectGroup;
    else if (control == fixErrors)
        checked = s.FixErrors;
    else
        return false;
    return true;
}

// Both radio buttons write the one FinePitchEdgeToEdge flag, in opposite senses. Switching one off
// changes nothing but still returns true, because the control was recognised.
bool CMaskDlgCommonControls::SetChecked(CMaskBase& s, int control, bool on) const
{
    if (control == detectFinePitch)
        s.DetectFinePitch = on;
    else if (control == edgeToEdge)
        s.FinePitchEdgeToEdge = on ? true : s.FinePitchEdgeToEdge;
    else if (control == centreToCentre)
        s.FinePitchEdgeToEdge = on ? false : s.FinePitchEdgeToEdge;
    else if (control == ignoreSmall)
        s.IgnoreSmallPads = on;
    else if (control == ignoreSelectGroup)
        s.IgnoreSelectGroup = on;
    else if (control == fixErrors)
        s.FixErrors = on;
    else
        return false;
    return true;
}

const char* CMaskDlgCommonControls::InvalidMessage(int edit) const
{
    if (edit == tolerance)
        return "Mask opening to electrical pad alignment tolerance is invalid, restored to original value.";
    if (edit == finePitchSpacing)
        return "Fine pitch pad spacing is invalid, restored to original value.";
    if (edit == ignoreSize)
        return "Ignore pad size is invalid, restored to original value.";
    if (edit == maxErrors)
        return "Maximum error count is invalid, restored to original value.";
    return nullptr;
}
