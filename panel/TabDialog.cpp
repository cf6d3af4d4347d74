/*
 * Gives the pages access to their owner's working copy and design, and reads their length fields.
 * Text passes through ReadNumber and ReadLength into database units; TakeLength then applies the
 * sign rule and rewrites the field, and CheckLength reports only whether it was accepted.
 */
#include "panel/TabDialog.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <system_error>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "panel/PanelSetupDlg.h"

CTabDialog::~CTabDialog() = default;

CPanelData* CTabDialog::Working() const { return m_owner ? &m_owner->Working() : nullptr; }

CLayerTable* CTabDialog::Design() const { return m_owner ? &m_owner->Design() : nullptr; }

void CTabDialog::Redraw()
{
    if (m_owner)
        m_owner->UpdatePreview();
}

void CTabDialog::Warn(std::string_view text) { ReportError(text, -3); }

// As the edit fields always read: the leading number of the text, blanks before it skipped.
double ReadNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    // from_chars takes a '-' but no '+', so the plus is stepped over first.
    if (at < text.size() && text[at] == '+')
        ++at;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    // from_chars also accepts "inf" and "nan", which must not reach the unit conversion.
    if (ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

int ReadLength(std::string_view text)
{
    const tagDESIGNENV& env = GetDesignEnv();
    int out = 0;
    return ToDbUnitsChecked(ReadNumber(text), env.ViewMetric != 0, env.Units, out) ? out : 0;
}

bool CheckLength(std::string& text, int current) { return TakeLength(text, current).has_value(); }

std::optional<int> TakeLength(std::string& text, int current)
{
    const int value = ReadLength(text);
    // Only a negative length is refused. Unreadable text has become 0 by now, so it is accepted
    // and the field shows a formatted 0.
    if (value < 0) {
        text = FormatCoord(current);
        return std::nullopt;
    }
    text = FormatCoord(value);
    return value;
}
