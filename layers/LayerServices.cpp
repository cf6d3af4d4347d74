/*
 * Works on a layer table for its callers: it pairs layers into composites, sets marks on layers,
 * tidies typed layer and D-code numbers and searches a layer's items. The functions keep no state
 * of their own; what they change is in the table's layers. The four narrow item searches all run
 * through FindItem.
 */
#include "layers/LayerServices.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"

namespace {

bool IsNameLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int MakeCompositePair(CLayerTable& table, int layer, bool dark, const std::string& baseName)
{
    CLayer* l = layer >= 0 && layer < table.GetCount() ? table.GetLayer(layer) : nullptr;
    if (!l)
        return -1;
    // Inserting behind the layer leaves its own number as it was, so that number can still serve
    // as the composite key below.
    CLayer* added = table.InsertLayer(layer + 1, false);
    if (!added)
        return -1;
    l = table.GetLayer(layer);  // the table may have grown
    if (!added->HasStorage() && !added->Init(false))
        return -1;
    added->SetLyrName((baseName + (dark ? "_DARK" : "_CLEAR")).c_str());
    if (l->Type != LT_COMPOSITE) {
        if (!l->LyrName.empty())
            l->SetLyrName((l->LyrName + (l->Polarity ? "_DARK" : "_CLEAR")).c_str());
        else
            l->SetLyrName((baseName + "_DARK").c_str());
        l->Type = LT_COMPOSITE;
        l->Polarity = 1;
        l->Key = layer;
    }
    // Must follow the block above, which gives a layer that was not composite its key; copied
    // earlier, the two would not share one.
    added->Key = l->Key;
    added->Type = LT_COMPOSITE;
    added->Polarity = dark ? 1 : 0;
    added->SetVisible(1, false);
    ColorBarChanged(false);
    LayerBarChanged();
    return layer + 1;
}

bool HasCompositeLayer(const CLayerTable& table, int layer)
{
    if (layer >= 0 && layer < table.GetCount())
        return table.GetLayer(layer)->Type == LT_COMPOSITE;
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetLayer(i)->Type == LT_COMPOSITE)
            return true;
    return false;
}

bool AnyLayerModified(const CLayerTable& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetLayer(i)->modified)
            return true;
    return false;
}

void MarkNonEmptyLayers(CLayerTable& table, int bits)
{
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* l = table.GetLayer(i);
        // The bits are or-ed in, so marks set before stay.
        if (l->HasStorage() && !l->IsEmpty(true))
            l->modified |= bits;
    }
}

void MarkRepeatedFiles(CLayerTable& table)
{
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* l = table.GetLayer(i);
        // Compares with the layer just before only: files a, A, b, a get the marks 0, 1, 0, 0.
        // Clearing first leaves no mark from an earlier run.
        l->repeatMark = 0;
        if (i > 0 && SameNoCase(l->File, table.GetLayer(i - 1)->File))
            l->repeatMark = 1;
    }
}

std::string GetLayerName(const CLayerTable& table, int layer)
{
    if (layer < 0 || layer >= table.GetCount())
        return {};
    const char* name = table.GetLayer(layer)->GetName();
    return name ? name : "";
}

std::string NormalizeLayerText(const CLayerTable& table, const std::string& text)
{
    if (!text.empty() && IsNameLetter(text[0]))
        return text;
    const long typed = std::strtol(text.c_str(), nullptr, 10);
    const int count = table.GetCount();
    // In a table of 4 layers "3" stays "3", while "0", "5" and an empty text all come out as "1".
    long index = typed - 1;
    if (index < 0 || index >= count) {
        index = index + 1;
        if (index < 0 || index >= count)
            index = 0;
    }
    return std::to_string(index + 1);
}

std::string NormalizeDcodeText(const std::string& text)
{
    if (!text.empty() && text[0] == 'A')
        return text;
    // "D12" gives "12" and "D7" gives "0".
    std::size_t i = (!text.empty() && IsNameLetter(text[0])) ? 1 : 0;
    const long value = std::strtol(text.c_str() + i, nullptr, 10);
    return value < 10 ? "0" : std::to_string(value);
}

int FindItem(const CLayerTable& table, int dcode, int tool, std::uint64_t net, const std::string& userData, int layer,
             int start)
{
    if (layer < 0 || layer >= table.GetCount())
        return 0;
    CLayer* l = table.GetLayer(layer);
    if (!l->HasStorage())
        return 0;
    struct Entry {
        std::int64_t number;
        CDbItem* item;
    };
    // The items are gathered first because they are searched in two passes, after start and then
    // from the beginning. With items 1 to 5 and start 3 the order is 4, 5, 1, 2; with start 0 it
    // is 1 to 5.
    std::vector<Entry> items;
    CDbBrowse browse(l, false);
    browse.Rewind();
    CDbItem* item = nullptr;
    while (browse.GetNext(item))
        items.push_back({browse.GetLastIndex(), item});
    // One matching criterion is enough. User data matches as a substring with case counted, and an
    // item without any goes on to the next test.
    auto matches = [&](const CDbItem* it) {
        if (net != 0 && it->GetNet() == net)
            return true;
        if (!userData.empty()) {
            const STRID ud = it->GetUserData();
            const char* text = ud ? StringPtr(ud) : nullptr;
            if (text && std::string(text).find(userData) != std::string::npos)
                return true;
        }
        if (dcode != 0 && it->GetDCodeValue() == dcode)
            return true;
        return tool != -1 && it->GetTool() == tool;
    };
    for (const Entry& e : items)
        if (e.number > start && matches(e.item))
            return static_cast<int>(e.number);
    for (const Entry& e : items) {
        if (e.number == start)
            break;
        if (e.number < start && matches(e.item))
            return static_cast<int>(e.number);
    }
    return 0;
}

// This and the three searches below switch the other criteria off by their neutral values: 0 for
// D-code and net, -1 for the tool, an empty text for user data.
int FindItemByDcode(const CLayerTable& table, int dcode, int layer, int start)
{
    return FindItem(table, dcode, -1, 0, {}, layer, start);
}
int FindItemByNet(const CLayerTable& table, std::uint64_t net, int layer, int start)
{
    return FindItem(table, 0, -1, net, {}, layer, start);
}
int FindItemByTool(const CLayerTable& table, int tool, int layer, int start)
{
    return FindItem(table, 0, tool, 0, {}, layer, start);
}
int FindItemByUserData(const CLayerTable& table, const std::string& text, int layer, int start)
{
    return FindItem(table, 0, -1, 0, text, layer, start);
}
