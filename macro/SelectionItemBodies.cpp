// The selection lines that name one item or a destination: SEQNO n makes the item of that
// sequence number on the selection's layer the one an item pick takes (among the items at the
// picked point, as the item walk numbers them); TOLAYER n (from 1, 0 for none) is the Move
// command's destination layer. VERTEX, and MODE (also OPERATION) outside SELECTGROUP, are accepted
// where the table lets them stand: the select filter has no vertex selection and the editing
// commands no selection operation, and the log says so when a line asks for one.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "model/Browse.h"
#include "model/ItemStore.h"

namespace selectionitem {
namespace {

constexpr int kSelectGroupBlock = 0xB009;
constexpr int kMoveBlock = 0xB065;
constexpr int kHighlightBlock = 0xB011;
constexpr int kOperationId = 0x71DD;

// The blocks whose commands read a selection (the keyword table says which take each line).
constexpr int kSelectionBlocks[] = {0xB009, 0xB00A, 0xB011, 0xB036, 0xB045, 0xB05D, 0xB05F, 0xB061,
                                    0xB063, 0xB064, 0xB065, 0xB067, 0xB068, 0xB069, 0xB06A, 0xB06B,
                                    0xB06C, 0xB06E, 0xB06F, 0xB073, 0xB075, 0xB076, 0xB078, 0xB079};

CSelectFilter& Filter()
{
    return InnermostMacroContext().id == kSelectGroupBlock ? GroupSelectFilter() : CurrentSelectFilter();
}

// "MOVE: Invalid 'SEQNO' value" with the block the line stands in; outside a run nothing stops.
bool BadValue(const tagMACKEYWORD& k)
{
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    MacroError(kMacroSyntax, std::string(opener ? opener->keyword : "SELECT") + ": Invalid '" + k.keyword + "' value");
    return true;
}

// A whole number from 0 up, else -1.
std::int64_t WholeNumber(std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText || !std::isfinite(s.number) || s.number != std::trunc(s.number) || s.number < 0 ||
        s.number > 2147483647.0)
        return -1;
    return static_cast<std::int64_t>(s.number);
}

// The selection's layer: the first the filter names, else the active layer.
int SelectionLayer(const CSelectFilter& f)
{
    for (size_t i = 0; i < f.layers.size(); ++i)
        if (f.layers[i] != 0)
            return static_cast<int>(i);
    return GetDesignEnv().ActiveLayer;
}

bool SeqNo(const tagMACKEYWORD& k, std::string_view args)
{
    const std::int64_t n = WholeNumber(args);
    CSelectFilter& f = Filter();
    const CLayerTable* design = GetLayerTable();
    if (n < 0 || !design)
        return BadValue(k);
    const int layer = SelectionLayer(f);
    const CItemStore* store = design->IsValidLayer(layer, false) ? design->GetLayer(layer)->GetStore() : nullptr;
    CItemSlot* slot = store ? store->SlotAt(n) : nullptr;
    if (!slot || !slot->HasLiveItem())
        return BadValue(k);
    f.reference = CDbSelectedItem();
    f.reference.slot = slot;
    f.mode |= FILTER_MODE_PICK_REFERENCE;
    return true;
}

bool ToLayer(const tagMACKEYWORD& k, std::string_view args)
{
    const std::int64_t n = WholeNumber(args);
    const CLayerTable* design = GetLayerTable();
    if (n < 0 || (n > 0 && (!design || !design->IsValidLayer(static_cast<int>(n - 1), false))))
        return BadValue(k);
    if (InnermostMacroContext().id == kMoveBlock)
        MacroShell().SetMoveDestination(static_cast<int>(n) - 1);
    return true;
}

int& SelectionOperation()
{
    static CSessionValue<int> operation(SessionTier::Commands, "macro.selectionOperation", 0);
    return *operation;
}

// MODE (also OPERATION) n, 0 to 3, outside SELECTGROUP: kept for the recorder, which writes it
// back; the editing commands take what the selection finds whatever it is, and for another value
// than 0 the log says that the line changed nothing.
bool Operation(const tagMACKEYWORD& k, std::string_view args)
{
    const std::int64_t n = WholeNumber(args);
    if (n < 0 || n > 3)
        return BadValue(k);
    SelectionOperation() = static_cast<int>(n);
    if (n != 0)
        AddLogLine(std::string(k.keyword) +
                       ": the editing commands have no selection operation; the line changed nothing.",
                   LOG_WARNING);
    return true;
}

// HILIDCODE highlights what its selection finds on the shown layers: a selection mode means
// nothing to it, and its BY is taken and left unused.
bool IgnoredBy(const tagMACKEYWORD&, std::string_view) { return true; }

// VERTEX no is what the filter does anyway; yes asks for what it cannot do, and the log says so.
bool Vertex(const tagMACKEYWORD&, std::string_view args)
{
    if (FirstMacroSetting(args).truth)
        AddLogLine("VERTEX: the select filter has no vertex selection; the line changed nothing.", LOG_WARNING);
    return true;
}

}  // namespace
}  // namespace selectionitem

void RegisterSelectionItemBodies()
{
    struct tagLINE {
        const char* keyword;
        int id;  // the selection line's object; a block's own line of that name keeps its body
        MacroBody body;
    };
    const tagLINE lines[] = {{"SEQNO", 0x71F3, selectionitem::SeqNo},
                             {"TOLAYER", 0x71F0, selectionitem::ToLayer},
                             {"VERTEX", 0x71E7, selectionitem::Vertex},
                             {"MODE", selectionitem::kOperationId, selectionitem::Operation},
                             {"OPERATION", selectionitem::kOperationId, selectionitem::Operation}};
    for (const int block : selectionitem::kSelectionBlocks) {
        for (const tagLINE& l : lines) {
            // SELECTGROUP's MODE is its own command's.
            if (block == selectionitem::kSelectGroupBlock && l.id == selectionitem::kOperationId)
                continue;
            const tagMACKEYWORD* k = FindMacroKeyword(l.keyword, block, 1);
            if (k && k->id == l.id)
                AddBlockBody(block, l.keyword, l.body);
        }
    }
    AddBlockBody(selectionitem::kHighlightBlock, "BY", selectionitem::IgnoredBy);
}

int MacroSelectionOperation() { return selectionitem::SelectionOperation(); }
