/*
 * Shows the current panel layer set as a tree of pattern fields and a group of clearance edits,
 * and writes accepted input straight back into that set. UpdatePage and RefreshTree copy from the
 * set to the page; the click and commit methods go the other way. Tree rows, edits and settings
 * entries are matched by enum position, so tables and enums must change together. BeginEdit
 * decides what a tree row accepts, and both tree commit methods ask it first. MarkOutOfDate lets
 * RegenPreview draw again. Without a current set the edits show stored defaults and the tree is
 * disabled.
 */
#include "panel/PanelVentThievPage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelSetupWindows.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

using Page = CPanelVentThievPage;

// Row n describes Item n, so a row inserted here needs its enumerator at the same place. The
// parent is an Item as well: row 12, "Size", hangs under kLine1, which is row 11.
const Page::tagTreeItem kItems[Page::kItemCount] = {
    {"Dot", -1},
    {"Shape", Page::kDot},
    {"Size", Page::kDot},
    {"Measure Between", Page::kDot},
    {"Spacing Between Columns (X)", Page::kDot},
    {"Spacing Between Rows (Y)", Page::kDot},
    {"Stagger", Page::kDot},
    {"Row 1 Offset", Page::kDotStagger},
    {"Row 2 Offset", Page::kDotStagger},
    {"Invert Pattern", Page::kDot},
    {"Hatch", -1},
    {"Line 1", Page::kHatch},
    {"Size", Page::kLine1},
    {"Spacing Between Centers", Page::kLine1},
    {"Angle", Page::kLine1},
    {"Line 2", Page::kHatch},
    {"Size", Page::kLine2},
    {"Spacing Between Centers", Page::kLine2},
    {"Angle", Page::kLine2},
    {"Line 3", Page::kHatch},
    {"Size", Page::kLine3},
    {"Spacing Between Centers", Page::kLine3},
    {"Angle", Page::kLine3},
    {"Border", Page::kHatch},
    {"Invert Pattern", Page::kHatch},
    {"Star Burst", -1},
    {"Number of spokes", Page::kStarBurst},
    {"Width of spoke at Panel edge", Page::kStarBurst},
    {"First spoke angle", Page::kStarBurst},
    {"Invert Pattern", Page::kStarBurst},
    {"Solid", -1},
    {"None", -1},
};

// The kind items and the pattern kinds they make active.
constexpr struct {
    int item;
    int kind;
} kKinds[] = {{Page::kDot, kPatternDot},
              {Page::kHatch, kPatternHatched},
              {Page::kStarBurst, kPatternStarBurst},
              {Page::kSolid, kPatternSolid},
              {Page::kNone, kPatternNone}};

struct tagClearanceEdit {
    const char* entry;
    int fallback;
    const char* refusal;
};

// Indexed by Edit. The fallbacks are in the integer units FormatCoord takes. The last one has the
// sign the set stores, so the page shows it negated, as -762000 units.
const tagClearanceEdit kEdits[] = {
    {"VT Edge Clearance", 508000, "Venting/Thieving edge clearance is invalid, restored to original value."},
    {"VT Data Clearance", 762000, "Venting/Thieving data clearance is invalid, restored to original value."},
    {"VT NC Clearance", 762000, "Venting/Thieving NC clearance is invalid, restored to original value."},
    {"VT VScore Clearance", 762000, "Venting/Thieving V-Score clearance is invalid, restored to original value."},
    {"VT Negative Plane Clearance", 762000, ""},
};
constexpr const char* kGenNegEntry = "VT Generate Negative Plane Clearance";

// Lets loops and CommitEdit treat the four plain clearances alike although they sit in different
// members. The negative-plane edit gets null because its value changes sign on the way; callers
// dereference the result, so they must stay below kNegPlane.
int* ClearanceField(CPanelLyrSet& set, int edit)
{
    switch (edit) {
    case Page::kEdgeClearance: return &set.edgeClearance;
    case Page::kDataClearance: return &set.clearances.data;
    case Page::kNcClearance: return &set.clearances.nc;
    case Page::kVScoreClearance: return &set.clearances.vscore;
    default: return nullptr;
    }
}

std::string Angle(double a)
{
    // %g keeps six significant digits and drops trailing zeros: 45.0 shows as "45" and 33.3333333
    // as "33.3333", while the field keeps its full value.
    char b[64];
    std::snprintf(b, sizeof b, "%g", a);
    return b;
}

std::string Count(int n)
{
    // The longest int, "-2147483648", takes 12 characters with its terminator.
    char b[16];
    std::snprintf(b, sizeof b, "%d", n);
    return b;
}

// The row asks whether the pattern is inverted, so a positive pattern answers "No".
const char* Polarity(const CVTPattern& p) { return p.positive ? "No" : "Yes"; }

// Line index (0-2) of a hatch item and what it edits (0 the line, 1 size, 2 spacing, 3 angle).
bool HatchLineItem(int item, int& line, int& field)
{
    if (item < Page::kLine1 || item > Page::kLine3Angle)
        return false;
    line = (item - Page::kLine1) / 4;
    field = (item - Page::kLine1) % 4;
    return true;
}

// The custom definition's own size (the larger side of its graphic); 0 without a graphic.
int CustomSize(const CApertureList* apertures, const std::string& name)
{
    if (!apertures)
        return 0;
    const int i = apertures->FindCustomAp(name);
    const auto& defs = apertures->Definitions();
    // A name can outlive its definition, and a slot or its graphic may be null, so each is checked
    // before the size is read.
    if (i < 0 || i >= static_cast<int>(defs.size()) || !defs[static_cast<std::size_t>(i)] ||
        !defs[static_cast<std::size_t>(i)]->graphic)
        return 0;
    const CGraphic& g = *defs[static_cast<std::size_t>(i)]->graphic;
    return std::max(g.width, g.height);
}

std::string FolderOf(const std::string& path)
{
    // "jobs/a/vent.pat" gives "jobs/a"; a bare "vent.pat" gives an empty folder.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

const Page::tagTreeItem& CPanelVentThievPage::TreeItem(int item)
{
    // An index outside the tree gets the "None" row instead of reading past the table.
    return kItems[item >= 0 && item < kItemCount ? item : kNone];
}

// The index is not checked here; the caller must pass an edit below kEditCount.
const char* CPanelVentThievPage::RefusalText(Edit edit) { return kEdits[edit].refusal; }

CPanelVentThievPage::CPanelVentThievPage()
{
    m_expanded[kDotStagger] = true;
}

// Looked up on each call and not cached, because the layer set window and the combo can replace
// the current set. Don't hold the pointer across DefinePageLayerSets or ChoosePageLayerSet.
CPanelLyrSet* CPanelVentThievPage::Set() const { return CurrentLayerSet(Working()); }

// Called after a value has been stored. The flag on the set is what RegenPreview tests, and
// RegenEnabled is the button's state, so the two are raised together.
void CPanelVentThievPage::MarkOutOfDate()
{
    if (CPanelLyrSet* set = Set())
        set->previewCurrent = false;
    RegenEnabled = true;
}

void CPanelVentThievPage::UpdatePage()
{
    // Emptied first, so a page without an owner shows no rows left from an earlier fill.
    LayerSets = {};
    if (Owner())
        Owner()->FillLayerSetCombo(LayerSets);
    CPanelLyrSet* set = Set();
    if (set) {
        LoadEnabled = true;
        RefreshTree();
        // Stops before kNegPlane, for which ClearanceField returns null.
        for (int e = 0; e < kNegPlane; ++e)
            Edits[static_cast<std::size_t>(e)] = FormatCoord(*ClearanceField(*set, e));
        TreeEnabled = true;
        if (set->HasNegPlaneLayer(*Design())) {
            NegPlaneChecked = set->genNegPlaneClearance;
            // Shown with the opposite sign: a stored 762000 appears as -762000 units. CommitEdit
            // turns the sign back.
            Edits[kNegPlane] = FormatCoord(-set->negPlaneClearance);
            NegPlaneEnabled = true;
        } else {
            NegPlaneChecked = false;
            Edits[kNegPlane].clear();
            NegPlaneEnabled = false;
        }
        UpdateControls();
        return;
    }
    // With no set there is nothing to load a pattern into or save one from. The clearances still
    // come from the settings, so SaveDefaults can work from the edits alone.
    LoadEnabled = SaveEnabled = false;
    const CSettingsFile& settings = AppSettings();
    for (int e = 0; e < kNegPlane; ++e)
        Edits[static_cast<std::size_t>(e)] = FormatCoord(settings.GetInt(kSection, kEdits[e].entry, kEdits[e].fallback));
    NegPlaneEnabled = true;
    NegPlaneChecked = false;
    Edits[kNegPlane] = FormatCoord(-settings.GetInt(kSection, kEdits[kNegPlane].entry, kEdits[kNegPlane].fallback));
    TreeEnabled = false;
    UpdateControls();
}

// Makes the five kinds behave as radio items: one is checked and the others cleared. "Solid" and
// "None" have no child rows, so they are never expanded.
void CPanelVentThievPage::SetKindStates(int activeItem)
{
    for (const auto& k : kKinds) {
        m_checked[static_cast<std::size_t>(k.item)] = k.item == activeItem;
        m_expanded[static_cast<std::size_t>(k.item)] = k.item == activeItem && k.item != kSolid && k.item != kNone;
    }
}

void CPanelVentThievPage::RefreshTree()
{
    CPanelLyrSet* set = Set();
    if (!set)
        return;
    const int kind = set->GetPatternType();
    // A kind that kKinds does not list is shown as "None".
    int activeItem = kNone;
    for (const auto& k : kKinds)
        if (k.kind == kind)
            activeItem = k.item;
    SetKindStates(activeItem);

    const CVTPatternDot& dot = set->dot;
    m_cells[kDotShape] = dot.GetShapeName();
    // For shape 14 the size is read from the aperture definition named by the dot, not from
    // dot.size. It is 0 when there is no aperture list or no such definition.
    m_cells[kDotSize] =
        FormatCoord(dot.shape == 14 ? CustomSize(Design()->GetApertureList(), dot.shapeName) : dot.size);
    m_cells[kDotMeasure] = dot.measureToEdge ? "Edges" : "Centers";
    m_cells[kDotColumns] = FormatCoord(dot.columnSpacing);
    m_cells[kDotRows] = FormatCoord(dot.rowSpacing);
    // The tick is not stored in the set but derived from the offsets, so a "Stagger" ticked with
    // both offsets still 0 loses its tick at the next refresh.
    m_checked[kDotStagger] = dot.row1Offset != 0 || dot.row2Offset != 0;
    m_expanded[kDotStagger] = true;
    m_cells[kDotRow1] = FormatCoord(dot.row1Offset);
    m_cells[kDotRow2] = FormatCoord(dot.row2Offset);
    m_cells[kDotInvert] = Polarity(dot);

    const CVTPatternHatched& hatch = set->hatched;
    for (int i = 0; i < 3; ++i) {
        const tagVTHATCHLINE& line = hatch.lines[static_cast<std::size_t>(i)];
        // Gives items 11, 15 and 19 for the three lines; the next three items are that line's
        // size, spacing and angle.
        const int item = kLine1 + 4 * i;
        m_checked[static_cast<std::size_t>(item)] = line.enabled;
        m_expanded[static_cast<std::size_t>(item)] = line.enabled;
        m_cells[static_cast<std::size_t>(item + 1)] = FormatCoord(line.width);
        m_cells[static_cast<std::size_t>(item + 2)] = FormatCoord(line.spacing);
        m_cells[static_cast<std::size_t>(item + 3)] = Angle(line.angle);
    }
    m_cells[kHatchBorder] = FormatCoord(hatch.border);
    m_cells[kHatchInvert] = Polarity(hatch);

    const CVTPatternStarBurst& star = set->starBurst;
    m_cells[kStarSpokes] = Count(star.number);
    m_cells[kStarWidth] = FormatCoord(star.width);
    m_cells[kStarAngle] = Angle(star.angle);
    m_cells[kStarInvert] = Polarity(star);

    // Only dots and hatch lines have a sample to preview.
    if (kind == kPatternDot || kind == kPatternHatched) {
        // A hidden page can be refreshed too, and it must not bring up the preview check while
        // another page is showing.
        if (m_shown)
            Owner()->ShowPatternPreviewCheck(true);
    } else {
        Owner()->ShowPatternPreviewCheck(false);
        Owner()->LeavePatternPreview();
    }
    // A star burst can be saved although it has no sample; "Solid" and "None" cannot be saved.
    SaveEnabled = kind == kPatternDot || kind == kPatternHatched || kind == kPatternStarBurst;
}

void CPanelVentThievPage::OnShowPage(bool shown)
{
    // Stored before the base call, so a RefreshTree reached from there would already see the new
    // state.
    m_shown = shown;
    CTabDialog::OnShowPage(shown);
    if (!shown || !Working())
        return;
    // Both are needed: with the border switched on but no outline in the design, the label stays
    // "Panel edge:".
    EdgeLabel = Working()->useBorder && HasBorderOutline(Design()) ? "Panel border:" : "Panel edge:";
    MarkOutOfDate();
    UpdateControls();
}

void CPanelVentThievPage::MakeActive(int kind)
{
    CPanelLyrSet* set = Set();
    // Clicking the kind that is already active changes nothing and leaves the preview current.
    if (!set || set->GetPatternType() == kind)
        return;
    // The kind must be set before the refresh, which reads it back to choose the checked item, the
    // preview check and SaveEnabled.
    set->SetPatternType(kind);
    RefreshTree();
    MarkOutOfDate();
}

// Handles three sorts of item: a kind goes to MakeActive, "Stagger" and the hatch lines toggle. A
// click on a row without a state picture falls through with no effect.
void CPanelVentThievPage::ClickState(int item)
{
    CPanelLyrSet* set = Set();
    if (!set)
        return;
    for (const auto& k : kKinds)
        if (k.item == item) {
            MakeActive(k.kind);
            return;
        }
    if (item == kDotStagger) {
        if (m_checked[kDotStagger]) {
            m_checked[kDotStagger] = false;
            m_expanded[kDotStagger] = false;
            // Noted before the offsets are cleared, so unticking a "Stagger" whose offsets were
            // both 0 does not mark the preview out of date.
            const bool changed = set->dot.row1Offset != 0 || set->dot.row2Offset != 0;
            set->dot.row1Offset = set->dot.row2Offset = 0;
            m_cells[kDotRow1] = m_cells[kDotRow2] = FormatCoord(0);
            if (changed)
                MarkOutOfDate();
        } else {
            // Ticking only opens the two offset rows. The set changes once an offset is typed, so
            // the preview is not marked here.
            m_checked[kDotStagger] = true;
            m_expanded[kDotStagger] = true;
        }
        return;
    }
    int line = 0, field = 0;
    // Field 0 is the line's own row; its size, spacing and angle rows have no state to toggle.
    if (HatchLineItem(item, line, field) && field == 0) {
        const bool on = !m_checked[static_cast<std::size_t>(item)];
        m_checked[static_cast<std::size_t>(item)] = on;
        m_expanded[static_cast<std::size_t>(item)] = on;
        tagVTHATCHLINE& l = set->hatched.lines[static_cast<std::size_t>(line)];
        if (l.enabled != on) {
            l.enabled = on;
            MarkOutOfDate();
        }
    }
}

// Also the gate for commits: CommitText goes on only for Text, CommitChoice only for Choice. A new
// editable row must therefore be listed here as well as in its commit method.
CPanelVentThievPage::tagEditStart CPanelVentThievPage::BeginEdit(int item) const
{
    tagEditStart start;
    const CPanelLyrSet* set = Set();
    if (!set || item < 0 || item >= kItemCount)
        return start;
    switch (item) {
    case kDotShape: {
        start.kind = EditKind::Choice;
        // The fixed shapes come first, then the design's custom apertures by name. CommitChoice
        // builds the list again and uses the index into it, so the order must be the same in both
        // calls.
        start.choices = {"Round", "Square", "Diamond"};
        if (const CApertureList* apertures = Design()->GetApertureList()) {
            CCustomApIter it(apertures->Definitions());
            for (CCustomAp* def = it.Current(); def; def = it.Next())
                start.choices.push_back(def->name);
        }
        // The first entry is preselected when the cell's shape is not in the list, for instance
        // after its definition was removed.
        start.selected = 0;
        for (std::size_t i = 0; i < start.choices.size(); ++i)
            if (start.choices[i] == m_cells[kDotShape]) {
                start.selected = static_cast<int>(i);
                break;
            }
        return start;
    }
    case kDotMeasure:
        start.kind = EditKind::Choice;
        // The position carries the meaning: CommitChoice takes index 0 as measuring to edges.
        start.choices = {"Edges", "Centers"};
        start.selected = set->dot.measureToEdge ? 0 : 1;
        return start;
    case kDotInvert:
    case kHatchInvert:
    case kStarInvert: {
        const CVTPattern& p = item == kDotInvert ? static_cast<const CVTPattern&>(set->dot)
                              : item == kHatchInvert ? static_cast<const CVTPattern&>(set->hatched)
                                                     : static_cast<const CVTPattern&>(set->starBurst);
        start.kind = EditKind::Choice;
        // Index 0, "No", stands for a positive pattern here and in CommitChoice.
        start.choices = {"No", "Yes"};
        start.selected = p.positive ? 0 : 1;
        return start;
    }
    case kDotSize:
    case kDotColumns:
    case kDotRows:
    case kDotRow1:
    case kDotRow2:
    case kHatchBorder:
    case kStarSpokes:
    case kStarWidth:
    case kStarAngle:
        start.kind = EditKind::Text;
        return start;
    default: {
        int line = 0, field = 0;
        // Only the value rows of a line open as text. The line rows, the kinds, "Stagger" and the
        // hatch heading keep EditKind::None.
        if (HatchLineItem(item, line, field) && field != 0)
            start.kind = EditKind::Text;
        return start;
    }
    }
}

bool CPanelVentThievPage::CommitText(int item, const std::string& text)
{
    CPanelLyrSet* set = Set();
    // Also keeps the index below in range, since BeginEdit answers None for an item outside the
    // tree.
    if (!set || BeginEdit(item).kind != EditKind::Text)
        return false;
    std::string& cell = m_cells[static_cast<std::size_t>(item)];
    // A length at least min, else the warning; the field and cell unchanged on a refusal.
    auto length = [&](int& field, int min, const char* refusal) {
        const int value = ReadLength(text);
        if (value < min) {
            Warn(refusal);
            return false;
        }
        // Rewritten even when the value is the same, so the cell shows the standard format and not
        // the typed one. The preview is marked only for a real change.
        cell = FormatCoord(value);
        if (value != field) {
            field = value;
            MarkOutOfDate();
        }
        return true;
    };
    auto angle = [&](double& field) {
        const double value = ReadNumber(text);
        // Zero is accepted; only values below it are refused, with cell and field left alone.
        if (value < 0) {
            Warn("Negative values not allowed.");
            return false;
        }
        cell = Angle(value);
        if (value != field) {
            field = value;
            MarkOutOfDate();
        }
        return true;
    };
    CVTPatternDot& dot = set->dot;
    switch (item) {
    // The second argument is the least value allowed: sizes and spacings need 1, while offsets and
    // the border may be 0.
    case kDotSize: return length(dot.size, 1, "Size must be greater than zero.");
    case kDotColumns: return length(dot.columnSpacing, 1, "Spacing must be greater than zero.");
    case kDotRows: return length(dot.rowSpacing, 1, "Spacing must be greater than zero.");
    case kDotRow1: return length(dot.row1Offset, 0, "Negative values not allowed.");
    case kDotRow2: return length(dot.row2Offset, 0, "Negative values not allowed.");
    case kHatchBorder:
        return length(set->hatched.border, 0, "Border size must be greater than or equal to zero (zero is no border).");
    case kStarWidth: return length(set->starBurst.width, 1, "Width must be greater than zero.");
    case kStarAngle: return angle(set->starBurst.angle);
    case kStarSpokes: {
        // ReadInteger gives 0 for text that does not start with a number, so such text is refused
        // here together with 0 and negative counts.
        const int value = ReadInteger(text);
        if (value < 1) {
            Warn("Count must be greater than zero.");
            return false;
        }
        cell = text;
        if (value != set->starBurst.number) {
            set->starBurst.number = value;
            MarkOutOfDate();
        }
        return true;
    }
    default: break;
    }
    int line = 0, field = 0;
    HatchLineItem(item, line, field);
    tagVTHATCHLINE& l = set->hatched.lines[static_cast<std::size_t>(line)];
    if (field == 1)
        return length(l.width, 1, "Size must be greater than zero.");
    if (field == 2)
        return length(l.spacing, 1, "Size must be greater than zero.");
    return angle(l.angle);
}

void CPanelVentThievPage::CommitChoice(int item, int index)
{
    CPanelLyrSet* set = Set();
    const tagEditStart start = BeginEdit(item);
    if (!set || start.kind != EditKind::Choice || index < 0 || index >= static_cast<int>(start.choices.size()))
        return;
    const std::string& text = start.choices[static_cast<std::size_t>(index)];
    m_cells[static_cast<std::size_t>(item)] = text;
    if (item == kDotShape) {
        const CApertureList* apertures = Design()->GetApertureList();
        // Stands in when the design has no aperture list, so the shape name can still be looked
        // up.
        CApertureList fallback(false);
        set->dot.shape = (apertures ? apertures : &fallback)->ShapeTypeFromName(text.c_str());
        set->dot.shapeName = text;
        // The size row follows the chosen definition at once, by the same rule as in RefreshTree;
        // dot.size is left as it was.
        if (set->dot.shape == 14)
            m_cells[kDotSize] = FormatCoord(CustomSize(apertures, text));
    } else if (item == kDotMeasure) {
        set->dot.measureToEdge = index == 0;
    } else {
        // By now only the three invert rows are left, because BeginEdit offers choices for no
        // others.
        CVTPattern& p = item == kDotInvert ? static_cast<CVTPattern&>(set->dot)
                        : item == kHatchInvert ? static_cast<CVTPattern&>(set->hatched)
                                               : static_cast<CVTPattern&>(set->starBurst);
        p.positive = index == 0;
    }
    // Marked even when the same entry is chosen again, unlike the text commits, which compare
    // first.
    MarkOutOfDate();
}

bool CPanelVentThievPage::CommitEdit(Edit edit)
{
    CPanelLyrSet* set = Set();
    if (!set || edit < 0 || edit >= kEditCount)
        return false;
    std::string& text = Edits[static_cast<std::size_t>(edit)];
    if (edit == kNegPlane) {
        const int value = ReadLength(text);
        // Any value: the set keeps it negated, the edit shows it as typed.
        const int stored = value == INT32_MIN ? INT32_MAX : -value;
        text = FormatCoord(value);
        if (set->negPlaneClearance != stored) {
            set->negPlaneClearance = stored;
            MarkOutOfDate();
        }
        return true;
    }
    // The negative-plane edit has returned above, so the pointer is not null here.
    int& field = *ClearanceField(*set, edit);
    const std::optional<int> value = TakeLength(text, field);
    if (!value) {
        Warn(kEdits[edit].refusal);
        return false;
    }
    if (*value != field) {
        field = *value;
        MarkOutOfDate();
    }
    return true;
}

void CPanelVentThievPage::ClickNegPlane(bool checked)
{
    // Without a set only the check box changes, and SaveDefaults can still store it.
    NegPlaneChecked = checked;
    if (CPanelLyrSet* set = Set())
        set->genNegPlaneClearance = checked;
}

void CPanelVentThievPage::SelectLayerSetRow(int row)
{
    const std::optional<bool> changed = ChoosePageLayerSet(*this, LayerSets, row);
    if (!changed)
        return;
    // Refreshed on any accepted row; the mark afterwards reaches the newly chosen set, since Set()
    // looks it up again.
    UpdatePage();
    if (*changed)
        MarkOutOfDate();
}

void CPanelVentThievPage::DefineLayerSets()
{
    const std::optional<bool> changed = DefinePageLayerSets(*this);
    if (!changed)
        return;
    // Needed after OK even when the current name is the same, because the sets behind it or their
    // list may have changed.
    UpdatePage();
    if (*changed)
        MarkOutOfDate();
}

void CPanelVentThievPage::RegenPreview()
{
    CPanelLyrSet* set = Set();
    if (!set || set->previewCurrent)
        return;
    Redraw();
    RegenEnabled = false;
}

bool CPanelVentThievPage::LoadPattern()
{
    CPanelLyrSet* set = Set();
    if (!set)
        return false;
    FileDialogRequest request;
    request.title = kPatternFiles;
    request.filter = BuildFileFilter(kPatternFiles, "pat");
    request.defaultExtension = ".pat";
    request.folder = m_loadFolder;
    request.fileMustExist = true;
    const std::optional<std::string> path = UiPort().FileDialog(request);
    if (!path)
        return false;
    // Remembered as soon as a file is picked, even if no kind can read it. Loading and saving keep
    // separate folders.
    m_loadFolder = FolderOf(*path);
    const CApertureList* apertures = Design()->GetApertureList();
    // The order of DefaultPatterns decides which kind wins if more than one could read the file.
    // The set is not touched until a read succeeds.
    for (const std::unique_ptr<CVTPattern>& pattern : DefaultPatterns()) {
        if (!pattern->LoadFile(*path, apertures))
            continue;
        set->SetPattern(*pattern);
        RefreshTree();
        MarkOutOfDate();
        return true;
    }
    return false;
}

bool CPanelVentThievPage::SavePattern()
{
    CPanelLyrSet* set = Set();
    // Null without a set or without an active pattern; the dialog is not opened then.
    const CVTPattern* pattern = set ? set->GetActivePattern() : nullptr;
    if (!pattern)
        return false;
    FileDialogRequest request;
    request.title = kPatternFiles;
    request.filter = BuildFileFilter(kPatternFiles, "pat");
    request.defaultExtension = "pat";
    request.folder = m_saveFolder;
    request.save = true;
    request.overwritePrompt = true;
    const std::optional<std::string> path = UiPort().FileDialog(request);
    if (!path)
        return false;
    m_saveFolder = FolderOf(*path);
    // A cancel above returns false silently; a failed write also warns, so the user can tell them
    // apart.
    if (pattern->SaveFile(*path))
        return true;
    Warn("The pattern file " + *path + " could not be written.");
    return false;
}

void CPanelVentThievPage::SaveDefaults() const
{
    CSettingsFile& settings = AppSettings();
    // Taken from the edits and not from the set, so defaults can be saved with no set selected.
    // The patterns are not part of the defaults.
    for (int e = 0; e < kNegPlane; ++e)
        settings.PutInt(kSection, kEdits[e].entry, ReadLength(Edits[static_cast<std::size_t>(e)]));
    // The entry holds the clearance as the set keeps it (the edit shows it negated), as the set's
    // own defaults and "Load Defaults" read it.
    const int shown = ReadLength(Edits[kNegPlane]);
    settings.PutInt(kSection, kEdits[kNegPlane].entry, shown == INT32_MIN ? INT32_MAX : -shown);
    settings.PutInt(kSection, kGenNegEntry, NegPlaneChecked ? 1 : 0);
}

void CPanelVentThievPage::LoadDefaults()
{
    const CSettingsFile& settings = AppSettings();
    CPanelLyrSet* set = Set();
    for (int e = 0; e < kNegPlane; ++e) {
        int value = settings.GetInt(kSection, kEdits[e].entry, kEdits[e].fallback);
        // A negative stored clearance is no clearance the page would take.
        if (value < 0)
            value = kEdits[e].fallback;
        Edits[static_cast<std::size_t>(e)] = FormatCoord(value);
        // Compared first, so loading defaults equal to the present values leaves the preview
        // current. Without a set only the edits change.
        if (set && *ClearanceField(*set, e) != value) {
            *ClearanceField(*set, e) = value;
            MarkOutOfDate();
        }
    }
    // Same condition as in UpdatePage: with no negative plane layer the edit is disabled and
    // empty, so it is left alone.
    if (set && set->HasNegPlaneLayer(*Design())) {
        const int neg = settings.GetInt(kSection, kEdits[kNegPlane].entry, kEdits[kNegPlane].fallback);
        const bool gen = settings.GetInt(kSection, kGenNegEntry, 0) != 0;
        // The entry has the set's sign and is negated for display: 762000 shows as -762000 units.
        // INT32_MIN cannot be negated and shows as INT32_MAX.
        Edits[kNegPlane] = FormatCoord(neg == INT32_MIN ? INT32_MAX : -neg);
        NegPlaneChecked = gen;
        if (set->negPlaneClearance != neg || set->genNegPlaneClearance != gen) {
            set->negPlaneClearance = neg;
            set->genNegPlaneClearance = gen;
            MarkOutOfDate();
        }
    }
}
