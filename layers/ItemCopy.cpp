// One item copied onto a layer: plain, between NC tool tables, converted between Gerber and NC
// data, or turned into V-cut draws on a V-score layer, with the questions these conversions ask.
#include "layers/ItemCopy.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "layers/NcTools.h"
#include "core/Exceptions.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// AddVCutDraw writes the V-cut text under this name, ItemVCutText reads it back and CopyPlain
// removes it, so the three must go on using the same spelling.
constexpr const char* kVCutName = "^VCUT";

using Confirmations = std::array<CCopyConfirmation, kCopyConversionCount>;

// Each record is filled by position, in the field order of CCopyConfirmation: answer, shiftOnly,
// section, the two entry names, text. The entry names are the keys under which answers are kept in
// the settings, so renaming one orphans an answer already stored there.
Confirmations DefaultConfirmations()
{
    Confirmations c;
    c[kCopyNcToNc] = {true, false, "Copy", "NC2NCCopyOk", "NC2NCCopyShiftOnly",
                      "Copying NC data between layers that use different\ntool tables, if an equivalent tool does\n"
                      "not exist a new tool will be created!"};
    c[kCopyGerberToNc] = {true, false, "Copy", "Grbr2NCCopyOk", "Grbr2NCCopyShiftOnly",
                          "Copying gerber data to an NC layer, data will be\nconverted and a tool the same size as the "
                          "aperture\nwill be created if it does not already exist!"};
    c[kCopyNcToGerber] = {true, false, "Copy", "NC2GrbrCopyOk", "NC2GrbrCopyShiftOnly",
                          "Copying NC data to a gerber layer, data will be converted\nand a round aperture the same "
                          "size as the tool will be\ncreated if it does not already exist!"};
    c[kCopyGerberToVScore] = {true, false, "Copy", "Grbr2VScoreCopyOk", "Grbr2VScoreCopyShiftOnly",
                              "Copying gerber data to a VScore layer, vertical and horizontal data will be converted "
                              "all other data will be ignored!"};
    c[kCopyNcToVScore] = {true, false, "Copy", "NC2VScoreCopyOk", "NC2VScoreCopyShiftOnly",
                          "Copying NC data to a VScore layer, vertical and horizontal data will be converted and a "
                          "round aperture the same size as the tool will be created if it does not already exist, "
                          "all other data will be ignored!"};
    return c;
}

// The records start from the defaults; answers kept in the settings arrive only through
// LoadCopyConfirmations.
Confirmations& SessionConfirmations()
{
    static CSessionValue<Confirmations> records(SessionTier::Layers, "layers.copyConfirmations",
                                                DefaultConfirmations());
    return *records;
}

bool IsNcItem(const CDbItem& item) { return item.IsNC(); }

// 1 for NC, 2 for V-score, 0 for the rest; CopyItem compares against these bare numbers.
int LayerFamily(const CLayer& layer)
{
    if (layer.IsNCLayer())
        return 1;
    return IsVScoreLayer(layer) ? 2 : 0;
}

// Goes by the layer number in the item's table, so an item without a table gives null and callers
// must check.
CLayer* LayerOf(const CDbItem& item)
{
    CLayerTable* table = item.GetOwner();
    return table ? table->GetLayer(item.GetLayerNumber()) : nullptr;
}

// A V-cut draw from a to b at the offset; a slanted segment is dropped.
bool AddVCutDraw(CLayer& layer, const TPt<int>& a, const TPt<int>& b, int dcode, const TPt<int>& offset,
                 const std::string& property)
{
    // Both coordinates differ only on a slanted segment: (0,0) to (100,0) is kept, (0,0) to
    // (100,5) is dropped. Dropping returns true so that the caller goes on with its remaining
    // segments.
    if (a.x != b.x && a.y != b.y)
        return true;
    if (!layer.AddDraw(a + offset, b + offset, dcode, 0, 0, 0, true))
        return false;
    // AddDraw reports only success, so the new draw is picked up as the layer's last item; nothing
    // else may be added in between.
    CDbItem* draw = layer.GetLastItem();
    if (!draw)
        return false;
    draw->SetFlags(draw->GetFlags() | IF_VSCORE);
    // Flag and text together make the mark, and CopyPlain takes both off together as well.
    draw->EnsurePropertyList()->SetText(StringId(kVCutName), property.c_str());
    return true;
}

// Gives an empty string for a missing list, a missing property, a property of another kind or a
// null text; GerberToVScore reads empty as an item that has no V-cut values yet.
std::string ItemVCutText(const CDbItem& item)
{
    const CPropertyList* props = item.GetPropertyList();
    const CUserProp* prop = props ? props->Find(StringId(kVCutName)) : nullptr;
    if (!prop || prop->GetKind() != UPK_STRING)
        return {};
    const char* text = StringPtr(prop->GetString());
    return text ? std::string(text) : std::string();
}

bool GerberToVScore(CLayer& layer, CDbItem& item, const TPt<int>& offset, bool shiftHeld)
{
    std::string property = ItemVCutText(item);
    // An item that brings its own V-cut text keeps it and is converted without a question. Only an
    // item without one asks, and then takes the design's current V-cut values.
    if (property.empty()) {
        // Declining returns true: nothing is added, but the copy does not count as failed.
        if (!CopyConfirmation(kCopyGerberToVScore).Ask(shiftHeld))
            return true;
        property = VCutPropertyText(GetDesignEnv().VCut);
    }
    if (item.GetType() == ITEM_DRAW) {
        const auto& draw = static_cast<const CDbDraw&>(item);
        return AddVCutDraw(layer, draw.GetStart(), draw.GetEnd(), draw.GetDCode(), offset, property);
    }
    if (item.GetType() != ITEM_POLY)
        return true;
    const auto& poly = static_cast<const CDbPoly&>(item);
    const CPolygon* outline = poly.GetOutline();
    // A missing or empty outline, or one with flag 0x20, adds nothing and still succeeds.
    if (!outline || outline->IsEmpty() || (outline->GetFlags() & 0x20))
        return true;
    const CPolygon::Corners& crns = outline->GetCrns();
    // Straight edges only: a corner that is an arc centre takes its arc along with it.
    for (std::size_t i = 0; i + 1 < crns.size(); ++i) {
        // With corners A, B, arc centre C, D, E the loop draws A-B, sees C after B, and the two
        // increments take it to D, so D-E comes next and neither B-C nor C-D is drawn.
        if (crns[i + 1].IsArc()) {
            ++i;
            continue;
        }
        // Only neighbouring corners are joined, so the outline closes only if its last corner
        // repeats the first. A failure here leaves the draws already added on the layer; CopyItem
        // still reports them.
        if (!AddVCutDraw(layer, crns[i].Loc(), crns[i + 1].Loc(), poly.GetDCode(), offset, property))
            return false;
    }
    return true;
}

bool NcToVScore(CLayer& layer, CDbItem& item, const TPt<int>& offset, bool shiftHeld)
{
    // Asked before the segments are worked out, so the question can appear for an item that then
    // yields none.
    if (!CopyConfirmation(kCopyNcToVScore).Ask(shiftHeld))
        return true;
    std::vector<TLine<int>> segments = NcItems().VCutSegments(item);
    // Leaving here, before the aperture lookup, keeps an item without segments from adding an
    // aperture that nothing uses.
    if (segments.empty())
        return true;
    CApertureList* apertures = layer.GetApertureList();
    // The aperture takes the item's width as its size. Without an aperture list the code is -1,
    // and the copy fails before any draw is added.
    const int dcode = apertures ? apertures->FindOrAddRound(item.GetWidth(), true) : -1;
    if (dcode < 0)
        return false;
    const std::string property = VCutPropertyText(GetDesignEnv().VCut);
    for (const TLine<int>& s : segments)
        if (!AddVCutDraw(layer, s.p1, s.p2, dcode, offset, property))
            return false;
    return true;
}

// Adapts a clone and adds that, so the source stays unchanged. The unique_ptr keeps the clone and
// destroys it on return, whether or not the layer accepted the item.
bool CopyPlain(CLayer& layer, const CDbItem& item, const TPt<int>& offset, int tool)
{
    std::unique_ptr<CDbItem> clone(item.Clone());
    if (!clone)
        throw CMallocException();
    // Between V-score layers the mark travels with the item; on any other layer flag and text both
    // go.
    if ((clone->GetFlags() & IF_VSCORE) && !IsVScoreLayer(layer)) {
        clone->ClearFlag(IF_VSCORE);
        if (CPropertyList* props = clone->GetPropertyList())
            props->Remove(StringId(kVCutName));
    }
    // The source remains the item its dimensions are anchored to.
    clone->ClearFlag(IF_DIMENSION_ANCHOR);
    clone->Offset(offset);
    // A tool of -1 leaves the clone's tool number alone, which is right only when both layers
    // share one tool table.
    if (tool >= 0)
        NcItems().SetItemTool(clone.get(), tool);
    return layer.AddItem(clone.get(), SLOT_INDEXED, true, false);
}

}  // namespace

bool IsVScoreLayer(const CLayer& layer) { return layer.Type == LT_VSCORE; }

std::string VCutPropertyText(const tagVCUT_PROPERTIES& v)
{
    // Room for the widest doubles "%.2lf" prints.
    char text[800];
    // Worst case: two doubles of 313 characters (sign, 309 digits, point, two decimals), an int of
    // 11, six hex values of 8 and eight spaces make 693, which fits with the terminator.
    std::snprintf(text, sizeof text, "%d %.2lf %.2lf %x %x %x %x %x %x", v.Angle, v.AnglePlus, v.AngleMinus,
                  static_cast<unsigned>(v.Web), static_cast<unsigned>(v.WebPlus), static_cast<unsigned>(v.WebMinus),
                  static_cast<unsigned>(v.Offset), static_cast<unsigned>(v.OffsetPlus),
                  static_cast<unsigned>(v.OffsetMinus));
    return text;
}

// Returns the session's own record, so what Ask changes in it holds for later copies. The index is
// not checked and must be below kCopyConversionCount.
CCopyConfirmation& CopyConfirmation(CopyConversion which) { return SessionConfirmations()[which]; }

// The current values serve as defaults, so an entry missing from the settings leaves its field as
// it was.
void CCopyConfirmation::Load()
{
    CSettingsFile& settings = AppSettings();
    answer = settings.GetInt(section, answerEntry, answer ? 1 : 0) != 0;
    shiftOnly = settings.GetInt(section, shiftOnlyEntry, shiftOnly ? 1 : 0) != 0;
}

void LoadCopyConfirmations()
{
    for (CCopyConfirmation& c : SessionConfirmations())
        c.Load();
}

bool CCopyConfirmation::Ask(bool shiftHeld)
{
    // Nobody is there to answer in these cases. The true is kept in the record but not written to
    // the settings.
    if (!ShellCommands().IsCommandActive() || GetDesignEnv().MacroRunning) {
        answer = true;
        return true;
    }
    // Once the question is Shift-only, holding Shift during a copy is the way to see the box again
    // and change the answer or the check mark.
    if (shiftOnly && !shiftHeld)
        return answer;
    CMessageBoxEx box("Copy", text, {"OK", "Ignore"}, true, shiftOnly);
    box.SetIcon(kBoxIconWarning);
    // Only the first button counts as consent; any other way out of the box declines.
    const bool ok = box.DoModal() == kBoxSlotIds[0];
    CSettingsFile& settings = AppSettings();
    // Answer and check mark are compared separately, so the settings are written only for the one
    // that changed.
    if (ok != answer) {
        answer = ok;
        settings.PutInt(section, answerEntry, ok ? 1 : 0);
    }
    if (box.GetCheck() != shiftOnly) {
        shiftOnly = box.GetCheck();
        settings.PutInt(section, shiftOnlyEntry, shiftOnly ? 1 : 0);
    }
    return ok;
}

namespace {

// What a conversion may add to the design beside items: tools of the destination's table (an
// equivalent tool, a tool of an aperture's size) and round apertures of a tool's size. Each one
// added is recorded in the open frame so that undo takes it back with the copies.
class CAddedByConversion {
public:
    // Takes a snapshot of the tool numbers and defined apertures, which the destructor compares
    // with the state after the conversion. The object must therefore exist before anything is
    // converted.
    CAddedByConversion(CLayer& layer, bool tools, bool apertures) : m_layer(layer)
    {
        if (tools)
            if (INcToolTable* t = layer.GetToolTableEntry())
                m_tools = t->ToolNumbers(), m_watchTools = true;
        CLayerTable* owner = layer.GetOwner();
        m_list = apertures && owner ? owner->GetApertureList() : nullptr;
        if (m_list) {
            // m_defined is indexed by the D-code itself: a last code of 12 gives 13 entries, with
            // those below kFirstUserDCode unused. The max keeps a negative last code from turning
            // into a huge size.
            m_last = std::min(m_list->GetLastDCode(), kLastUserDCode);
            m_defined.resize(static_cast<size_t>(std::max(0, m_last + 1)));
            for (int d = kFirstUserDCode; d <= m_last; ++d)
                m_defined[static_cast<size_t>(d)] = m_list->IsDefined(d, true);
        }
    }
    // Runs on each way out of CopyItem, a failed conversion included, so tools and apertures added
    // before the failure are recorded too.
    ~CAddedByConversion()
    {
        if (m_watchTools)
            if (INcToolTable* t = m_layer.GetToolTableEntry())
                for (int n : t->ToolNumbers())
                    if (std::find(m_tools.begin(), m_tools.end(), n) == m_tools.end())
                        UndoRecorder().AddToolUndoRecord(m_layer, n);
        if (m_list) {
            const int last = std::min(m_list->GetLastDCode(), kLastUserDCode);
            // The test against m_last must come first: codes beyond the snapshot have no entry in
            // m_defined, and the short circuit keeps them from being looked up there.
            for (int d = kFirstUserDCode; d <= last; ++d)
                if ((d > m_last || !m_defined[static_cast<size_t>(d)]) && m_list->IsDefined(d, true))
                    if (const CAperture* added = m_list->GetAt(d))
                        UndoRecorder().AddApertureUndoRecord(d, *added);
        }
    }
    // A second copy would record the same additions again in its own destructor.
    CAddedByConversion(const CAddedByConversion&) = delete;
    CAddedByConversion& operator=(const CAddedByConversion&) = delete;

private:
    CLayer& m_layer;
    bool m_watchTools = false;
    std::vector<int> m_tools;
    CApertureList* m_list = nullptr;
    int m_last = 0;
    std::vector<bool> m_defined;
};

}  // namespace

// Picks the conversion from the item's kind and this layer's family, then finds what was added by
// comparing slot counts. A declined question gives true with nothing added; false means the copy
// could not be made or completed.
bool CLayer::CopyItem(CDbItem* item, const TPt<int>& offset, const tagCOPYITEM& options)
{
    if (!item)
        return false;
    // The storage has to be there before the slots are counted and items are added.
    if (!m_items)
        Init(false);
    const int64_t before = GetSlotCount();
    const int target = LayerFamily(*this);
    bool ok = true;
    const bool nc = IsNcItem(*item);
    // Watches only what the coming branch can add: tools when NC or Gerber data goes to an NC
    // layer, round apertures when NC data goes to any other.
    CAddedByConversion additions(*this, target == 1 && (nc || item->IsGerber()), target != 1 && nc);
    if (nc) {
        CLayer* source = LayerOf(*item);
        if (target == 1) {
            INcToolTable* mine = GetToolTableEntry();
            INcToolTable* theirs = source ? source->GetToolTableEntry() : nullptr;
            // Without both tables the item's tool number cannot be translated. When both layers
            // share one table the number already means the same tool, so no question is asked.
            if (!mine || !theirs)
                ok = false;
            else if (mine == theirs)
                ok = CopyPlain(*this, *item, offset, -1);
            else if (CopyConfirmation(kCopyNcToNc).Ask(options.shiftHeld)) {
                // A negative number means no tool could be found or made, and the item is then not
                // copied.
                const int tool = NcItems().EquivalentTool(*source, item->GetTool(), *this);
                ok = tool >= 0 && CopyPlain(*this, *item, offset, tool);
            }
        } else if (target == 2)
            ok = NcToVScore(*this, *item, offset, options.shiftHeld);
        else if (CopyConfirmation(kCopyNcToGerber).Ask(options.shiftHeld))
            ok = NcItems().ConvertFromNC(item, this, offset);
    } else if (item->IsGerber()) {
        if (target == 1) {
            if (CopyConfirmation(kCopyGerberToNc).Ask(options.shiftHeld))
                ok = static_cast<CDbGerber*>(item)->ConvertTo(this, offset);
        } else if (target == 2)
            ok = GerberToVScore(*this, *item, offset, options.shiftHeld);
        else
            ok = CopyPlain(*this, *item, offset, -1);
    } else if (target == 2) {
        // The message appears only during an interactive command; elsewhere the false result is
        // all the caller gets.
        if (ShellCommands().IsCommandActive())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can not copy this data to a VScore layer.");
        ok = false;
    } else
        ok = CopyPlain(*this, *item, offset, -1);

    const int64_t after = GetSlotCount();
    // The source leaves the group only if something took its place, so a declined conversion keeps
    // the selection as it was.
    if (after > before && options.moveGroup)
        if (CLayer* source = LayerOf(*item))
            source->SetItemFlag(item, false, SLOT_SELECTED, false);
    // New items occupy the slots from before up to after: with 10 slots before and 13 after, 10,
    // 11 and 12. This runs after a failure too, so items added up to then are still selected and
    // reported.
    for (int64_t i = before; i < after; ++i) {
        CItemSlot* s = GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        if (options.moveGroup)
            SetItemFlag(s->item, true, SLOT_SELECTED, false);
        if (options.added)
            options.added->push_back(s->item);
    }
    return ok;
}

// Replaces the text by single drills at its mirrored hits. Any item that is not drilled text is
// refused and left alone.
bool CLayer::MirrorDrilledText(CDbItem* item, int axis, const TPt<int>& pivot, std::vector<CDbItem*>* added)
{
    if (!item || item->GetType() != ITEM_DRILLED_TEXT)
        return false;
    const auto* text = static_cast<const CDbDrilledText*>(item);
    std::vector<TPt<int>> hits;
    text->GetDrillHits(true, hits);
    const int tool = text->GetTool();
    const uint32_t flags = text->GetFlags();
    const STRID userData = text->GetUserData();
    for (const TPt<int>& h : hits) {
        // Axis 2 mirrors y about the pivot, any other value mirrors x: with pivot.x at 100 a hit
        // at x 130 lands at 70.
        const TPt<int> p = axis == 2 ? TPt<int>(h.x, 2 * pivot.y - h.y) : TPt<int>(2 * pivot.x - h.x, h.y);
        if (!AddDrill(p, tool, -1, flags, 0, userData, true))
            return false;
        if (added)
            added->push_back(GetLastItem());
    }
    // The text goes last, so it is still on the layer if adding one of the drills fails.
    return DeleteItem(item, true, false, false);
}
