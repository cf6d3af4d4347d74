/*
 * Edits a private working copy of the device-spacing set-up and copies it over the design's own
 * when the user runs or closes. Row numbers are positions in the working copy's checks, and the
 * current check is a pointer into that copy which decides what both part trees show and change.
 * The trees are built from the layer table on each request and hold no state, so a click or menu
 * choice changes the current check's part list and shows up in the next tree built. Part lists
 * refer to parts by id, so the table is needed to turn a group of parts into ids.
 */
#include "analysis/assembly/AssemblyDialog.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "assembly/parts/PartRecord.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

// The prompt comes back after a warning; a run of refusals this long ends it.
constexpr int kMaxPromptRounds = 100;

// Three parts with all three listed give 2, with one listed 1, with none 0. Testing for none first
// makes a group without parts give 0 instead of counting as fully listed.
int GroupImage(const std::vector<tagAATREENODE>& parts)
{
    int listed = 0;
    for (const tagAATREENODE& n : parts)
        listed += n.kind == tagAATREENODE::Part ? (n.image == 2 ? 1 : 0) : 0;
    int total = 0;
    for (const tagAATREENODE& n : parts)
        total += n.kind == tagAATREENODE::Part ? 1 : 0;
    return listed == 0 ? 0 : listed == total ? 2 : 1;
}

// Part images under a node, groups' images from their parts (nested device or footprint nodes
// count their parts).
void CollectParts(const tagAATREENODE& node, std::vector<tagAATREENODE>& out)
{
    for (const tagAATREENODE& c : node.children) {
        if (c.kind == tagAATREENODE::Part)
            out.push_back(c);
        else
            CollectParts(c, out);
    }
}

// Each group's image comes from the parts at any depth below it and not from its subgroups'
// images, so the part images have to be set before this runs.
void SetGroupImages(tagAATREENODE& node)
{
    for (tagAATREENODE& c : node.children)
        if (c.kind != tagAATREENODE::Part)
            SetGroupImages(c);
    std::vector<tagAATREENODE> parts;
    CollectParts(node, parts);
    node.image = GroupImage(parts);
}

tagAATREENODE Node(tagAATREENODE::Kind kind, std::string text)
{
    tagAATREENODE n;
    n.kind = kind;
    n.text = std::move(text);
    return n;
}

}  // namespace

// The current check is taken from the working copy, since edits through a pointer into the
// design's set-up would bypass it. Set-up and table are held by reference and must outlive the
// dialog.
CAssemblyAnalysisDlg::CAssemblyAnalysisDlg(CAASetup& designSetup, const CLayerTable& design)
    : m_design(designSetup), m_table(design), m_working(designSetup)
{
    m_current = m_working.GetFirstCheck();
}

std::vector<CAssemblyAnalysisDlg::tagROW> CAssemblyAnalysisDlg::Rows() const
{
    std::vector<tagROW> rows;
    for (const auto& c : m_working.Checks())
        rows.push_back({c->name, AACheckTypeName(c->type), c->GetSpacingText(), c->enabled});
    return rows;
}

void CAssemblyAnalysisDlg::SelectRow(int row)
{
    if (row >= 0 && row < m_working.CheckCount())
        m_current = m_working.Checks()[row].get();
}

void CAssemblyAnalysisDlg::ToggleEnabled(int row)
{
    if (row >= 0 && row < m_working.CheckCount())
        m_working.Checks()[row]->enabled = !m_working.Checks()[row]->enabled;
}

// A type outside the range from AA_PIN_TO_PIN to AA_VALIDATE is ignored, as is a bad row.
void CAssemblyAnalysisDlg::SetType(int row, int type)
{
    if (row >= 0 && row < m_working.CheckCount() && type >= AA_PIN_TO_PIN && type <= AA_VALIDATE)
        m_working.Checks()[row]->type = type;
}

bool CAssemblyAnalysisDlg::SetSpacingText(int row, const std::string& text)
{
    if (row < 0 || row >= m_working.CheckCount())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // The end pointer stays at the start when no number leads the text, so "abc" is refused while
    // "0" is accepted as a real zero.
    if (end == begin)
        return false;
    m_working.Checks()[row]->spacing = UserToDbUnits(value, false);
    return true;
}

// Asks until the name is usable, the user cancels or the rounds run out; the set-up is changed
// only after both checks have passed.
bool CAssemblyAnalysisDlg::Add()
{
    std::string proposal = m_working.MakeCheckName();
    for (int round = 0; round < kMaxPromptRounds; ++round) {
        const std::optional<std::string> answer =
            PromptForString("New Assembly Analysis Check Name", "New Assembly Analysis Check Name", proposal, 80);
        if (!answer)
            return false;
        std::string name = *answer;
        // Blanks go before the tests, so a name of spaces counts as empty and "Pin 1" is compared
        // and stored as "Pin1".
        RemoveWhitespace(name);
        if (name.empty()) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "The name of the check must be specified!");
            proposal = m_working.MakeCheckName();
            continue;
        }
        if (m_working.FindCheck(name)) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "The name of the check must be unique!");
            // The refused name is offered again for editing, whereas an empty answer brings back a
            // generated one.
            proposal = name;
            continue;
        }
        m_current = m_working.AddCheck(name, AA_PIN_TO_PIN, kAADefaultSpacing);
        return true;
    }
    return false;
}

bool CAssemblyAnalysisDlg::Delete()
{
    if (!m_current)
        return false;
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                    "Delete Assembly Analysis Check: \"" + m_current->name + "\"?") != IdYes)
        return false;
    // The old pointer must not be used after this call, so the returned check takes its place at
    // once; if that is null, the trees have no list to work on.
    CAACheck* next = m_working.DeleteCheck(m_current);
    m_current = next;
    return true;
}

const char* CAssemblyAnalysisDlg::TreeHeader(int tree)
{
    return tree == 0 ? "Devices to check" : "Devices to check against";
}

// The pointer leads into the current check, so it is good only until that check is deleted. Null
// means there is no current check, which callers have to test for.
CAAPartList* CAssemblyAnalysisDlg::List(int tree)
{
    return m_current ? (tree == 0 ? &m_current->checkees : &m_current->checkers) : nullptr;
}

const CAAPartList* CAssemblyAnalysisDlg::List(int tree) const
{
    return m_current ? (tree == 0 ? &m_current->checkees : &m_current->checkers) : nullptr;
}

// Gives the design's SMD or THD parts in tree order: by device or footprint name if asked for,
// with the part name deciding between equals.
std::vector<const CPartBlock*> CAssemblyAnalysisDlg::Group(bool smd, int sort) const
{
    std::vector<const CPartBlock*> parts;
    for (CPartBlock* p : m_table.GetPartBlocks())
        if (p && IsSmdPart(*p) == smd)
            parts.push_back(p);
    // An empty key serves the sort by reference, where the comparison below skips it and goes
    // straight to the part names.
    const auto key = [sort](const CPartBlock* p) {
        return sort == AA_SORT_DEVICE ? PartDeviceName(*p) : sort == AA_SORT_FOOTPRINT ? PartFootprintName(*p)
                                                                                       : std::string();
    };
    std::stable_sort(parts.begin(), parts.end(), [&](const CPartBlock* a, const CPartBlock* b) {
        if (sort != AA_SORT_REFDES)
            if (const int c = CompareNatural(key(a), key(b)); c != 0)
                return c < 0;
        return CompareNatural(a->GetName(), b->GetName()) < 0;
    });
    return parts;
}

// Builds the root, its SMD and THD groups, optional device or footprint nodes and the part nodes.
// Both groups are present even when one has no parts.
std::vector<tagAATREENODE> CAssemblyAnalysisDlg::Tree(int tree) const
{
    std::vector<tagAATREENODE> roots;
    if (!m_table.ContainsPartBlocks())
        return roots;
    const CAAPartList* list = List(tree);
    const int sort = m_sort[tree & 1];
    tagAATREENODE root = Node(tagAATREENODE::Root, "Devices");
    for (bool smd : {true, false}) {
        tagAATREENODE group = Node(smd ? tagAATREENODE::Smd : tagAATREENODE::Thd, smd ? "SMD" : "THD");
        // Parts go straight into the group when sorted by reference, else into the device or
        // footprint node opened last.
        tagAATREENODE* parent = &group;
        uint32_t lastGroup = 0;
        bool first = true;
        for (const CPartBlock* p : Group(smd, sort)) {
            if (sort != AA_SORT_REFDES) {
                const uint32_t id = sort == AA_SORT_DEVICE ? p->DeviceId : p->FootPrintId;
                // The parts come sorted by name, so a change of number opens a new node: numbers
                // 4, 4, 7 give two nodes. The flag is needed because a first number of 0 would
                // equal the starting value and open none.
                if (first || id != lastGroup) {
                    group.children.push_back(
                        Node(sort == AA_SORT_DEVICE ? tagAATREENODE::Device : tagAATREENODE::FootPrint,
                             sort == AA_SORT_DEVICE ? PartDeviceName(*p) : PartFootprintName(*p)));
                    group.children.back().groupId = id;
                    // Adding a node can move the group's children in memory, so the pointer is
                    // taken again after each addition.
                    parent = &group.children.back();
                    lastGroup = id;
                    first = false;
                }
            }
            tagAATREENODE node = Node(tagAATREENODE::Part, p->GetName());
            node.partId = p->Id;
            node.image = list && list->Contains(p->Id) ? 2 : 1;
            parent->children.push_back(std::move(node));
        }
        root.children.push_back(std::move(group));
    }
    // Has to wait until both groups are complete, as the images are derived from the parts inside
    // them.
    SetGroupImages(root);
    if (!list) {
        // Without a current check every node shows nothing listed.
        std::vector<tagAATREENODE*> stack{&root};
        while (!stack.empty()) {
            tagAATREENODE* n = stack.back();
            stack.pop_back();
            n->image = n->kind == tagAATREENODE::Part ? 1 : 0;
            for (tagAATREENODE& c : n->children)
                stack.push_back(&c);
        }
    }
    roots.push_back(std::move(root));
    return roots;
}

// Removal needs no part in the design, so an id left over from a vanished part can still be taken
// off the list; adding requires that the part exists.
void CAssemblyAnalysisDlg::TogglePart(int tree, int32_t partId)
{
    CAAPartList* list = List(tree);
    if (!list)
        return;
    if (list->Contains(partId))
        list->RemovePartId(partId);
    else if (m_table.FindPartBlock(partId))
        list->AddId(partId);
}

void CAssemblyAnalysisDlg::TreeChoice(int tree, const tagAATREENODE& node, int choice)
{
    // Sorting is dealt with before the part list is fetched because it belongs to the tree and
    // works without a current check.
    if (choice >= AA_SORT_BY_REFDES && choice <= AA_SORT_BY_FOOTPRINT) {
        if (node.kind == tagAATREENODE::Root)
            m_sort[tree & 1] = choice - AA_SORT_BY_REFDES;
        return;
    }
    CAAPartList* list = List(tree);
    if (!list || (choice != AA_CHECK_ALL && choice != AA_UNCHECK_ALL))
        return;
    const bool add = choice == AA_CHECK_ALL;
    // Only the node's kind and number are used, and the parts are looked up in the table, so the
    // node may come from a tree built earlier. A single part is left to TogglePart.
    switch (node.kind) {
    case tagAATREENODE::Root:
        add ? list->AddAllParts(m_table) : list->RemoveAllParts();
        break;
    case tagAATREENODE::Smd:
        add ? list->AddAllSmdParts(m_table) : list->RemoveSmdParts(m_table);
        break;
    case tagAATREENODE::Thd:
        add ? list->AddAllThdParts(m_table) : list->RemoveThdParts(m_table);
        break;
    case tagAATREENODE::Device:
        add ? list->AddDeviceParts(m_table, node.groupId) : list->RemoveDeviceParts(m_table, node.groupId);
        break;
    case tagAATREENODE::FootPrint:
        add ? list->AddFootPrintParts(m_table, node.groupId) : list->RemoveFootPrintParts(m_table, node.groupId);
        break;
    case tagAATREENODE::Part:
        break;
    }
}

std::string CAssemblyAnalysisDlg::MaxErrorsText() const
{
    return NoLimit() ? "None" : std::to_string(m_working.maxErrors);
}

// Accepts exactly "None" for no limit. Otherwise " 25" gives 25, and text without a leading number
// or one too large for an int gives 0.
void CAssemblyAnalysisDlg::SetMaxErrorsText(const std::string& text)
{
    if (text == "None") {
        m_working.maxErrors = kAANoLimit;
        return;
    }
    int v = 0;
    const char* b = text.c_str();
    // std::from_chars does not skip leading blanks and would fail on them.
    while (*b == ' ' || *b == '\t')
        ++b;
    const auto r = std::from_chars(b, text.c_str() + text.size(), v);
    m_working.maxErrors = r.ec == std::errc() ? v : 0;
}

// Lifting the limit discards the number, so switching back gives the default and not the earlier
// value.
void CAssemblyAnalysisDlg::ToggleNoLimit() { m_working.maxErrors = NoLimit() ? kAADefaultMaxErrors : kAANoLimit; }

bool CAssemblyAnalysisDlg::Save(const std::string& path, std::string* error) const
{
    return m_working.SaveCheckFile(m_table, path, error);
}

bool CAssemblyAnalysisDlg::Load(const std::string& path)
{
    const bool ok = m_working.LoadCheckFile(m_table, path);
    if (!m_current)
        m_current = m_working.GetFirstCheck();
    return ok;
}

namespace {
constexpr const char* kPathSection = "Analysis";
constexpr const char* kPathKey = "Assembly Path";

std::string CheckFileFilter() { return BuildFileFilter("Assembly Analysis Check Files", "chk"); }
}  // namespace

bool CAssemblyAnalysisDlg::SaveWithDialog()
{
    std::string folder;
    const std::optional<std::string> path =
        RunFileDialog("Save Assembly Analysis Check File", ProfileGetString(kPathSection, kPathKey, "."),
                      CheckFileFilter(), "", "chk", kFileDialogSave, &folder);
    if (!path)
        return false;
    // The folder is remembered before saving, so the next dialog opens there even if the file
    // could not be written.
    ProfilePutString(kPathSection, kPathKey, folder);
    std::string error;
    if (!Save(*path, &error)) {
        ReportError("The check file " + *path + " was not saved: " + error, -3);
        return false;
    }
    return true;
}

bool CAssemblyAnalysisDlg::LoadWithDialog()
{
    const std::optional<std::string> path =
        RunFileDialog("Load Assembly Analysis Check File", ProfileGetString(kPathSection, kPathKey, "."),
                      CheckFileFilter(), "", "chk", kFileDialogOpen);
    // A cancelled dialog ends here without touching the working copy; a file that does not load
    // gives the same false.
    return path && Load(*path);
}

// Marks the design modified without comparing, so closing the dialog counts as a change even if
// nothing was edited.
void CAssemblyAnalysisDlg::WriteBack()
{
    m_design.Assign(m_working);
    GetDesignEnv().Modified = 1;
}

bool CAssemblyAnalysisDlg::Run()
{
    // Tested before the write-back, so a refused run leaves the design's set-up as it was and the
    // dialog can go on. The analysis itself is not started here; true tells the caller that it
    // may.
    if (!m_working.HasEnabledCheck()) {
        ReportError("At least one check must be selected to run!", -3);
        return false;
    }
    WriteBack();
    return true;
}

// Unlike Run, accepts a set-up without an enabled check.
void CAssemblyAnalysisDlg::Close() { WriteBack(); }
