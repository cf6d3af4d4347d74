/*
 * Picks the source, destination and method for turning a composite or mixed-polarity layer into
 * dark data, and checks them before the dialog may close. The constructor proposes a starting
 * choice from the design, the Choose methods replace parts of it, and OnOK validates the result. A
 * source is held as a layer index, a composite number or both, and -1 in both means none. Layers
 * are 0-based in the fields and 1-based in the texts. OnOK converts nothing itself; it only
 * settles the fields and the remembered method.
 */
#include "fab/DePolarizeDialog.h"

#include <cstdlib>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "fab/DePolarize.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

constexpr int kDpdYes = 6;

bool DpdShown(const CLayer* layer) { return layer && layer->Visibility != 0; }

bool DpdHasClear(const CLayer* layer) { return layer && layer->HasClearItems(); }

// The composite layer set of that number with members, else null.
const CLayerSet* DpdCompositeSet(const CLayerTable& design, int composite, bool needMembers)
{
    const CLayerSetList* sets = design.GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        const CLayerSet* set = sets->GetAt(i);
        // An empty set counts as a match unless needMembers is set; the constructor passes false,
        // so a composite that is the current layer is accepted even without members.
        if (set && set->kind == LSK_COMPOSITE && static_cast<int>(set->value) == composite &&
            (!needMembers || !set->members.empty()))
            return set;
    }
    return nullptr;
}

std::string DpdNumber(int n) { return std::to_string(n); }

}  // namespace

int CDePolarizeDlg::RadioOfMethod(int method)
{
    // Method 3 gives kRadioIds[2], which is 3075; method 0 or 7 falls back to 3073.
    return method >= 2 && method <= 4 ? kRadioIds[method - 1] : kRadioIds[0];
}

int CDePolarizeDlg::MethodOfRadio(int radio)
{
    for (int m = 2; m <= 4; ++m)
        if (kRadioIds[m - 1] == radio)
            return m;
    return 1;
}

void CDePolarizeDlg::SetLayerSource(int layer)
{
    const CLayer* l = layer >= 0 && layer < m_design.GetCount() ? m_design.GetLayer(layer) : nullptr;
    sourceLayer = layer;
    // Clearing the composite matters because Analyze looks at it first and would otherwise ignore
    // the layer just chosen.
    composite = -1;
    // Layer index 4 named "top" reads "5:top"; an index outside the design keeps its number but
    // gets no name.
    sourceText = DpdNumber(layer + 1) + ":" + (l ? l->GetName() : "");
}

CDePolarizeDlg::CDePolarizeDlg(CLayerTable& design) : m_design(design)
{
    method = RememberedCompositeMethod();
    // This can append a layer, so it comes before the searches below read the layer count.
    destinationLayer = FirstEmptyLayerOrNew(design);
    destinationText = destinationLayer >= 0 ? DpdNumber(destinationLayer + 1) : kNone;

    const auto useSet = [this](const CLayerSet& set) {
        composite = static_cast<int>(set.value);
        sourceLayer = -1;
        sourceText = set.GetNameText();
    };
    const CLayerSetList* sets = design.GetLayerSets();
    const auto firstSet = [&](bool shownOnly) -> const CLayerSet* {
        for (int i = 0; sets && i < sets->GetCount(); ++i) {
            const CLayerSet* set = sets->GetAt(i);
            if (!set || set->kind != LSK_COMPOSITE || set->members.empty())
                continue;
            // A set counts as shown by its first member alone; the visibility of the others is not
            // looked at.
            const int first = set->members.front();
            if (!shownOnly || (first >= 0 && first < design.GetCount() && DpdShown(design.GetLayer(first))))
                return set;
        }
        return nullptr;
    };
    const auto firstClear = [&](bool shownOnly) {
        for (int n = 0; n < design.GetCount(); ++n) {
            const CLayer* layer = design.GetLayer(n);
            if (DpdHasClear(layer) && (!shownOnly || DpdShown(layer)))
                return n;
        }
        return -1;
    };
    const int current = GetDesignEnv().ActiveLayer;
    const CLayer* cur = current >= 0 && current < design.GetCount() ? design.GetLayer(current) : nullptr;
    // A visible current layer wins over the searches below. A composite layer with no matching set
    // can still qualify through its own clear items.
    if (DpdShown(cur)) {
        if (cur->Type == LT_COMPOSITE) {
            if (const CLayerSet* set = DpdCompositeSet(design, cur->Key, false)) {
                useSet(*set);
                return;
            }
        }
        if (DpdHasClear(cur)) {
            SetLayerSource(current);
            return;
        }
    }
    // Visible candidates come before hidden ones, and within each group composites come before
    // single layers. If all four searches fail, both source fields stay -1 and OnOK refuses.
    if (const CLayerSet* set = firstSet(true)) {
        useSet(*set);
        return;
    }
    if (const int n = firstClear(true); n >= 0) {
        SetLayerSource(n);
        return;
    }
    if (const CLayerSet* set = firstSet(false)) {
        useSet(*set);
        return;
    }
    if (const int n = firstClear(false); n >= 0)
        SetLayerSource(n);
}

std::vector<int> CDePolarizeDlg::SourceChoices() const
{
    std::vector<int> out;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const CLayer* layer = m_design.GetLayer(n);
        if (layer && layer->Type != LT_PASSIVE_ADD && layer->Type != LT_EXTERNAL_NET && DpdHasClear(layer))
            out.push_back(n);
    }
    return out;
}

void CDePolarizeDlg::ChooseSource(int layer)
{
    const CLayer* l = layer >= 0 && layer < m_design.GetCount() ? m_design.GetLayer(layer) : nullptr;
    if (!l)
        return;
    if (l->Type == LT_COMPOSITE) {
        // Both fields are set here, unlike in the constructor, which leaves sourceLayer at -1 for
        // a composite.
        sourceLayer = layer;
        composite = l->Key;
        sourceText = "Composite_" + DpdNumber(l->Key + 1);
        return;
    }
    SetLayerSource(layer);
}

std::vector<int> CDePolarizeDlg::DestinationChoices() const
{
    std::vector<int> out;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (const CLayer* layer = m_design.GetLayer(n); layer && layer->IsEmpty(true))
            out.push_back(n);
    return out;
}

void CDePolarizeDlg::ChooseDestination(int layer)
{
    if (layer < 0 || layer >= m_design.GetCount())
        return;
    destinationLayer = layer;
    destinationText = DpdNumber(layer + 1);
}

int CDePolarizeDlg::Analyze()
{
    CDePolarize converter(m_design);
    const int found = composite != -1 ? converter.AnalyzeComposite(composite) : converter.AnalyzeLayer(sourceLayer);
    // The finding replaces the user's method, including the 1 returned when the analysis cannot
    // decide.
    method = found;
    return found;
}

bool CDePolarizeDlg::OnOK()
{
    if (sourceLayer == -1 && composite == -1) {
        ReportError("Composite or mixed polarity layer has not been selected!", -3);
        return false;
    }
    int dest = -1;
    // The text decides, not destinationLayer, so a typed number overrides an earlier pick.
    if (destinationText != kNone) {
        char* end = nullptr;
        const long n = std::strtol(destinationText.c_str(), &end, 10);
        // The whole text must be a number from 1 to the layer count plus one. With 8 layers, "9"
        // gives index 8, one past the last, while "10", "3x" and an empty text leave dest at -1.
        if (end != destinationText.c_str() && *end == '\0' && n >= 1 && n <= m_design.GetCount() + 1)
            dest = static_cast<int>(n) - 1;
    }
    if (dest < 0) {
        ReportError("Destination layer not specified or invalid!", -3);
        return false;
    }
    const CLayer* layer = dest < m_design.GetCount() ? m_design.GetLayer(dest) : nullptr;
    if (layer && !layer->IsEmpty(true)) {
        if (ShowMessage(36, "Confirm", "Destination layer is not empty, convert to this layer anyway?") != kDpdYes)
            return false;
    }
    // one past the last layer: a new layer takes the data
    if (dest == m_design.GetCount() && !m_design.InsertLayer(dest, false)) {
        ReportError("Destination layer not specified or invalid!", -3);
        return false;
    }
    // Reached only after every check has passed, so a refused OK leaves the earlier destination in
    // place.
    destinationLayer = dest;
    if (method < 1 || method > 4)
        method = 1;
    // Stored only on success; the next dialog's constructor starts from this value.
    RememberedCompositeMethod() = method;
    return true;
}
