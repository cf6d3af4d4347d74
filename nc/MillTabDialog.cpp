/*
 * Edits working copies of a design's mill tab definitions and writes them back together when OK is
 * accepted. The constructor fills two lists: a working one that the editors, loading, adding and
 * deleting change, and an original one that stays as it was. ClickValue opens an editor,
 * ChooseEntry or ApplyEditor consumes it, and an applied change raises the tree version so the
 * view refills. OnOK compares the two lists by name id to find grown, deleted and newly variable
 * definitions, repairs the paths using them, then replaces the design's list. StoreMillTabSetup
 * and RemoveMillTabUses bypass the lists and act on a design directly.
 */
#include "nc/MillTabDialog.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

constexpr unsigned kTabWarning = 48;  // OK, exclamation
constexpr unsigned kTabQuestion = 36;  // Yes/No, question
constexpr unsigned kTabYesNoWarning = 52;  // Yes/No, exclamation
constexpr int kTabNamePromptTries = 64;
const char* const kTabFilter = "Mill Tab Definition Files";

bool TabDialogMetric() { return GetDesignEnv().ViewMetric != 0; }

std::string TabLength(int value) { return FormatLength(value, kDesignDecimals, TabDialogMetric()); }

// Reads the text in the same unit system TabLength prints, so a displayed length can be typed
// back. Non-finite numbers are refused before the conversion; use out only when the result is
// true.
bool TabLengthValue(const std::string& text, int& out)
{
    double v = 0;
    if (!ParseNumber(text, v) || !std::isfinite(v))
        return false;
    return ToDbUnitsChecked(v, TabDialogMetric(), GetDesignEnv().Units, out);
}

// Case is ignored, so "Tab1" and "TAB1" count as one name when a new name is checked.
bool SameTabName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Every live mill path item of every NC layer, with its layer.
template <class F>
void ForEachNcMillPath(CLayerTable& design, F f)
{
    // The slot count is read once per layer, so f may change an item in place but must not add or
    // remove items. There is no early exit either: a callback that has its answer has to skip the
    // remaining calls itself.
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->Type != LT_NC)
            continue;
        for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
            CItemSlot* s = layer->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == ITEM_MILL_PATH)
                f(*static_cast<CDbMillPath*>(s->item));
        }
    }
}

std::string ListOfTabNames(const std::vector<std::string>& names)
{
    // Needs at least one name, because the general case reads names.back(). Three names A, B and C
    // give: tabs "A", "B", and "C" make at least one use of each invalid.
    if (names.size() == 1)
        return "Modifications to tab \"" + names[0] + "\" make at least one use of it invalid!\nDelete invalid uses?";
    if (names.size() == 2)
        return "Modifications to tabs \"" + names[0] + "\" and \"" + names[1] +
            "\" make at least one use of each invalid!\nDelete invalid uses?";
    std::string text = "Modifications to tabs";
    for (size_t i = 0; i + 1 < names.size(); ++i)
        text += " \"" + names[i] + "\",";
    text += " and \"" + names.back() + "\" ";
    return text + "make at least one use of each invalid!\nDelete invalid uses?";
}

}  // namespace

// Builds the sample from the working definitions, so edits show before OK. Undo recording is off
// while the temporary table is filled, and both exits after that point must restore the previous
// setting, or later edits of the real design would run with the wrong one.
CMillTabDialog::Preview CMillTabDialog::MakePreview() const
{
    Preview out;
    const CMillTab* def = Tab(m_selTab);
    if (!def)
        return out;
    const auto inch = [](double v) { return ToDbUnits(v, false, kUnitInch); };
    const int cutter = inch(0.093);
    const bool recording = UndoRecorder().SetUndoRecording(false);
    out.table = std::make_unique<CLayerTable>(nullptr);
    out.table->Reset(0);
    out.table->InitAllLayers(false);
    // All working definitions are copied in, because the tab on the sample path refers to its
    // definition by name.
    for (const auto& t : m_tabs)
        out.table->AddMillTab(std::make_unique<CMillTab>(*t));
    CLayer* layer = out.table->GetLayer(0);
    CNCToolTable* tools = out.table->NewNCToolTable("$$tab_temp_table$$", 0);
    if (!layer || !tools) {
        UndoRecorder().SetUndoRecording(recording);
        out.table.reset();
        return out;
    }
    layer->Type = LT_NC;
    layer->Visibility = 1;
    // The first colour of the palette that stands out from the preview's background.
    const int colour = std::max(0, GetPaletteColor(0, false));
    layer->FlashColor = layer->DrawColor = static_cast<uint32_t>(colour);
    // Tool 1 is the cutter. A stitched definition also gets a drill of its perforation size as
    // tool 2.
    tools->AddSimpleTool(1, NC_TOOL_MILL, cutter, NC_USAGE_PLATED, 0);
    if (def->IsStitched())
        tools->AddSimpleTool(2, NC_TOOL_DRILL, def->PerfSize, NC_USAGE_PLATED, 0);
    layer->SetNCToolTable(tools);
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(inch(4), 0), 1);
    int length = def->Size;
    if (CMillPath* rout = MillPathOf(&path)) {
        // The rout is tied to the preview's own table before the tab goes in, since that table
        // holds the edited definitions and the design still holds the old ones.
        rout->SetDesign(out.table.get());
        const int centre = inch(2);
        auto* tab = new CMPTab(TPt<int>(centre, 0), def->Name);
        if (def->SizeVariable) {
            // A variable tab has no length of its own, so the sample makes one up. Stitched, it
            // spans four spacings, three perforations and one cutter width: with spacing 20,
            // perforation 30 and cutter 93 the sum is 263, half is 131 and the length becomes 262.
            // Other kinds reach 0.1 inch to each side. The sum is done in long long and clamped
            // because the user types these values.
            const long long half = def->IsStitched()
                ? (4LL * def->PerfSpace + 3LL * def->PerfSize + cutter) / 2
                : inch(0.1);
            const auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
            tab->tabStart = TPt<int>(clamp(centre - half), 0);
            tab->tabEnd = TPt<int>(clamp(centre + half), 0);
            length = clamp(2 * half);
        }
        rout->InsertAt(1, tab);
    }
    layer->AddItem(&path, SLOT_INDEXED, false, false);
    UndoRecorder().SetUndoRecording(recording);
    out.layer = layer;
    // The window shows the tab plus one cutter width on each side and 0.1 inch in all. With a
    // length of 200, a cutter of 93 and 100 for the tenth of an inch that is 486, or 243 to each
    // side of the centre. A negative length counts as 0.
    const long long width = std::max(0, length) + 2LL * cutter + inch(0.1);
    // The height comes from the item the layer now holds, not from the local path. It is at least
    // 1, so a flat or absent item still gives the window a height before it is halved.
    CDbItem* item = layer->GetLastItem();
    const TRct<int> extents = item ? item->GetExtents() : TRct<int>(0, 0, 0, 0);
    const long long height = std::max<long long>(1, static_cast<long long>(extents.y2) - extents.y1);
    const long long cy = (static_cast<long long>(extents.y1) + extents.y2) / 2;
    const auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    out.window = TRct<int>(clamp(inch(2) - width / 2), clamp(cy - height / 2), clamp(inch(2) + width / 2),
                           clamp(cy + height / 2));
    return out;
}

// The record is copied first, so the caller's own stays as passed. The size switches are settled
// before Validate runs, which therefore sees the combination that will be stored.
void StoreMillTabSetup(CLayerTable& design, const CMillTab& record)
{
    CMillTab tab(record);
    if (tab.SizeFixed && tab.SizeVariable)
        tab.SizeVariable = false;
    else if (!tab.SizeFixed && !tab.SizeVariable && !tab.IsStitched())
        tab.SizeFixed = true;
    tab.Validate();
    // Both flags are reset whatever the record carried. The dialog's constructor works out
    // SizeEditable anew for its own copies.
    tab.Expanded = false;
    tab.SizeEditable = true;
    CMillTab* existing = design.FindMillTab(tab.Name);
    if (!existing) {
        design.AddMillTab(std::make_unique<CMillTab>(tab));
        return;
    }
    // Compared before CopyFrom overwrites the stored definition. It is false when the definition
    // was variable already, as its uses then have their gaps.
    const bool turnsVariable = tab.SizeVariable && !existing->SizeVariable;
    // The cut paths of its uses follow the new values.
    ForEachNcMillPath(design, [&](CDbMillPath& item) {
        CMillPath* path = MillPathOf(&item);
        // RefreshTabGaps needs the definition as it was before the change, so this pass must stay
        // ahead of CopyFrom below. The cached offset path is dropped for every mill path, not just
        // for users of this tab.
        if (turnsVariable && path)
            path->RefreshTabGaps(*existing, MillRouts().ToolSize(item));
        item.DiscardOffsetPath();
    });
    existing->CopyFrom(tab);
}

// Counts removed tabs, not paths. An empty list of names removes nothing.
int RemoveMillTabUses(CLayerTable& design, const std::vector<STRID>& names)
{
    int removed = 0;
    ForEachNcMillPath(design, [&](CDbMillPath& item) {
        CMillPath* path = MillPathOf(&item);
        if (!path)
            return;
        bool changed = false;
        // Runs from the end because DeleteAt shifts the later vertices down. After deleting index
        // 2, the next one visited is 1, which has not moved; a forward loop would step over the
        // vertex that slid into the gap.
        for (int i = path->GetVertexCount() - 1; i >= 0; --i) {
            const CMPVtx* v = path->GetVertex(i);
            if (v->IsTab() && std::find(names.begin(), names.end(), v->tabName) != names.end()) {
                path->DeleteAt(i);
                changed = true;
                ++removed;
            }
        }
        if (changed)
            item.DiscardOffsetPath();
    });
    return removed;
}

CMillTabDialog::CMillTabDialog(CLayerTable& design) : m_design(design)
{
    for (const auto& entry : design.MillTabs()) {
        CMillTab* t = entry->Self();
        if (!t)
            continue;
        auto copy = std::make_unique<CMillTab>(*t);
        // A variable tab with uses keeps its size locked, since those uses carry start and end
        // points of their own. ClickValue checks this flag before opening the size editor.
        copy->SizeEditable = !(t->SizeVariable && t->UsedAnywhere(design));
        copy->Expanded = false;
        // The original is taken from the prepared copy, not from the design's entry, so both lists
        // start out with the same flags and an untouched definition has no difference to show.
        m_original.push_back(std::make_unique<CMillTab>(*copy));
        m_tabs.push_back(std::move(copy));
    }
}

// Gives null for any index outside the list, including the -1 that stands for no selection. The
// callers rely on this instead of checking the range themselves.
CMillTab* CMillTabDialog::Tab(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(m_tabs.size()) ? m_tabs[static_cast<size_t>(tab)].get() : nullptr;
}

// Matches by name id, which works because the dialog has no way to rename a definition. One that
// is deleted and added again under the same name is treated as a change of the original. Null
// means the definition is new.
const CMillTab* CMillTabDialog::Original(STRID name) const
{
    for (const auto& t : m_original)
        if (t->Name == name)
            return t.get();
    return nullptr;
}

std::string CMillTabDialog::TabName(int tab) const
{
    const CMillTab* t = Tab(tab);
    return t && t->Name ? StringPtr(t->Name) : std::string();
}

// Looks at the working list alone, so the name of a definition deleted in this session is free
// again.
bool CMillTabDialog::NameTaken(const std::string& name) const
{
    return std::any_of(m_tabs.begin(), m_tabs.end(), [&](const std::unique_ptr<CMillTab>& t) {
        return t->Name && SameTabName(StringPtr(t->Name), name.c_str());
    });
}

std::string CMillTabDialog::RowValue(int tab, int row) const
{
    const CMillTab* t = Tab(tab);
    if (!t)
        return {};
    switch (row) {
    case kRowName:
        return TabName(tab);
    case kRowType:
        return CMillTab::KindName(t->Type);
    case kRowSide:
        return CMillTab::SideName(t->Side);
    // The variable switch wins over the fixed one. Kinds that are not stitched have nothing to
    // calculate from and read "Fixed" even with the fixed switch off.
    case kRowSize:
        if (t->SizeVariable)
            return "Variable";
        if (t->SizeFixed || !t->IsStitched())
            return "Fixed: " + TabLength(t->Size);
        return "Calculated: " + TabLength(t->Size);
    case kRowPerfCount:
        return t->SizeVariable ? std::string("Variable") : std::to_string(t->PerfCount);
    case kRowPerfSize:
        return TabLength(t->PerfSize);
    case kRowPerfSpace:
        return TabLength(t->PerfSpace);
    case kRowBorderOffset:
        return TabLength(t->BorderOffset);
    case kRowLegLength:
        return TabLength(t->LegLength);
    case kRowLegAngle: {
        char text[64];
        // The angle is stored in thousandths of a degree: 22500 is shown as 22.5.
        std::snprintf(text, sizeof text, "%g", t->LegAngle / 1000.0);
        return text;
    }
    default:
        return {};
    }
}

// The order of the add calls is the order in the tree and differs from the enum's numbering, so
// identify a row by its kind and not by its position. The name is left out because the rows are
// children of the definition that bears it.
std::vector<CMillTabDialog::Row> CMillTabDialog::Rows(int tab) const
{
    const CMillTab* t = Tab(tab);
    if (!t)
        return {};
    std::vector<Row> rows;
    auto add = [&](int kind, const char* label) { rows.push_back({kind, label, RowValue(tab, kind)}); };
    add(kRowType, "Type");
    add(kRowSide, "Side");
    add(kRowSize, "Size");
    if (t->IsStitched()) {
        add(kRowPerfCount, "Number of Perforations");
        add(kRowPerfSize, "Perforation Size");
        add(kRowPerfSpace, "Perforation Spacing");
        add(kRowBorderOffset, "Border Offset (+/-)");
    }
    if (t->IsCrown()) {
        add(kRowLegLength, "Exit/Entry Length");
        add(kRowLegAngle, "Exit/Entry Angle (-90 : +180)");
    }
    return rows;
}

// An invalid tab clears the row as well, so a row is never selected without a definition. The row
// itself is stored unchecked.
void CMillTabDialog::Select(int tab, int row)
{
    if (!Tab(tab)) {
        m_selTab = m_selRow = -1;
        return;
    }
    m_selTab = tab;
    m_selRow = row;
}

// The selection moves even when no editor opens, for example on a locked size. While an editor is
// open the click is refused, so a pending value is not overwritten.
bool CMillTabDialog::ClickValue(int tab, int row)
{
    CMillTab* t = Tab(tab);
    if (!t || row == kRowName || EditorOpen())
        return false;
    Select(tab, row);
    Editor e;
    e.tab = tab;
    e.row = row;
    switch (row) {
    case kRowType:
        e.kind = Editor::List;
        // Choices are added in type order, so a list index is also the type number that
        // ApplyEditor hands to SetType.
        for (int k = 0; k < 5; ++k)
            e.choices.push_back(CMillTab::KindName(k));
        e.selected = t->Type;
        break;
    case kRowSize:
        if (!t->SizeEditable) {
            ShowMessage(kTabWarning, "Note", "Can not change the size of a variable length tab that is in use.");
            return false;
        }
        e.kind = Editor::List;
        if (t->IsStitched()) {
            // The position of an entry depends on the kind: index 1 is "Calculate" here but
            // "<Edit>" in the shorter list below. ApplyEditor therefore compares the entry's text.
            e.choices = {"Variable", "Calculate", "<Edit>"};
            e.selected = t->SizeVariable ? 0 : t->SizeFixed ? 2 : 1;
        } else {
            e.choices = {"Variable", "<Edit>"};
            e.selected = t->SizeVariable ? 0 : 1;
        }
        break;
    case kRowSide:
        e.kind = Editor::List;
        e.choices = {"Left", "Right"};
        // A side other than 0 or 1 selects nothing, and applying that list changes nothing.
        e.selected = t->Side == 1 ? 1 : t->Side == 0 ? 0 : -1;
        break;
    case kRowPerfCount:
        if (t->SizeVariable)
            return false;
        e.kind = Editor::Edit;
        e.text = RowValue(tab, row);
        break;
    default:
        e.kind = Editor::Edit;
        e.text = RowValue(tab, row);
        break;
    }
    m_editor = std::move(e);
    return true;
}

void CMillTabDialog::ChooseEntry(int index)
{
    // An index outside the choices leaves the list open with its selection as it was.
    if (m_editor.kind != Editor::List || index < 0 || index >= static_cast<int>(m_editor.choices.size()))
        return;
    m_editor.selected = index;
    // The choice gives the focus back to the tree, which applies it.
    ApplyEditor();
}

void CMillTabDialog::ApplyEditor()
{
    // The editor is copied and closed before anything is applied. Text that does not parse is thus
    // dropped with the definition unchanged, and the "<Edit>" choice can open a new editor in
    // m_editor without it being cleared afterwards.
    const Editor e = m_editor;
    m_editor = Editor();
    CMillTab* t = Tab(e.tab);
    if (!t || e.kind == Editor::None)
        return;
    if (e.kind == Editor::List) {
        if (e.selected < 0 || e.selected >= static_cast<int>(e.choices.size()))
            return;
        const std::string& choice = e.choices[static_cast<size_t>(e.selected)];
        if (e.row == kRowType) {
            t->SetType(e.selected);
        } else if (e.row == kRowSide) {
            t->SetSide(e.selected);
        } else if (e.row == kRowSize) {
            if (choice == "Variable") {
                t->RecalculateSize(0.093);
                t->SizeVariable = true;
            } else if (choice == "Calculate") {
                t->RecalculateSize(0.093);
            } else {
                // Opens the edit box in place of the list. The text is the bare length, without
                // the "Fixed: " that RowValue puts in front, so that it parses. The tree version
                // stays, as no value has changed yet.
                m_editor.kind = Editor::Edit;
                m_editor.tab = e.tab;
                m_editor.row = kRowSize;
                m_editor.text = TabLength(t->Size);
                return;
            }
        }
        Rebuilt();
        return;
    }
    int length = 0;
    switch (e.row) {
    case kRowSize:
        if (!TabLengthValue(e.text, length))
            return;
        // A typed size always makes the tab fixed, whether it was variable or calculated before.
        t->SizeFixed = true;
        t->SizeVariable = false;
        t->Size = length;
        break;
    case kRowPerfSize:
    case kRowPerfSpace:
    case kRowBorderOffset:
    case kRowLegLength:
        if (!TabLengthValue(e.text, length))
            return;
        if (e.row == kRowPerfSize)
            t->SetPerfSize(length);
        else if (e.row == kRowPerfSpace)
            t->SetPerfSpace(length);
        else if (e.row == kRowBorderOffset)
            t->SetBorderOffset(length);
        else
            t->LegLength = length;
        break;
    case kRowPerfCount: {
        long long count = 0;
        // The range is tested on the wide value, because narrowing first could turn a huge count
        // into a harmless-looking one.
        if (!ParseInteger(e.text, count) || count < INT_MIN || count > INT_MAX)
            return;
        t->SetPerfCount(static_cast<int>(count));
        break;
    }
    case kRowLegAngle: {
        double degrees = 0;
        if (!ParseNumber(e.text, degrees) || !std::isfinite(degrees))
            return;
        // Digits beyond thousandths are cut towards zero: 22.5 gives 22500 and 10.0009 gives
        // 10000. The limits are checked on the double, since converting one outside the range of
        // int is undefined.
        const double thousandths = std::trunc(degrees * 1000.0);
        if (thousandths < INT_MIN || thousandths > INT_MAX)
            return;
        t->LegAngle = static_cast<int>(thousandths);
        break;
    }
    default:
        return;
    }
    Rebuilt();
}

void CMillTabDialog::AddTab()
{
    // Proposes the lowest free number: with Tab1 and Tab3 present it is Tab2.
    int number = 1;
    while (NameTaken("Tab" + std::to_string(number)))
        ++number;
    std::string proposal = "Tab" + std::to_string(number);
    // A user who keeps typing taken names is asked a bounded number of times.
    for (int attempt = 0; attempt < kTabNamePromptTries; ++attempt) {
        std::optional<std::string> name = PromptForString(kCaption, "Enter new tab name", proposal, 255);
        if (!name)
            return;
        // A name with an embedded zero character is refused because StringId receives a C string,
        // which would end at that character and store a different name than the one checked.
        if (name->empty() || NameTaken(*name) || name->find('\0') != std::string::npos) {
            ShowMessage(kTabWarning, "Warning", "Name already exists. Try another.");
            proposal = *name;
            continue;
        }
        auto tab = std::make_unique<CMillTab>(TAB_BREAK);
        tab->Name = StringId(name->c_str());
        m_tabs.push_back(std::move(tab));
        Rebuilt();
        return;
    }
}

// Takes the definition out of the working list only. Its uses stay in the design until OnOK
// removes them, so leaving the dialog without OK keeps both.
void CMillTabDialog::DeleteTab()
{
    CMillTab* t = Tab(m_selTab);
    if (!t) {
        ShowMessage(kTabWarning, "Warning", "No item selected. Please select an item first.");
        return;
    }
    const std::string name = TabName(m_selTab);
    const std::string text = t->UsedAnywhere(m_design)
        ? "The selected mill tab is in use, if deleted all uses will be deleted.\n\nOnce this dialog is oked this "
          "change can NOT be un-done\nand all existing UNDO information will be lost!\n\nDelete mill tab \"" +
            name + "\"?"
        : "Delete mill tab \"" + name + "\"?";
    if (ShowMessage(kTabQuestion, "Confirm", text) != IdYes)
        return;
    m_tabs.erase(m_tabs.begin() + m_selTab);
    // Later definitions move down by one, so the old index would now select a neighbour.
    m_selTab = m_selRow = -1;
    Rebuilt();
}

// The file is read into a list of its own and appended after success, so a failed or declined load
// adds nothing.
bool CMillTabDialog::LoadTabsFrom(const std::string& path)
{
    std::vector<std::unique_ptr<CMillTab>> read;
    auto taken = [&](const std::string& name) { return NameTaken(name); };
    auto keepLoading = [](const std::string& name) {
        return ShowMessage(kTabYesNoWarning, "Warning",
                           "A Tab named \"" + name + "\" already exists.\nContinue loading?") == IdYes;
    };
    if (!ReadMillTabFile(path, taken, keepLoading, read))
        return false;
    for (auto& t : read)
        m_tabs.push_back(std::move(t));
    Rebuilt();
    return true;
}

// Writes the working definitions, including changes that OK has not yet brought into the design.
bool CMillTabDialog::SaveTabsTo(const std::string& path) const
{
    std::vector<const CMillTab*> list;
    for (const auto& t : m_tabs)
        list.push_back(t.get());
    if (!WriteMillTabFile(path, list)) {
        ShowMessage(kTabWarning, "Warning", "Can't open " + path);
        return false;
    }
    return true;
}

void CMillTabDialog::LoadTabs()
{
    std::string folder;
    const std::string start = ProfileGetString("Mill", "TabDef Path", ".");
    const std::optional<std::string> path =
        RunFileDialog("Load Mill Tab Definition File", start, BuildFileFilter(kTabFilter, "tab"), "", "tab",
                      kFileDialogOpen | kFileDialogMustExist, &folder);
    if (!path)
        return;
    // The folder is remembered once a file is picked, whether or not reading it succeeds. Loading
    // and saving share this entry.
    ProfilePutString("Mill", "TabDef Path", folder);
    LoadTabsFrom(*path);
}

void CMillTabDialog::SaveTabs()
{
    std::string folder;
    const std::string start = ProfileGetString("Mill", "TabDef Path", ".");
    const std::optional<std::string> path = RunFileDialog("Save Mill Tab Definition File", start,
                                                          BuildFileFilter(kTabFilter, "tab"), "", "tab",
                                                          kFileDialogSave, &folder);
    if (!path)
        return;
    ProfilePutString("Mill", "TabDef Path", folder);
    SaveTabsTo(*path);
}

bool CMillTabDialog::ConfirmInvalidUses(const std::vector<std::string>& names) const
{
    std::string text = ListOfTabNames(names);
    if (GetDesignEnv().Undo)
        text += "\n\nWarning: Deleting invalid uses deletes all undo information!";
    return ShowMessage(kTabQuestion, "Confirm", text) == IdYes;
}

// Everything that can refuse comes first. Once the user has agreed, the paths are changed, then
// the undo data is reset, and the new list goes in last, because the steps before it compare
// against the old definitions.
bool CMillTabDialog::OnOK()
{
    // With an editor open, OK only applies its value and the dialog stays; a second OK ends it.
    if (EditorOpen()) {
        ApplyEditor();
        return false;
    }
    // Grown definitions whose uses no longer fit.
    std::vector<std::string> failing;
    for (const auto& t : m_tabs) {
        const CMillTab* old = Original(t->Name);
        if (!old || t->IsEqual(*old) || t->SizeVariable)
            continue;
        const TRct<int> now = t->Footprint(TPt<int>(0, 0)), before = old->Footprint(TPt<int>(0, 0));
        // Uses are checked only if the new footprint sticks out past the old one on some side.
        // Going from 0..100 to -5..105 is checked, shrinking to 10..90 is not.
        if (!(now.x1 < before.x1 || now.y1 < before.y1 || now.x2 > before.x2 || now.y2 > before.y2))
            continue;
        bool valid = true;
        ForEachNcMillPath(m_design, [&](CDbMillPath& item) {
            const CMillPath* path = MillPathOf(&item);
            // The tool size belongs to the item, so the same tab may fit on one path and not on
            // another. The first failure settles it and later paths are skipped.
            if (valid && path && !path->AreTabUsesValid(t->Name, *t, MillRouts().ToolSize(item)))
                valid = false;
        });
        if (!valid)
            failing.push_back(t->Name ? StringPtr(t->Name) : "");
    }
    if (!failing.empty() && !ConfirmInvalidUses(failing))
        return false;
    bool dropUndo = false;
    if (!failing.empty()) {
        ForEachNcMillPath(m_design, [&](CDbMillPath& item) {
            CMillPath* path = MillPathOf(&item);
            if (!path)
                return;
            // Runs over all definitions that existed before, not just the failing ones.
            for (const auto& t : m_tabs)
                if (Original(t->Name))
                    path->RemoveInvalidTabs(*t, MillRouts().ToolSize(item));
        });
        dropUndo = true;
    }
    // Deleted definitions take their uses with them, as the question announced.
    std::vector<STRID> deleted;
    for (const auto& old : m_original)
        if (std::none_of(m_tabs.begin(), m_tabs.end(),
                         [&](const std::unique_ptr<CMillTab>& t) { return t->Name == old->Name; }) &&
            old->UsedAnywhere(m_design))
            deleted.push_back(old->Name);
    if (!deleted.empty()) {
        RemoveMillTabUses(m_design, deleted);
        dropUndo = true;
    }
    if (dropUndo && GetDesignEnv().Undo)
        UndoRecorder().ResetUndo();
    // Cached cut paths were built from the old definitions, so all are dropped, even where no tab
    // was removed.
    ForEachNcMillPath(m_design, [](CDbMillPath& item) { item.DiscardOffsetPath(); });
    for (const auto& t : m_tabs) {
        const CMillTab* old = Original(t->Name);
        if (!old || !t->SizeVariable || old->SizeVariable)
            continue;
        // As in StoreMillTabSetup, the gaps are refreshed from the old definition and before the
        // new list is set.
        ForEachNcMillPath(m_design, [&](CDbMillPath& item) {
            if (CMillPath* path = MillPathOf(&item))
                path->RefreshTabGaps(*old, MillRouts().ToolSize(item));
        });
    }
    // The design gets copies, so the dialog's own list remains complete after OK.
    std::vector<std::unique_ptr<INcMillTab>> list;
    for (const auto& t : m_tabs) {
        auto copy = std::make_unique<CMillTab>(*t);
        copy->Expanded = false;
        list.push_back(std::move(copy));
    }
    m_design.SetMillTabs(list);
    GetDesignEnv().Modified = 1;
    return true;
}
