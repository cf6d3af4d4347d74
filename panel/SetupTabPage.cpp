/*
 * Connects the set-up's pages to the host that owns the working copy, and turns typed text into
 * numbers. A page being shown refills itself from the working copy, and its redraw requests go
 * back to the host; without a host there is no working copy and a redraw does nothing. The layer
 * set functions act directly on the working copy's list, so pages using the same copy see the same
 * current set.
 */
#include "panel/SetupTabPage.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cctype>
#include <cmath>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"

IPanelPageHost::~IPanelPageHost() = default;

CSetupTabPage::~CSetupTabPage() = default;

void CSetupTabPage::OnShowPage(bool shown)
{
    // Stored before the refill, so a page that asks IsShown inside UpdatePage gets the new state.
    m_shown = shown;
    if (shown)
        UpdatePage();
}

CPanelData* CSetupTabPage::Working() const { return m_host ? &m_host->WorkingCopy() : nullptr; }

void CSetupTabPage::Redraw() const
{
    if (m_host)
        m_host->UpdatePreview();
}

tagLayerSetCombo FillLayerSetCombo(const CPanelData& working)
{
    tagLayerSetCombo combo;
    if (!working.layerSets)
        return combo;
    const CPanelLyrSet* current = working.layerSets->GetCurrent();
    // Each set adds exactly one name, so a row is also the set's index; selected stays -1 when no
    // set is current.
    for (int i = 0; i < working.layerSets->GetCount(); ++i) {
        const CPanelLyrSet* set = working.layerSets->GetAt(i);
        if (set == current)
            combo.selected = i;
        combo.names.push_back(set->GetName());
    }
    return combo;
}

bool SelectLayerSet(CPanelData& working, std::string_view name)
{
    if (!working.layerSets)
        return false;
    CPanelLyrSet* before = working.layerSets->GetCurrent();
    CPanelLyrSet* chosen = working.layerSets->FindByName(name);
    // An unknown name and the set that is already current both leave the working copy as it was.
    if (!chosen || chosen == before)
        return false;
    working.layerSets->SetCurrent(chosen);
    return true;
}

CPanelLyrSet* CurrentLayerSet(const CPanelData* working)
{
    return working && working->layerSets ? working->layerSets->GetCurrent() : nullptr;
}

namespace {

std::string_view SkipBlanks(std::string_view text)
{
    const std::size_t a = text.find_first_not_of(" \t\r\n");
    return a == std::string_view::npos ? std::string_view() : text.substr(a);
}

}  // namespace

double LeadingNumber(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no '+'. A second sign then fails
    // the digit test, so "--5" reads as 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take "inf" and "nan"; a typed length never means them.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return 0.0;
    double value = 0.0;
    // Fixed format takes no exponent, and reading ends at the first character that doesn't fit:
    // "1e3" gives 1 and "12.5 mm" gives 12.5.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (r.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

int32_t LeadingInteger(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capped in each round so that a long run of digits can't overflow; the cap lies beyond
        // the 32-bit range, so the clamp below still ends at INT32_MAX or INT32_MIN.
        value = std::min<long long>(value * 10 + (c - '0'), 1LL << 32);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

int32_t LeadingLength(std::string_view text)
{
    return UserToDbUnits(LeadingNumber(text), GetDesignEnv().ViewMetric != 0);
}

void PageWarning(std::string_view text) { ReportError(text, -3); }
