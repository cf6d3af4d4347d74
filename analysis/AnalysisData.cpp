#include "analysis/AnalysisData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/ErrorTypes.h"
#include "analysis/ItemText.h"
#include "app/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"

namespace {

template <class... Args>
std::string Format(const char* pattern, Args... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

// Reads a number of the base (16 or 10) with at most 10 characters of digits and sign; the rest
// in *end.
bool ReadNumber(const char*& p, int base, int32_t& out)
{
    const char* start = p;
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(start, &end, base);
    if (end == start || end - start > 10 || errno != 0)
        return false;
    if (base == 16 ? (v < 0 || v > 0xffffffffLL) : (v < -2147483648LL || v > 2147483647LL))
        return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    p = end;
    return true;
}

CLayer* LayerOfId(int32_t id)
{
    CLayerTable* table = GetLayerTable();
    return table ? table->FindLayerById(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

void CAnalysisData::ReadData(const char* text)
{
    if (!text)
        return;
    const int valueBase = IsCountValue() ? 10 : 16;
    std::vector<tagINDEXVALUEPAIR> read;
    const char* p = text;
    while (*p) {
        tagINDEXVALUEPAIR pair;
        if (!ReadNumber(p, 16, pair.index) || *p != ':')
            return;
        ++p;
        if (!ReadNumber(p, valueBase, pair.value))
            return;
        while (*p == ' ')
            ++p;
        read.push_back(pair);
        if (*p == ',')
            ++p;
        else if (*p)
            return;
    }
    pairs = std::move(read);
}

std::string CAnalysisData::FormatData(bool fileForm) const
{
    if (!fileForm)
        return "Not implemented.";
    std::string out;
    for (const tagINDEXVALUEPAIR& pair : pairs) {
        if (!out.empty())
            out += ", ";
        out += IsCountValue() ? Format("%x:%d", static_cast<unsigned>(pair.index), pair.value)
                              : Format("%x:%x", static_cast<unsigned>(pair.index), static_cast<unsigned>(pair.value));
    }
    return out;
}

bool CAnalysisData::DropLayer(const CLayer* layer)
{
    const int32_t id = layer ? static_cast<int32_t>(layer->ID) : 0;
    std::erase_if(pairs, [id](const tagINDEXVALUEPAIR& p) { return p.index == id; });
    return pairs.empty();
}

std::string CAnalysisData::ValueText(const tagINDEXVALUEPAIR& pair, bool& layerFound)
{
    CLayer* layer = LayerOfId(pair.index);
    layerFound = layer != nullptr;
    if (!layer)
        return {};
    if (IsCountValue())
        return Format("%d", pair.value);
    if (m_type == 18) {
        const int position = layer->FindItemByUID(pair.value);
        CDbItem* pad = position >= 0 ? layer->GetItem(position) : nullptr;
        if (!pad) {
            layerFound = false;
            return {};
        }
        return ItemSizeText(*pad);
    }
    return pair.value < 0 ? "No data found." : FormatCoord(pair.value);
}

std::string CAnalysisData::GetDescription(int)
{
    std::string out;
    for (const tagINDEXVALUEPAIR& pair : pairs) {
        bool found = false;
        const std::string value = ValueText(pair, found);
        if (!found) {
            if (m_type == 18 && LayerOfId(pair.index))
                return Format("Layer/Item not found. (ID=%x/%x)\n", static_cast<unsigned>(pair.index),
                              static_cast<unsigned>(pair.value));
            return Format("Layer not found. (ID=%x)\n", static_cast<unsigned>(pair.index));
        }
        CLayer* layer = LayerOfId(pair.index);
        out += Format("L%d:%s - %s\n", layer->GetNumber() + 1, layer->GetName(), value.c_str());
    }
    return out.empty() ? "No data available to analyze." : out;
}

std::string CAnalysisData::GetReportKey() const
{
    switch (m_type) {
    case 7:
        return "ToolCount";
    case 20:
        return "MinMaskRing";
    case 12:
        return "MinPadRing";
    case 23:
        return "MinThermalRing";
    case 22:
        return "LegendOnNPTH";
    case 21:
        return "LegendOnPTH";
    default:
        break;
    }
    std::string key;
    for (char c : ErrorTypeName(m_type))
        if (c != ' ')
            key += c;
    for (size_t at = key.find("to"); at != std::string::npos; at = key.find("to", at + 1))
        key.replace(at, 2, "2");
    return key;
}

std::string CAnalysisData::GetReportValue(int32_t layerId)
{
    for (const tagINDEXVALUEPAIR& pair : pairs) {
        if (pair.index != layerId)
            continue;
        if (IsCountValue())
            return Format("%d\n", pair.value);
        bool found = false;
        const std::string value = ValueText(pair, found);
        return found ? value + "\n" : "\n";
    }
    return {};
}

bool CAnalysisData::IsCountValue() const
{
    switch (m_type) {
    case 7:
    case 21:
    case 22:
    case 24:
    case 26:
    case 27:
    case 28:
        return true;
    default:
        return false;
    }
}

void CDataLayerCount::ReadData(const char* text)
{
    const char* p = text ? text : "";
    int32_t n = 0;
    if (ReadNumber(p, 10, n))
        layerCount = n;
}

std::string CDataLayerCount::FormatData(bool) const { return Format("%d", layerCount); }

std::string CDataLayerCount::GetDescription(int) { return Format("Layer Count: %d", layerCount); }

void CDataBoardSize::ReadData(const char* text)
{
    const char* p = text ? text : "";
    int32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (!ReadNumber(p, 16, v[i]))
            return;
        while (*p == ' ' || *p == ',')
            ++p;
    }
    if (*p)
        return;
    board.Set(v[0], v[1], v[2], v[3]);
}

std::string CDataBoardSize::FormatData(bool) const
{
    return Format("%x %x %x %x", static_cast<unsigned>(board.x1), static_cast<unsigned>(board.y1),
                  static_cast<unsigned>(board.x2), static_cast<unsigned>(board.y2));
}

std::string CDataBoardSize::GetDescription(int)
{
    return "Size: " + FormatCoord(board.Width()) + " X " + FormatCoord(board.Height()) +
        "\nExtents: " + FormatCoord(board.x1) + "," + FormatCoord(board.y1) + " - " + FormatCoord(board.x2) + "," +
        FormatCoord(board.y2);
}

std::string CDataBoardSize::GetReportValue(int32_t)
{
    return "$BoardSize " + FormatCoord(board.Width()) + ", " + FormatCoord(board.Height()) + "\n$BoardExtents " +
        FormatCoord(board.x1) + ", " + FormatCoord(board.y1) + ", " + FormatCoord(board.x2) + ", " +
        FormatCoord(board.y2);
}

CAnalysisError* CreateAnalysisData(int type)
{
    switch (type) {
    case 2:
        return new CDataMinAirGap;
    case 3:
        return new CDataMinSMTPitch;
    case 4:
        return new CDataLayerCount;
    case 5:
        return new CDataBoardSize;
    case 6:
    case 7:
        return new CDataHoleCount(type);
    case 8:
        return new CDataMillPathLength;
    case 9:
    case 10:
        return new CDataVias(type);
    case 11:
        return new CStackedBlindBuriedVias;
    case 12:
        return new CDataMinPad2Drill;
    case 13:
        return new CDataMinDrill2Drill;
    case 14:
        return new CDataMinNPTH2Copper;
    case 15:
        return new CDataMinPad2Pad;
    case 16:
        return new CDataMinPad2Trace;
    case 17:
        return new CDataMinTrace2Trace;
    case 18:
        return new CDataMinPTHPadSize;
    case 19:
        return new CDataMinTraceSize;
    case 20:
        return new CDataMinMask2Pad;
    case 21:
        return new CDataSilkOnPad;
    case 22:
        return new CDataSilkOnNPTH;
    case 23:
        return new CDataMinThermalRing;
    case 24:
        return new CDataMissingHoles;
    case 25:
        return new CDataPTHRegistration;
    case 26:
        return new CDataExposedCopper;
    case 27:
        return new CDataCopperSlivers;
    case 28:
        return new CDataMaskSlivers;
    default:
        return nullptr;
    }
}
