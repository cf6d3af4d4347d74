/*
 * Sorts parts into nested group headers of a tree and turns a chosen header back into a filter.
 * BuildPartGroupHeaders chains the requested criteria, cloning each later one under every leaf of
 * the earlier ones. InsertItems must then create the tree items before FindGroupItem can return a
 * part's innermost one; FindGroupItem also counts the part, so UpdateLabels comes last to write
 * the totals. PartGroupFilter works back from the label texts alone, and PartPassesGroupFilter
 * tests a part's key against its result.
 */
#include "navigator/PartGroups.h"

#include <algorithm>
#include <cstdio>

#include "layers/PartCatalog.h"
#include "model/PartBlock.h"

namespace {

class CGroupHdrSide final : public CGroupHdrBase {
public:
    CGroupHdrSide() : CGroupHdrBase("Top", "Bottom") {}
    // A clone is a new header: items, counts and sub-headers are not carried over.
    std::unique_ptr<CGroupHdrBase> Clone() const override { return std::make_unique<CGroupHdrSide>(); }

protected:
    int GroupOf(const tagPARTGROUPKEY& p) const override { return p.top ? 0 : 1; }
};

class CGroupHdrAssociated final : public CGroupHdrBase {
public:
    CGroupHdrAssociated() : CGroupHdrBase("Associated", "Unassociated") {}
    std::unique_ptr<CGroupHdrBase> Clone() const override { return std::make_unique<CGroupHdrAssociated>(); }

protected:
    int GroupOf(const tagPARTGROUPKEY& p) const override { return p.associated ? 0 : 1; }
};

class CGroupHdrPopulate final : public CGroupHdrBase {
public:
    CGroupHdrPopulate() : CGroupHdrBase("Populated", "UnPopulated") {}
    std::unique_ptr<CGroupHdrBase> Clone() const override { return std::make_unique<CGroupHdrPopulate>(); }

protected:
    int GroupOf(const tagPARTGROUPKEY& p) const override { return p.populated ? 0 : 1; }
};

// Three groups, inserted All, Some, No; never with sub-headers (it comes last).
class CGroupHdrPaste final : public CGroupHdrBase {
public:
    CGroupHdrPaste() : CGroupHdrBase("All pins have paste shapes", "No pins have paste shapes")
    {
        // The base takes labels 0 (All) and 1 (No), so Some becomes group 2, although it is shown
        // between them.
        m_labels[2] = "Some pins have paste shapes";
    }
    std::unique_ptr<CGroupHdrBase> Clone() const override { return std::make_unique<CGroupHdrPaste>(); }
    TreeItem InsertItems(INavTree& tree, TreeItem parent, int image) override
    {
        for (int g : {0, 2, 1}) {
            m_items[g] = tree.InsertItem(parent, m_labels[g], nullptr);
            tree.SetImageOf(m_items[g], image);
        }
        // Group 1 was inserted last, and the last item is what InsertItems returns.
        return m_items[1];
    }

protected:
    // Key 2 (all) goes to group 0, key 1 (some) to group 2, and anything else, negative values
    // included, to group 1.
    int GroupOf(const tagPARTGROUPKEY& p) const override { return p.paste == 2 ? 0 : p.paste == 1 ? 2 : 1; }
    int GroupCount() const override { return 3; }
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

tagPARTGROUPKEY PartGroupKey(const CPartBlock& part)
{
    tagPARTGROUPKEY key;
    key.top = part.Top;
    key.associated = !part.Unassociated;
    key.populated = part.Populate;
    std::string footprint;
    if (PartCatalog().GetFootprint(part, footprint)) {
        const int coverage = PartCatalog().GetStencilCoverage(part);
        // Negative coverage means all pins, zero none and a positive value some: coverage 3 gives
        // key 1, which CGroupHdrPaste puts in group 2. Without a footprint the key keeps its
        // default.
        key.paste = coverage < 0 ? 2 : coverage == 0 ? 0 : 1;
    }
    return key;
}

CGroupHdrBase::~CGroupHdrBase() = default;

TreeItem CGroupHdrBase::InsertItems(INavTree& tree, TreeItem parent, int image)
{
    TreeItem last = nullptr;
    for (int g = 0; g < 2; ++g) {
        m_items[g] = tree.InsertItem(parent, m_labels[g], nullptr);
        tree.SetImageOf(m_items[g], image);
        last = m_items[g];
    }
    // Both groups get sub-headers or neither does. The result is then the last item at the deepest
    // level: with side and populated, the "UnPopulated" item under "Bottom".
    if (m_sub[0] && m_sub[1]) {
        m_sub[0]->InsertItems(tree, m_items[0], image);
        last = m_sub[1]->InsertItems(tree, m_items[1], image);
    }
    return last;
}

void CGroupHdrBase::UpdateLabels(INavTree& tree)
{
    for (int g = 0; g < GroupCount(); ++g) {
        if (!m_items[g])
            continue;
        char text[160];
        // The text is built from the fixed label each time, so repeated calls replace the count
        // and do not append another. The label stays at the front, where PartGroupFilter looks for
        // it.
        std::snprintf(text, sizeof text, "%s (%d)", m_labels[g], m_counts[g]);
        tree.SetTextOf(m_items[g], text);
    }
    for (auto& sub : m_sub)
        if (sub)
            sub->UpdateLabels(tree);
}

TreeItem CGroupHdrBase::FindGroupItem(const tagPARTGROUPKEY& part)
{
    const int g = GroupOf(part);
    // The count rises at each level on the way down, so an unpopulated top part counts in "Top"
    // and in the "UnPopulated" below it. A second call for the same part counts it again.
    ++m_counts[g];
    // There are just two sub-header slots, so group 2 of the paste header must not index them.
    if (g < 2 && m_sub[g])
        return m_sub[g]->FindGroupItem(part);
    return m_items[g];
}

// Recurses to the headers without sub-headers and gives both their groups a separate clone,
// because counts and items differ per branch. Side, associated and populated together make 1 + 2 +
// 4 = 7 headers.
void CGroupHdrBase::AttachUnderLeaves(const CGroupHdrBase& prototype)
{
    if (m_sub[0] && m_sub[1]) {
        m_sub[0]->AttachUnderLeaves(prototype);
        m_sub[1]->AttachUnderLeaves(prototype);
        return;
    }
    m_sub[0] = prototype.Clone();
    m_sub[1] = prototype.Clone();
}

// The order of the calls below is the nesting order, outermost first. Paste has to stay last, as
// its third group has no slot for a sub-header. With no criterion chosen the result is null.
std::unique_ptr<CGroupHdrBase> BuildPartGroupHeaders(bool side, bool associated, bool populated, bool paste)
{
    std::unique_ptr<CGroupHdrBase> chain;
    const auto add = [&chain](std::unique_ptr<CGroupHdrBase> header) {
        if (!chain)
            chain = std::move(header);
        else
            chain->AttachUnderLeaves(*header);
    };
    if (side)
        add(std::make_unique<CGroupHdrSide>());
    if (associated)
        add(std::make_unique<CGroupHdrAssociated>());
    if (populated)
        add(std::make_unique<CGroupHdrPopulate>());
    if (paste)
        add(std::make_unique<CGroupHdrPaste>());
    return chain;
}

// Starts with everything allowed and lets each header from the item up to the top level take away
// what it excludes. "UnPopulated (3)" below "Top (12)" removes the populated and bottom bits.
// Prefixes are compared because of the counts in the labels; a label that matches none changes
// nothing, and a null item yields kPgfAll.
uint32_t PartGroupFilter(const INavTree& tree, TreeItem item)
{
    uint32_t set = kPgfAll;
    // A paste label clears these three bits and keeps its own, without touching the side,
    // association or populate bits.
    constexpr uint32_t kPasteBits = kPgfAllPaste | kPgfSomePaste | kPgfNoPaste;
    for (TreeItem at = item; at; at = tree.ParentOf(at)) {
        const std::string label = tree.TextOf(at);
        // The paste labels first: "No pins..." is not "Top" or "Bottom".
        if (StartsWith(label, "All pins have paste shapes"))
            set &= ~kPasteBits | kPgfAllPaste;
        else if (StartsWith(label, "No pins have paste shapes"))
            set &= ~kPasteBits | kPgfNoPaste;
        else if (StartsWith(label, "Some pins have paste shapes"))
            set &= ~kPasteBits | kPgfSomePaste;
        else if (StartsWith(label, "Top"))
            set &= ~kPgfBottom;
        else if (StartsWith(label, "Bottom"))
            set &= ~kPgfTop;
        else if (StartsWith(label, "Associated"))
            set &= ~kPgfUnassociated;
        else if (StartsWith(label, "Unassociated"))
            set &= ~kPgfAssociated;
        else if (StartsWith(label, "Populated"))
            set &= ~kPgfUnpopulated;
        else if (StartsWith(label, "UnPopulated"))
            set &= ~kPgfPopulated;
    }
    return set;
}

bool PartPassesGroupFilter(uint32_t filter, const tagPARTGROUPKEY& part)
{
    // This comes before the paste test, so a part with a negative paste key passes the full filter
    // and no narrower one.
    if (filter == kPgfAll)
        return true;
    if (part.paste < 0)
        return false;
    const uint32_t side = part.top ? kPgfTop : kPgfBottom;
    const uint32_t assoc = part.associated ? kPgfAssociated : kPgfUnassociated;
    const uint32_t pop = part.populated ? kPgfPopulated : kPgfUnpopulated;
    const uint32_t paste = part.paste == 2 ? kPgfAllPaste : part.paste == 1 ? kPgfSomePaste : kPgfNoPaste;
    return (filter & side) && (filter & assoc) && (filter & pop) && (filter & paste);
}

// Angles are in thousandths of a degree. A symmetry of 90000 gives four entries, 180000 gives two
// (0 and 2 quarter turns), and any other value gives none.
std::vector<tagROTATIONENTRY> PartRotationEntries(int angle, int symmetry)
{
    std::vector<tagROTATIONENTRY> entries;
    if (symmetry != 90000 && symmetry != 180000)
        return entries;
    // The second modulo handles negative angles: -90000 becomes 270000. The wide type keeps the
    // added turns from overflowing an int.
    const auto normal = [](long long a) { return static_cast<int>(((a % 360000) + 360000) % 360000); };
    for (int i = 0; i < 4; i += symmetry == 90000 ? 1 : 2) {
        tagROTATIONENTRY e;
        e.quarterTurns = i;
        e.angle = normal(static_cast<long long>(angle) + 90000LL * i);
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", e.angle / 1000.0);
        e.label = text;
        entries.push_back(e);
    }
    // Sorting separates position from turns, which is why each entry carries its own quarterTurns.
    // Angle 270000 with symmetry 90000 lists 0.0, 90.0, 180.0, 270.0 with turns 1, 2, 3, 0.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const tagROTATIONENTRY& a, const tagROTATIONENTRY& b) { return a.angle < b.angle; });
    return entries;
}
