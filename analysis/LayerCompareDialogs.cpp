/*
 * Holds the state and rules behind the dialog for one layer pair and the dialog for the list of
 * pairs, in both the layer compare and the design compare form. The two dialogs talk through the
 * shared compare settings: the pair dialog reads them when constructed and writes them on OK, and
 * the list dialog then copies them into an entry. Another design given to a dialog switches it to
 * design compare and supplies the comparison layers; it is held by pointer and must outlive the
 * dialog. Layers count from 0 inside, and -1 stands for no layer or for all layers.
 */
#include "analysis/LayerCompareDialogs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "analysis/DesignCompareLayerMap.h"
#include "analysis/LayerCompare.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

constexpr unsigned kCompareInfoBox = 64;  // OK, information icon

// As atoi, but bounded: text that is no number gives 0, numbers beyond the range saturate.
int CompareNumberOf(const std::string& text)
{
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // The lower bound is one above INT_MIN because callers subtract 1 to get from the shown number
    // to the layer.
    return static_cast<int>(std::clamp<long>(v, INT_MIN + 1L, INT_MAX));
}

// The number must be tested first, since GetLayer's result is used without a null test.
bool IsDataLayerOf(const CLayerTable* table, int n)
{
    return table && table->IsValidLayer(n, false) && !table->GetLayer(n)->IsEmpty(false);
}

// Widened before adding 1, so that the largest int does not overflow.
std::string CompareLayerNumberText(int layer) { return std::to_string(static_cast<long long>(layer) + 1); }

std::string CompareRowLayerText(const CLayerTable* table, int layer)
{
    return CompareLayerNumberText(layer) + " " + table->GetLayer(layer)->GetName();
}

}  // namespace

tagLAYERCOMPAREOPTIONS& LayerCompareOptions()
{
    static CSessionValue<tagLAYERCOMPAREOPTIONS> options(SessionTier::Domain, "analysis.layerCompareOptions");
    return *options;
}

// ---------------------------------------------------------------------------------------------
// the pair dialog

CCmpLyrsDlg::CCmpLyrsDlg(std::string title, const CDesignCompareContext* other)
    : m_title(std::move(title)), m_other(other)
{
    const tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    // A stored -1 (all layers) is not brought back; the dialog starts with a real layer instead.
    m_source = s.Layer1 == -1 ? DefaultLayer() : s.Layer1;
    m_comparison = s.Layer2;
    m_maxErrors = s.Value;
    m_tolerance = s.Tolerance;
    m_spin = std::clamp(m_maxErrors, kSpinMin, kSpinMax);
    sourceText = CompareLayerNumberText(m_source);
    comparisonText = m_comparison == -1 ? "None" : CompareLayerNumberText(m_comparison);
    maxErrorsText = std::to_string(m_maxErrors);
    toleranceText = FormatCoord(m_tolerance);
}

// The comparison side belongs to the other design in a design compare; checking its numbers
// against the current design would accept the wrong layers.
CLayerTable* CCmpLyrsDlg::ComparisonTable() const { return m_other ? m_other->Layers() : GetLayerTable(); }

// Prefers the active layer, then the first one with data, and falls back to 0 when there is none,
// so the result is never -1.
int CCmpLyrsDlg::DefaultLayer() const
{
    const CLayerTable* table = GetLayerTable();
    const int current = GetDesignEnv().ActiveLayer;
    if (IsDataLayerOf(table, current))
        return current;
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (IsDataLayerOf(table, n))
            return n;
    return 0;
}

// Only the spin position is held to its range; a typed maximum outside that range is kept as
// typed.
void CCmpLyrsDlg::MaxErrorsEdited()
{
    m_maxErrors = CompareNumberOf(maxErrorsText);
    m_spin = std::clamp(m_maxErrors, kSpinMin, kSpinMax);
}

void CCmpLyrsDlg::SpinMoved(int position)
{
    m_spin = std::clamp(position, kSpinMin, kSpinMax);
    m_maxErrors = m_spin;
    maxErrorsText = std::to_string(m_spin);
}

// Typed and picked sources both end here. In a plain layer compare, a number without a data layer
// is replaced by the default layer. In a design compare, -1 means all layers and disables the
// comparison field; other numbers are taken as given.
void CCmpLyrsDlg::TakeSource(int layer)
{
    if (IsDesignCompare()) {
        m_comparisonEnabled = layer != -1;
        if (layer == -1) {
            m_source = -1;
            sourceText = kAllWithData;
            return;
        }
    } else if (!IsDataLayerOf(GetLayerTable(), layer)) {
        layer = DefaultLayer();
    }
    m_source = layer;
    sourceText = CompareLayerNumberText(m_source);
}

void CCmpLyrsDlg::SourceEdited()
{
    if (IsDesignCompare() && sourceText == kAllWithData) {
        TakeSource(-1);
        return;
    }
    // Text that is no number gives 0 and thus layer -1, which is "All With Data" in a design
    // compare and the default layer otherwise.
    TakeSource(CompareNumberOf(sourceText) - 1);
}

// Row 0 is the entry before the layers, so row 3 is layer 2, shown as "3".
void CCmpLyrsDlg::SourcePicked(int row) { TakeSource(row - 1); }

// Unlike the source, a comparison layer without data is not replaced by another one: it becomes
// "None", which OnOK refuses unless all layers are compared.
void CCmpLyrsDlg::TakeComparison(int layer)
{
    if (IsDataLayerOf(ComparisonTable(), layer)) {
        m_comparison = layer;
        comparisonText = CompareLayerNumberText(layer);
    } else {
        m_comparison = -1;
        comparisonText = "None";
    }
}

void CCmpLyrsDlg::ComparisonEdited() { TakeComparison(CompareNumberOf(comparisonText) - 1); }

void CCmpLyrsDlg::ComparisonPicked(int row) { TakeComparison(row - 1); }

// Both checks come before any setting is written, so a refused OK leaves the shared settings as
// they were. The same number on both sides is allowed in a design compare, where the two layers
// belong to different designs.
bool CCmpLyrsDlg::OnOK()
{
    // "All With Data" pairs every layer with its namesake: no comparison layer is needed then.
    if (m_comparison == -1 && !(IsDesignCompare() && m_source == -1)) {
        ShowMessage(kCompareInfoBox, "Compare Layers", "A comparison layer must be specified!");
        return false;
    }
    if (!IsDesignCompare() && m_source == m_comparison) {
        ShowMessage(kCompareInfoBox, "Compare Layers", "Please select two different layers to compare!");
        return false;
    }
    char* end = nullptr;
    // Reads the leading number, so "0.005 in" gives 0.005 in the user's current units. Text
    // without a number leaves end at the start and gives 0, as do "inf" and "nan".
    const double v = std::strtod(toleranceText.c_str(), &end);
    m_tolerance = end != toleranceText.c_str() && std::isfinite(v) ? UserToDbUnits(v, GetDesignEnv().ViewMetric != 0)
                                                                   : 0;
    // Reads the text once more, so a maximum that was typed without an edit notice still counts.
    MaxErrorsEdited();
    tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    s.Layer1 = m_source;
    s.Layer2 = m_comparison;
    s.Value = m_maxErrors;
    s.Tolerance = m_tolerance;
    return true;
}

// ---------------------------------------------------------------------------------------------
// the list dialog

CCompareMultipleLayersDialog::CCompareMultipleLayersDialog(const CDesignCompareContext* other) : m_other(other)
{
    LoadLayerComparisonEntries(m_entries);
    // The boxes are unchecked (and hidden) in design-compare mode.
    m_window = LayerCompareOptions().window && !IsDesignCompare();
    m_selectGroup = LayerCompareOptions().selectGroup && !IsDesignCompare();
    if (IsDesignCompare())
        m_titles = {"Internal Layer", "External Layer"};
    else
        m_titles = {"Source Layer", "Comparison Layer"};
    m_titles.push_back("Tolerance");
    m_titles.push_back("Maximum Errors");
}

CCompareMultipleLayersDialog::~CCompareMultipleLayersDialog() = default;

std::string CCompareMultipleLayersDialog::Title() const
{
    return IsDesignCompare() ? "Design Compare - " + m_other->FileName() : "Layer Compare";
}

std::string CCompareMultipleLayersDialog::LayersLabel() const
{
    return IsDesignCompare() ? "Inter-Design Layers to Compare" : "Layers to Compare";
}

// Rebuilt from the entries on each call. Since entries can be left out, a row number is not an
// entry number, and each row therefore carries its entry's index: if entry 1 of 0..2 is left out,
// row 1 stands for entry 2.
std::vector<tagCOMPAREROW> CCompareMultipleLayersDialog::Rows() const
{
    std::vector<tagCOMPAREROW> rows;
    const CLayerTable* current = GetLayerTable();
    const CLayerTable* other = IsDesignCompare() ? m_other->Layers() : current;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CLayerComparisonEntry& e = m_entries[i];
        // Entries come from the settings unchecked: one that names no layer is not shown.
        if (!current || !other || !current->IsValidLayer(e.sourceLayer, false) ||
            !other->IsValidLayer(e.comparisonLayer, false))
            continue;
        tagCOMPAREROW row;
        row.entry = static_cast<int>(i);
        row.texts[0] = CompareRowLayerText(current, e.sourceLayer);
        row.texts[1] = CompareRowLayerText(other, e.comparisonLayer);
        row.texts[2] = FormatCoord(e.tolerance);
        row.texts[3] = std::to_string(e.maximumErrors);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Goes through Rows, so exactly the pairs that the user sees are compared; left-out entries stay
// in the list and are still saved.
CLayerComparisonEntries CCompareMultipleLayersDialog::EntriesToCompare() const
{
    CLayerComparisonEntries out;
    for (const tagCOMPAREROW& row : Rows())
        out.push_back(m_entries[static_cast<size_t>(row.entry)]);
    return out;
}

// Gives -1 for a row that does not exist. The result holds only until the list changes.
int CCompareMultipleLayersDialog::EntryOfRow(int row) const
{
    const std::vector<tagCOMPAREROW> rows = Rows();
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].entry : -1;
}

std::unique_ptr<CCmpLyrsDlg> CCompareMultipleLayersDialog::MakeAddDialog() const
{
    return std::make_unique<CCmpLyrsDlg>("Add Entry", m_other);
}

// Call after the add dialog's OK, which has put the new pair into the shared settings.
void CCompareMultipleLayersDialog::AddFromSettings()
{
    const tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    if (IsDesignCompare() && s.Layer1 == -1) {
        // "All With Data" replaces the list instead of adding to it. If layers 0 and 2 of the
        // current design hold data, it becomes 0 with 0 and 2 with 2, each with the tolerance and
        // maximum just entered.
        m_entries.clear();
        const CLayerTable* table = GetLayerTable();
        for (int n = 0; table && n < table->GetCount(); ++n)
            if (IsDataLayerOf(table, n))
                m_entries.push_back({n, n, s.Tolerance, s.Value});
        return;
    }
    m_entries.push_back({s.Layer1, s.Layer2, s.Tolerance, s.Value});
}

// Copies the entry into the shared settings first, because the pair dialog's constructor fills its
// fields from there; the other order would show the values of an earlier pair. Null when the row
// does not exist.
std::unique_ptr<CCmpLyrsDlg> CCompareMultipleLayersDialog::MakeEditDialog(int row)
{
    const int entry = EntryOfRow(row);
    if (entry < 0)
        return nullptr;
    const CLayerComparisonEntry& e = m_entries[static_cast<size_t>(entry)];
    tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    s.Layer1 = e.sourceLayer;
    s.Layer2 = e.comparisonLayer;
    s.Tolerance = e.tolerance;
    s.Value = e.maximumErrors;
    return std::make_unique<CCmpLyrsDlg>("Edit Entry", m_other);
}

// The second half of an edit: call it after the dialog's OK, with the same row and with the list
// unchanged in between, or another entry is overwritten.
void CCompareMultipleLayersDialog::EditFromSettings(int row)
{
    const int entry = EntryOfRow(row);
    if (entry < 0)
        return;
    const tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    m_entries[static_cast<size_t>(entry)] = {s.Layer1, s.Layer2, s.Tolerance, s.Value};
}

// The row is turned into its entry first; used directly, its number would hit the wrong entry as
// soon as one is left out of the rows.
void CCompareMultipleLayersDialog::DeleteRow(int row) { RemoveLayerComparisonEntry(m_entries, EntryOfRow(row)); }

void CCompareMultipleLayersDialog::Empty() { m_entries.clear(); }

// Window and select group exclude each other: switching one on clears the other, while switching
// one off leaves the other alone.
void CCompareMultipleLayersDialog::SetWindow(bool on)
{
    m_window = on;
    if (on)
        m_selectGroup = false;
}

void CCompareMultipleLayersDialog::SetSelectGroup(bool on)
{
    m_selectGroup = on;
    if (on)
        m_window = false;
}

// Null outside design compare, where there is no other design to map to.
std::unique_ptr<CDesignCompareLayerMapDialog> CCompareMultipleLayersDialog::MakeMapDialog()
{
    if (!IsDesignCompare())
        return nullptr;
    return std::make_unique<CDesignCompareLayerMapDialog>(*m_other, m_entries);
}

// Both ways of leaving the dialog end here, so edits to the list survive Close as well as Run.
void CCompareMultipleLayersDialog::Keep()
{
    SaveLayerComparisonEntries(m_entries);
    LayerCompareOptions() = {m_window, m_selectGroup};
}

// Only stores the state; the compare itself is not started here.
void CCompareMultipleLayersDialog::Run() { Keep(); }

void CCompareMultipleLayersDialog::Close() { Keep(); }
