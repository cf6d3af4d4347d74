// The Parts branch's grouping: a chain of group headers (side, association, population, paste
// shapes) nested as the options ask, each counting the parts sorted into its groups; the filter a
// group's item puts on the parts below it; and the rotation entries of a part's menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "navigator/TreeItemEventHandler.h"

class CPartBlock;

// Where a part stands for the headers: its side, association, population and footprint paste
// state (0 none, 1 some, 2 all pins; -1 without footprint).
struct tagPARTGROUPKEY {
    bool top = true;
    bool associated = true;
    bool populated = true;
    int paste = -1;
};
tagPARTGROUPKEY PartGroupKey(const CPartBlock& part);

class CGroupHdrBase {
public:
    CGroupHdrBase(const char* first, const char* second) : m_labels{first, second, nullptr} {}
    virtual ~CGroupHdrBase();
    CGroupHdrBase(const CGroupHdrBase&) = delete;
    CGroupHdrBase& operator=(const CGroupHdrBase&) = delete;

    // A header of the same class and labels without sub-headers, items or counts.
    virtual std::unique_ptr<CGroupHdrBase> Clone() const = 0;
    // The group items at the end of the parent, then the sub-headers' under them; the last item.
    virtual TreeItem InsertItems(INavTree& tree, TreeItem parent, int image);
    // "%s (%d)" with each label and count, then the sub-headers'.
    virtual void UpdateLabels(INavTree& tree);
    // Counts the part into its group; that group's item, or the sub-header's answer.
    virtual TreeItem FindGroupItem(const tagPARTGROUPKEY& part);

    // Attaches two clones of the prototype under every leaf of the chain.
    void AttachUnderLeaves(const CGroupHdrBase& prototype);
    int Count(int group) const { return m_counts[group]; }
    TreeItem Item(int group) const { return m_items[group]; }
    CGroupHdrBase* Sub(int group) const { return m_sub[group].get(); }

protected:
    // 0 first, 1 second, 2 the third group of the paste header.
    virtual int GroupOf(const tagPARTGROUPKEY& part) const = 0;
    virtual int GroupCount() const { return 2; }

    const char* m_labels[3];
    std::unique_ptr<CGroupHdrBase> m_sub[2];
    TreeItem m_items[3] = {};
    int m_counts[3] = {};
};

// The chain for the options, in the order side, association, population, paste; null when none is on.
std::unique_ptr<CGroupHdrBase> BuildPartGroupHeaders(bool side, bool associated, bool populated, bool paste);

// The filter bits of the parts below a group item (0x7333 when no group header is above it).
enum : uint32_t {
    kPgfTop = 0x1,
    kPgfBottom = 0x2,
    kPgfAssociated = 0x10,
    kPgfUnassociated = 0x20,
    kPgfPopulated = 0x100,
    kPgfUnpopulated = 0x200,
    kPgfAllPaste = 0x1000,
    kPgfSomePaste = 0x2000,
    kPgfNoPaste = 0x4000,
    kPgfAll = 0x7333,
};
uint32_t PartGroupFilter(const INavTree& tree, TreeItem item);
bool PartPassesGroupFilter(uint32_t filter, const tagPARTGROUPKEY& part);

// One entry of a part's "Rotate" submenu: a turn by quarter turns (0 the current rotation).
struct tagROTATIONENTRY {
    int quarterTurns = 0;
    int angle = 0;  // thousandths of a degree, 0..359999
    std::string label;  // "%.1f" degrees
};
// Entries for a footprint of that symmetry (90000 or 180000; none for any other), smallest angle
// first.
std::vector<tagROTATIONENTRY> PartRotationEntries(int angle, int symmetry);
