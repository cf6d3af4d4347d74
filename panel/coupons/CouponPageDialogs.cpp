/*
 * Fills the text settings dialog with a label record's values as text, and on OK parses them back
 * and updates the record only if one of them differs.
 */
#include "panel/coupons/CouponPageDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/Units.h"

namespace {

// Leading blanks allowed, nothing after the number; a text that is no number reads 0.
double TextNumber(const std::string& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    // An untouched end pointer means no number was read; the finite test also turns "inf", "nan"
    // and an overflowing "1e999" into 0.
    return end == s || !std::isfinite(v) ? 0.0 : v;
}

}  // namespace

CCouponTextSettingsDlg::CCouponTextSettingsDlg(tagCOUPONTEXT& text) : m_text(text)
{
    lineWidth = FormatCoord(text.LineWidth);
    charWidth = FormatCoord(text.Width);
    charHeight = FormatCoord(text.Height);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", text.Spacing);
    charSpacing = buf;
}

bool CCouponTextSettingsDlg::Ok()
{
    // The texts are in the units FormatCoord showed them in.
    const bool metric = GetDesignEnv().ViewMetric != 0;
    const int lw = UserToDbUnits(TextNumber(lineWidth), metric);
    const int cw = UserToDbUnits(TextNumber(charWidth), metric);
    const int ch = UserToDbUnits(TextNumber(charHeight), metric);
    const double sp = TextNumber(charSpacing);
    // All four values are converted before the first is stored, so the record is updated as a
    // whole or left as it was.
    if (lw == m_text.LineWidth && cw == m_text.Width && ch == m_text.Height && std::fabs(sp - m_text.Spacing) <= 1e-12)
        return false;
    m_text.LineWidth = lw;
    m_text.Width = cw;
    m_text.Height = ch;
    m_text.Spacing = sp;
    return true;
}
