/*
 * Turns the design's layers, D-codes, NC tools and layer types into pick-list rows, and turns a
 * picked row's text back into a number. The two halves share nothing but the row text: a layer row
 * begins with its 1-based number, a D-code row carries its number after one letter, and the
 * special layer rows begin with "0" so that they parse to no layer. Row wording and parser
 * therefore have to change together. The layer, D-code and tool builders leave a message when no
 * row comes out.
 */
#include "navigator/PickListRows.h"

#include <charconv>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Leading decimal digits (after blanks); 0 when none.
int LeadingNumber(std::string_view text)
{
    // "12 Top" gives 12. Text without a number and a number too large for an int both give 0,
    // because from_chars then reports an error. A minus sign is accepted, so "-3" gives -3.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)ptr;
    return ec == std::errc() ? value : 0;
}

// The tests run in order and the first match wins, so at most one special row results. The pointer
// is to a literal or into `owned`, which must outlive its use; null means no special row.
const char* SpecialLayerRow(uint64_t flags, const CNCToolTable* toolTable, std::string& owned)
{
    if ((flags & 0x80000000ull) || (flags & 0x2FFFFC1ull) == 0x2FFFFC0ull) {
        if (flags & 0x10)
            return (flags & 0x8) ? "0 All Visible With Data" : "0 All With Data";
        return (flags & 0x8) ? "0 All Visible" : "0 All Layers";
    }
    if (flags & 0x4)
        return "0 Same As Source";
    if (flags & 0x2)
        return "0 None";
    if (flags & 0x20000000ull)
        return "0 New";
    if (flags & kPickAllVisibleNcLayers)
        return "0 All Visible NC Layers";
    if (!(flags & 0x40000000ull))
        return (flags & kPickAllPasteLayers) ? "0 All Paste Layers" : nullptr;
    if (toolTable) {
        owned = "0 All NC Layers using " + toolTable->GetName();
        return owned.c_str();
    }
    return "0 All NC Layers";
}

}  // namespace

PickRows BuildLayerPickRows(const CLayerTable& table, int currentIndex, uint64_t flags, const CNCToolTable* toolTable)
{
    PickRows out;
    std::string owned;
    if (const char* special = SpecialLayerRow(flags, toolTable, owned))
        out.rows.push_back({special, kPickIconSpecial});
    // The layer filter takes 32 bits; the pick flags from 0x100000000 up only choose the special
    // row and are cut off here.
    const uint32_t mask = static_cast<uint32_t>(flags & 0xFFFFFFFFull);
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (!layer || !layer->MatchesFilter(mask))
            continue;
        // The tool table weeds out only NC layers that use another table; a layer that is no NC
        // layer goes by the mask alone.
        if (toolTable && layer->IsNCLayer() && layer->GetNCToolTable() != toolTable)
            continue;
        // `selected` is a row position, not a layer index: with a special row and layers 0 and 2
        // passing, current layer 2 is row 2.
        if (i == currentIndex)
            out.selected = static_cast<int>(out.rows.size());
        const bool emptyOther = layer->Type == LT_UNDEFINED && layer->IsEmpty(true);
        out.rows.push_back({std::to_string(i + 1) + " " + layer->GetName(),
                            emptyOther ? kPickIconEmptyOther : LayerTypeIconIndex(layer->Type)});
    }
    if (out.rows.empty())
        out.emptyMessage = "No suitable layers available.";
    else if (out.selected < 0)
        out.selected = 0;
    return out;
}

PickRows BuildDcodePickRows(const CApertureList& list, int currentDcode, uint64_t flags)
{
    PickRows out;
    if (!(flags & 0x1))
        out.rows.push_back({"0 All Dcodes", kPickIconSpecial});
    else if (flags & 0x2)
        out.rows.push_back({"None", kPickIconSpecial});
    if (currentDcode == 0 && !out.rows.empty())
        out.selected = 0;
    // Shape s is let through by bit 4 + s, so shape 2 needs 0x40. With no bit of 0x4FFF0 set,
    // every shape passes.
    const bool anyShape = (flags & 0x4FFF0ull) == 0;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        const CAperture* ap = list.IsDefined(d) ? list.GetAperture(d) : nullptr;
        if (!ap)
            continue;
        const int shape = ap->GetShapeType();
        if (!anyShape && (shape < 0 || shape > 14 || !(flags & (1ull << (4 + shape)))))
            continue;
        if ((flags & 0x10) && list.GetWidth(d) == 0 && list.GetHeight(d) == 0)
            continue;
        char head[16];
        // Padding to four digits lines the shapes up; ParsePickedRow skips the "D" and stops
        // reading at the first blank.
        std::snprintf(head, sizeof head, "D%-4d", d);
        if (d == currentDcode)
            out.selected = static_cast<int>(out.rows.size());
        out.rows.push_back(
            {std::string(head) + " " + CApertureList::ShapeName(shape) + " " + ap->GetSizeText(true, false), shape});
    }
    if (out.rows.empty())
        out.emptyMessage = "No apertures defined.";
    return out;
}

PickRows BuildToolPickRows(const CNCToolTable* table, int toolKind, bool allTools, int currentTool, bool includeMarked)
{
    PickRows out;
    if (!table) {
        out.emptyMessage = "No tools defined.";
        return out;
    }
    if (allTools)
        out.rows.push_back({"All Tools", 0});
    for (int i = 0; i < table->GetToolCount(); ++i) {
        const CNCTool* tool = table->GetToolAt(i);
        if (!tool)
            continue;
        // A tool of type 0 fits every requested kind, just as a requested kind of 0 fits every
        // tool.
        if (toolKind != 0 && tool->type != 0 && tool->type != toolKind)
            continue;
        if (tool->mark && !includeMarked)
            continue;
        if (tool->number == currentTool)
            out.selected = static_cast<int>(out.rows.size());
        out.rows.push_back({tool->GetListText(), tool->type == 1 || tool->type == 2 ? tool->type : 0});
    }
    if (out.rows.empty())
        out.emptyMessage = "No tools defined.";
    return out;
}

PickRows BuildLayerTypePickRows(int currentType)
{
    PickRows out;
    for (int type = 0; type <= LT_UNDEFINED; ++type)
        out.rows.push_back({LayerTypeName(type), LayerTypeIconIndex(type)});
    out.selected = currentType >= 0 && currentType <= LT_UNDEFINED ? currentType : -1;
    return out;
}

PickChoice ParsePickedRow(PickListKind kind, std::string_view rowText)
{
    PickChoice choice;
    // `text` views the copy in `choice`, not the caller's buffer, so parsing sees the same
    // 256-character cut that is returned.
    choice.text = std::string(rowText.substr(0, 256));
    const std::string_view text = choice.text;
    switch (kind) {
    case kPickLayers:
        choice.number = LeadingNumber(text);
        choice.layerIndex = choice.number - 1;
        if (choice.number <= 0) {
            choice.number = 0;
            choice.layerIndex = -1;
        }
        break;
    case kPickDcodes:
    case kPickTools:
        choice.number = text.empty() ? 0 : LeadingNumber(text.substr(1));
        break;
    case kPickLayerTypes:
        choice.number = ParseLayerType(text);
        break;
    case kPickHoleSymbols:
        break;
    }
    return choice;
}

std::string PickedFieldText(std::string_view rowText, unsigned number)
{
    // "0 All Layers" gives "All " with its blank, since four characters are taken. The size test
    // keeps substr from throwing on a lone "0".
    if (!rowText.empty() && rowText[0] == '0')
        return std::string(rowText.size() > 2 ? rowText.substr(2, 4) : std::string_view());
    return std::to_string(number);
}

bool IsValidLayerChoice(const CLayerTable& table, int index, bool allowNone)
{
    if (index == -1)
        return allowNone;
    return table.IsValidLayer(index, true);
}
