/*
 * Turns a board design into a FATF text and writes it to disk. ExportFatfFile makes one
 * CFatfExporter, whose Prepare gathers the parts and gives pads and drills their pad stack
 * numbers, and whose Write then appends the sections to one string. Sections hand numbers on
 * through members: parts, nets, symbols and layers are numbered when their own section is written
 * and looked up by later ones, so the order of calls and sections matters. The file is opened once
 * the whole text exists. CFatfFormatWriter lets the general export interface reach the same path.
 */
#include "io/fatf/FatfExport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/FiducialList.h"
#include "assembly/parts/PartRecord.h"
#include "core/Quoting.h"
#include "core/Session.h"
#include "core/TPoly.h"
#include "fab/ItemPolys.h"
#include "fab/PolyListItems.h"
#include "geom/Polygon.h"
#include "io/fatf/FatfRecords.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/GerberItems.h"
#include "model/NcItem.h"
#include "model/PolyItem.h"
#include "model/Text.h"
#include "model/TextItem.h"
#include "netshared/NetList.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr int kPadReach = 634;  // a drill's pad lies at most this far from it
constexpr int kTestPointReach = 635;  // a test point's mask opening or drill lies closer than this
// Cells must be at least as wide as the longest reach, 635: a search then finds its candidates in
// the point's own cell and the eight around it. A longer reach may need a larger cell.
constexpr int kGridCell = 1270;

bool MacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// Fixed-size formatting of one record piece.
template <typename... Args>
std::string Fmt(const char* format, Args... args)
{
    // snprintf cuts a piece at 511 characters without notice, so long lists are built by appending
    // pieces to a string. The arguments go through C varargs: a std::string must be passed as its
    // c_str().
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The differences are taken in 64 bits because the square soon passes an int: 50000 apart on one
// axis already gives 2500000000. Callers compare with a squared reach and need no root.
long long Dist2(const TPt<int>& a, const TPt<int>& b)
{
    const long long dx = static_cast<long long>(a.x) - b.x;
    const long long dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain cast would
// cut both towards zero.
int FatfRound(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

int FlashDCode(const CDbItem& item) { return item.GetDCodeValue(); }

bool BelongsToPart(const CDbItem& item) { return ItemPartMark(item) >= 0; }

// An item that is not a CDbNC, or has a plating other than 2, gives false and is handled as a
// plated drill by the pad stack code.
bool IsMechanical(const CDbItem& item)
{
    const auto* nc = dynamic_cast<const CDbNC*>(&item);
    return nc && nc->GetPlating() == 2;
}

// Calls f for the live items in slot order. The slot count is read once at the start, and f cannot
// end the loop: callers that want to stop keep a flag and return at once from the remaining calls.
template <typename F>
void ForEachItem(const CLayer& layer, F&& f)
{
    if (!layer.HasStorage())
        return;
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k)
        if (CDbItem* item = LiveLayerItem(layer, k))
            f(*item);
}

}  // namespace

// Gives a reference into the session value, so that AskPadStackError can both read it and store
// the check box in it. It starts false, which means that the question is asked.
bool& FatfDrillQuestionQuiet()
{
    static CSessionValue<bool> v(SessionTier::Domain, "export.fatfDrillQuestionQuiet", false);
    return *v;
}

bool& FatfThruPartQuestionQuiet()
{
    static CSessionValue<bool> v(SessionTier::Domain, "export.fatfThruPartQuestionQuiet", false);
    return *v;
}

// The letter follows from how many sides have a D-code, a negative one standing for none: (-1,-1)
// is N, (12,-1) is B and (12,15) is P. WritePadStacks writes the same letters from tests of its
// own, so the two must agree.
char FatfPadStackKind(const tagFATFPADSTACK& s)
{
    if (s.top < 0 && s.bottom < 0)
        return 'N';
    if (s.top < 0 || s.bottom < 0)
        return 'B';
    return 'P';
}

// The non-clear flashes of one layer in cells, in layer order, for the searches around a point.
struct CFatfExporter::FlashGrid {
    // An entry pairs the item's place in the layer with the item, since cells are not visited in
    // layer order. The pointers belong to the layer, so its items must stay in place while the
    // grid is used.
    std::unordered_map<long long, std::vector<std::pair<int, CDbItem*>>> cells;
    // The two cell numbers fill separate halves of the key. The cast to uint32_t keeps a negative
    // cy from spreading its sign bits over cx.
    static long long Key(int cx, int cy) { return (static_cast<long long>(cx) << 32) ^ static_cast<uint32_t>(cy); }
    // floor rather than integer division keeps the cells equally wide across zero: -1 falls in
    // cell -1 and 0 in cell 0, while -1 / 1270 would give 0 and join two cells.
    static int Cell(int v) { return static_cast<int>(std::floor(static_cast<double>(v) / kGridCell)); }
    // The first flash in layer order whose squared distance from p is below limit2.
    CDbItem* FirstWithin(const TPt<int>& p, long long limit2) const
    {
        const int cx = Cell(p.x), cy = Cell(p.y);
        int best = -1;
        CDbItem* found = nullptr;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                auto it = cells.find(Key(cx + dx, cy + dy));
                if (it == cells.end())
                    continue;
                // All nine cells are looked through even after a hit, because a later cell may
                // hold an item that comes earlier in the layer. Testing the order first saves the
                // distance for items that could not win.
                for (const auto& [order, item] : it->second)
                    if ((best < 0 || order < best) && Dist2(item->GetLocation(), p) < limit2) {
                        best = order;
                        found = item;
                    }
            }
        return found;
    }
};

CFatfExporter::CFatfExporter(const CLayerTable& design, tagFATFOPTIONS options, bool shiftHeld)
    : m_design(design), m_apertures(design.GetApertureList()), m_options(std::move(options)), m_shiftHeld(shiftHeld)
{
    // Read from m_options, as the parameter was moved from in the initializer list. Units applies
    // this scale to lengths and positions.
    m_scale = FatfUnitScale(m_options.units);
}

// The text must be complete before this runs, since WritePadSymbols reads the shapes of these
// D-codes from the list.
CFatfExporter::~CFatfExporter()
{
    // The rotated pads' D-codes were for this export only.
    if (m_apertures)
        for (int d : m_created)
            m_apertures->DeleteDCode(d, false);
}

// The log gets the text in any case. The message box is left out while a macro runs, so that an
// unattended run does not wait for somebody to close it.
void CFatfExporter::Warn(const std::string& text)
{
    AddLogLine(text, 1);
    if (!MacroRunning())
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

int CFatfExporter::Units(long long v) const { return FatfFileUnits(v, m_scale); }

// Decides which layers get a number in LAYER_NAMES, and so appear in LAYERS, and whose D-codes
// WritePadSymbols counts as used. After the listed types, a type outside LT_TOP to LT_EXTERNAL_NET
// is refused as well, so the test relies on the order of that enumeration.
bool CFatfExporter::IsExportedLayer(const CLayer* layer) const
{
    if (!layer || layer->IsEmpty(true))
        return false;
    switch (layer->Type) {
    case LT_COMPOSITE:
    case LT_INSULATOR:
    case LT_PASSIVE_SUB:
    case LT_PASSIVE_ADD:
    case LT_VSCORE:
    case LT_UNDEFINED:
        return false;
    default:
        return layer->Type >= LT_TOP && layer->Type <= LT_EXTERNAL_NET;
    }
}

// Pad stack numbers start at 1, so 0 can mean that the item has none yet.
int CFatfExporter::ItemPadStack(const CDbItem* item) const
{
    auto it = m_itemStacks.find(item);
    return it == m_itemStacks.end() ? 0 : it->second;
}

// Built on the first request for a layer and kept as long as the exporter. Items added to the
// layer afterwards are not in it.
const CFatfExporter::FlashGrid& CFatfExporter::Grid(CLayer* layer)
{
    auto& slot = m_grids[layer];
    if (!slot) {
        slot = std::make_unique<FlashGrid>();
        int order = 0;
        ForEachItem(*layer, [&](CDbItem& item) {
            // Counted for the items left out below as well, so that the number is the item's place
            // in the layer.
            ++order;
            if (item.GetType() != ITEM_FLASH || item.IsClear())
                return;
            const TPt<int> p = item.GetLocation();
            slot->cells[FlashGrid::Key(FlashGrid::Cell(p.x), FlashGrid::Cell(p.y))].emplace_back(order, &item);
        });
    }
    return *slot;
}

// --- preparation

int CFatfExporter::FindOrAddPadStack(int top, int bottom, int drill, bool add)
{
    // Items with the same drill and D-codes share one stack. The sides are not interchangeable:
    // top 10 with bottom 11 and top 11 with bottom 10 are two stacks.
    const auto key = std::make_tuple(drill, top, bottom);
    auto it = m_stackIndex.find(key);
    if (it != m_stackIndex.end())
        return it->second;
    if (!add)
        return -1;
    tagFATFPADSTACK s;
    // The number is the position plus one: stack 1 lies at m_stacks[0]. WritePads goes back from
    // number to entry by subtracting one, so stacks may not be removed or reordered.
    s.number = static_cast<int>(m_stacks.size()) + 1;
    s.top = top;
    s.bottom = bottom;
    s.drill = drill;
    m_stacks.push_back(s);
    m_stackIndex.emplace(key, s.number);
    return s.number;
}

// Replaces dcode by one whose aperture is turned by angle, in thousandths of a degree. True with
// dcode unchanged means that nothing had to be done: no pad (-1), no aperture, or a shape that the
// turn leaves the same. False means that no D-code was free or the new one could not be set.
bool CFatfExporter::RotatePadAperture(int& dcode, int angle)
{
    if (dcode == -1 || !m_apertures)
        return true;
    CAperture* ap = m_apertures->GetAt(dcode);
    if (!ap || !ap->RotationChangesShape(angle))
        return true;
    std::unique_ptr<CAperture> copy(ap->Clone());
    copy->SetRotation(ap->GetRotation() + angle);
    copy->Normalize();
    const int found = m_apertures->FindOrAddAperture(*copy, false);
    // A D-code found here is used as it is and not noted in m_created, so the destructor leaves it
    // in the design.
    if (found >= kFirstUserDCode && found <= kLastUserDCode) {
        dcode = found;
        return true;
    }
    const int d = m_apertures->GetFreeDCode();
    if (d < kFirstUserDCode || d > kLastUserDCode)
        return false;
    if (!m_apertures->SetAperture(d, copy.get()))
        return false;
    // After a successful SetAperture the list owns the copy, so the unique_ptr must let go of it.
    // On the failing return above it still owns the copy and deletes it.
    copy.release();
    m_created.push_back(d);
    dcode = d;
    return true;
}

bool CFatfExporter::CollectParts()
{
    m_parts = m_design.GetPartBlocks();
    if (m_parts.empty()) {
        Warn("FATF Export - no parts to export!");
        return false;
    }
    return true;
}

// Must succeed before Write is called: the sections read the parts, the outer layers and the pad
// stacks gathered here.
bool CFatfExporter::Prepare()
{
    if (!CollectParts())
        return false;
    return GeneratePadStacks();
}

// True means carry on. With the quiet flag set no question is shown and the answer is yes, unless
// Shift was held, which brings the question back with its box ticked.
bool CFatfExporter::AskPadStackError(const std::string& text, bool& state)
{
    if (state && !m_shiftHeld)
        return true;
    MessageRequest request;
    request.caption = "FATF Export - Pad Stack Generation Error";
    request.text = text;
    request.buttons = MsgButtons::Custom;
    request.customButtons = {"OK", "Cancel"};
    request.icon = MsgIcon::Warning;
    request.showCheckBox = true;
    request.checkState = state;
    const MessageReply reply = ShowMessage(request);
    // Stored before the answer is looked at, so the box counts even when the export is cancelled.
    state = reply.checkState;
    return reply.answer == IdYes;
}

// Gives one drill its stack from the first pad in layer order near it on either side. A null layer
// means that the side is not wanted, so it is neither searched nor asked about; mechanical drills
// pass two nulls and get a stack without pads. False means that the user chose to stop.
bool CFatfExporter::DrillPadStack(CDbItem& drill, CLayer* top, CLayer* bottom)
{
    // Drills of through-hole parts may have been numbered by ThruHolePartPadStacks and keep that
    // stack. BlindPadStacks erases the numbers first where it wants them made again.
    if (ItemPadStack(&drill) != 0)
        return true;
    const TPt<int> at = drill.GetLocation();
    // FirstWithin tests with less than, so 1 is added to let a pad at exactly 634 pass: 634
    // squared is 401956, below the limit of 403225. A pad 635 away fails.
    const long long reach2 = static_cast<long long>(kPadReach + 1) * (kPadReach + 1);
    CDbItem* topPad = top ? Grid(top).FirstWithin(at, reach2) : nullptr;
    CDbItem* bottomPad = bottom ? Grid(bottom).FirstWithin(at, reach2) : nullptr;
    const bool topMissing = top && !topPad;
    const bool bottomMissing = bottom && !bottomPad;
    if (topMissing || bottomMissing) {
        const char* form = nullptr;
        if (topMissing && bottomMissing)
            form = "A plated thru drill was found at (%s,%s)\nwith no pads on the top or bottom layer.\n\nIgnore drill?";
        else if (topMissing)
            form = bottom ? "A plated thru drill was found at (%s,%s)\nwith no pad on the top layer.\n\nIgnore drill?"
                          : "A plated blind drill was found at (%s,%s)\nwith no pad on the top layer.\n\nIgnore drill?";
        else
            form = top ? "A plated thru drill was found at (%s,%s)\nwith no pad on the bottom layer.\n\nIgnore drill?"
                       : "A plated blind drill was found at (%s,%s)\nwith no pad on the bottom layer.\n\nIgnore drill?";
        const std::string x = FormatCoord(at.x), y = FormatCoord(at.y);
        if (!AskPadStackError(Fmt(form, x.c_str(), y.c_str()), FatfDrillQuestionQuiet()))
            return false;
    }
    // A side without a pad, whether missing or not wanted, enters the stack as -1.
    const int n = FindOrAddPadStack(topPad ? FlashDCode(*topPad) : -1, bottomPad ? FlashDCode(*bottomPad) : -1,
                                    drill.GetWidth());
    // The pads take the drill's number too, which keeps the last passes of GeneratePadStacks from
    // giving them a second stack without a drill.
    m_itemStacks[&drill] = n;
    if (topPad)
        m_itemStacks[topPad] = n;
    if (bottomPad)
        m_itemStacks[bottomPad] = n;
    return true;
}

// Works out the stacks once per footprint, on one reference part, then copies the numbers by pin
// index to the parts with that footprint. Without a footprint library nothing is done, and the
// drills are left to the later passes.
void CFatfExporter::ThruHolePartPadStacks()
{
    const CFootPrintLibrary* library = FindFootPrintLibrary(m_design);
    if (!library)
        return;
    // Grouping first means that the parts are walked once and not again for each footprint.
    std::unordered_map<const CFootPrint*, std::vector<CPartBlock*>> byFootprint;
    for (CPartBlock* part : m_parts)
        if (const CFootPrint* fp = PartFootprint(*part))
            byFootprint[fp].push_back(part);
    for (const auto& owned : library->footprints) {
        const CFootPrint* fp = owned.get();
        if (!fp || FootprintMountClass(*fp) == 0)
            continue;
        auto found = byFootprint.find(fp);
        if (found == byFootprint.end())
            continue;
        CPartBlock* reference = nullptr;
        // The part with the smallest absolute angle becomes the reference, the first one on a tie.
        // The start value is a full turn, so a part at 360000 or more is never chosen.
        int best = 360000;
        for (CPartBlock* part : found->second) {
            const int rotation = std::abs(part->GetAngle());
            if (rotation < best) {
                best = rotation;
                reference = part;
            }
        }
        if (!reference)
            continue;
        // Surface pins of a through-hole footprint get no pad stack of their own.
        std::vector<int>& stacks = m_pinStacks[fp];
        // 0 means no stack for this pin. The list is as long as the footprint's pins, while a part
        // reports its own pin count, so the loops below test the index against both.
        stacks.assign(fp->pins.size(), 0);
        for (int i = 0, n = PartPinCount(*reference); i < n && i < static_cast<int>(fp->pins.size()); ++i) {
            if (fp->pins[static_cast<size_t>(i)].mountType == PIN_MOUNT_SURFACE)
                continue;
            CDbItem* pad = PartPinItem(*reference, i);
            const char* pinName = PartPinName(*reference, i);
            if (!pad) {
                AddLogLine(Fmt("FATF Export Error - THD Part %s Pin %s without pad!", reference->RefDes.c_str(),
                               pinName ? pinName : ""),
                           1);
                // A failed pin does not end the work: the errors are logged pin by pin, and
                // GeneratePadStacks asks one question about them afterwards.
                m_pinError = true;
                continue;
            }
            int number = ItemPadStack(pad);
            if (number == 0) {
                if (CDbItem* drill = PartPinDrill(*reference, i)) {
                    CDbItem* opposite = PartPinPad(*reference, i, false);
                    int padCode = FlashDCode(*pad);
                    int oppositeCode = opposite ? FlashDCode(*opposite) : -1;
                    // The codes are turned by -best, so a reference at 90000 gives stacks for the
                    // pads as they lie at angle 0. A missing opposite pad stays -1, which
                    // RotatePadAperture accepts.
                    if (RotatePadAperture(padCode, -best) && RotatePadAperture(oppositeCode, -best))
                        number = FindOrAddPadStack(padCode, oppositeCode, drill->GetWidth());
                    else
                        number = -1;
                }
            }
            if (number == -1) {
                AddLogLine(Fmt("FATF Export Error - THD Part %s Pin %s unable to generate padstack.",
                               reference->RefDes.c_str(), pinName ? pinName : ""),
                           1);
                m_pinError = true;
            } else {
                stacks[static_cast<size_t>(i)] = number;
            }
        }
        for (CPartBlock* part : found->second)
            for (int i = 0, n = PartPinCount(*part); i < n; ++i) {
                CDbItem* pad = PartPinItem(*part, i);
                if (!pad)
                    continue;
                const int number = i < static_cast<int>(stacks.size()) ? stacks[static_cast<size_t>(i)] : -1;
                if (number <= 0)
                    continue;
                // Overwrites a number the pad may have had. The drill and the opposite pad get it
                // as well, so the later passes find them numbered and leave them.
                m_itemStacks[pad] = number;
                if (CDbItem* drill = PartPinDrill(*part, i)) {
                    m_itemStacks[drill] = number;
                    if (CDbItem* opposite = PartPinPad(*part, i, false))
                        m_itemStacks[opposite] = number;
                }
            }
    }
}

// The order matters. Through-hole parts come first, so that their drills take the footprint's
// stack; the drill layer is next, then the blind sets. The free flashes come last and take a stack
// with drill 0 if no drill has claimed them.
bool CFatfExporter::GeneratePadStacks()
{
    m_top = m_design.GetTopLayer();
    m_bottom = m_design.GetBottomLayer();
    bool topParts = false, bottomParts = false, thruParts = false;
    // One pass finds which sides and hole kinds are in use for the checks below: a missing outer
    // layer is an error just when parts sit on it.
    for (CPartBlock* part : m_parts) {
        (part->Top ? topParts : bottomParts) = true;
        if (const CFootPrint* fp = PartFootprint(*part))
            thruParts = thruParts || FootprintMountClass(*fp) != 0;
    }
    if (!m_top && topParts) {
        Warn("FATF Export Failed - parts on top layer but no top layer!");
        return false;
    }
    if (!m_bottom && bottomParts) {
        Warn("FATF Export Failed - parts on bottom layer but no bottom layer!");
        return false;
    }
    CLayer* drill = m_options.drillLayer >= 0 && m_options.drillLayer < m_design.GetCount()
                        ? m_design.GetLayer(m_options.drillLayer)
                        : nullptr;
    // A layer index that does not lead to an NC layer counts as no drill layer. That stops the
    // export when there are through-hole parts; otherwise the drill step is passed over.
    m_drill = drill && drill->Type == LT_NC ? drill : nullptr;
    if (!m_drill && thruParts) {
        Warn("FATF Export Failed - thru hole parts but no drill layer!");
        return false;
    }
    m_pinError = false;
    ThruHolePartPadStacks();
    if (m_pinError &&
        !AskPadStackError("Errors occurred while genertating thru hole part padstacks, continue export?",
                          FatfThruPartQuestionQuiet()))
        return false;
    if (m_drill) {
        // ForEachItem runs to the end, so after a failure ok turns the remaining calls into no-ops
        // and one message is shown.
        bool ok = true;
        ForEachItem(*m_drill, [&](CDbItem& item) {
            if (!ok || item.GetType() != ITEM_DRILL)
                return;
            if (IsMechanical(item)) {
                if (!DrillPadStack(item, nullptr, nullptr)) {
                    Warn("FATF Export Failed - mechanical pad stack generation failed!");
                    ok = false;
                }
            } else if (!DrillPadStack(item, m_top, m_bottom)) {
                Warn("FATF Export Failed - thru pad stack generation failed!");
                ok = false;
            }
        });
        if (!ok)
            return false;
    }
    if (!BlindPadStacks())
        return false;
    if (m_top)
        ForEachItem(*m_top, [&](CDbItem& item) {
            if (item.GetType() == ITEM_FLASH && !BelongsToPart(item) && ItemPadStack(&item) == 0)
                m_itemStacks[&item] = FindOrAddPadStack(FlashDCode(item), -1, 0);
        });
    if (m_bottom)
        ForEachItem(*m_bottom, [&](CDbItem& item) {
            if (item.GetType() == ITEM_FLASH && !BelongsToPart(item) && ItemPadStack(&item) == 0)
                m_itemStacks[&item] = FindOrAddPadStack(-1, FlashDCode(item), 0);
        });
    return true;
}

// Handles the drill layer sets that reach just one outer side. The plated drills of such a set get
// a stack with that side's pad and -1 for the other.
bool CFatfExporter::BlindPadStacks()
{
    CLayerSetList* sets = m_design.GetLayerSets();
    if (!sets)
        return true;
    // Set members are compared as layer indexes, so the positions of the outer layers are looked
    // up first. -1 stays for a missing layer and makes its membership test below false.
    int topIndex = -1, bottomIndex = -1;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        if (m_top && m_design.GetLayer(n) == m_top)
            topIndex = n;
        if (m_bottom && m_design.GetLayer(n) == m_bottom)
            bottomIndex = n;
    }
    for (int i = 0; i < sets->GetCount(); ++i) {
        const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
        if (!set || set->kind != LSK_DRILL || set->drillLayer < 0 || set->drillLayer >= m_design.GetCount())
            continue;
        CLayer* drill = m_design.GetLayer(set->drillLayer);
        if (!drill)
            continue;
        const auto& members = set->Members();
        const bool top = topIndex >= 0 && std::find(members.begin(), members.end(), topIndex) != members.end();
        const bool bottom =
            bottomIndex >= 0 && std::find(members.begin(), members.end(), bottomIndex) != members.end();
        // Sets through the whole board or between inner layers are not blind from an outer side.
        if (top == bottom)
            continue;
        bool ok = true;
        // DrillPadStack leaves a numbered drill as it is, so the numbers are erased first.
        // Otherwise a set on the main drill layer would keep the stacks just made there with both
        // sides.
        ForEachItem(*drill, [&](CDbItem& item) {
            if (item.GetType() == ITEM_DRILL)
                m_itemStacks.erase(&item);
        });
        ForEachItem(*drill, [&](CDbItem& item) {
            if (!ok || item.GetType() != ITEM_DRILL)
                return;
            if (IsMechanical(item)) {
                if (!DrillPadStack(item, nullptr, nullptr)) {
                    Warn("FATF Export Failed - mechanical pad stack generation failed!");
                    ok = false;
                }
            } else if (top ? !DrillPadStack(item, m_top, nullptr) : !DrillPadStack(item, nullptr, m_bottom)) {
                Warn(top ? "FATF Export Failed - top blind pad stack generation failed!"
                         : "FATF Export Failed - bottom blind pad stack generation failed!");
                ok = false;
            }
        });
        if (!ok)
            return false;
    }
    return true;
}

// --- records

void CFatfExporter::Record(const std::string& text)
{
    // One record may come back as several lines, and each of them gets its own CR LF.
    for (const std::string& line : WrapFatfRecord(text)) {
        *m_out += line;
        *m_out += "\r\n";
    }
}

namespace {

void Keyword(std::string& out, const char* keyword)
{
    // The text so far ends with a line end already, so this one puts an empty line before the
    // section.
    out += "\r\n";
    out += keyword;
    out += "\r\n";
}

void EndSection(std::string& out) { out += ":EOD\r\n"; }

}  // namespace

// The section writers append to out through m_out, so out must stay alive during the call. PARTS
// goes before NETS and PACKAGES; NETS before PADS, TEST_POINTS and LAYERS; PAD_SYMBOLS before
// PAD_STACKS; LAYER_NAMES before LAYER_SETS, PACKAGES and LAYERS. A false return leaves a partial
// text in out.
bool CFatfExporter::Write(std::string& out, std::string* failedSection)
{
    m_out = &out;
    WriteHeader();
    WriteBoardData();
    WriteParts();
    WriteNets();
    WritePadSymbols();
    WriteLayerNames();
    WriteLayerSets();
    if (!WritePadStacks()) {
        if (failedSection)
            *failedSection = "Pad Stacks";
        return false;
    }
    WritePads();
    WriteFonts();
    WritePackages();
    WriteTestPoints();
    WriteLayers();
    if (!WriteFiducials()) {
        if (failedSection)
            *failedSection = "Fiducials";
        return false;
    }
    out += ":EOF\r\n";
    // The counts are filled while the sections are written, so they can be reported no earlier.
    // They go to the log without a message box and do not make the export fail.
    if (m_textsSkipped > 0)
        AddLogLine(Fmt("FATF export: %d text items could not be stroked and are not in the LAYERS section.",
                       m_textsSkipped),
                   1);
    if (m_voidsSkipped > 0)
        AddLogLine(Fmt("FATF export: %d polygon voids could not be opened and are not in the LAYERS section; their outlines are.",
                       m_voidsSkipped),
                   1);
    if (m_skippedPartPins > 0)
        AddLogLine(Fmt("FATF export: %d pins of parts without device or footprint are in no net.", m_skippedPartPins),
                   1);
    return true;
}

// These lines are appended directly and not through Record, so they are not wrapped.
void CFatfExporter::WriteHeader()
{
    *m_out += "; " + Fmt("%s(tm) %s - FABmaster ASCII Transfer Format (FATF)", "Pradelix", "16.9") + "\r\n";
    *m_out += "; Design: " + GetDesignEnv().DesignName + "\r\n";
    *m_out += ":FABMASTER FATF REV 11.1;\r\n";
    *m_out += FatfUnitsLine(m_options.units);
    *m_out += "\r\n";
    // The four options show up in the file just when they are off. With all of them on, the header
    // has none of these lines.
    if (!m_options.trace)
        *m_out += ":NOTRACE\r\n";
    if (!m_options.autoCog)
        *m_out += ":NOAUTOCOG\r\n";
    if (!m_options.autoRotate)
        *m_out += ":NOAUTOROTATE\r\n";
    if (!m_options.padStackGroup)
        *m_out += ":NO_PAD_STACK_GROUP\r\n";
}

void CFatfExporter::WriteBoardData()
{
    Keyword(*m_out, ":BOARD_DATA");
    const std::tm now = CurrentLocalTime();
    const std::string date = Fmt("%d-%d-%d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
    Record(Fmt("%d,JOB (%s,,%s,%s);", 1, FatfJobName(GetDesignEnv().DesignName).c_str(), date.c_str(), date.c_str()));
    // The unique_ptr owns the polygon returned here. When there is no outline, or it yields no
    // points, the rectangle of the stored extents takes its place.
    std::unique_ptr<CPolygon> outline(GetBoardOutline(&m_design, false));
    TPoly<int> poly;
    if (outline && MakeCorePoly(outline.get(), poly, 10000) && poly.GetCount() > 0) {
        std::string r;
        TPt<int> last = Units(poly[0]);
        r = Fmt("%d,CONTOUR ((%d,%d,0)", 2, last.x, last.y);
        for (int i = 1; i < poly.GetCount(); ++i) {
            // Compared after conversion: points that differ in the design may round to the same
            // file units, and the repeat is dropped.
            const TPt<int> p = Units(poly[i]);
            if (p == last)
                continue;
            r += Fmt(",(%d,%d,0)", p.x, p.y);
            last = p;
        }
        Record(r + ");");
    } else {
        const TRct<int> e = m_design.StoredExtents();
        auto corner = [&](int x, int y) { return Fmt("(%d,%d,0)", Units(x), Units(y)); };
        // The first corner is repeated at the end to close the rectangle: five points for four
        // corners.
        Record(Fmt("%d,CONTOUR (%s,%s,%s,%s,%s);", 2, corner(e.x1, e.y1).c_str(), corner(e.x1, e.y2).c_str(),
                   corner(e.x2, e.y2).c_str(), corner(e.x2, e.y1).c_str(), corner(e.x1, e.y1).c_str()));
    }
    const tagDESIGNENV& env = GetDesignEnv();
    // Taken in 64 bits, since a size minus an offset may pass an int. A width of 1000 with an
    // offset of 200 gives -200 to 800. The swaps put the lower value first should a box size be
    // negative.
    long long x1 = -static_cast<long long>(env.DesignOffset[0]);
    long long y1 = -static_cast<long long>(env.DesignOffset[1]);
    long long x2 = static_cast<long long>(env.FilmBox.Width) - env.DesignOffset[0];
    long long y2 = static_cast<long long>(env.FilmBox.Height) - env.DesignOffset[1];
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // The record lists both x values before both y values, not corner by corner.
    Record(Fmt("%d,WORK_SPACE (%d,%d,%d,%d);", 3, Units(x1), Units(x2), Units(y1), Units(y2)));
    Record(Fmt("%d,THICKNESS,%d;", 4, Units(m_options.thickness)));
    EndSection(*m_out);
}

void CFatfExporter::WriteParts()
{
    Keyword(*m_out, ":PARTS");
    int counter = 1;
    for (CPartBlock* part : m_parts) {
        const CDevice* device = nullptr;
        // The lookup may supply the device along with the footprint; PartDevice is the fallback.
        // WritePackages repeats these steps, and they must stay alike so that its packages match
        // the parts written here.
        const CFootPrint* fp = PartFootprint(*part, &device);
        if (!device)
            device = PartDevice(*part);
        // A part that lacks either gets no number, which later keeps it out of NETS and PACKAGES.
        if (!device || !fp)
            continue;
        const TPt<int> at = Units(PartCentroid(*part));
        // The angle is in thousandths of a degree and r in tenths. On top the sense is reversed: r
        // 900 gives 2700 and -900 gives 900. On the bottom half a turn is added and the result
        // brought back below 3600: 900 gives 2700, and 2700 gives 4500 and so 900.
        const int r = FatfRound(part->GetAngle() / 100.0);
        int rotation = 0;
        if (part->Top)
            rotation = r >= 1 ? 3600 - r : (r < 0 ? -r : 0);
        else
            rotation = r + 1800 >= 3600 ? r - 1800 : r + 1800;
        const int number = counter++;
        m_partNumbers[part] = number;
        const std::string& partNumber = device->partNumber.empty() ? device->name : device->partNumber;
        // Must be the name that WritePackages gives the package under the same option, or the part
        // would refer to a package that the file does not have.
        const std::string& package = m_options.devicePackages ? device->name : fp->name;
        Record(Fmt("%d,", number) + QuotedField(part->RefDes) + "," + QuotedField(partNumber) + "," +
               QuotedField(package) + Fmt(",%d,%d,%d,%s;", at.x, at.y, rotation, part->Top ? "T" : "B"));
    }
    EndSection(*m_out);
}

// 0 stands for no net and also for a net without a number, so the result means something only once
// WriteNets has run.
int CFatfExporter::NetNumber(uint64_t net) const
{
    if (net == 0)
        return 0;
    auto it = m_netNumbers.find(net);
    return it == m_netNumbers.end() ? 0 : it->second;
}

void CFatfExporter::WriteNets()
{
    Keyword(*m_out, ":NETS");
    // The pins of each net in part order, gathered once.
    std::unordered_map<uint64_t, std::string> pins;
    for (CPartBlock* part : m_parts) {
        auto number = m_partNumbers.find(part);
        for (int i = 0, n = PartPinCount(*part); i < n; ++i) {
            CDbItem* pad = PartPinItem(*part, i);
            if (!pad || pad->GetNet() == 0)
                continue;
            if (number == m_partNumbers.end()) {
                ++m_skippedPartPins;
                continue;
            }
            // Each pin leaves a comma behind, as in "(3,1),(5,2),", and the last one is taken off
            // when the net is written. Pins count from 1 in the file and from 0 in i.
            pins[pad->GetNet()] += Fmt("(%d,%d),", number->second, i + 1);
        }
    }
    int counter = 1;
    for (const auto& net : CachedNets(m_design).Nets()) {
        const int number = counter++;
        m_netNumbers[net->net] = number;
        // The lookup gives an empty string for a net without part pins. Such a net is still
        // numbered and written, with nothing between the brackets.
        std::string list = pins[net->net];
        if (!list.empty())
            list.pop_back();
        Record(Fmt("%d,", number) + QuotedField(StringPtr(net->net) ? StringPtr(net->net) : "") + (net->power ? ",P,(" : ",S,(") + list + ");");
    }
    EndSection(*m_out);
}

// 0 for a D-code outside the table, which includes the -1 of a missing pad, and for one that got
// no symbol.
int CFatfExporter::Symbol(int dcode) const
{
    if (dcode < 0 || dcode >= static_cast<int>(m_symbols.size()))
        return 0;
    return m_symbols[static_cast<size_t>(dcode)];
}

namespace {

// The aperture's rotation in whole degrees times 1000, within 0..359999.
int WholeDegreeRotation(const CAperture& ap)
{
    // Rounded to whole degrees so that a near right angle counts as one: 89600 gives 90000. The
    // remainder keeps its sign, hence the added turn: -90000 gives 270000.
    int r = FatfRound(ap.GetRotation() / 1000.0) * 1000;
    r %= 360000;
    return r < 0 ? r + 360000 : r;
}

bool RoundOuter(const CAperture& ap) { return ap.GetWidth() == ap.GetHeight(); }

}  // namespace

// Describes the pad of one D-code around the origin as a circle, a square block or a track. Shapes
// that have no counterpart are approximated by one of these. Sizes are raised to at least 1, so
// that a small pad does not vanish in the conversion.
std::string CFatfExporter::PadSymbolShape(int number, int dcode)
{
    CAperture* ap = m_apertures ? m_apertures->GetAt(dcode) : nullptr;
    if (!ap)
        return Fmt("%d,P_ROUND (%d);", number, 1);
    const int rotation = WholeDegreeRotation(*ap);
    auto roundOf = [&](int e) { return Fmt("%d,P_ROUND (%d);", number, std::max(1, Units(e))); };
    // A pad not at a quarter turn is written as a circle as wide as the longer side of its drawn
    // extents. The subtraction is done in 64 bits and capped, since extents far apart would
    // overflow an int.
    if (rotation % 90000 != 0) {
        const TRct<int>& g = ap->GetGraphicExtents();
        if (!g.IsEmpty())
            return roundOf(static_cast<int>(std::min<long long>(
                INT_MAX, std::max(static_cast<long long>(g.x2) - g.x1, static_cast<long long>(g.y2) - g.y1))));
        // No drawn graphic to measure: the box of the turned width and height.
        const double a = rotation / 1000.0 * 3.14159265358979323846 / 180.0;
        const double w = ap->GetWidth(), h = ap->GetHeight();
        // For 100 by 50 at 45 degrees both sums are 150 times 0.7071, so the circle is 106 across
        // after the cast.
        const double side = std::max(std::abs(w * std::cos(a)) + std::abs(h * std::sin(a)),
                                     std::abs(w * std::sin(a)) + std::abs(h * std::cos(a)));
        return roundOf(static_cast<int>(std::min(side, static_cast<double>(INT_MAX))));
    }
    // Quarter turns need no approximation: 90 and 270 degrees exchange the sides, 0 and 180 leave
    // them as they are.
    int e = ap->GetWidth(), d = ap->GetHeight();
    if (rotation == 90000 || rotation == 270000)
        std::swap(e, d);
    auto blockOf = [&](int size) {
        // The block runs from -h to h, so an odd size loses a unit: 7 gives h 3 and a side of 6.
        const int h = std::max(1, Units(size) / 2);
        return Fmt("%d,P_BLOCK (%d,%d,%d,%d);", number, -h, -h, h, h);
    };
    // The track is as wide as the shorter side, and its line reaches half the difference either
    // way from the centre. 100 by 40 in file units gives width 40 from -30 to 30, which with half
    // the width at both ends is 100 overall. Equal sides would give a line without length and
    // become a circle.
    auto track = [&]() {
        if (e == d)
            return roundOf(e);
        if (d < e) {
            const int k = std::max(1, Units(static_cast<long long>(e) - d) / 2);
            return Fmt("%d,TRACK (%d,(%d,%d),(%d,%d));", number, std::max(1, Units(d)), -k, 0, k, 0);
        }
        const int k = std::max(1, Units(static_cast<long long>(d) - e) / 2);
        return Fmt("%d,TRACK (%d,(%d,%d),(%d,%d));", number, std::max(1, Units(e)), 0, -k, 0, k);
    };
    switch (ap->GetShapeType()) {
    case ApShapeSquare:
        return blockOf(e);
    case ApShapeThermal:
    case ApShapeDonut:
    case ApShapeButterFly:
        return RoundOuter(*ap) ? roundOf(e) : (ap->GetShapeType() == ApShapeButterFly ? blockOf(e) : track());
    case ApShapeCustom:
        return e == d ? roundOf(e) : track();
    case ApShapeOblong:
    case ApShapeBullet:
    case ApShapeEllipse:
        return track();
    case ApShapeRectangle:
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeHexagon:
    case ApShapeTriangle:
        return e == d ? blockOf(e) : track();
    default:
        return roundOf(e);
    }
}

void CFatfExporter::WritePadSymbols()
{
    Keyword(*m_out, ":PAD_SYMBOLS");
    m_symbols.assign(kDCodeCount, 0);
    std::vector<char> used(kDCodeCount, 0);
    // The range test also drops -1, the code of a missing pad in a stack.
    auto mark = [&](int d) {
        if (d >= 0 && d < kDCodeCount)
            used[static_cast<size_t>(d)] = 1;
    };
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!IsExportedLayer(layer))
            continue;
        ForEachItem(*layer, [&](CDbItem& item) {
            const int t = item.GetType();
            if (t >= ITEM_FLASH && t <= ITEM_TEXT)
                mark(item.GetDCodeValue());
        });
    }
    // An aperture made by RotatePadAperture may be on no item in the design, so the walk over the
    // layers can miss it.
    for (int d : m_created)
        mark(d);
    for (const auto& s : m_stacks) {
        mark(s.top);
        mark(s.bottom);
    }
    if (m_apertures) {
        int counter = 1;
        const int last = m_apertures->UpdateLastDCode();
        for (int d = 0; d <= last && d < kDCodeCount; ++d) {
            if (!m_apertures->IsDefined(d) || !used[static_cast<size_t>(d)])
                continue;
            Record(PadSymbolShape(counter, d));
            // Symbols are numbered without gaps in D-code order: if just 10 and 15 are in use,
            // they become 1 and 2. The table lets Symbol go from a D-code to its number.
            m_symbols[static_cast<size_t>(d)] = counter++;
        }
    }
    EndSection(*m_out);
}

void CFatfExporter::WriteLayerNames()
{
    Keyword(*m_out, ":LAYER_NAMES");
    // Indexed by the layer's position in the design; 0 marks a layer that is not exported, and the
    // later sections pass over it.
    m_layerNumbers.assign(static_cast<size_t>(std::max(0, m_design.GetCount())), 0);
    int counter = 1;
    m_topNumber = m_bottomNumber = 0;
    // The numbers are given out in a pass of their own, because the top layer's row names the
    // bottom layer's number as its mirror and the other way round.
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!IsExportedLayer(layer))
            continue;
        m_layerNumbers[static_cast<size_t>(n)] = counter;
        if (layer->Type == LT_TOP)
            m_topNumber = counter;
        if (layer->Type == LT_BOTTOM)
            m_bottomNumber = counter;
        ++counter;
    }
    // Later sections refer to both outer numbers, so a missing outer layer takes the next free
    // number and gets a made-up row below. With three layers numbered and no bottom among them,
    // the bottom becomes 4 and the assembly layer 5.
    const bool generatedTop = m_topNumber == 0;
    if (generatedTop)
        m_topNumber = counter++;
    const bool generatedBottom = m_bottomNumber == 0;
    if (generatedBottom)
        m_bottomNumber = counter++;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const int number = m_layerNumbers[static_cast<size_t>(n)];
        if (number == 0)
            continue;
        CLayer* layer = m_design.GetLayer(n);
        // These values hold for the layer types without a case below. A mirror of 0 means that no
        // opposite layer is named.
        const char* side = "TRANSPARENT";
        const char* kind = "DOCUMENTATION";
        int mirror = 0;
        switch (layer->Type) {
        case LT_TOP:
            side = "TOP", kind = "ELECTRICAL", mirror = m_bottomNumber;
            break;
        case LT_BOTTOM:
            side = "BOTTOM", kind = "ELECTRICAL", mirror = m_topNumber;
            break;
        case LT_INNER:
        case LT_PLANE_NEG:
        case LT_PLANE_POS:
            kind = "ELECTRICAL";
            break;
        case LT_SILK_TOP:
            side = "TOP", kind = "SILKSCREEN";
            break;
        case LT_SILK_BOT:
            side = "BOTTOM", kind = "SILKSCREEN";
            break;
        case LT_MASK_TOP:
        case LT_PASTE_TOP:
            side = "TOP", kind = "MASKING";
            break;
        case LT_MASK_BOT:
        case LT_PASTE_BOT:
            side = "BOTTOM", kind = "MASKING";
            break;
        case LT_BORDER:
        case LT_NC:
            side = "COMMON", kind = "BOARD_CUTOUT";
            break;
        default:
            break;
        }
        Record(Fmt("%d,", number) + QuotedField(layer->GetName()) + Fmt(",%s,%d,%s;", side, mirror, kind));
    }
    if (generatedTop)
        Record(Fmt("%d,", m_topNumber) + QuotedField("Top") +
               Fmt(",%s,%d,%s; // Generated Top Layer", "TOP", m_bottomNumber, "ELECTRICAL"));
    if (generatedBottom)
        Record(Fmt("%d,", m_bottomNumber) + QuotedField("Bottom") +
               Fmt(",%s,%d,%s; // Generated Bottom Layer", "BOTTOM", m_topNumber, "ELECTRICAL"));
    // Kept in a member because WritePackages draws the footprint outlines on this layer.
    m_assemblyNumber = counter++;
    Record(Fmt("%d,", m_assemblyNumber) + QuotedField("Top Outline") +
           Fmt(",%s,%d,%s; // Assembly Layer", "TOP", 0, "ASSEMBLY"));
    EndSection(*m_out);
}

void CFatfExporter::WriteLayerSets()
{
    Keyword(*m_out, ":LAYER_SETS");
    // The outer layers open both lists, generated ones included. The loop passes over their
    // numbers so that they are not listed twice.
    std::string all = Fmt("%d,\"ALL_LAYERS\",(%d,%d", 1, m_topNumber, m_bottomNumber);
    std::string copper = Fmt("%d,\"ALL_COPPER\",(%d,%d", 2, m_topNumber, m_bottomNumber);
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const int number = m_layerNumbers[static_cast<size_t>(n)];
        if (number == 0 || number == m_topNumber || number == m_bottomNumber)
            continue;
        all += Fmt(",%d", number);
        if (m_design.GetLayer(n)->IsCopperLayer())
            copper += Fmt(",%d", number);
    }
    Record(all + ");");
    Record(copper + ");");
    // The set numbers are fixed: WritePadStacks has 2, 3 and 4 written into its records, so a
    // change here needs one there.
    Record(Fmt("%d,\"TOP\",(%d);", 3, m_topNumber));
    Record(Fmt("%d,\"BOTTOM\",(%d);", 4, m_bottomNumber));
    EndSection(*m_out);
}

bool CFatfExporter::WritePadStacks()
{
    Keyword(*m_out, ":PAD_STACKS");
    // The inner brackets pair a layer set with a pad symbol: a stack with a top pad alone names
    // set 3, one with a bottom pad alone names set 4. A stack without pads ends at N.
    for (const auto& s : m_stacks) {
        const int drill = Units(s.drill);
        if (s.top < 0 && s.bottom < 0)
            Record(Fmt("%d,\"\",%d,N;", s.number, drill));
        else if (s.bottom < 0)
            Record(Fmt("%d,\"\",%d,B,((%d,%d));", s.number, drill, 3, Symbol(s.top)));
        else if (s.top < 0)
            Record(Fmt("%d,\"\",%d,B,((%d,%d));", s.number, drill, 4, Symbol(s.bottom)));
        else if (s.top == s.bottom)
            Record(Fmt("%d,\"\",%d,P,((%d,%d));", s.number, drill, 2, Symbol(s.top)));
        else
            Record(Fmt("%d,\"\",%d,P,((%d,%d),(%d,%d));", s.number, drill, 2, Symbol(s.top), 2, Symbol(s.bottom)));
    }
    EndSection(*m_out);
    return true;
}

void CFatfExporter::WritePads()
{
    Keyword(*m_out, ":PADS");
    // Puts the positions of one net and stack into one record. The map brings the stacks out in
    // rising number order, so the output does not depend on the order of the pads.
    auto writeGroups = [&](int net, const std::map<int, std::vector<TPt<int>>>& groups) {
        for (const auto& [stack, points] : groups) {
            if (points.empty())
                continue;
            std::string r = Fmt("%d,%d,(", net, stack);
            for (size_t i = 0; i < points.size(); ++i)
                r += Fmt(i ? ",(%d,%d)" : "(%d,%d)", points[i].x, points[i].y);
            Record(r + ");");
        }
    };
    for (const auto& net : CachedNets(m_design).Nets()) {
        std::map<int, std::vector<TPt<int>>> groups;
        for (CDbItem* pad : net->pads) {
            if (!pad || pad->GetType() != ITEM_FLASH || BelongsToPart(*pad))
                continue;
            const int stack = ItemPadStack(pad);
            CLayer* layer = pad->GetLayer();
            if (stack <= 0 || !layer || (layer->Type != LT_TOP && layer->Type != LT_BOTTOM))
                continue;
            // Stack numbers start at 1 and the entries at 0; the test above has ruled out numbers
            // below 1.
            const tagFATFPADSTACK& s = m_stacks[static_cast<size_t>(stack - 1)];
            if (FatfPadStackKind(s) == 'P') {
                // A free pad here may share its hole with a part's pad on the other side. If that
                // pad has the same stack, it is left to the part, and this position is passed
                // over.
                CLayer* other = layer->Type == LT_TOP ? m_bottom : m_top;
                if (!other)
                    continue;
                // The pad of the other side must not be a part's either.
                const CDbItem* twin = Grid(other).FirstWithin(
                    pad->GetLocation(), static_cast<long long>(kPadReach + 1) * (kPadReach + 1));
                if (twin && ItemPadStack(twin) == stack && BelongsToPart(*twin))
                    continue;
            }
            groups[stack].push_back(Units(pad->GetLocation()));
        }
        writeGroups(NetNumber(net->net), groups);
    }
    // The loop above goes by nets. Free flashes with net 0 are gathered here, side by side, and
    // written under net number 0.
    for (CLayer* layer : {m_top, m_bottom}) {
        if (!layer)
            continue;
        std::map<int, std::vector<TPt<int>>> groups;
        ForEachItem(*layer, [&](CDbItem& item) {
            if (item.GetType() == ITEM_FLASH && item.GetNet() == 0 && !BelongsToPart(item) && ItemPadStack(&item) > 0)
                groups[ItemPadStack(&item)].push_back(Units(item.GetLocation()));
        });
        writeGroups(0, groups);
    }
    // A mechanical drill has no pad to stand for it, so the drill's own position is written.
    if (m_drill) {
        std::map<int, std::vector<TPt<int>>> groups;
        ForEachItem(*m_drill, [&](CDbItem& item) {
            if (item.GetType() == ITEM_DRILL && !BelongsToPart(item) && IsMechanical(item) && ItemPadStack(&item) > 0)
                groups[ItemPadStack(&item)].push_back(Units(item.GetLocation()));
        });
        writeGroups(0, groups);
    }
    EndSection(*m_out);
}

void CFatfExporter::WriteFonts()
{
    Keyword(*m_out, ":FONTS");
    // This row is the same for every design. The design's texts do not need it, as WriteLayers
    // sends them as strokes.
    Record("1,\"STANDARD\",96,60,72,0;");
    EndSection(*m_out);
}

// Like PadSymbolShape, but placed at a position and read from the footprint's own apertures, not
// the design's. An empty result means that the D-code has no aperture.
std::string CFatfExporter::PinPadShape(const CApertureList& apertures, int dcode, const TPt<int>& at)
{
    CAperture* ap = apertures.GetAt(dcode);
    if (!ap)
        return {};
    int w = ap->GetWidth(), h = ap->GetHeight();
    // Brought to whole degrees from 0 to 359, so that the tests for quarter turns see one form of
    // each angle: -90 becomes 270.
    int degrees = FatfRound(ap->GetRotation() / 1000.0) % 360;
    if (degrees < 0)
        degrees += 360;
    const TPt<int> p = Units(at);
    auto round = [&](int d) { return Fmt("ROUND (%d,%d,%d)", Units(d), p.x, p.y); };
    if (degrees % 90 != 0) {
        // The turned pad's box, from its picture (made on first use, as the view makes it); a pad
        // without one is written as the circle round its sizes.
        if (!ap->GetGraphic() || ap->GetGraphicExtents().IsEmpty())
            return round(std::max(w, h));
        const TRct<int>& g = ap->GetGraphicExtents();
        return round(std::max(g.x2 - g.x1, g.y2 - g.y1));
    }
    if (degrees == 90 || degrees == 270)
        std::swap(w, h);
    // The halves are integer divisions in design units, made before the conversion: a width of 5
    // reaches 2 either way.
    auto block = [&]() {
        return Fmt("BLOCK (%d,%d,%d,%d)", Units(at.x - w / 2), Units(at.y - h / 2), Units(at.x + w / 2),
                   Units(at.y + h / 2));
    };
    // The line runs along the longer side and is as wide as the shorter one. Equal sides take the
    // second form, with both ends on the centre.
    auto track = [&]() {
        if (w < h)
            return Fmt("TRACK (%d,(%d,%d),(%d,%d))", Units(w), p.x, Units(at.y - (h - w) / 2), p.x,
                       Units(at.y + (h - w) / 2));
        return Fmt("TRACK (%d,(%d,%d),(%d,%d))", Units(h), Units(at.x - (w - h) / 2), p.y, Units(at.x + (w - h) / 2),
                   p.y);
    };
    switch (ap->GetShapeType()) {
    case ApShapeRound:
    case ApShapeMoire:
        return round(std::max(w, h));
    case ApShapeOblong:
    case ApShapeBullet:
    case ApShapeEllipse:
        return track();
    case ApShapeThermal:
    case ApShapeDonut:
    case ApShapeButterFly:
        return RoundOuter(*ap) ? round(w) : block();
    case ApShapeCustom:
        return w == h ? round(w) : track();
    case ApShapeSquare:
    case ApShapeRectangle:
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeHexagon:
    case ApShapeTriangle:
        return block();
    default:
        return round(w);
    }
}

void CFatfExporter::CheckDuplicatePins(const CFootPrint& fp, const CPartBlock&)
{
    // Locations are compared in file units, so pins that are apart in the design count as
    // duplicates when they round to the same point.
    std::set<std::pair<int, int>> seen;
    bool duplicate = false;
    for (const CPin& pin : fp.pins) {
        const TPt<int> p = Units(pin.GetLocation(true));
        // The insertion stands before the "or", so it runs for every pin, also after a duplicate
        // was found.
        duplicate = !seen.emplace(p.x, p.y).second || duplicate;
    }
    if (!duplicate)
        return;
    // Names are kept once each.
    const std::string list = ", " + m_duplicatePins + ", ";
    if (list.find(", " + fp.name + ", ") != std::string::npos)
        return;
    if (!m_duplicatePins.empty())
        m_duplicatePins += ", ";
    m_duplicatePins += fp.name;
}

void CFatfExporter::WritePackages()
{
    Keyword(*m_out, ":PACKAGES");
    const CFootPrintLibrary* library = FindFootPrintLibrary(m_design);
    // The first numbered part of each footprint (and device), in part order.
    std::unordered_map<const CFootPrint*, CPartBlock*> firstOfFootprint;
    std::unordered_map<const CDevice*, CPartBlock*> firstOfDevice;
    for (CPartBlock* part : m_parts) {
        // Parts without a number are not in PARTS, so they cannot be the reason for a package.
        if (!m_partNumbers.count(part))
            continue;
        const CDevice* device = nullptr;
        const CFootPrint* fp = PartFootprint(*part, &device);
        if (!device)
            device = PartDevice(*part);
        if (fp)
            firstOfFootprint.emplace(fp, part);
        if (device)
            firstOfDevice.emplace(device, part);
    }
    int counter = 1;
    // Writes one package with coordinates measured from the footprint's centroid. The part is
    // needed for its pads: pad stack numbers are kept for items in the design, not for footprint
    // pins.
    auto writePackage = [&](const CFootPrint& fp, const std::string& name, const CPartBlock& part) {
        CheckDuplicatePins(fp, part);
        const TPt<int> c = fp.centroid;
        const TRct<int> e = fp.GetExtents();
        Record(Fmt("%d,", counter++) + QuotedField(name) +
               Fmt(",%d,%d,%d,%d,", Units(static_cast<long long>(e.x1) - c.x), Units(static_cast<long long>(e.x2) - c.x),
                   Units(static_cast<long long>(e.y1) - c.y), Units(static_cast<long long>(e.y2) - c.y)));
        const bool thru = FootprintMountClass(fp) != 0;
        std::vector<std::string> pins, pads;
        for (int i = 0; i < static_cast<int>(fp.pins.size()); ++i) {
            const CPin& pin = fp.pins[static_cast<size_t>(i)];
            const TPt<int> at = pin.GetLocation(true);
            // The centroid is taken off before the conversion, so rounding happens once. A pin at
            // (1500,200) with the centroid at (1000,0) is written from (500,200).
            const TPt<int> rel = Units(TPt<int>(at.x - c.x, at.y - c.y));
            // A pin with a stack refers to it by number and is marked D. The others keep 0, are
            // marked T and have their shape written on the top layer.
            int stack = 0;
            if (thru && pin.mountType != PIN_MOUNT_SURFACE)
                if (CDbItem* pad = PartPinItem(part, i))
                    stack = ItemPadStack(pad);
            const std::string pinName = StringPtr(pin.name) ? StringPtr(pin.name) : "";
            pins.push_back(Fmt("(%d,", i + 1) + QuotedField(pinName) +
                           Fmt(",%d,%d,%s)", rel.x, rel.y, stack > 0 ? "D" : "T"));
            if (stack > 0)
                pads.push_back(Fmt("%d,PAD ( %d((%d,%d)))", i + 1, stack, rel.x, rel.y));
            else {
                const std::string shape = PinPadShape(fp.GetApertures(), pin.aperture, TPt<int>(at.x - c.x, at.y - c.y));
                pads.push_back(shape.empty() ? std::string() : Fmt("%d,LAYER (%d (", i + 1, m_topNumber) + shape + "))");
            }
        }
        if (pins.size() == 1)
            Record("\t(PINS\t" + pins[0] + ")");
        else
            for (size_t i = 0; i < pins.size(); ++i)
                Record((i == 0 ? "\t(PINS\t" : "\t\t\t") + pins[i] + (i + 1 == pins.size() ? ")" : ""));
        for (size_t i = 0; i < pads.size(); ++i)
            Record((i == 0 ? "\t\t\t(" : "\t\t\t ") + pads[i]);
        TPoly<int> poly;
        if (fp.outline.GetCount() > 0 && MakeCorePoly(&fp.outline, poly, 5000) && poly.GetCount() > 0) {
            std::string shape = Fmt("TRACK (%d", Units(2540));
            bool first = true;
            // No point has been written yet, so last cannot be compared: first lets the opening
            // point through even if it equals a fresh TPt.
            TPt<int> last;
            for (int i = 0; i < poly.GetCount(); ++i) {
                const TPt<int> p = Units(TPt<int>(poly[i].x - c.x, poly[i].y - c.y));
                if (!first && p == last)
                    continue;
                shape += Fmt(",(%d,%d)", p.x, p.y);
                last = p;
                first = false;
            }
            Record(Fmt("\t\t\t 0,LAYER (%d (", m_assemblyNumber) + shape + ")))");
        }
        Record("\t\t\t);");
    };
    if (library)
        for (const auto& owned : library->footprints) {
            const CFootPrint* fp = owned.get();
            if (!fp)
                continue;
            // With device packages one footprint may give several packages, one for each of its
            // devices in use, under the names that PARTS refers to.
            if (m_options.devicePackages) {
                for (const auto& device : fp->devices) {
                    auto it = firstOfDevice.find(device.get());
                    if (it != firstOfDevice.end())
                        writePackage(*fp, device->name, *it->second);
                }
            } else {
                auto it = firstOfFootprint.find(fp);
                if (it != firstOfFootprint.end())
                    writePackage(*fp, fp->name, *it->second);
            }
        }
    EndSection(*m_out);
}

void CFatfExporter::WriteTestPoints()
{
    Keyword(*m_out, ":TEST_POINTS");
    // With 0 the section is still written, just without records.
    if (m_options.testPoints != 0) {
        const long long reach2 = static_cast<long long>(kTestPointReach) * kTestPointReach;
        for (CLayer* layer : {m_top, m_bottom}) {
            if (!layer)
                continue;
            const bool top = layer == m_top;
            // Drill hits as a grid of their own (the flash grid takes flashes only): the thru-hole
            // drill layer's and those of the drill layer sets that hold this layer.
            std::unordered_map<long long, std::vector<std::pair<bool, CDbItem*>>> drills;
            // The flag kept with a drill tells the main drill layer from a set's layer. It decides
            // below whether a bottom point is left to the top side.
            auto collect = [&](CLayer* from, bool thru) {
                ForEachItem(*from, [&](CDbItem& item) {
                    if (item.GetType() != ITEM_DRILL)
                        return;
                    const TPt<int> p = item.GetLocation();
                    drills[FlashGrid::Key(FlashGrid::Cell(p.x), FlashGrid::Cell(p.y))].emplace_back(thru, &item);
                });
            };
            if (m_drill) {
                collect(m_drill, true);
                int index = -1;
                for (int n = 0; n < m_design.GetCount(); ++n)
                    if (m_design.GetLayer(n) == layer)
                        index = n;
                if (CLayerSetList* sets = m_design.GetLayerSets())
                    for (int i = 0; i < sets->GetCount(); ++i) {
                        const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
                        if (!set || set->kind != LSK_DRILL || set->drillLayer < 0 ||
                            set->drillLayer >= m_design.GetCount())
                            continue;
                        CLayer* from = m_design.GetLayer(set->drillLayer);
                        const auto& members = set->Members();
                        // The main drill layer is in the grid already. Taking it again from a set
                        // would enter its drills a second time, marked as not through.
                        if (from && from != m_drill && std::find(members.begin(), members.end(), index) != members.end())
                            collect(from, false);
                    }
            }
            // With testPoints 1 a flash needs an opening near it on that side's mask layer. With
            // another setting, or without such a layer, mask is null and the test is passed over.
            CLayer* mask = m_options.testPoints == 1 ? m_design.FindLayerByType(top ? LT_MASK_TOP : LT_MASK_BOT) : nullptr;
            ForEachItem(*layer, [&](CDbItem& item) {
                if (item.GetType() != ITEM_FLASH || BelongsToPart(item) || item.GetNet() == 0)
                    return;
                const TPt<int> at = item.GetLocation();
                if (mask && !Grid(mask).FirstWithin(at, reach2))
                    return;
                const int net = NetNumber(item.GetNet());
                if (net == 0)
                    return;
                bool drilled = false, thru = false;
                const int cx = FlashGrid::Cell(at.x), cy = FlashGrid::Cell(at.y);
                // The search ends at the first drill in reach, and that drill's flag stands; it
                // need not be the nearest one.
                for (int dx = -1; dx <= 1 && !drilled; ++dx)
                    for (int dy = -1; dy <= 1 && !drilled; ++dy) {
                        auto it = drills.find(FlashGrid::Key(cx + dx, cy + dy));
                        if (it != drills.end())
                            for (const auto& entry : it->second)
                                if (!drilled && Dist2(entry.second->GetLocation(), at) < reach2) {
                                    drilled = true;
                                    thru = entry.first;
                                }
                    }
                // A thru-hole test point is written from the top side only.
                if (drilled && thru && !top)
                    return;
                // D wins over the side letter: a drilled point on the bottom, from a drill that is
                // not through, is also written as D.
                const TPt<int> p = Units(at);
                Record(Fmt("%d (%d,%d) %s;", net, p.x, p.y, drilled ? "D" : (top ? "T" : "B")));
            });
        }
    }
    EndSection(*m_out);
}

// Empty when the D-code has no aperture, in which case WriteLayers writes no record for the flash.
std::string CFatfExporter::FlashGraphic(int dcode, const TPt<int>& at)
{
    CAperture* ap = m_apertures ? m_apertures->GetAt(dcode) : nullptr;
    if (!ap)
        return {};
    const int w = ap->GetWidth(), h = ap->GetHeight();
    const TPt<int> p = Units(at);
    auto round = [&]() { return Fmt("ROUND (%d,%d,%d)", Units(w), p.x, p.y); };
    auto block = [&]() {
        return Fmt("BLOCK (%d,%d,%d,%d)", Units(at.x - w / 2), Units(at.y - h / 2), Units(at.x + w / 2),
                   Units(at.y + h / 2));
    };
    auto track = [&]() {
        if (h < w)
            return Fmt("TRACK (%d, (%d,%d),(%d,%d))", Units(h), Units(at.x - (w - h) / 2), p.y,
                       Units(at.x + (w - h) / 2), p.y);
        return Fmt("TRACK (%d, (%d,%d),(%d,%d))", Units(w), p.x, Units(at.y - (h - w) / 2), p.x,
                   Units(at.y + (h - w) / 2));
    };
    switch (ap->GetShapeType()) {
    case ApShapeThermal:
    case ApShapeDonut:
    case ApShapeButterFly:
        return RoundOuter(*ap) ? round() : block();
    case ApShapeCustom:
        return w == h ? round() : track();
    case ApShapeOblong:
    case ApShapeBullet:
    case ApShapeEllipse:
        return track();
    case ApShapeSquare:
    case ApShapeRectangle:
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeHexagon:
    case ApShapeTriangle:
        return block();
    default:
        return round();
    }
}

std::string CFatfExporter::ItemGraphic(const CDbItem& item)
{
    const int dcode = item.GetDCodeValue();
    // A track has a single width, so the larger of the aperture's sizes is taken; without an
    // aperture it is 0.
    auto width = [&]() {
        CAperture* ap = m_apertures ? m_apertures->GetAt(dcode) : nullptr;
        return ap ? Units(std::max(ap->GetWidth(), ap->GetHeight())) : 0;
    };
    switch (item.GetType()) {
    case ITEM_FLASH:
        return FlashGraphic(dcode, item.GetLocation());
    case ITEM_DRAW: {
        const TLine<int> s = item.GetSegment();
        const TPt<int> a = Units(s.p1), b = Units(s.p2);
        return Fmt("TRACK (%d, (%d,%d),(%d,%d))", width(), a.x, a.y, b.x, b.y);
    }
    case ITEM_ARC: {
        const CBaseArc* arc = GetBaseArc(&item);
        if (!arc)
            return {};
        TPt<int> first = arc->GetStart(), last = arc->GetEnd();
        // With the ends of a clockwise arc exchanged, both kinds run counter-clockwise and one
        // direction of stepping serves them.
        if (arc->IsClockwise())
            std::swap(first, last);
        const TPt<int> c = arc->GetCentre();
        const double a0 = std::atan2(static_cast<double>(first.y) - c.y, static_cast<double>(first.x) - c.x);
        const double a1 = std::atan2(static_cast<double>(last.y) - c.y, static_cast<double>(last.x) - c.x);
        // In thousandths of a degree. Full turns are added until the sweep is positive: from 90 to
        // -90 degrees gives -180000 and becomes 180000.
        double sweep = (a1 - a0) * 180000.0 / 3.14159265358979;
        while (sweep <= 0)
            sweep += 360000.0;
        if (first == last)
            sweep = 360000.0;
        TPt<int> p = Units(first);
        std::string r = Fmt("TRACK (%d, (%d,%d)", width(), p.x, p.y);
        // Adds a point every 5 degrees between the ends: a sweep of 12000 gets points at 5000 and
        // 10000. Each is turned from the first point and not from the one before, so rounding does
        // not build up.
        for (int step = 5000; step < sweep; step += 5000) {
            const double a = step * 3.14159265358979 / 180000.0;
            const double dx = static_cast<double>(first.x) - c.x, dy = static_cast<double>(first.y) - c.y;
            const TPt<int> q(static_cast<int>(c.x + dx * std::cos(a) - dy * std::sin(a)),
                             static_cast<int>(c.y + dx * std::sin(a) + dy * std::cos(a)));
            p = Units(q);
            r += Fmt(",(%d,%d)", p.x, p.y);
        }
        // The end comes from the arc itself, as the stepping stops short of it.
        p = Units(last);
        return r + Fmt(",(%d,%d))", p.x, p.y);
    }
    case ITEM_POLY: {
        const CBasePoly* base = GetBasePoly(&item);
        if (!base || !base->GetOutline())
            return {};
        TPoly<int> poly;
        if (!MakeCorePoly(base->GetOutline(), poly, 5000) || poly.GetCount() == 0)
            return {};
        const bool filled = IsFilledItem(static_cast<const CDbPoly&>(item));
        const TPt<int> first = Units(poly[0]);
        TPt<int> last = first;
        // A filled polygon is an area and has no line width. One that is not filled becomes a
        // track as wide as its aperture, and its closing point is added below if the outline does
        // not end where it began.
        std::string r = filled ? Fmt("POLYGON ((%d,%d)", last.x, last.y) : Fmt("TRACK (%d,(%d,%d)", width(), last.x, last.y);
        for (int i = 1; i < poly.GetCount(); ++i) {
            const TPt<int> p = Units(poly[i]);
            if (p == last)
                continue;
            r += Fmt(",(%d,%d)", p.x, p.y);
            last = p;
        }
        // An outline track is closed on its first point.
        if (!filled && last != first)
            r += Fmt(",(%d,%d)", first.x, first.y);
        return r + ")";
    }
    default:
        return {};
    }
}

void CFatfExporter::WriteLayers()
{
    Keyword(*m_out, ":LAYERS");
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const int number = n < static_cast<int>(m_layerNumbers.size()) ? m_layerNumbers[static_cast<size_t>(n)] : 0;
        if (number == 0)
            continue;
        CLayer* layer = m_design.GetLayer(n);
        ForEachItem(*layer, [&](CDbItem& item) {
            const int type = item.GetType();
            if (type < ITEM_FLASH || type > ITEM_TEXT)
                return;
            // Flashes with a pad stack are left to PADS and PACKAGES, and so are part pads on
            // layer types up to LT_PLANE_POS. The comparison relies on the order of the layer
            // types.
            if (type == ITEM_FLASH && (ItemPadStack(&item) > 0 || (BelongsToPart(item) && layer->Type <= LT_PLANE_POS)))
                return;
            // Net and layer come from the item itself, so the strokes of a text and the pieces of
            // a polygon carry those of their parent.
            const std::string head = Fmt("%d,LAYER (%d,", NetNumber(item.GetNet()), number);
            if (type == ITEM_TEXT) {
                // A text goes out as the strokes it is drawn with.
                const auto* text = dynamic_cast<const CDbText*>(&item);
                std::unique_ptr<CTextItems> strokes =
                    text ? StrokeTextToItems(*text, item.GetLocation(), item.GetDCodeValue()) : nullptr;
                if (!strokes) {
                    // Counted here and reported as one total by Write, not text by text.
                    ++m_textsSkipped;
                    return;
                }
                for (const auto& stroke : strokes->Items()) {
                    const std::string graphic = stroke ? ItemGraphic(*stroke) : std::string();
                    if (!graphic.empty())
                        Record(head + "(" + graphic + "));");
                }
                return;
            }
            const CBasePoly* poly = type == ITEM_POLY ? GetBasePoly(&item) : nullptr;
            if (poly && poly->GetVoidCount() > 0 && IsFilledItem(static_cast<const CDbPoly&>(item))) {
                // A filled polygon with voids goes out as the void-free polygons it splits into.
                ItemList pieces;
                if (ExposePolyVoids(static_cast<const CDbPoly&>(item), pieces, false, 0)) {
                    for (const auto& piece : pieces) {
                        const std::string graphic = piece ? ItemGraphic(*piece) : std::string();
                        if (!graphic.empty())
                            Record(head + "(" + graphic + "));");
                    }
                    return;
                }
                // The split failed: the voids are counted, and the code below writes the polygon
                // by its outline alone.
                m_voidsSkipped += poly->GetVoidCount();
            }
            const std::string graphic = ItemGraphic(item);
            if (graphic.empty())
                return;
            Record(head + "(" + graphic + "));");
        });
    }
    EndSection(*m_out);
}

bool CFatfExporter::WriteFiducials()
{
    // With the option off not even the keyword is written, unlike TEST_POINTS, which stays as an
    // empty section.
    if (!m_options.fiducials)
        return true;
    Keyword(*m_out, ":FIDUCIALS");
    for (const tagFiducialEntry& f : DesignFiducials(m_design)) {
        const char* name = f.flash->GetFiducialName();
        const TPt<int> at = Units(f.flash->GetLocation());
        Record(std::string(f.board ? "BOARD" : "PART") + "," + QuotedField(name ? name : "") +
               Fmt(",%d,%d,%s;", at.x, at.y, f.top ? "T" : "B"));
    }
    EndSection(*m_out);
    return true;
}

// --- the file

bool ExportFatfFile(const CLayerTable& design, const tagFATFOPTIONS& options, bool shiftHeld)
{
    // Checked before any work, so a run without a target neither asks questions nor adds D-codes
    // to the design.
    if (options.fileName.empty()) {
        AddLogLine("Export file name not specified, aborting FATF export!", 1);
        if (!MacroRunning())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Export file name not specified, aborting FATF export!");
        return false;
    }
    // Follows the same rule as CFatfExporter::Warn, and can still be called once the exporter is
    // gone.
    auto warn = [](const std::string& text) {
        AddLogLine(text, 1);
        if (!MacroRunning())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    };
    std::string text;
    std::string duplicates;
    {
        // The block ends the exporter before the file is opened, so its D-codes are taken out
        // again on each way out, whether or not the file can be written.
        CFatfExporter exporter(design, options, shiftHeld);
        ShowPrompt("Preparing data...");
        // Prepare has already shown why it failed, so no second message follows.
        if (!exporter.Prepare())
            return false;
        std::string failed;
        if (!exporter.Write(text, &failed)) {
            warn("FATF Export failed in section " + failed + "!");
            warn("FATF export to \"" + options.fileName + "\" failed!");
            return false;
        }
        // Copied out, as the exporter and its members end with the block.
        duplicates = exporter.DuplicatePinFootprints();
    }
    CAtomicFile file;
    std::string reason;
    // Failures to open, write and commit end in one place. The file's error text is read into
    // reason before Discard is called.
    if (!file.Open(ToDiskPath(options.fileName)))
        reason = "Could not open file " + options.fileName + ": " + file.Error();
    else if (!file.Write(text) || !file.Commit())
        reason = "Could not write " + options.fileName + ": " + file.Error();
    if (!reason.empty()) {
        file.Discard();
        warn(reason);
        warn("FATF export to \"" + options.fileName + "\" failed!");
        return false;
    }
    // Duplicate pins do not stop the export: the file is already in place when this warning is
    // shown.
    if (!duplicates.empty() && !MacroRunning())
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Duplicate pin locations were found in the following footprints: \n\t" + duplicates);
    const std::string note = "FATF export to \"" + options.fileName + "\" completed.";
    AddLogLine(note, 0);
    if (!MacroRunning())
        ShowMessage(MsgOk | MsgIconInformation, "Note", note);
    return true;
}

namespace {

class CFatfFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "FATF"; }
    std::vector<std::string> Extensions() const override { return {"fatf"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const tagFATFOPTIONS* given = FormatRecord<tagFATFOPTIONS>(request.options);
        // A copy, so that setting the path changes neither the request's record nor the stored
        // options. The request's path replaces the file name in both cases.
        tagFATFOPTIONS options = given ? *given : LoadFatfOptions();
        options.fileName = request.path;
        return ExportFatfFile(design, options);
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeFatfFormatWriter() { return std::make_unique<CFatfFormatWriter>(); }
