// Keywords on one item, named by its layer (from 1) and its sequence number (its slot in the
// layer's store, from 0, as the item walk reports it): GETITEMAREA, GETITEMEXTENTS,
// GETITEMLENGTH, SETASVIA, COPYITEM, MOVEITEM and DELETEITEM; and GETFILMBOX. Lengths are inches,
// areas square inches. A missing or deleted item ends the keyword with $STATUS 0.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/ItemGap.h"
#include "appsvc/Units.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/ItemWalk.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/UndoRecorder.h"

namespace itemqueries {
namespace {

// This is 2,540,000 squared, so it rests on 2,540,000 database units to the inch and must change
// together with the scale that FromDbUnits applies to lengths. An area of 1.6129e12 square units
// comes out as 0.25 square inches.
constexpr double kSquareInch = 6.4516e12;
constexpr std::uint32_t kViaFlag = 0x80000000u;
// Given to MacroArgs as the count by keywords that test the number of parsed arguments themselves:
// ItemEdit takes two to four, GetFilmBox exactly two, ReplaceText exactly three.
constexpr int kAllOptional = 25;

double Inches(double db) { return FromDbUnits(db, false, 0); }

// The fixed layer of a 1-based number; null when it names none (values beyond int included).
CLayer* LayerOf(double number, bool rounded)
{
    // NaN has to be stopped here: it fails both n < 1 and n > INT_MAX below, and would then reach
    // a cast to int that is undefined for it.
    if (!std::isfinite(number))
        return nullptr;
    // The edit keywords pass rounded = true and the others false, so 2.7 names layer 3 for
    // MOVEITEM but layer 2 for GETITEMAREA, and 0.9 is layer 1 for the first and no layer for the
    // second.
    const double n = rounded ? static_cast<double>(RoundMacroValue(number)) : std::trunc(number);
    CLayerTable* table = GetLayerTable();
    // Both bounds come before the cast because converting a double outside int's range is
    // undefined. The macro's numbers start at 1 and the table's at 0, hence the subtraction.
    if (!table || n < 1 || n > INT_MAX || !table->IsValidLayer(static_cast<int>(n) - 1, false))
        return nullptr;
    return table->GetLayer(static_cast<int>(n) - 1);
}

// The live item at the sequence number; null when there is none there.
CDbItem* LiveItem(CLayer* layer, double sequence, bool rounded)
{
    if (!layer || !std::isfinite(sequence))
        return nullptr;
    // Truncation goes towards zero, so -0.5 becomes -0, passes the test below and names slot 0,
    // while -1 is refused.
    const double s = rounded ? static_cast<double>(RoundMacroValue(sequence)) : std::trunc(sequence);
    if (s < 0 || s >= static_cast<double>(layer->GetSlotCount()))
        return nullptr;
    CItemSlot* slot = layer->GetSlot(static_cast<std::int64_t>(s));
    // The pointer is the one held in the layer's slot, so callers borrow it and must not free it.
    // A slot whose item is deleted gives null, just like a number out of range.
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

// Layer, sequence and the variables that follow, all of one keyword.
struct tagITEMARGS {
    CLayer* layer = nullptr;
    double sequence = 0;
    tagMACPARAMLIST list;
};

// Parses the arguments shared by the item queries: layer, sequence, then `variables` real
// variables, for which kVarReal is listed once. An unknown layer is raised as a syntax error here,
// whereas the sequence is passed on unchecked, so that LiveItem can turn a bad one into null and
// the caller into status 0.
tagITEMARGS ItemArgs(std::string_view args, int variables, const char* layerText)
{
    tagITEMARGS a;
    a.list = MacroArgs(2 + variables, {kArgNumber, kArgNumber, kVarReal});
    ParseMacroArguments(a.list, args);
    a.layer = LayerOf(a.list.params[0].number, false);
    if (!a.layer)
        MacroError(kMacroSyntax, layerText);
    a.sequence = a.list.params[1].number;
    return a;
}

// Counts the result variables from 0, past the layer and the sequence: k = 0 is the third
// argument.
int Var(const tagITEMARGS& a, int k) { return a.list.params[static_cast<size_t>(2 + k)].variable; }

bool GetItemArea(const tagMACKEYWORD&, std::string_view args)
{
    const tagITEMARGS a = ItemArgs(args, 1, "GetItemArea invalid layer number");
    const CDbItem* item = LiveItem(a.layer, a.sequence, false);
    // Written on both paths, so a macro never reads a value left from an earlier item. Zero alone
    // is ambiguous, since an item's area may be 0 too; $STATUS tells the two apart.
    SetRealVariable(Var(a, 0), item ? item->GetArea() / kSquareInch : 0);
    SetMacroStatus(item ? 1 : 0);
    return true;
}

bool GetItemExtents(const tagMACKEYWORD&, std::string_view args)
{
    const tagITEMARGS a = ItemArgs(args, 4, "Invalid layer number");
    // The variables are cleared before the item is looked up, so the early return below leaves
    // four zeros instead of old corners.
    for (int k = 0; k < 4; ++k)
        SetRealVariable(Var(a, k), 0);
    const CDbItem* item = LiveItem(a.layer, a.sequence, false);
    if (!item) {
        SetMacroStatus(0);
        return true;
    }
    // These are the item's own database coordinates; the design offset that GetArcInfo and
    // GetExtents add is not applied here.
    const TRct<int> e = item->GetExtents();
    SetRealVariable(Var(a, 0), Inches(e.x1));
    SetRealVariable(Var(a, 1), Inches(e.y1));
    SetRealVariable(Var(a, 2), Inches(e.x2));
    SetRealVariable(Var(a, 3), Inches(e.y2));
    SetMacroStatus(1);
    return true;
}

// The item's length in database units; false for a kind that has none.
bool ItemLength(const CDbItem& item, double& length)
{
    switch (item.GetType()) {
    case ITEM_DRAW:
    case ITEM_SLOT: {
        const TLine<int> line = item.GetSegment();
        // The casts make the subtraction run in double, since the difference of two ints can
        // overflow. The result is cut to whole units: a run of 3 by 4 gives 5, one of 1 by 1 gives
        // 1 rather than 1.414.
        length = std::trunc(std::hypot(static_cast<double>(line.p2.x) - line.p1.x,
                                       static_cast<double>(line.p2.y) - line.p1.y));
        return true;
    }
    case ITEM_ARC:
        // The cast is checked even though the type code matched, so an item of another class ends
        // as "no length" instead of being read as an arc. The cases below follow the same pattern.
        if (const auto* arc = dynamic_cast<const CBaseArc*>(&item)) {
            length = arc->Length();
            return true;
        }
        return false;
    case ITEM_POLY:
        if (const auto* poly = dynamic_cast<const CDbPoly*>(&item)) {
            length = poly->Perimeter();
            return true;
        }
        return false;
    case ITEM_MILL_PATH:
        if (const auto* path = dynamic_cast<const CDbNC*>(&item)) {
            length = path->GetPathLength();
            return true;
        }
        return false;
    case ITEM_DRILLED_CIRCLE:
        if (const auto* circle = dynamic_cast<const CDbDrilledCircle*>(&item)) {
            // A full circumference, rounded to a whole unit where the straight segments above are
            // truncated: radius 100 gives 628.32, stored as 628.
            length = static_cast<double>(RoundMacroValue(2 * M_PI * circle->GetRadius()));
            return true;
        }
        return false;
    case ITEM_MILL_CIRCLE:
        if (const auto* circle = dynamic_cast<const CDbMillCirc*>(&item)) {
            length = static_cast<double>(RoundMacroValue(2 * M_PI * circle->GetRadius()));
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool GetItemLength(const tagMACKEYWORD&, std::string_view args)
{
    const tagITEMARGS a = ItemArgs(args, 1, "");
    const CDbItem* item = LiveItem(a.layer, a.sequence, false);
    double length = 0;
    // A live item of a kind without a length, such as a flash, ends the same way as a missing
    // item: the variable is 0 and $STATUS is 0.
    const bool known = item && ItemLength(*item, length);
    SetRealVariable(Var(a, 0), known ? Inches(length) : 0);
    SetMacroStatus(known ? 1 : 0);
    return true;
}

bool SetAsVia(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(3, {kArgNumber, kArgNumber, kVarReal | kVarInteger | kArgExpression | kArgQuoted | kArgMustExist});
    ParseMacroArguments(list, args);
    CLayer* layer = LayerOf(list.params[0].number, false);
    if (!layer)
        MacroError(kMacroSyntax, "SetAsVia invalid layer number");
    CDbItem* item = LiveItem(layer, list.params[1].number, false);
    // ITEM_NONE stands in for a missing item, so the one test below refuses both that and an item
    // of the wrong kind.
    const int type = item ? item->GetType() : ITEM_NONE;
    if (type != ITEM_FLASH && type != ITEM_DRILL && type != ITEM_SLOT) {
        SetMacroStatus(0);
        return true;
    }
    const tagMACPARAM& p = list.params[2];
    // A quoted argument gets its quotes back before MacroValueIsTrue judges it, which is also the
    // form GETFIRSTITEM hands over. For other arguments a value of zero clears the flag and a
    // nonzero one sets it.
    const bool on = p.kind == kArgQuoted ? MacroValueIsTrue("\"" + p.value + "\"") : !IsMacroZero(p.number);
    item->SetFlag(kViaFlag, on);
    SetMacroStatus(1);
    return true;
}

// COPYITEM, MOVEITEM, DELETEITEM layer, sequence[, x, y]: each piece an expression; the offsets in
// inches, 0 when not given.
bool ItemEdit(const tagMACKEYWORD& keyword, std::string_view args)
{
    // Failure is the standing answer from here on, so the early return for a missing item needs no
    // status of its own.
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 2 || n > 4)
        MacroError(kMacroSyntax, std::string(keyword.keyword) + " needs a layer, a sequence number and the offsets");
    CLayer* layer = LayerOf(list.params[0].number, true);
    CDbItem* item = LiveItem(layer, list.params[1].number, true);
    if (!item)
        return true;
    int offset[2] = {0, 0};
    // Reads as many offsets as were given: with three arguments the loop stops after x and y stays
    // 0, so COPYITEM 1, 5, 0.5 shifts the copy by 1,270,000 units in x alone. Offsets are
    // converted before the undo frame opens, so a value out of range cannot leave a frame
    // unfinished. DELETEITEM has its offsets checked too but does not use them.
    for (int k = 0; k < 2 && 2 + k < n; ++k)
        if (!ToDbUnitsChecked(list.params[static_cast<size_t>(2 + k)].number, false, 0, offset[k]))
            MacroError(kMacroSyntax, std::string(keyword.keyword) + ": offset out of range");
    const std::string_view name = keyword.keyword;
    bool done = false;
    // One frame is opened for all three edits and closed in each branch under its own label; a new
    // branch has to close it as well.
    UndoRecorder().BeginUndoFrame();
    if (name == "DELETEITEM") {
        done = layer->DeleteItem(item, true, false, false);
        UndoRecorder().EndUndoFrame("Delete Item");
    } else {
        // The stored item is not shifted in place. The clone carries the new position, and the
        // layer gets it either as an additional item or as the replacement for the original. The
        // clone stays owned by this block and is freed at its end, so the layer is only lent the
        // pointer.
        std::unique_ptr<CDbItem> copy(item->Clone());
        copy->Offset(TPt<int>(offset[0], offset[1]));
        if (name == "COPYITEM") {
            done = layer->AddItem(copy.get(), SLOT_INDEXED, true, false);
            UndoRecorder().EndUndoFrame("Copy Item");
        } else {
            done = layer->UpdateItem(item, copy.get(), true, false, false);
            UndoRecorder().EndUndoFrame("Move Item");
        }
    }
    // A refused edit leaves the design's modified mark as it was.
    if (done)
        GetDesignEnv().Modified = 1;
    SetMacroStatus(done ? 1 : 0);
    return true;
}

bool GetFilmBox(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kVarReal});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax, "GETFILMBOX needs two variables");
    SetMacroStatus(0);
    const tagDESIGNENV& env = GetDesignEnv();
    SetRealVariable(list.params[0].variable, Inches(env.FilmBox.Width));
    SetRealVariable(list.params[1].variable, Inches(env.FilmBox.Height));
    SetMacroStatus(1);
    return true;
}

// ---- Arcs and milled circles -------------------------------------------------------------------

// GETARCINFO layer, sequence, centre x, centre y, middle x, middle y: an arc's centre and the point
// half way along it, in inches from the origin.
bool GetArcInfo(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(6, {kArgAnyGiven, kArgAnyGiven, kVarReal});
    ParseMacroArguments(list, args);
    SetMacroStatus(0);
    // Layer and sequence may come as numbers or as text; the low three bits of the kind hold the
    // variable type. Text goes through strtod, so "2" is 2 and text without a leading number is 0,
    // which LayerOf rejects.
    auto number = [](const tagMACPARAM& p) {
        return (p.kind & 7) == kVarString || p.kind == kArgQuoted ? std::strtod(p.value.c_str(), nullptr) : p.number;
    };
    const CDbItem* item = LiveItem(LayerOf(number(list.params[0]), false), number(list.params[1]), false);
    // A bad layer, a missing item and an item that is not an arc all end in null here. The keyword
    // then returns with $STATUS 0 and leaves the four variables untouched.
    const auto* arc = item && item->GetType() == ITEM_ARC ? dynamic_cast<const CBaseArc*>(item) : nullptr;
    if (!arc)
        return true;
    const tagDESIGNENV& env = GetDesignEnv();
    const TLine<int> line = item->GetSegment();
    // The direction is needed because the same end points and centre describe two arcs, one each
    // way round, with different middle points.
    const TPt<int> middle = ArcMidPoint(line.p1, arc->GetCentre(), line.p2, arc->IsClockwise());
    // Held as doubles so that adding them to int coordinates cannot overflow.
    const double ox = env.DesignOffset[0], oy = env.DesignOffset[1];
    SetRealVariable(list.params[2].variable, Inches(arc->GetCentre().x + ox));
    SetRealVariable(list.params[3].variable, Inches(arc->GetCentre().y + oy));
    SetRealVariable(list.params[4].variable, Inches(middle.x + ox));
    SetRealVariable(list.params[5].variable, Inches(middle.y + oy));
    SetMacroStatus(1);
    return true;
}

// ADDMILLCIRCLE options, centre, edge[, centre, edge ...]: the first point's two values are the
// circles' two option flags; each centre and edge point make one milled circle on the active layer
// with the current tool, each its own undo step. Without whole pairs nothing is added.
bool AddMillCircle(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    const std::vector<tagMACROCOORD> entries = ParseMacroCoordinates(args);
    // A single entry with a key refuses the whole call before anything is drawn.
    for (const tagMACROCOORD& e : entries)
        if (e.key)
            return true;
    // A valid list has odd length: one entry for the options and two per circle, so five entries
    // make two circles. An empty list is even and leaves here too, which is what lets entries[0]
    // be read below.
    if (entries.size() % 2 == 0)
        return true;
    CLayerTable* table = GetLayerTable();
    const tagDESIGNENV& env = GetDesignEnv();
    CLayer* layer = table && table->IsValidLayer(env.ActiveLayer, false) ? table->GetLayer(env.ActiveLayer) : nullptr;
    if (!layer)
        return true;
    const bool cw = entries[0].point.x != 0;
    const bool inside = entries[0].point.y != 0;
    // Macro coordinates count from the design's origin, so the offset is taken off here, the
    // reverse of GetArcInfo, which adds it.
    const TPt<int> offset(env.DesignOffset[0], env.DesignOffset[1]);
    // With five entries k is 1 and then 3, pairing entries 1 and 2, then 3 and 4.
    for (size_t k = 1; k + 1 < entries.size(); k += 2) {
        const TPt<int> centre = entries[k].point - offset;
        const TPt<int> edge = entries[k + 1].point - offset;
        const double radius = std::hypot(static_cast<double>(edge.x) - centre.x, static_cast<double>(edge.y) - centre.y);
        // A radius beyond int cannot be handed on, since the cast below would be undefined; that
        // circle is skipped and the loop goes on with the next pair.
        if (radius > INT_MAX)
            continue;
        UndoRecorder().BeginUndoFrame();
        layer->AddMilledCircle(centre, static_cast<int>(RoundMacroValue(radius)), cw, inside, 0, -1, 0, 0, 0, true);
        UndoRecorder().EndUndoFrame("Add Milled Circle");
    }
    GetDesignEnv().Modified = 1;
    SetMacroStatus(1);
    return true;
}

// ---- User data --------------------------------------------------------------------------------

// The variables of the last GETUSERDATA or PUTUSERDATA with arguments, for a call without; they
// belong to the run that named them (its variables go with it).
struct tagMACUSERDATAVARS {
    bool given = false;
    // The macro call depth at which the indices below were taken. An index names a variable of
    // that level, so it means nothing at another depth.
    int depth = 0;
    int layer = -1;
    int sequence = -1;
    int text = -1;
};

tagMACUSERDATAVARS& UserDataVars()
{
    static CSessionValue<tagMACUSERDATAVARS> vars(SessionTier::Commands, "macro.userDataVars");
    return *vars;
}

bool UserData(const tagMACKEYWORD& keyword, std::string_view args)
{
    SetMacroStatus(0);
    const bool put = std::string_view(keyword.keyword) == "PUTUSERDATA";
    tagMACUSERDATAVARS& v = UserDataVars();
    // Arguments made up of spaces and tabs count as none, which selects the remembered variables.
    bool blank = true;
    for (char c : args)
        blank = blank && (c == ' ' || c == '\t');
    if (!blank) {
        // PUTUSERDATA reads its text variable, so that one must exist already; GETUSERDATA fills
        // it and does not ask for that.
        tagMACPARAMLIST list = MacroArgs(3, {kVarReal | kArgMustExist, kVarReal | kArgMustExist,
                                             put ? (kVarString | kArgMustExist) : kVarString});
        ParseMacroArguments(list, args);
        v.given = true;
        v.depth = MacroCallDepth();
        v.layer = list.params[0].variable;
        v.sequence = list.params[1].variable;
        v.text = list.params[2].variable;
    } else if (!v.given || v.depth != MacroCallDepth()) {
        MacroError(kMacroSyntax, std::string(keyword.keyword) + " without variables in this run");
    }
    // What is remembered is which variables to use, not their values. Layer and sequence are read
    // anew at each call, so a loop that advances them with GETNEXTITEM can repeat GETUSERDATA
    // without arguments.
    CLayer* layer = LayerOf(GetNumericVariable(v.layer), false);
    // A deleted item keeps its data: only live items are read or rewritten.
    CDbItem* item = LiveItem(layer, GetNumericVariable(v.sequence), false);
    if (!item)
        return true;
    if (put) {
        std::unique_ptr<CDbItem> copy(item->Clone());
        const std::string text = GetStringVariable(v.text);
        // Id 0 stands for no user data. Empty text is stored as 0, and the read branch below turns
        // 0 back into an empty string.
        copy->SetUserData(text.empty() ? 0 : StringId(text.c_str()));
        UndoRecorder().BeginUndoFrame();
        const bool done = layer->UpdateItem(item, copy.get(), true, false, true);
        // The frame is closed before the result is tested, so a refused update does not leave it
        // open.
        UndoRecorder().EndUndoFrame("Update Item");
        if (!done)
            return true;
        GetDesignEnv().Modified = 1;
    } else {
        const STRID data = item->GetUserData();
        SetStringVariable(v.text, data ? StringPtr(data) : "");
    }
    SetMacroStatus(1);
    return true;
}

bool HighlightItem(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    ParseMacroArguments(list, args);
    if (CDbItem* item = LiveItem(LayerOf(list.params[0].number, false), list.params[1].number, false))
        item->Draw(QueryHighlightColor(), kHighlightCopyRop, nullptr);
    // Set to 1 whether or not an item was found, so the status does not tell a macro that
    // something was drawn.
    SetMacroStatus(1);
    return true;
}

bool MeasureEdgeToEdge(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(3, {kArgNumber, kArgNumber, kArgNumber});
    ParseMacroArguments(list, args);
    CLayer* layer = LayerOf(list.params[0].number, false);
    const CDbItem* first = LiveItem(layer, list.params[1].number, false);
    const CDbItem* second = LiveItem(layer, list.params[2].number, false);
    if (!first || !second) {
        // $STATUS carries the measured result itself, so a missing item is answered with -1 rather
        // than 0. An invalid layer makes both lookups null and ends here too.
        SetMacroStatus(-1);
        return true;
    }
    CItemGap gap;
    gap.first = first;
    gap.second = second;
    gap.invertThermals = false;
    gap.arcStep = 1000;
    SetMacroStatus(gap.Measure());
    return true;
}

// ---- REPLACETEXT ---------------------------------------------------------------------------------

// The text items of the layer whose lines, joined by line feeds, are the text to find get the new
// text's lines (empty ones dropped); the number replaced.
int ReplaceLayerText(CLayer& layer, const std::string& find, const std::vector<std::string>& lines)
{
    int replaced = 0;
    const int background = GetDesignEnv().BkColor;
    for (std::int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_TEXT)
            continue;
        const auto* text = dynamic_cast<const CDbText*>(slot->item);
        if (!text)
            continue;
        // The whole text has to match, not a part of it: lines A and B join to "A\nB", which a
        // search for "A" does not find. An empty search text matches an item whose joined text is
        // empty.
        std::string joined;
        for (size_t k = 0; k < text->GetLines().size(); ++k)
            joined += (k ? "\n" : "") + text->GetLines()[k];
        if (joined != find)
            continue;
        std::unique_ptr<CDbText> copy(static_cast<CDbText*>(text->Clone()));
        copy->ClearLines();
        for (const std::string& line : lines)
            copy->AddLine(line);
        CDbItem* item = slot->item;
        // Painted over in the background colour while the old lines are still there to draw; after
        // the update their shape could no longer be erased.
        item->Draw(background, kHighlightCopyRop, nullptr);
        if (layer.UpdateItem(item, copy.get(), true, false, true))
            ++replaced;
        // The slot is read again because the update may have put another object in it, so the old
        // pointer is not used past this point. The redraw also runs after a refused update and
        // brings back the text erased above.
        if (CItemSlot* now = layer.GetSlot(i); now && now->HasLiveItem())
            now->item->Draw(-1, kHighlightCopyRop, nullptr);
    }
    return replaced;
}

bool ReplaceText(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgNumber, kArgText, kArgText});
    if (ParseMacroArguments(list, args) != 3)
        MacroError(kMacroSyntax, "REPLACETEXT needs a layer, the text to find and the new text");
    const double n = list.params[0].number;
    CLayerTable* table = GetLayerTable();
    CLayer* only = nullptr;
    // Anything that truncates to 0, such as 0.5, means every layer and leaves `only` null. A value
    // that is not finite is sent to LayerOf, whose null raises the error.
    if (!std::isfinite(n) || std::trunc(n) != 0) {
        only = LayerOf(n, false);
        if (!only)
            MacroError(kMacroSyntax, "REPLACETEXT: invalid layer number");
    }
    std::vector<std::string> lines;
    const std::string& fresh = list.params[2].value;
    size_t start = 0;
    // Splits the new text at line feeds: "A\n\nB" yields A, an empty piece that is dropped, and B.
    // After a trailing feed start equals the size, where substr is still valid and gives one last
    // empty piece.
    while (start <= fresh.size()) {
        const size_t feed = fresh.find('\n', start);
        std::string piece = fresh.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (!piece.empty())
            lines.push_back(std::move(piece));
        if (feed == std::string::npos)
            break;
        start = feed + 1;
    }
    int replaced = 0;
    // A single frame spans all layers, so the whole replacement is one undo step.
    UndoRecorder().BeginUndoFrame();
    if (only) {
        replaced = ReplaceLayerText(*only, list.params[1].value, lines);
    } else if (table) {
        for (int i = 0; i < table->GetCount(); ++i)
            if (CLayer* layer = table->GetLayer(i))
                replaced += ReplaceLayerText(*layer, list.params[1].value, lines);
    }
    UndoRecorder().EndUndoFrame("Replace Text");
    if (replaced)
        GetDesignEnv().Modified = 1;
    // The count itself is the status, so 0 means that nothing was replaced.
    SetMacroStatus(replaced);
    return true;
}

// ---- Layer extents ------------------------------------------------------------------------------

// Four corners into the variables in inches; an empty rectangle as zeros.
void SetCorners(const int* vars, const TRct<int>& r, bool withOffset)
{
    const bool none = r.IsEmptyValue() || r.IsEmpty();
    const tagDESIGNENV& env = GetDesignEnv();
    // Also doubles, so a corner plus the offset may exceed int. With an x offset of 2,540,000, a
    // rectangle from 0 to 2,540,000 in x is reported as 1 to 2 inches.
    const double ox = none || !withOffset ? 0 : env.DesignOffset[0];
    const double oy = none || !withOffset ? 0 : env.DesignOffset[1];
    SetRealVariable(vars[0], none ? 0 : Inches(r.x1 + ox));
    SetRealVariable(vars[1], none ? 0 : Inches(r.y1 + oy));
    SetRealVariable(vars[2], none ? 0 : Inches(r.x2 + ox));
    SetRealVariable(vars[3], none ? 0 : Inches(r.y2 + oy));
}

// Empty rectangles are kept out on both sides, as their corners would distort the minimum and
// maximum; the first real one is taken over whole. After that, (0, 0, 10, 10) and (5, -5, 20, 8)
// give (0, -5, 20, 10).
void Unite(TRct<int>& into, const TRct<int>& r)
{
    if (r.IsEmptyValue() || r.IsEmpty())
        return;
    if (into.IsEmptyValue() || into.IsEmpty()) {
        into = r;
        return;
    }
    into.Set(std::min(into.x1, r.x1), std::min(into.y1, r.y1), std::max(into.x2, r.x2), std::max(into.y2, r.y2));
}

// GETEXTENTS and GETVIEWEXTENTS layer, four variables[, aperture sizes[, extents switch]]: layer
// N only, 0 every visible layer, -1 every layer; with half the aperture sizes unless the sixth
// value is 0.
bool GetExtents(const tagMACKEYWORD& keyword, std::string_view args)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        // The text is cut at each comma before anything is evaluated, so an expression that
        // contains a comma itself would fall into two pieces and change the count.
        const size_t comma = args.find(',', start);
        pieces.emplace_back(args.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (pieces.size() < 5 || pieces.size() > 7)
        MacroError(kMacroSyntax, std::string(keyword.keyword) + " needs a layer and four variables");
    const double n = EvaluateMacroExpression(pieces[0]);
    int vars[4];
    for (int k = 0; k < 4; ++k) {
        tagMACPARAMLIST one = MacroArgs(1, {kVarReal});
        ParseMacroArguments(one, pieces[static_cast<size_t>(1 + k)]);
        vars[k] = one.params[0].variable;
    }
    bool sizes = true;
    if (pieces.size() > 5)
        sizes = !IsMacroZero(EvaluateMacroExpression(pieces[5]));
    if (pieces.size() > 6)
        EvaluateMacroExpression(pieces[6]);
    CLayerTable* table = GetLayerTable();
    const int count = table ? table->GetCount() : 0;
    // The range is tested before truncation: with two layers, 2.9 passes because 1.9 is below 2,
    // and it is then cut to layer 2. Testing for a finite value first keeps NaN away from the cast
    // below.
    if (!std::isfinite(n) || n - 1 < -2 || n - 1 >= count)
        MacroError(kMacroSyntax, std::string(keyword.keyword) + ": invalid layer number");
    // Shifted to the table's numbering: 3 becomes index 2, 0 becomes -1 for the visible layers,
    // and -1 becomes -2 for all of them.
    const int wanted = static_cast<int>(std::trunc(n)) - 1;
    // The layers are measured with the aperture sizes or without, and measured again with the
    // switch as the program keeps it, so that their stored extents stay as they were.
    const bool was = GetTrueSizeExtents();
    TRct<int> all = TRct<int>::Empty();
    std::vector<CLayer*> measured;
    SetTrueSizeExtents(sizes);
    for (int i = 0; i < count; ++i) {
        CLayer* layer = table->GetLayer(i);
        if (!layer || layer->IsEmpty(true))
            continue;
        // An index skips every other layer, -1 skips the hidden ones, and -2 skips none.
        if (wanted >= 0 ? i != wanted : wanted == -1 && !layer->Visibility)
            continue;
        Unite(all, layer->GetExtents(true));
        measured.push_back(layer);
    }
    // The switch has to be back before the second measuring below, or the layers would be measured
    // with the caller's setting again. When both settings agree there is nothing to redo.
    SetTrueSizeExtents(was);
    if (was != sizes)
        for (CLayer* layer : measured)
            layer->GetExtents(true);
    SetCorners(vars, all, true);
    return true;
}

bool GetRedlineExtents(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(5, {kArgNumber | kArgQuoted, kVarReal});
    ParseMacroArguments(list, args);
    const tagMACPARAM& p = list.params[0];
    // Quoted text without a leading number becomes 0 here and therefore selects all layers.
    const double n = p.kind == kArgQuoted ? std::strtod(p.value.c_str(), nullptr) : p.number;
    const int vars[4] = {list.params[1].variable, list.params[2].variable, list.params[3].variable,
                         list.params[4].variable};
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return true;
    TRct<int> all = TRct<int>::Empty();
    if (std::trunc(n) != 0) {
        CLayer* layer = LayerOf(n, false);
        if (!layer)
            return true;
        CLayer* redline = layer->GetRedlineLayer();
        // A single layer without redline content keeps $STATUS 0 and leaves the variables alone,
        // unlike the search over all layers, which answers with zeros and status 1 when it finds
        // none.
        if (!redline || redline->IsEmpty(true))
            return true;
        all = redline->GetExtents(true);
    } else {
        for (int i = 0; i < table->GetCount(); ++i) {
            CLayer* layer = table->GetLayer(i);
            CLayer* redline = layer ? layer->GetRedlineLayer() : nullptr;
            if (redline && !redline->IsEmpty(true))
                Unite(all, redline->GetExtents(true));
        }
    }
    // Redline corners are reported without the design offset, unlike those of GetExtents.
    SetCorners(vars, all, false);
    SetMacroStatus(1);
    return true;
}

}  // namespace
// PURGE: the deleted items dropped from every layer without asking (the undo history goes). The
// item walk ends: its place is a slot of the old store.
bool Purge(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return true;
    // A GETNEXTITEM after this finds no walk running and answers with $STATUS 0.
    EndMacroItemWalk();
    PurgeDeletedItemsNow(table);
    return true;
}

}  // namespace itemqueries

// Puts back the defaults, so `given` is false and the next GETUSERDATA or PUTUSERDATA has to name
// its variables.
void EndMacroUserDataCall() { itemqueries::UserDataVars() = {}; }

// Shared bodies tell their keywords apart by name, so the spelling here must match the comparisons
// there. ItemEdit tests for DELETEITEM and COPYITEM and treats any other name as a move; UserData
// treats anything but PUTUSERDATA as a read. GetExtents uses the name in its error texts alone.
void RegisterItemQueryBodies()
{
    AddMacroBody("GETITEMAREA", itemqueries::GetItemArea);
    AddMacroBody("GETITEMEXTENTS", itemqueries::GetItemExtents);
    AddMacroBody("GETITEMLENGTH", itemqueries::GetItemLength);
    AddMacroBody("SETASVIA", itemqueries::SetAsVia);
    AddMacroBody("COPYITEM", itemqueries::ItemEdit);
    AddMacroBody("MOVEITEM", itemqueries::ItemEdit);
    AddMacroBody("DELETEITEM", itemqueries::ItemEdit);
    AddMacroBody("GETFILMBOX", itemqueries::GetFilmBox);
    AddMacroBody("GETUSERDATA", itemqueries::UserData);
    AddMacroBody("PUTUSERDATA", itemqueries::UserData);
    AddMacroBody("HILIITEM", itemqueries::HighlightItem);
    AddMacroBody("MEASUREE2E", itemqueries::MeasureEdgeToEdge);
    AddMacroBody("GETEXTENTS", itemqueries::GetExtents);
    AddMacroBody("GETVIEWEXTENTS", itemqueries::GetExtents);
    AddMacroBody("GETREDLINEEXTENTS", itemqueries::GetRedlineExtents);
    AddMacroBody("REPLACETEXT", itemqueries::ReplaceText);
    AddMacroBody("GETARCINFO", itemqueries::GetArcInfo);
    AddMacroBody("ADDMILLCIRCLE", itemqueries::AddMillCircle);
    AddMacroBody("PURGE", itemqueries::Purge);
}
