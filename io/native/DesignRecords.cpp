/*
 * Turns the items of a layer table into the text lines of the native format and back. Writing goes
 * layer by layer: letter records give the values that hold from there on (layer, D-code, tool,
 * net, sequence, item kind, flags), and each item adds its geometry and property lines. Reading
 * keeps those values in a modal state, makes an item of a geometry line, and gives the property
 * lines after it to the layer's last item. One reader class serves a design, a block and a merge.
 * The order of the lines carries meaning, so writer and reader must change together.
 */
#include "io/native/DesignRecords.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/NumberText.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/UserProp.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

namespace designtext {

// Returns a view into the caller's text, which must outlive it. A CR is dropped at the back only.
std::string_view Trim(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// A prefix test in any case: "  $end" and "$EndLayerData" both count as end lines.
bool IsEndLine(std::string_view t)
{
    t = Trim(t);
    return t.size() >= 4 && SameNoCase(t.substr(0, 4), "$End");
}

// Takes the first word off t and leaves t at the separator after it. When nothing is left the word
// is empty, which is how the readers below notice fields missing at the end of a line. Quotes mean
// nothing here, so quoted names must be taken by other means.
std::string_view NextWord(std::string_view& t)
{
    t = Trim(t);
    std::size_t n = 0;
    while (n < t.size() && t[n] != ' ' && t[n] != '\t')
        ++n;
    std::string_view w = t.substr(0, n);
    t.remove_prefix(n);
    return w;
}

// On failure value keeps what the caller put there, and several callers rely on that for their
// defaults. Text after the digits is allowed: "12 abc" gives 12. The copy is needed because strtol
// wants a terminated string.
bool ParseDecimal(std::string_view text, long& value)
{
    std::string s(Trim(text));
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str())
        return false;
    value = v;
    return true;
}

}  // namespace designtext

using designtext::NextWord;
using designtext::ParseDecimal;
using designtext::Trim;

namespace {

// The polygon flags of a void contour (geom/Polygon.h).
constexpr uint8_t kPolyVoidBit = 0x10;
// Contours and vertex lists announce at most this many lines.
constexpr unsigned long kMaxCornerLines = 10'000'000;

// Looks at the first letter only; a missing word counts as no.
bool IsYesWord(std::string_view w) { return !w.empty() && (w[0] == 'Y' || w[0] == 'y'); }

const char* YesNo(bool on) { return on ? "Y" : "N"; }

// This shift is added to the coordinates written by WriteLayerItems. Radii, lengths and angles are
// written unshifted.
TPt<int> Offset()
{
    const tagDESIGNENV& env = GetEnvironment().Design();
    return TPt<int>(env.DesignOffset[0], env.DesignOffset[1]);
}

std::string Point(const TPt<int>& p) { return HexText(p.x) + " " + HexText(p.y); }

// ---------------------------------------------------------------------------------------
// writing

void WriteContour(std::string& out, const CPolygon& poly, bool isVoid, const TPt<int>& d)
{
    // The header holds the corner count, the closed flag and the void flag. A filled outline of
    // four corners gives "4 1 0", an open one "4 0 0", and a void "4 1 1", as a void is written
    // closed whatever its flags say.
    out += std::to_string(static_cast<unsigned>(poly.GetCount())) + " " +
        ((isVoid || (poly.GetFlags() & POLY_RASTER)) ? "1" : "0") + " " + (isVoid ? "1" : "0") + "\n";
    for (int i = 0; i < poly.GetCount(); ++i) {
        const CPolyCrn& c = poly.GetCrn(i);
        out += Point(c.Loc() + d);
        if (c.IsArc())
            out += c.IsCW() ? "  Y Y\n" : "  Y N\n";
        else
            out += " N\n";
    }
}

void WritePolygonContours(std::string& out, const CDbPoly& item, const TPt<int>& d)
{
    if (const CPolygon* outline = item.GetOutline())
        WriteContour(out, *outline, false, d);
    else
        out += "0 1 0\n";
    // The voids must follow their outline directly, since the reader adds a void to the last item
    // of the layer and does so only when that item is a polygon.
    if (const auto* voids = item.GetVoids())
        for (const auto& v : *voids)
            WriteContour(out, *v, true, d);
}

// The geometry line(s) of an item, its coordinates moved by d.
void WriteGeometry(CDesignFileContext& ctx, std::string& out, const CDbItem& item, const TPt<int>& d)
{
    const bool ipc = ctx.sourceFormat == kSourceIpc2581;
    switch (item.GetType()) {
    case ITEM_FLASH: {
        const auto& f = static_cast<const CDbFlash&>(item);
        out += Point(f.GetLocation() + d);
        const uint32_t attr = f.GetAttributes();
        const int part = f.GetPartId();
        // The words are told apart by position, so the part id goes out before the attributes even
        // when it is -1. Part -1 with attributes 0x102 gives " -1 2 Y N": the low byte, then one
        // word for each of the two higher bits. With no attributes, a part id of -1 is left out,
        // which the reader takes as -1 again.
        if (!ctx.brindlexSave && (ipc || attr != 0))
            out += " " + std::to_string(part) + " " + std::to_string(attr & 0xFF) + " " + YesNo(attr & 0x100) + " " +
                YesNo(attr & 0x200);
        else if (!ctx.brindlexSave && (part >= 0 || part == -2 || part == -3))
            out += " " + std::to_string(part);
        out += "\n";
        break;
    }
    case ITEM_DRAW: {
        const auto& l = static_cast<const CDbDraw&>(item);
        out += Point(l.GetStart() + d) + " " + Point(l.GetEnd() + d) + "\n";
        break;
    }
    case ITEM_ARC: {
        const auto& a = static_cast<const CDbArc&>(item);
        out += Point(a.GetStart() + d) + " " + Point(a.GetCentre() + d) + " " + Point(a.GetEnd() + d) + " " +
            HexText(a.GetRadius()) + " " + YesNo(a.IsClockwise()) + "\n";
        break;
    }
    case ITEM_POLY:
        WritePolygonContours(out, static_cast<const CDbPoly&>(item), d);
        break;
    case ITEM_TEXT: {
        std::unique_ptr<CDbItem> moved;
        const CDbText* text = &static_cast<const CDbText&>(item);
        // The record writer takes no shift, so a clone is moved and written and the design's own
        // item stays where it is. The clone must live until the record has been made.
        if (d.x != 0 || d.y != 0) {
            moved.reset(item.Clone());
            moved->Offset(d);
            text = static_cast<const CDbText*>(moved.get());
        }
        std::string record = WriteTextItemRecord(*text);
        std::erase(record, '\r');
        out += record;
        break;
    }
    case ITEM_DRILL: {
        const auto& dr = static_cast<const CDbDrill&>(item);
        out += Point(dr.GetLocation() + d) + " " + FormatNcAttributes(dr);
        // Left out when negative; the reader sets -1 when the word is missing.
        if (dr.GetBlockId() >= 0 && !ctx.brindlexSave)
            out += " " + HexText(dr.GetBlockId());
        out += "\n";
        break;
    }
    case ITEM_SLOT: {
        const auto& s = static_cast<const CDbSlot&>(item);
        out += Point(s.GetStart() + d) + " " + Point(s.GetEnd() + d) + " " + FormatNcAttributes(s);
        if (s.GetBlockId() >= 0 && !ctx.brindlexSave)
            out += " " + HexText(s.GetBlockId());
        out += "\n";
        break;
    }
    case ITEM_DRILLED_CIRCLE: {
        const auto& c = static_cast<const CDbDrilledCircle&>(item);
        out += Point(c.GetLocation() + d) + " " + HexText(c.GetRadius()) + " " + FormatNcAttributes(c) + "\n";
        break;
    }
    case ITEM_DRILLED_TEXT: {
        const auto& t = static_cast<const CDbDrilledText&>(item);
        out += Point(t.GetLocation() + d) + " " + YesNo(t.IsVertical()) + " " + FormatNcAttributes(t) + "\n";
        // This line is written even for an empty text, because the reader takes one more line
        // after the record without looking at it first.
        out += QuotedField(t.GetText() ? t.GetText() : "") + "\n";
        break;
    }
    case ITEM_MILL_PATH: {
        // count, compensation side, overshoot, lead-in word, overshoot above 0, lead-in length and
        // angle, 0, compensation index, feed rate, attributes; then the vertex lines.
        const auto& m = static_cast<const CDbMillPath&>(item);
        const CMillPath* path = MillPathOf(&item);
        // The reader applies the length and angle only when this word is Y, so it has to be
        // derived from both.
        const bool leadIn = m.GetPlungeLength() != 0 || m.GetPlungeAngle() != 0;
        char feed[40];
        // Six decimals are kept: a feed rate of 0.1234567 is written as 0.123457.
        std::snprintf(feed, sizeof feed, "%lf", m.GetFeedRate());
        out += std::to_string(path ? path->GetVertexCount() : 0) + " " + HexText(m.GetCompensation()) + " " +
            HexText(m.GetOvershoot()) + " " + YesNo(leadIn) + " " + YesNo(m.GetOvershoot() > 0) + " " +
            HexText(m.GetPlungeLength()) + " " + HexText(m.GetPlungeAngle()) + " 0 " +
            std::to_string(m.GetCompensationIndex()) + " " + feed + " " + FormatNcAttributes(m) + "\n";
        // Without a path the count above is 0, and no vertex line may follow: the reader takes
        // exactly as many lines as the count announces.
        if (path) {
            std::string lines = path->WriteVertexLines(d.x, d.y);
            std::erase(lines, '\r');
            out += lines;
        }
        break;
    }
    case ITEM_MILL_CIRCLE: {
        const auto& c = static_cast<const CDbMillCirc&>(item);
        char feed[40];
        std::snprintf(feed, sizeof feed, "%lf", c.GetFeedRate());
        // The "0" after the radius is a fixed word that the reader takes and drops; removing it
        // would shift the words that follow.
        out += Point(c.GetLocation() + d) + " " + HexText(c.GetRadius()) + " 0 " + YesNo(c.IsClockwise()) + " " +
            YesNo(c.IsInside()) + " " + feed + " " + FormatNcAttributes(c) + "\n";
        break;
    }
    default:
        break;
    }
}

bool LayerWritten(const CLayerTable& table, CLayer& layer, int index)
{
    if (!layer.IsEmpty(true))
        return true;
    // An empty layer is still written when blocks use it.
    return table.IsLayerUsedByBlocks(index);
}

// A slot's own state or its item's flags carry the mark (the select group is either).
bool SlotMarked(const CItemSlot& slot, uint32_t mark)
{
    // A mark of 0 means no filter: every slot passes.
    return mark == 0 || (slot.state & mark) != 0 || (slot.item && (slot.item->GetFlags() & mark) != 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::string HexText(int32_t value)
{
    // The digits must be lower case. A geometry line can begin with such a number, and the reader
    // takes a line that begins with a capital letter for a record: "a0 14" is a point, "A0" a
    // D-code. Negative values go out as their 32-bit pattern, so -1 becomes "ffffffff".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<uint32_t>(value));
    return buffer;
}

bool ParseHex(std::string_view text, int32_t& value)
{
    // Accepts an optional sign and an optional "0x", then reads up to the first character that is
    // no hex digit. Without any digit the result is false and value is left alone.
    text = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint32_t v = 0;
    const std::size_t first = i;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = text[i];
        // Setting bit 0x20 turns a capital into its small letter, so both cases share one formula:
        // 'B' becomes 'b', and 'b' - 'a' + 10 is 11.
        const uint32_t digit = std::isdigit(static_cast<unsigned char>(c))
            ? static_cast<uint32_t>(c - '0')
            : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
        v = v * 16 + digit;  // wraps as the C library's %x into 32 bits
    }
    if (i == first)
        return false;
    // The unsigned value is turned back into a signed one, which undoes HexText: "ffffffff" gives
    // -1, and so does "-1".
    value = static_cast<int32_t>(negative ? 0u - v : v);
    return true;
}

void WriteItemProperties(std::string& out, const CPropertyList* list)
{
    if (!list)
        return;
    for (const auto& p : *list) {
        const char* name = StringPtr(p->GetName());
        std::string nameText = name ? name : "";
        int entry = 0;
        // A reserved name is written as its entry number without quotes, any other name in quotes.
        // The reader uses the opening quote to tell the two apart.
        for (int e = 1; e <= kReservedStringCount; ++e)
            if (nameText == ReservedStringName(e))
                entry = e;
        if (entry == 2)
            continue;  // user data travels in the U record
        std::string kind, value;
        switch (p->GetKind()) {
        case UPK_STRING: {
            const char* s = StringPtr(p->GetString());
            kind = "S";
            value = QuotedField(s ? s : "");
            break;
        }
        case UPK_INTEGER:
            kind = "I";
            value = HexText(p->GetInteger());
            break;
        case UPK_DOUBLE:
            kind = "D";
            value = RealText(p->GetReal());
            break;
        case UPK_BOOLEAN:
            kind = "B";
            value = p->GetBoolean() ? "1" : "0";
            break;
        default:
            // A property of another kind is left out whole, as nothing has been added to the
            // output yet.
            continue;
        }
        out += "P " + kind + " " + (entry > 0 ? std::to_string(entry) : QuotedField(nameText)) + " " + value + "\n";
    }
}

std::string FormatNcAttributes(const CDbNC& item)
{
    // Five Y/N words and the NC value, in the order ReadNcAttributes takes them. With no messages,
    // no stops, a plating other than 2 and a value of -1 this gives "N N N N Y -1".
    std::string out;
    out += YesNo(item.messageBefore != 0);
    out += ' ';
    out += YesNo(item.messageAfter != 0);
    out += ' ';
    out += YesNo(item.stopBefore != 0);
    out += ' ';
    out += YesNo(item.stopAfter != 0);
    out += ' ';
    out += YesNo(item.GetPlating() != 2);
    out += ' ';
    out += std::to_string(item.GetNCValue());
    return out;
}

std::string_view ReadNcAttributes(CLayer* layer, CDbNC& item, std::string_view text)
{
    // The words are taken by position, and a missing one counts as no. What follows the attributes
    // is returned, since drills and slots carry a block id there.
    std::string_view words[5];
    for (auto& w : words)
        w = NextWord(text);
    item.messageBefore = IsYesWord(words[0]) ? 1 : 0;
    item.messageAfter = IsYesWord(words[1]) ? 1 : 0;
    item.stopBefore = IsYesWord(words[2]) ? 1 : 0;
    item.stopAfter = IsYesWord(words[3]) ? 1 : 0;
    int plating = item.GetPlating();
    // A word that begins with N means plating 2, another word plating 1. When the word is missing,
    // the usage of the item's tool decides, provided it is 1 or 2, so the item's tool must be set
    // before this call; otherwise the item keeps the plating it had.
    if (!words[4].empty()) {
        plating = words[4][0] == 'N' ? 2 : 1;
    } else if (layer) {
        if (INcToolTable* table = layer->GetToolTableEntry()) {
            const int usage = table->ToolUsage(item.GetTool());
            if (usage == 1 || usage == 2)
                plating = usage;
        }
    }
    item.SetPlating(plating);
    // The value is read from a copy of the remaining text, so a word that is no number stays in
    // what is returned. For "5 1f" the value is 5 and "1f" is handed back; with nothing left the
    // value is -1.
    std::string_view rest = text;
    const std::string_view valueWord = NextWord(rest);
    long value = -1;
    if (ParseDecimal(valueWord, value)) {
        item.SetNCValue(static_cast<int>(value));
        text = rest;
    } else {
        item.SetNCValue(-1);
    }
    return Trim(text);
}

void MakeWrittenLayersToolTables(CLayerTable& table)
{
    // The test is the one WriteLayerItems uses, so the NC layers asked for their entry here are
    // those it writes when no mark is given. The entry returned is not needed.
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && layer->Type == LT_NC && LayerWritten(table, *layer, n))
            layer->GetToolTableEntry();
}

bool WriteLayerItems(CDesignFileContext& ctx, std::string& out, uint32_t mark)
{
    // Returns false only when the user aborts, and the output then holds just part of the layers.
    // A mark of 0 writes everything; another one limits the output to items that carry it.
    CLayerTable& table = ctx.Table();
    const TPt<int> d = Offset();
    // With this setting on, pilot and perforation holes are left out of the file.
    const bool skipGenerated = GetEnvironment().GenAutoDrills;
    const int64_t total = table.CountAllItems();
    // The abort check runs about 200 times in a whole save: with 50,000 items, after every 250th.
    // The minimum of 1 keeps the remainder below from dividing by zero when there are fewer than
    // 200 items.
    const int64_t step = std::max<int64_t>(1, total / 200);
    int64_t written = 0;
    // The design's own properties come before the first layer.
    if (mark == 0)
        WriteItemProperties(out, table.GetPropertyList());
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || !LayerWritten(table, *layer, n))
            continue;
        if (mark != 0) {
            // When a mark is given, a layer without a marked item leaves no trace in the output,
            // not even its L record.
            bool any = false;
            for (int64_t i = 0; i < layer->GetSlotCount() && !any; ++i)
                if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && SlotMarked(*s, mark))
                    any = true;
            if (!any)
                continue;
        }
        // Layers count from 1 in the file and from 0 in the table.
        out += "L" + std::to_string(n + 1) + "\n";
        // These must stand between the L record and the first item. The reader gives a property to
        // the layer's last item if there is one, and to the layer itself only before that.
        if (table.keptText)
            if (auto it = table.keptText->layerProperties.find(n); it != table.keptText->layerProperties.end())
                WriteItemProperties(out, it->second.get());
        if (INcToolTable* tools = layer->GetToolTableEntry())
            out += "Z" + QuotedField(tools->GetName()) + "\n";
        // The reader carries net and flags over from one layer to the next. N0 and F0 reset them,
        // which matches the zeros that lastN and lastF start from below; without them, items with
        // no net would take the net of the layer before.
        out += "I" + std::to_string(layer->NetID) + "\nN0\nF0\n";
        for (const std::string& c : layer->GetComments())
            out += "C" + QuotedField(c) + "\n";
        // Only the records above are written for this layer type; its items are not.
        if (layer->Type == LT_EXTERNAL_NET)
            continue;
        // Nets are written for copper and NC layers only; on other layers the N0 above stays in
        // force.
        const bool netLayer = layer->IsCopperLayer() || layer->IsNCLayer();
        // The values last written for this layer. A record goes out only when an item differs from
        // them, so each must follow exactly what the reader will hold at that point.
        int lastA = -1, lastT = -1, lastS = -1, lastD = -1;
        uint64_t lastN = 0;
        uint32_t lastF = 0;
        bool firstNc = true, firstGerber = true;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || !SlotMarked(*slot, mark))
                continue;
            const CDbItem& item = *slot->item;
            if (skipGenerated && (item.GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE)))
                continue;
            const int type = item.GetType();
            if (type == ITEM_INSTANCE)
                continue;  // instances travel in "$Blocks"
            // The first Gerber item always names its D-code too: the reader keeps the one of the
            // layer before, so a first D-code of -1 would otherwise come back as that one.
            if (item.IsGerber() && (firstGerber || item.GetDCodeValue() != lastA)) {
                firstGerber = false;
                lastA = item.GetDCodeValue();
                out += "A" + std::to_string(lastA) + "\n";
            }
            // The first NC item always names its tool: the reader starts at tool 0, so a first
            // tool of -1 (a merged tool no table maps) would otherwise come back as 0.
            if (item.IsNC() && (firstNc || item.GetTool() != lastT)) {
                lastT = item.GetTool();
                out += "T" + std::to_string(lastT) + "\n";
            }
            if (netLayer && item.GetNet() != lastN) {
                lastN = item.GetNet();
                // A net goes out as 0 for none, as its number when the context has one for it, and
                // otherwise as its quoted name. The quotes keep a net whose name is made of digits
                // from being read as a number.
                if (lastN == 0)
                    out += "N0\n";
                else if (auto it = ctx.netNumbers.find(lastN); it != ctx.netNumbers.end())
                    out += "N" + std::to_string(it->second) + "\n";
                else
                    out += "N" + QuotedField(StringPtr(lastN) ? StringPtr(lastN) : "") + "\n";
            }
            // firstNc is cleared here and not at the T record, because both records depend on it:
            // the first NC item has to write its tool and its sequence.
            if (item.IsNC() && (firstNc || item.GetNCGroup() != lastS)) {
                firstNc = false;
                lastS = item.GetNCGroup();
                out += "S" + std::to_string(lastS) + "\n";
            }
            if (type != lastD) {
                lastD = type;
                out += "D" + std::to_string(type) + "\n";
            }
            // Selection is kept in the slot and not in the item, so it is folded into the flags
            // for the file. On reading, Base takes the select bit out of the item's flags and Add
            // hands it to the slot.
            const uint32_t flags = item.GetFlags() | ((slot->state & SLOT_SELECTED) ? 4u : 0u);
            if (flags != lastF) {
                lastF = flags;
                out += "F" + std::to_string(flags) + "\n";
            }
            // Written for each item that has user data, even when it equals the last one, because
            // the reader uses a U record for a single item.
            if (STRID ud = item.GetUserData()) {
                const char* text = StringPtr(ud);
                out += "U" + QuotedField(text ? text : "") + "\n";
            }
            WriteGeometry(ctx, out, item, d);
            // Called once for each item written, in file order. The reader rebuilds the same order
            // in readItems, so an item skipped above must not get here.
            Dimensions().NumberDimensionItems(&item);
            // The geometry lines of a polygon have no place for these two values, so they travel
            // as property lines that the reader turns back into fields. A step index of 10 is
            // written as "a". Negative values mean none and are left out.
            if (type == ITEM_POLY) {
                if (item.GetStepIndex() >= 0)
                    out += "P I \"^STEPAREA\" " + HexText(item.GetStepIndex()) + "\n";
                if (item.GetStepField() >= 0)
                    out += "P I \"^STEPAREA\" " + HexText(item.GetStepIndex()) + "\nP I \"^STEPOUTLINETYPE\" " +
                        HexText(item.GetStepField()) + "\n";
            }
            WriteItemProperties(out, item.GetPropertyList());
            if (++written % step == 0 && CheckAbort(false))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// reading

namespace {

// The values in force for the next geometry line. They stay until another record changes them,
// across layers too; only the user data is used up by one item. The starting values apply to items
// that come before any record of that kind.
struct tagMODALSTATE {
    CLayer* layer = nullptr;
    int layerNumber = 1;
    bool sawLayer = false;
    int dcode = -1;
    int tool = 0;
    int sequence = 999;
    int type = 0;
    uint32_t flags = 0;
    uint64_t net = 0;
    STRID userData = 0;
};

// Reads the lines of one layer data section into the context's table. Without merge and block it
// reads a design; a merge maps layers, tools and D-codes onto those of the table and moves the
// items; a block keeps what a design's External Net layer would drop. It holds pointers to the
// caller's merge or block, which must outlive it.
class CLayerDataReader {
public:
    explicit CLayerDataReader(CDesignFileContext& ctx, tagLAYERMERGE* merge = nullptr,
                              const tagLAYERBLOCK* block = nullptr)
        : m_ctx(ctx), m_reader(ctx.GetReader()), m_merge(merge), m_block(block)
    {
        // Records that come before the first L record act on the first layer. sawLayer stays false
        // meanwhile, so properties met there can still go to the table.
        m_state.layer = ctx.Table().GetCount() > 0 ? ctx.Table().GetLayer(0) : nullptr;
    }

    bool Run()
    {
        // Reads up to the first "$" line, which is used up, or to the end of the file. The result
        // is false only when a layer refuses an item; lines that cannot be read are passed over.
        std::string line;
        bool ok = true;
        std::size_t lines = 0;
        while (ok && !m_stop && m_reader.ReadLine(line)) {
            if (m_merge && m_merge->progress && m_merge->progressStep > 0 && ++lines % m_merge->progressStep == 0)
                m_merge->progress();
            if (m_block && m_block->progress && m_block->progressStep > 0 && ++lines % m_block->progressStep == 0)
                m_block->progress();
            std::string_view t = line;
            while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
                t.remove_prefix(1);
            if (t.empty() || t.front() == '#')
                continue;
            if (t.front() == '$')
                break;
            // The lines of a layer the merge skips are ignored up to the next layer record.
            if (m_skipLayer && t.front() != 'L')
                continue;
            // Capital letters begin records. Geometry lines begin with a digit, a small hex letter
            // or a quote, so they fall through to the item kind in force.
            if (t.front() >= 'A' && t.front() <= 'Z') {
                Record(t);
                continue;
            }
            // Each record of an item kind counts in the file's item order, also one that makes no
            // item (the dimensions name their items by that order); a polygon counts its own.
            const std::size_t before = m_ctx.readItems.size();
            ok = Geometry(t);
            // Where Add was reached it has made the entry already; comparing the size keeps an
            // item from being counted twice.
            if (m_ctx.readItems.size() == before && m_state.type != ITEM_POLY && IsItemKindCode(m_state.type))
                m_ctx.readItems.push_back({});
        }
        // The last polygon has no later record that would set this off.
        NormalizePendingPolygon();
        return ok;
    }

private:
    bool NextLine(std::string& line) { return m_reader.ReadLine(line); }

    // Files of 13.0 and earlier kept filled polygons as drawn; they are cleaned once their voids
    // have joined, i.e. when the next outline, item or layer begins.
    void NormalizePendingPolygon()
    {
        // The pointers are cleared first, so a polygon is handled once even when several records
        // in a row ask for it.
        CDbPoly* poly = m_ctx.pendingPolygon;
        m_ctx.pendingPolygon = nullptr;
        m_ctx.pendingPolygonLayer = nullptr;
        const unsigned major = m_ctx.GetFileVersionMajor();
        // 12.5 and 13.0 pass this test and are cleaned; 13.1 and later are left as they are.
        if (!poly || major > 13 || (major == 13 && m_ctx.GetFileVersionMinor() > 0))
            return;
        // A stroked outline is not an area: the engine would turn it into its fill.
        if (poly->IsRaster())
            poly->Normalize(true);
    }

    std::string EntryText(std::string_view operand, bool& ok)
    {
        // The file's own table is asked first, then the reserved names. ok tells an unknown number
        // apart from an entry whose text is empty.
        ok = false;
        long k = 0;
        if (!ParseDecimal(operand, k))
            return {};
        const std::string* s = m_ctx.StringEntry(k);
        if (!s) {
            // The reserved names are the same in every table.
            if (const char* reserved = ReservedStringName(static_cast<int>(k))) {
                ok = true;
                return reserved;
            }
            return {};
        }
        ok = true;
        return *s;
    }

    void Record(std::string_view t)
    {
        const char kind = t.front();
        std::string_view operand = t.substr(1);
        long v = 0;
        switch (kind) {
        case 'A':
            if (ParseDecimal(operand, v)) {
                m_state.dcode = static_cast<int>(v);
                // A D-code beyond the end of the merge's map keeps its number.
                if (m_merge && m_merge->dcodes && v >= 0 && static_cast<std::size_t>(v) < m_merge->dcodes->size())
                    m_state.dcode = (*m_merge->dcodes)[static_cast<std::size_t>(v)];
            }
            break;
        case 'C':
            // A comment the layer refuses ends a merge's or a block's layer data.
            if (m_state.layer && !m_state.layer->AddComment(StripQuotes(operand)) && (m_merge || m_block))
                m_stop = true;
            break;
        case 'D':
            if (ParseDecimal(operand, v))
                m_state.type = static_cast<int>(v);
            break;
        case 'F':
            if (ParseDecimal(operand, v))
                m_state.flags = static_cast<uint32_t>(v);
            // A merged item is no dimension's reference: the dimensions stay behind.
            if (m_merge)
                m_state.flags &= ~static_cast<uint32_t>(IF_DIMENSION_ANCHOR);
            break;
        case 'I':
            if (ParseDecimal(operand, v) && m_state.layer && !m_merge)
                m_state.layer->NetID = static_cast<int>(v);
            break;
        case 'L':
            NormalizePendingPolygon();
            if (m_merge) {
                // A number that cannot be read becomes 0, which MergeLayer treats as a layer to
                // skip.
                MergeLayer(ParseDecimal(operand, v) ? v : 0);
                break;
            }
            if (ParseDecimal(operand, v) && v > 0 && v <= kMaxLayerCount) {
                CLayerTable& table = m_ctx.Table();
                if (v > table.GetCount())
                    table.Grow(static_cast<int>(v));
                // Tested again after growing: the layer is taken only if the table really reaches
                // that number. Otherwise the layer before stays in force.
                if (v <= table.GetCount()) {
                    m_state.layer = table.GetLayer(static_cast<int>(v - 1));
                    m_state.layerNumber = static_cast<int>(v);
                    m_state.sawLayer = true;
                    if (m_state.layer && !m_state.layer->HasStorage())
                        m_state.layer->Init(false);
                }
            }
            break;
        case 'N': {
            operand = Trim(operand);
            // Names are texts up to their first NUL: a name empty as text is no net, as it reads
            // back from the string table.
            auto netOf = [](std::string_view name) -> uint64_t {
                name = name.substr(0, name.find('\0'));
                return name.empty() ? 0 : StringId(std::string(name));
            };
            // Four forms are told apart in this order: 0 for no net, a quoted name, a bare name in
            // a file without a string table, and a table entry number in a file with one. An entry
            // that is not found leaves the net unchanged.
            if (operand == "0") {
                m_state.net = 0;
            } else if (!operand.empty() && (operand.front() == '"' || operand.front() == '\'')) {
                m_state.net = netOf(StripQuotes(operand));
            } else if (!m_ctx.hasStringTable) {
                m_state.net = netOf(operand);
            } else {
                bool ok = false;
                std::string name = EntryText(operand, ok);
                if (ok)
                    m_state.net = netOf(name);
            }
            break;
        }
        case 'P':
            Property(t);
            break;
        case 'S':
            if (ParseDecimal(operand, v))
                m_state.sequence = static_cast<int16_t>(v);
            break;
        case 'T':
            if (ParseDecimal(operand, v)) {
                m_state.tool = static_cast<int16_t>(v);
                // The tool is looked up in the table that the layer's Z record named, so Z has to
                // come before the first T, as the writer puts it. A tool that table does not hold
                // becomes -1.
                if (m_merge && m_incomingTools) {
                    const CNCTool* tool = m_incomingTools->FindTool(static_cast<int>(v));
                    m_state.tool = tool ? tool->mappedNumber : -1;
                }
            }
            break;
        case 'U': {
            operand = Trim(operand);
            std::string text;
            bool ok = true;
            if (!operand.empty() && (operand.front() == '"' || operand.front() == '\''))
                text = StripQuotes(operand);
            else
                text = m_ctx.hasStringTable ? EntryText(operand, ok) : std::string();
            // Texts that begin with "VIA:" are not kept as user data, and an entry that is not
            // found clears the value too, so nothing is left over for the next item.
            if (!ok || text.empty() || text.compare(0, 4, "VIA:") == 0)
                m_state.userData = 0;
            else
                m_state.userData = StringId(text);
            break;
        }
        case 'Z':
            if (m_merge) {
                MergeToolTable(StripQuotes(operand));
                break;
            }
            if (m_state.layer) {
                const std::string name = StripQuotes(operand);
                INcToolTable* table = m_ctx.Table().FindToolTableEntry(name.c_str());
                m_state.layer->SetNCToolTable(table);
            }
            break;
        default:
            break;
        }
    }

    void Property(std::string_view t)
    {
        // "P <kind> <name or entry> <value>"
        std::string_view rest = t.substr(1);
        const std::string_view kindWord = NextWord(rest);
        if (kindWord.size() != 1)
            return;
        const char kind = kindWord[0];
        rest = Trim(rest);
        std::string name;
        // A quoted name may hold blanks, so it is cut out by its quotes and not by words. A bare
        // word is the number of a string entry, and the whole property is dropped when that is
        // unknown.
        if (!rest.empty() && rest.front() == '"') {
            std::size_t end = 0;
            name = ExtractQuoted(rest, &end);
            rest.remove_prefix(end);
        } else {
            bool ok = false;
            name = EntryText(NextWord(rest), ok);
            if (!ok)
                return;
        }
        rest = Trim(rest);
        // A block keeps the properties of its External Net layer's items; a design's layer holds
        // only what its external nets draw.
        if (m_block) {
            BlockProperty(name, kind, rest);
            return;
        }
        if (m_state.layer && m_state.layer->Type == LT_EXTERNAL_NET)
            return;
        if (m_merge) {
            MergeProperty(name, kind, rest);
            return;
        }
        // A property line names no owner: it belongs to the item stored last in the current layer.
        CDbItem* item = m_state.layer ? m_state.layer->GetLastItem() : nullptr;
        if (item && !SpecialProperty(*item, name, kind, rest))
            return;
        if (!item && name.size() > 0 && (name[0] == '^' || name == "dazTEXT"))
            return;  // a meaning of its own, but no item to give it to
        CPropertyManager* target = item ? static_cast<CPropertyManager*>(item) : nullptr;
        CPropertyList* list = nullptr;
        // The owner is the last item, or the layer once an L record was seen, or else the design.
        // sawLayer is needed because the first layer is preset before any L record.
        if (target)
            list = target->EnsurePropertyList();
        else if (m_state.sawLayer && m_state.layer)
            list = &m_ctx.LayerProperties(m_state.layerNumber - 1);
        else
            list = m_ctx.Table().EnsurePropertyList();
        SetProperty(*list, name, kind, rest, target != nullptr);
    }

    static void SetProperty(CPropertyList& list, const std::string& name, char kind, std::string_view value,
                            bool ofItem)
    {
        // A number that cannot be read is stored as 0. Integers are hex here and booleans decimal,
        // as WriteItemProperties writes them: "I" with "1f" stores 31.
        const STRID id = StringId(name);
        if (id == UserDataPropName()) {
            // An item's user data travels in the U record, never as a property: a property record
            // of its name reads as that record does, and one of another kind or owner is dropped.
            const std::string text = kind == 'S' ? StripQuotes(value) : std::string();
            if (ofItem && !text.empty() && text.compare(0, 4, "VIA:") != 0)
                list.SetString(id, StringId(text));
            return;
        }
        switch (kind) {
        case 'S':
            list.SetString(id, StringId(StripQuotes(value)));
            break;
        case 'I': {
            int32_t v = 0;
            ParseHex(value, v);
            list.SetInteger(id, v);
            break;
        }
        case 'D':
            list.SetReal(id, std::atof(std::string(value).c_str()));
            break;
        case 'B': {
            long v = 0;
            ParseDecimal(value, v);
            list.SetBoolean(id, v != 0 ? 1 : 0);
            break;
        }
        default:
            break;
        }
    }

    // True when the property is stored as well.
    bool SpecialProperty(CDbItem& item, const std::string& name, char, std::string_view value)
    {
        int32_t v = 0;
        // The names below set a flag or a field of the item. Returning false keeps them from being
        // stored as a property too, which would have them written twice at the next save.
        if (name == "^VIA") {
            item.SetFlag(IF_HIGH);
            return false;
        }
        if (name == "^STEPAREA") {
            if (item.GetType() == ITEM_POLY && ParseHex(value, v))
                item.SetStepIndex(v);
            return false;
        }
        // Only 0, 1 and 2 are taken; a 3 becomes -1, which the writer leaves out.
        if (name == "^STEPOUTLINETYPE") {
            if (item.GetType() == ITEM_POLY && ParseHex(value, v))
                item.SetStepField(v >= 0 && v < 3 ? v : -1);
            return false;
        }
        if (name == "^NoEmitParts")
            return false;
        if (name == "^TOOLINGHOLE") {
            item.SetFlag(IF_TOOLING_HOLE);
            return false;
        }
        if (name == "dazTEXT") {
            // The item is already in its layer here, so the slot's state has to be changed along
            // with the item's flags. This name is stored as a property as well, and so is written
            // back as one.
            item.SetFlag(0x4000800u);
            if (CItemSlot* slot = item.GetStoreSlot())
                slot->state |= 0x800u;
            return true;
        }
        return true;
    }

    // The fields every item takes from the modal state.
    void Base(CDbItem& item)
    {
        item.SetFlags(m_state.flags & ~static_cast<uint32_t>(SLOT_SELECTED));
        item.SetNet(m_state.net);
        item.SetOwner(&m_ctx.Table());
        // The user data is cleared after each item, whether it had any or not. Paths that give up
        // before Base must clear it themselves, or it would go to the next item.
        if (m_state.userData)
            item.SetUserData(m_state.userData);
        m_state.userData = 0;
    }

    void BaseNC(CDbNC& item)
    {
        // Must run before ReadNcAttributes, which may look up the plating by the tool set here.
        Base(item);
        item.SetTool(m_state.tool);
        item.SetNCGroup(m_state.sequence);
    }

    // A design's External Net layer is drawn from the external net data, which the save writes in a
    // section of its own: items given for it here would be lost by the next save. A block keeps
    // them.
    bool PassedOverOnExternalNetLayer()
    {
        if (m_block || !m_state.layer || m_state.layer->Type != LT_EXTERNAL_NET)
            return false;
        // Remembering the layer keeps the message to one for a run of items on it.
        if (m_externalNetLayerSaid != m_state.layer) {
            m_externalNetLayerSaid = m_state.layer;
            AddLogLine("Items of External Net layer " + std::to_string(m_state.layerNumber) + " at line " +
                           std::to_string(m_reader.LineNumber()) +
                           " not read: the layer is drawn from the external net data.",
                       LOG_WARNING);
        }
        return true;
    }

    bool Add(CDbItem& item)
    {
        // An item with no layer to go to is no error: reading goes on, and the empty entry keeps
        // the numbering of the items after it.
        if (!m_state.layer || PassedOverOnExternalNetLayer()) {
            m_ctx.readItems.push_back({});
            return true;
        }
        if (m_merge)
            item.Offset(m_merge->offset);
        // Indexed as every layer item is: without it no window or pick on the layer finds the item.
        const uint32_t slotFlags = SLOT_INDEXED | (m_state.flags & SLOT_SELECTED);
        // A refused item ends the whole read, as Run stops on false.
        if (!m_state.layer->AddItem(&item, slotFlags, m_merge != nullptr, true)) {
            m_ctx.readItems.push_back({});
            return false;
        }
        // From here on the work is done on the item as the layer holds it; the caller's item is a
        // local that is gone when it returns.
        CDbItem* stored = m_state.layer->GetLastItem();
        m_ctx.readItems.push_back(stored ? tagITEMREF{m_state.layer->ID, stored->GetStoreIndex()} : tagITEMREF{});
        if (stored && stored->IsStroked() && stored->IsGerber() && !stored->IsPoly()) {
            // These messages do not drop the item. The range test also guards the index into
            // drawWarned: 9 and 30000 are reported by the first branch and never get to it.
            const int d = stored->GetDCodeValue();
            if (d < 10 || d >= 30000)
                AddLogLine("D" + std::to_string(d) + " invalid, out of range (10 - 30000) of valid dcodes.", 1);
            else if (m_state.layer->Type != LT_EXTERNAL_NET && !m_ctx.drawWarned[static_cast<std::size_t>(d)])
                if (CApertureList* list = m_ctx.Apertures())
                    if (const CAperture* ap = list->GetAt(d); ap && !ap->CanDraw()) {
                        m_ctx.drawWarned[static_cast<std::size_t>(d)] = true;
                        AddLogLine("D" + std::to_string(d) + " not valid for draws. Should use only Round/Sq/Rect.", 1);
                    }
        }
        // Cleaning has to wait, since the voids of this polygon come as records of their own after
        // it.
        if (stored && stored->GetType() == ITEM_POLY) {
            m_ctx.pendingPolygon = static_cast<CDbPoly*>(stored);
            m_ctx.pendingPolygonLayer = m_state.layer;
        }
        return true;
    }

    std::string Where(const TPt<int>& p) const { return FormatCoord(p.x) + "," + FormatCoord(p.y); }

    bool Polygon(std::string_view t)
    {
        // The corner lines are pulled from the same reader through the callback, so Run never sees
        // them. t is only the header line.
        auto contour = std::make_unique<CPolygon>();
        const std::string header(t);
        bool isVoid = ReadPolygonRecord(*contour, header.c_str(), [this](std::string& l) { return NextLine(l); });
        // Closed unless the header's second word begins with N or 0.
        std::string_view words = t;
        NextWord(words);
        const std::string_view closedWord = NextWord(words);
        const bool raster = closedWord.empty() || (closedWord[0] != 'N' && closedWord[0] != '0');
        // The record reader takes only "N" and "0" themselves for open ("No", "0x" read as closed):
        // the contour follows this rule, so that it is written back as it was taken here.
        if (!raster) {
            contour->SetFlagBits(POLY_RASTER, false);
            isVoid = false;
        }
        // A repeated end point is counted once: a square given as five corners with the last equal
        // to the first has four unique points.
        int unique = contour->GetCount();
        if (unique > 1 && contour->GetCrn(0).Loc() == contour->GetCrn(unique - 1).Loc())
            --unique;
        // A full circle is a start, its centre and the start again: two unique points, one area.
        bool hasArc = false;
        for (int i = 0; i < contour->GetCount() && !hasArc; ++i)
            hasArc = contour->GetCrn(i).IsArc();
        // Three corners of which the last repeats the first have two unique points and are
        // discarded, unless one of them is an arc. Run leaves polygons alone, so the empty entry
        // is added here.
        if (raster && unique < 3 && !(hasArc && unique == 2)) {
            const TPt<int> at = contour->GetCount() > 0 ? contour->GetCrn(0).Loc() : TPt<int>(0, 0);
            AddLogLine("Raster filled polygon with less than minimum of 3 unique points discarded from layer " +
                           std::to_string(m_state.layerNumber) + " at " + Where(at) + ".",
                       1);
            m_ctx.readItems.push_back({});
            return true;
        }
        // A void is part of the polygon before it and gets no entry of its own in the item order,
        // on none of the ways out of this branch.
        if (isVoid) {
            if (PassedOverOnExternalNetLayer())
                return true;
            CDbItem* last = m_state.layer ? m_state.layer->GetLastItem() : nullptr;
            if (!last || last->GetType() != ITEM_POLY) {
                const TPt<int> at = contour->GetCount() > 0 ? contour->GetCrn(0).Loc() : TPt<int>(0, 0);
                AddLogLine("Orphaned polygon void ignored in layer " + std::to_string(m_state.layerNumber) + " at " +
                               Where(at),
                           3);
                return true;
            }
            contour->SetFlagBits(kPolyVoidBit, true);
            // Add moves the items of a merge, but a void does not pass through it and must be
            // moved here to stay within its outline.
            if (m_merge)
                contour->Offset(m_merge->offset);
            static_cast<CDbPoly*>(last)->AddVoid(std::move(contour));
            return true;
        }
        // A new outline means that the polygon before it has all its voids.
        NormalizePendingPolygon();
        CDbPoly item(std::move(contour));
        item.SetDCode(m_state.dcode);
        Base(item);
        return Add(item);
    }

    bool Geometry(std::string_view t)
    {
        // Reads one item of the kind in force; text, mill paths, drilled text and polygons take
        // further lines from the reader. A line whose coordinates cannot be read makes no item but
        // returns true, so one bad line does not end the read.
        std::string_view rest = t;
        auto hex = [&rest](int32_t& v) {
            v = 0;
            return ParseHex(NextWord(rest), v);
        };
        auto point = [&](TPt<int>& p) {
            int32_t x = 0, y = 0;
            const bool ok = hex(x) && hex(y);
            p = TPt<int>(x, y);
            return ok;
        };
        // Any other kind of item ends the run of voids.
        if (m_state.type != ITEM_POLY)
            NormalizePendingPolygon();
        switch (m_state.type) {
        case ITEM_FLASH: {
            TPt<int> p;
            if (!point(p))
                return true;
            CDbFlash item(p, m_state.dcode);
            Base(item);
            // The words after the point are optional. "64 c8 5 2 Y N" gives the point (100, 200),
            // part 5 and attributes 0x102; with the point alone the part is -1 and no attributes
            // are set.
            long part = -1, usage = 0;
            if (!ParseDecimal(NextWord(rest), part))
                part = -1;
            item.SetPartId(static_cast<int>(part));
            if (ParseDecimal(NextWord(rest), usage)) {
                uint32_t attr = static_cast<uint32_t>(usage) & 0xFF;
                if (IsYesWord(NextWord(rest)))
                    attr |= 0x100;
                if (IsYesWord(NextWord(rest)))
                    attr |= 0x200;
                item.SetAttributes(attr);
                // A low byte of 2 also raises the flag that the "^VIA" property sets.
                if ((attr & 0xFF) == 2)
                    item.SetFlag(IF_HIGH);
            }
            return Add(item);
        }
        case ITEM_DRAW: {
            TPt<int> a, b;
            if (!point(a) || !point(b))
                return true;
            CDbDraw item(a, b, m_state.dcode);
            Base(item);
            return Add(item);
        }
        case ITEM_ARC: {
            TPt<int> s, c, e;
            if (!point(s) || !point(c) || !point(e))
                return true;
            int32_t radius = 0;
            hex(radius);
            const bool cw = IsYesWord(NextWord(rest));
            CDbArc item(s, c, e, cw, m_state.dcode);
            Base(item);
            return Add(item);
        }
        case ITEM_POLY:
            return Polygon(t);
        case ITEM_TEXT: {
            tagITEMBASEREC rec;
            rec.flags2 = m_state.flags & ~static_cast<uint32_t>(SLOT_SELECTED);
            rec.net = m_state.net;
            rec.owner = &m_ctx.Table();
            std::string error;
            auto item = ReadTextItemRecord(
                rec, m_state.dcode, t, [this](std::string& l) { return NextLine(l); },
                m_ctx.odbImport || m_ctx.odbxImport, error);
            if (!item) {
                // No item was made, so Base did not run and the user data has to be cleared here.
                m_state.userData = 0;
                return true;
            }
            // The reader gives an empty font name the default font; the record keeps it empty.
            if (Trim(t).ends_with("\"\""))
                item->SetFont(0);
            Base(*item);
            return Add(*item);
        }
        case ITEM_DRILL: {
            TPt<int> p;
            if (!point(p))
                return true;
            CDbDrill item(p, m_state.tool, m_state.sequence);
            BaseNC(item);
            // What is left after the attributes is the block id in hex, if there is one; otherwise
            // it becomes -1.
            rest = ReadNcAttributes(m_state.layer, item, rest);
            int32_t part = -1;
            item.SetBlockId(ParseHex(rest, part) ? part : -1);
            return Add(item);
        }
        case ITEM_SLOT: {
            TPt<int> a, b;
            if (!point(a) || !point(b))
                return true;
            CDbSlot item(a, b, m_state.tool, m_state.sequence);
            BaseNC(item);
            rest = ReadNcAttributes(m_state.layer, item, rest);
            int32_t part = -1;
            item.SetBlockId(ParseHex(rest, part) ? part : -1);
            return Add(item);
        }
        case ITEM_DRILLED_CIRCLE: {
            TPt<int> p;
            int32_t size = 0;
            if (!point(p) || !hex(size))
                return true;
            CDbDrilledCircle item(p, size, m_state.tool, m_state.sequence);
            BaseNC(item);
            ReadNcAttributes(m_state.layer, item, rest);
            return Add(item);
        }
        case ITEM_DRILLED_TEXT: {
            TPt<int> p;
            if (!point(p))
                return true;
            const bool vertical = IsYesWord(NextWord(rest));
            std::string textLine;
            // The text stands on a line of its own and must be taken here, or Run would try it as
            // the next item.
            NextLine(textLine);
            const std::string text = StripQuotes(textLine);
            CDbDrilledText item(p, text.c_str(), vertical, m_state.tool, m_state.sequence);
            BaseNC(item);
            ReadNcAttributes(m_state.layer, item, rest);
            return Add(item);
        }
        case ITEM_MILL_PATH:
            return MillPath(rest);
        case ITEM_MILL_CIRCLE: {
            TPt<int> p;
            int32_t radius = 0, zero = 0;
            if (!point(p) || !hex(radius))
                return true;
            // The fixed word the writer puts after the radius is taken only to reach the next one.
            hex(zero);
            const bool cw = IsYesWord(NextWord(rest));
            const bool inside = IsYesWord(NextWord(rest));
            const double feed = std::atof(std::string(NextWord(rest)).c_str());
            CDbMillCirc item(p, radius, cw, inside, m_state.tool);
            BaseNC(item);
            item.SetFeedRate(feed);
            ReadNcAttributes(m_state.layer, item, rest);
            return Add(item);
        }
        default:
            m_state.userData = 0;
            return true;  // a line before the first D record, or a type no longer written
        }
    }

    bool MillPath(std::string_view rest)
    {
        // The words follow the order given where the writer makes this record. The vertex lines
        // come after it, as many as the first word says.
        long count = 0;
        if (!ParseDecimal(NextWord(rest), count) || count < 0)
            return true;
        int32_t comp = 0, overshoot = 0, length = 0, angle = 0, zero = 0;
        ParseHex(NextWord(rest), comp);
        ParseHex(NextWord(rest), overshoot);
        const bool leadIn = IsYesWord(NextWord(rest));
        // This word only tells whether the overshoot is above 0, which the overshoot itself shows,
        // so it is passed over.
        NextWord(rest);
        ParseHex(NextWord(rest), length);
        ParseHex(NextWord(rest), angle);
        ParseHex(NextWord(rest), zero);
        long index = -1;
        ParseDecimal(NextWord(rest), index);
        const double feed = std::atof(std::string(NextWord(rest)).c_str());
        tagITEMBASEREC rec;
        rec.owner = &m_ctx.Table();
        CDbMillPath item(rec, static_cast<int16_t>(m_state.tool), static_cast<int16_t>(m_state.sequence));
        BaseNC(item);
        item.SetCompensation(comp);
        item.SetOvershoot(overshoot);
        if (leadIn && (length != 0 || angle != 0))
            item.SetPlunge(length, angle);
        item.SetCompensationIndex(static_cast<int>(index));
        item.SetFeedRate(feed);
        ReadNcAttributes(m_state.layer, item, rest);
        CMillPath* path = MillPathOf(&item);
        std::string line;
        for (long i = 0; i < count && static_cast<unsigned long>(i) < kMaxCornerLines; ++i) {
            // The vertex lines are taken even when there is no path to hold them; left in the
            // file, they would be read as further mill paths.
            if (!NextLine(line))
                break;
            if (path)
                path->ReadVertexLine(line);
        }
        if (path)
            path->RecalcExtents();
        // Tested after the vertex lines have been used up. It must also come before Add, which
        // returns true for a passed-over item: the steps below would then change whatever item the
        // layer had last.
        if (PassedOverOnExternalNetLayer())
            return true;
        if (!Add(item))
            return false;
        if (CDbItem* stored = m_state.layer ? m_state.layer->GetLastItem() : nullptr) {
            NcItems().DropCompensatedPath(stored);
            // A merged path names the incoming tabs: each becomes the design's tab it was merged into.
            if (m_merge && m_merge->incoming)
                if (CMillPath* merged = MillPathOf(stored))
                    merged->ApplyMergeNames(*m_merge->incoming);
        }
        return true;
    }

    // --- merging

    // The incoming layer number n becomes the layer the map gives, or is skipped.
    void MergeLayer(long n)
    {
        // The tools of the layer before must not map those of this one; until a Z record comes,
        // tool numbers are taken as they are.
        m_incomingTools = nullptr;
        // The map works with indexes from 0, the file with numbers from 1. Without a map function
        // every layer is skipped.
        const int index = n >= 1 && n <= kMaxLayerCount && m_merge->mapLayer ? m_merge->mapLayer(static_cast<int>(n - 1))
                                                                              : -1;
        CLayerTable& table = m_ctx.Table();
        m_skipLayer = index < 0 || index >= table.GetCount();
        m_state.layer = m_skipLayer ? nullptr : table.GetLayer(index);
        m_skipLayer = m_skipLayer || !m_state.layer;
        if (m_skipLayer)
            return;
        // Messages therefore name the layer merged into, not the number in the incoming file.
        m_state.layerNumber = index + 1;
        m_state.sawLayer = true;
        if (!m_state.layer->HasStorage())
            m_state.layer->Init(false);
    }

    // The incoming table of that name maps its tools onto the layer's own table.
    void MergeToolTable(const std::string& name)
    {
        m_incomingTools = m_merge->incoming ? m_merge->incoming->FindNCToolTable(name.c_str()) : nullptr;
        // When no incoming table of that name is found, the T records after this keep their
        // numbers.
        if (!m_incomingTools || !m_state.layer)
            return;
        CNCToolTable* own = m_state.layer->GetNCToolTable();
        if (!own) {
            // A layer that became an NC layer in this merge takes the design's table of that name.
            own = FindOrCreateToolTable(m_ctx.Table(), name.c_str(), m_incomingTools->GetType());
            if (!own || !m_state.layer->SetNCToolTable(own))
                return;
        }
        // Has to happen before the layer's T records, which read the mapped number of each
        // incoming tool.
        own->MapToolsFrom(*m_incomingTools, &m_ctx.Table());
    }

    void MergeProperty(const std::string& name, char kind, std::string_view value)
    {
        // Properties for which there is no item go to the table here, not to the layer, which
        // differs from reading a design.
        if (name == "^NoEmitParts")
            return;
        CDbItem* item = m_state.layer ? m_state.layer->GetLastItem() : nullptr;
        if (name == "^VIA" || name == "^STEPAREA" || name == "^STEPOUTLINETYPE") {
            if (item)
                SpecialProperty(*item, name, kind, value);
            if (item && name != "^VIA")
                if (auto to = m_merge->stepIds.find(item->GetStepIndex()); to != m_merge->stepIds.end())
                    item->SetStepIndex(to->second);
            return;
        }
        CPropertyList* list = item ? static_cast<CPropertyManager*>(item)->EnsurePropertyList()
                                   : m_ctx.Table().EnsurePropertyList();
        SetProperty(*list, name, kind, value, item != nullptr);
        if (!item || StringId(name) != UidPropName())
            return;
        // An item merged in gets a new unique id, so it cannot share one with an item of the
        // design. The incoming id and its new one are noted in the merge for whatever refers to
        // the old id.
        if (const CUserProp* uid = list->Find(UidPropName()); uid && uid->HasValue()) {
            const auto incoming = static_cast<uint32_t>(uid->GetInteger());
            const uint32_t fresh = GetEnvironment().NextUniqueId(false);
            list->SetInteger(UidPropName(), static_cast<int32_t>(fresh));
            m_merge->uids[incoming] = fresh;
        }
    }

    void BlockProperty(const std::string& name, char kind, std::string_view value)
    {
        // With no item yet, a block's properties go to the context's table; there are no
        // properties of a single layer here.
        CDbItem* item = m_state.layer ? m_state.layer->GetLastItem() : nullptr;
        if (item && (name == "^VIA" || name == "^STEPAREA" || name == "^STEPOUTLINETYPE")) {
            SpecialProperty(*item, name, kind, value);
            return;
        }
        CPropertyList* list =
            item ? static_cast<CPropertyManager*>(item)->EnsurePropertyList() : m_ctx.Table().EnsurePropertyList();
        SetProperty(*list, name, kind, value, item != nullptr);
    }

    CDesignFileContext& m_ctx;
    CDesignReader& m_reader;
    tagMODALSTATE m_state;
    tagLAYERMERGE* m_merge = nullptr;
    const tagLAYERBLOCK* m_block = nullptr;
    bool m_skipLayer = false;
    bool m_stop = false;
    CNCToolTable* m_incomingTools = nullptr;
    const CLayer* m_externalNetLayerSaid = nullptr;
};

}  // namespace

std::unique_ptr<CAperture> ParseApertureLine(CApertureList& list, std::string_view line, int lineNumber, bool longForm,
                                             bool full, int& dcode, bool& undefined)
{
    // Makes an aperture of one "D" line, or returns null when the line does not fit. dcode is set
    // only on success. The long form has two more words, for mirror and mode.
    if (line.empty() || line.front() != 'D')
        return nullptr;
    char shape[256] = {}, type[256] = {}, mirror[16] = {}, mode[32] = {};
    int d = 0, rotation = 0, consumed = 0;
    unsigned width = 0, height = 0;
    // Scanning needs a terminated string; text beyond 4000 characters is dropped.
    const std::string s(line.substr(0, 4000));
    int got = 0;
    if (longForm)
        got = std::sscanf(s.c_str(), "D%d %255s %x %x %255s %d %15s %31s%n", &d, shape, &width, &height, type,
                          &rotation, mirror, mode, &consumed);
    else
        got = std::sscanf(s.c_str(), "D%d %255s %x %x %255s %d%n", &d, shape, &width, &height, type, &rotation,
                          &consumed);
    // All the fields must be there. The position stored by %n is not part of the count, so eight
    // and six are the full numbers, and consumed is valid only past this test.
    if (got < (longForm ? 8 : 6))
        return nullptr;
    if (d < kFirstUserDCode || d > kLastUserDCode) {
        AddLogLine("Aperture D" + std::to_string(d) + " at line " + std::to_string(lineNumber) +
                       " is not a user D-code (10 - 9999) and was not read.",
                   LOG_WARNING);
        return nullptr;
    }
    // Whatever follows the fixed fields is kept as the aperture's size text.
    const std::string_view props = designtext::Trim(std::string_view(s).substr(static_cast<std::size_t>(consumed)));
    // D-codes used but never defined are kept as such, so the items that use them keep their D-code.
    undefined = SameNoCase(shape, CApertureList::ShapeName(ApShapeUndef));
    const int shapeCode = undefined ? ApShapeUndef : list.ShapeTypeFromName(shape, d);
    const int custom = list.FindCustomAp(shape);
    // A custom shape needs its definition in the list already, so the custom apertures have to be
    // read before the lines that use them.
    if ((shapeCode < 0 && !undefined) || (shapeCode == ApShapeCustom && custom < 0))
        return nullptr;
    std::unique_ptr<CAperture> ap(list.CreateAperture(shapeCode, static_cast<int>(width), static_cast<int>(height),
                                                      CApertureList::TypeFromName(type), custom));
    if (!ap)
        return nullptr;
    // Without full, only shape, sizes and type are taken, and the remaining fields are read but
    // not applied.
    if (full) {
        ap->SetSizeText(std::string(props));
        ap->SetRotation(rotation);
        ap->SetMirror(mirror[0] == 'Y');
        ap->SetNegDrawMode(SameNoCase(mode, "Scratch") ? 2 : 1);
    }
    dcode = d;
    return ap;
}

void ReadStringTableSection(CDesignFileContext& ctx, const std::function<bool(std::string&)>& readLine)
{
    // A table announces at most this many entries; only what is read is kept.
    constexpr long kMaxAnnounced = 100'000'000;
    std::string line;
    // The first line is the number of entries. When the section ends right there, the file counts
    // as having no string table, and bare net operands are then read as names.
    if (!readLine(line) || designtext::IsEndLine(line))
        return;
    const long announced = std::strtol(std::string(designtext::Trim(line)).c_str(), nullptr, 10);
    ctx.hasStringTable = true;
    while (readLine(line)) {
        const std::string_view t = designtext::Trim(line);
        if (designtext::IsEndLine(t))
            return;
        // Lines beyond the announced number are read but not kept, so the reader still gets to the
        // end line: with 3 announced and 5 present, the first 3 stay. An announced number above
        // the bound keeps none.
        if (static_cast<long>(ctx.strings.size()) >= announced || announced > kMaxAnnounced)
            continue;
        ctx.strings.push_back(StripQuotes(t));
    }
}

bool ReadLayerItems(CDesignFileContext& ctx)
{
    // Each of these three calls uses a fresh reader object, so no modal value carries over from
    // one section to the next.
    CLayerDataReader reader(ctx);
    return reader.Run();
}

bool ReadBlockLayerItems(CDesignFileContext& ctx, const tagLAYERBLOCK& block)
{
    CLayerDataReader reader(ctx, nullptr, &block);
    return reader.Run();
}

bool MergeLayerItems(CDesignFileContext& ctx, tagLAYERMERGE& merge)
{
    // The merge is changed on the way: it collects the new unique ids given to the items.
    CLayerDataReader reader(ctx, &merge);
    return reader.Run();
}
