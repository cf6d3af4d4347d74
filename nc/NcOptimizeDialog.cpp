// The NC optimiser's dialog model.
#include "nc/NcOptimizeDialog.h"

#include <charconv>
#include <cstdio>
#include <strings.h>

#include "appsvc/CommandSettings.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "fab/Anneal.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// The radio value the unticked box remembered (-1 none), for the rest of the run.
int& RememberedToolSort()
{
    // A function-local static, so the session value is created on the first call and each dialog
    // after that reads and writes the same one.
    static CSessionValue<int> v(SessionTier::Domain, "nc.optimizeToolSort", -1);
    return *v;
}

bool IsNcLayer(CLayerTable& design, int index)
{
    // The index is checked before the layer is fetched, so callers may pass a stored or typed
    // number that is out of range.
    if (!design.IsValidLayer(index, false))
        return false;
    const CLayer* layer = design.GetLayer(index);
    return layer && layer->Type == LT_NC;
}

bool OptimizeMetric() { return GetDesignEnv().ViewMetric != 0; }

void OptimizeWarning(const std::string& text) { ShowMessage(48, "Warning", text); }

}  // namespace

// The text shows layers counted from 1 while the settings count from 0: layer 2 appears as "3",
// and -1 as "All".
COptimizeDialog::COptimizeDialog(CLayerTable& design, const tagNC_INFO& settings)
    : m_design(design), m_settings(settings), m_initialSort(settings.InitialSort != 0),
      m_toolSort(settings.ToolSort), m_sortType(settings.SortType)
{
    if (settings.Layer == -1)
        m_layerText = "All";
    else if (IsNcLayer(design, settings.Layer))
        m_layerText = std::to_string(settings.Layer + 1);
    else {
        // Stays "All" when the stored layer is not an NC layer and the loop finds no other to
        // offer.
        m_layerText = "All";
        for (int i = 0; i < design.GetCount(); ++i)
            if (IsNcLayer(design, i)) {
                m_layerText = std::to_string(i + 1);
                break;
            }
    }
    if (!m_initialSort)
        m_toolSort = -1;
    // A stored sort type outside the radio range falls back to X, and OnOK then writes that back.
    if (m_sortType < kNcSortXValue || m_sortType > kNcSortAdvancedValue)
        m_sortType = kNcSortXValue;
    m_swath = DbToUserUnits(settings.SwathWidth, OptimizeMetric());
}

void COptimizeDialog::ChooseLayer(int index) { m_layerText = index < 0 ? "All" : std::to_string(index + 1); }

void COptimizeDialog::SetInitialSort(bool on)
{
    // Without this return, a second call with false would overwrite the remembered choice with -1.
    if (on == m_initialSort)
        return;
    m_initialSort = on;
    if (!on) {
        RememberedToolSort() = m_toolSort;
        m_toolSort = -1;
    } else {
        const int kept = RememberedToolSort();
        // The remembered choice wins over the settings. With -1 remembered, a stored ToolSort of 1
        // gives 1 and any other value gives 0, so the result is a valid radio value.
        m_toolSort = kept == 0 || kept == 1 ? kept : (m_settings.ToolSort == 1 ? 1 : 0);
    }
}

void COptimizeDialog::SetToolSort(int value)
{
    if (m_initialSort && (value == 0 || value == 1))
        m_toolSort = value;
}

void COptimizeDialog::SetSortType(int value)
{
    if (value >= kNcSortXValue && value <= kNcSortAdvancedValue)
        m_sortType = value;
}

bool COptimizeDialog::IsEnabled(int control) const
{
    switch (control) {
    case kToolNumber:
    case kGroupOrder:
        return m_initialSort;
    case kSwath:
        return m_sortType == 0 || m_sortType == 1;
    case kAdvancedSetup:
        return m_sortType == kNcSortAdvancedValue;
    default:
        return true;
    }
}

Annealdlg COptimizeDialog::AdvancedSetup() const { return Annealdlg(m_settings.Anneal, m_settings.OptimizationLevel); }

bool COptimizeDialog::AcceptAdvancedSetup(const Annealdlg& dialog)
{
    // Changes the dialog's own copy; the caller's settings get the values only when OnOK succeeds.
    return dialog.OnOK(m_settings.Anneal, m_settings.OptimizationLevel);
}

// The checks all come before the first assignment, so a refused entry leaves both the caller's
// settings and the dialog's copy as they were.
bool COptimizeDialog::OnOK(tagNC_INFO& settings)
{
    const char* ncName = LayerTypeName(LT_NC);
    int number = 0;
    const std::string& t = m_layerText;
    const bool all = strcasecmp(t.c_str(), "All") == 0;
    if (!all) {
        const auto r = std::from_chars(t.data(), t.data() + t.size(), number);
        // The whole text must be a number: "3x" stops before the end and " 3" fails at the blank.
        // "0" passes and is treated like "All" below.
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || number < 0 ||
            (number > 0 && !m_design.IsValidLayer(number - 1, false))) {
            OptimizeWarning("Optimize layer is not valid.");
            return false;
        }
    }
    if (all || number == 0) {
        bool shown = false;
        // Visibility is required only for "All"; a layer chosen by number may be hidden here.
        for (int i = 0; i < m_design.GetCount() && !shown; ++i)
            shown = IsNcLayer(m_design, i) && m_design.GetLayer(i)->Visibility != 0;
        if (!shown) {
            char text[96];
            std::snprintf(text, sizeof text, "No layer of type \"%s\" is visible.", ncName);
            OptimizeWarning(text);
            return false;
        }
    } else if (!IsNcLayer(m_design, number - 1)) {
        char text[96];
        std::snprintf(text, sizeof text, "Optimize layer must have a layer type of \"%s\".", ncName);
        OptimizeWarning(text);
        return false;
    }
    m_settings.Layer = static_cast<std::int16_t>(all || number == 0 ? -1 : number - 1);
    m_settings.InitialSort = m_initialSort ? 1 : 0;
    // With the initial sort off m_toolSort is -1, so the earlier ToolSort is kept instead.
    if (m_initialSort)
        m_settings.ToolSort = static_cast<std::int16_t>(m_toolSort);
    m_settings.SortType = static_cast<std::int16_t>(m_sortType);
    m_settings.SwathWidth = UserToDbUnits(m_swath, OptimizeMetric());
    settings = m_settings;
    SaveDrillSettings(settings);
    return true;
}
