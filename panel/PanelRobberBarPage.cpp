/*
 * Shows and edits the robber bar lengths and edge flags of the current panel layer set, falling
 * back to the application settings when no set is current. Two tables indexed by the header's
 * enums drive it: one ties an edit to its settings entry, default, refusal text and field, the
 * other ties a box to its edge bit. User changes go from the page into the set and then to Redraw,
 * while UpdatePage runs the other way. Loading defaults writes the lengths into the set as well as
 * onto the page; saving reads the page alone.
 */
#include "panel/PanelRobberBarPage.h"

#include <optional>

#include "appsvc/Units.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelSetupWindows.h"
#include "platform/Settings.h"

namespace {

struct tagRbEdit {
    const char* entry;
    int fallback;
    const char* refusal;
    int& (*field)(CPanelLyrSet&);
};

// Rows are indexed directly by Edit, so their order must match the enum and a new edit needs its
// row at the same position. The field function returns a reference, so one row serves both reading
// and writing.
const tagRbEdit kRbEdits[] = {
    {"RB Width", 1270000, "Robber bar width is invalid, restored to original value.",
     [](CPanelLyrSet& s) -> int& { return s.rbWidth; }},
    {"RB Clearance", 635000, "Robber bar clearance is invalid, restored to original value.",
     [](CPanelLyrSet& s) -> int& { return s.rbClearance; }},
    {"RB DataClearance", 254000, "Robber bar clearance is invalid, restored to original value.",
     [](CPanelLyrSet& s) -> int& { return s.rbClearances.data; }},
    {"RB NC Clearance", 254000, "Robber bar NC clearance is invalid, restored to original value.",
     [](CPanelLyrSet& s) -> int& { return s.rbClearances.nc; }},
    {"RB VScore Clearance", 254000, "Robber bar V-Score clearance is invalid, restored to original value.",
     [](CPanelLyrSet& s) -> int& { return s.rbClearances.vscore; }},
};

// kAddBar has no case of its own and lands in the default, as would a number out of range;
// ClickBox therefore checks the range before it comes here.
bool& BoxField(CPanelLyrSet& s, int box)
{
    switch (box) {
    case CPanelRobberBarPage::kLeft: return s.left;
    case CPanelRobberBarPage::kRight: return s.right;
    case CPanelRobberBarPage::kTop: return s.top;
    case CPanelRobberBarPage::kBottom: return s.bottom;
    default: return s.robberBar;
    }
}

// Edge bits of "RB Edges": left, right, top, bottom.
constexpr int kEdgeBits[] = {0, 1, 2, 4, 8};

}  // namespace

const char* CPanelRobberBarPage::RefusalText(Edit edit) { return kRbEdits[edit].refusal; }
const char* CPanelRobberBarPage::SettingsEntry(Edit edit) { return kRbEdits[edit].entry; }
int CPanelRobberBarPage::SettingsDefault(Edit edit) { return kRbEdits[edit].fallback; }

void CPanelRobberBarPage::UpdatePage()
{
    LayerSets = {};
    // Filling the list can make the first set current when none is, so it has to run before
    // CurrentLayerSet is asked.
    if (Owner())
        Owner()->FillLayerSetCombo(LayerSets);
    if (CPanelLyrSet* set = CurrentLayerSet(Working())) {
        for (int e = 0; e < kEditCount; ++e)
            Edits[static_cast<std::size_t>(e)] = FormatCoord(kRbEdits[e].field(*set));
        for (int b = 0; b < kBoxCount; ++b)
            Boxes[static_cast<std::size_t>(b)] = BoxField(*set, b);
        UpdateControls();
        return;
    }
    const CSettingsFile& settings = AppSettings();
    for (int e = 0; e < kEditCount; ++e)
        Edits[static_cast<std::size_t>(e)] = FormatCoord(settings.GetInt(kSection, kRbEdits[e].entry, kRbEdits[e].fallback));
    const int edges = settings.GetInt(kSection, kEdgesEntry, kEdgesDefault);
    // A stored 5 ticks left (1) and top (4); the default 15 ticks all four edges. The loop starts
    // at kLeft because kAddBar has no bit, so that box keeps its state.
    for (int b = kLeft; b < kBoxCount; ++b)
        Boxes[static_cast<std::size_t>(b)] = (edges & kEdgeBits[b]) != 0;
    UpdateControls();
}

void CPanelRobberBarPage::OnShowPage(bool shown)
{
    CTabDialog::OnShowPage(shown);
    Redraw();
}

bool CPanelRobberBarPage::CommitEdit(Edit edit)
{
    CPanelLyrSet* set = CurrentLayerSet(Working());
    if (!set || edit < 0 || edit >= kEditCount)
        return false;
    std::string& text = Edits[static_cast<std::size_t>(edit)];
    int& field = kRbEdits[edit].field(*set);
    const std::optional<int> value = TakeLength(text, field);
    if (!value) {
        Warn(kRbEdits[edit].refusal);
        return false;
    }
    // An unchanged length is accepted without a redraw.
    if (*value != field) {
        field = *value;
        Redraw();
    }
    return true;
}

void CPanelRobberBarPage::ClickBox(Box box, bool checked)
{
    CPanelLyrSet* set = CurrentLayerSet(Working());
    if (!set || box < 0 || box >= kBoxCount)
        return;
    Boxes[static_cast<std::size_t>(box)] = checked;
    BoxField(*set, box) = checked;
    Redraw();
}

void CPanelRobberBarPage::SelectLayerSetRow(int row)
{
    const std::optional<bool> changed = ChoosePageLayerSet(*this, LayerSets, row);
    // An empty result leaves the page as it is, false refreshes the page only, and true redraws
    // the preview too.
    if (!changed)
        return;
    UpdatePage();
    if (*changed)
        Redraw();
}

void CPanelRobberBarPage::DefineLayerSets()
{
    const std::optional<bool> changed = DefinePageLayerSets(*this);
    if (!changed)
        return;
    LayerSets = {};
    Owner()->FillLayerSetCombo(LayerSets);
    if (*changed)
        UpdatePage();
    else
        UpdateControls();
}

void CPanelRobberBarPage::SaveDefaults() const
{
    CSettingsFile& settings = AppSettings();
    // The lengths come from the page's texts, not from the set, so this works without a current
    // set and also stores text that has not been committed.
    for (int e = 0; e < kEditCount; ++e)
        settings.PutInt(kSection, kRbEdits[e].entry, ReadLength(Edits[static_cast<std::size_t>(e)]));
    int edges = 0;
    // Left and bottom ticked give 1 | 8 = 9.
    for (int b = kLeft; b < kBoxCount; ++b)
        if (Boxes[static_cast<std::size_t>(b)])
            edges |= kEdgeBits[b];
    settings.PutInt(kSection, kEdgesEntry, edges);
}

void CPanelRobberBarPage::LoadDefaults()
{
    const CSettingsFile& settings = AppSettings();
    CPanelLyrSet* set = CurrentLayerSet(Working());
    bool changed = false;
    for (int e = 0; e < kEditCount; ++e) {
        int value = settings.GetInt(kSection, kRbEdits[e].entry, kRbEdits[e].fallback);
        // A negative stored length is none the page would take.
        if (value < 0)
            value = kRbEdits[e].fallback;
        Edits[static_cast<std::size_t>(e)] = FormatCoord(value);
        // Without a set only the texts change. The flag gathers the differences so that several
        // changed lengths cause a single redraw.
        if (set && kRbEdits[e].field(*set) != value) {
            kRbEdits[e].field(*set) = value;
            changed = true;
        }
    }
    // The boxes show the stored edges; the set keeps its own until a box is clicked.
    const int edges = settings.GetInt(kSection, kEdgesEntry, kEdgesDefault);
    for (int b = kLeft; b < kBoxCount; ++b)
        Boxes[static_cast<std::size_t>(b)] = (edges & kEdgeBits[b]) != 0;
    if (changed)
        Redraw();
}
