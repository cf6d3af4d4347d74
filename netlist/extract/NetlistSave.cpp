/*
 * Collects the pads of the copper layers, groups them by net or by user-data label, and writes
 * them as text blocks of coordinates. The command shows the dialog and then starts the run, which
 * makes sure of a netlist, collects sorted records, formats them into one string and writes that
 * string in one step. The formatter finds the end of a block by comparing neighbouring records, so
 * it depends on the collector's order. The records point at items of the layer table and hold good
 * only while those items exist.
 */
#include "netlist/extract/NetlistSave.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "netlist/NetlistCheck.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

const char* SaveNetName(uint64_t net)
{
    const char* s = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    return s ? s : "";
}

// Turns database units into an integer with an implied decimal point. A millimetre is 100000 units
// and an inch 2540000, so with 3 decimals 1 mm gives 100000 / 10^2 = 1000, and with 4 decimals 1
// inch gives 2540000 / 2.54 / 10^2 = 10000. Halves round away from zero.
long long ScaleCoordinate(int64_t value, int decimals, bool metric)
{
    double v = static_cast<double>(value);
    if (metric)
        v = decimals >= 6 ? v * 10.0 : v / std::pow(10.0, 5 - decimals);
    else
        v = v / 2.54 / std::pow(10.0, 6 - std::min(decimals, 6));
    return std::llround(v);
}

// The header text of a pad for the user-data labels: its user data up to the first ':'.
std::string UserDataLabel(const CDbItem* pad)
{
    if (!pad)
        return {};
    const STRID ud = pad->GetUserData();
    const char* s = ud ? StringPtr(ud) : nullptr;
    if (!s)
        return {};
    // "U5:3" yields "U5"; a text that starts with ':' yields an empty label, and the formatter
    // leaves such a pad out.
    std::string text(s);
    if (const size_t colon = text.find(':'); colon != std::string::npos)
        text.resize(colon);
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters because tolower is undefined for negative char values.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::vector<tagNETPADREC> CollectNetPads(CLayerTable& table)
{
    std::vector<tagNETPADREC> records;
    for (int n = 0; n < table.GetCount(); ++n) {
        const CLayer* layer = table.GetLayer(n);
        if (!layer || !layer->IsCopperLayer() || layer->IsEmpty(true))
            continue;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                continue;
            // Pads without a net are taken too and dropped by the formatter, so an empty result
            // means that no pad was found at all.
            records.push_back({slot->item->GetLocation(), slot->item->GetNet(), slot->item});
        }
    }
    std::stable_sort(records.begin(), records.end(), [](const tagNETPADREC& a, const tagNETPADREC& b) {
        if (a.net != b.net) {
            const int c = CompareNatural(SaveNetName(a.net), SaveNetName(b.net));
            if (c != 0)
                return c < 0;
            // Two net ids may compare equal by name. The id then keeps each net's pads together;
            // otherwise their positions would interleave and split the blocks.
            return a.net < b.net;
        }
        if (a.pt.x != b.pt.x)
            return a.pt.x < b.pt.x;
        return a.pt.y < b.pt.y;
    });
    return records;
}

std::string FormatNetRecords(const std::vector<tagNETPADREC>& records, const tagNETLIST_SETTINGS& settings,
                             TPt<int> offset)
{
    // The clamps bound the text of a pair, so that two numbers of up to 20 characters fit the
    // buffer below.
    const int width = std::clamp(settings.IntDigits + settings.DecDigits, 1, 20);
    const int decimals = std::clamp<int>(settings.DecDigits, 0, 9);
    const bool metric = settings.Metric != 0;
    const bool sequential = (settings.Flags & kNetOptSaveSequential) != 0;
    const bool byUserData = (settings.Flags & kNetOptSaveUserData) != 0;
    std::string out;
    bool started = false;
    uint64_t blockNet = 0;
    std::string blockLabel;
    int blockNumber = 0;
    size_t lineLength = 0;
    TPt<int> last;
    bool havePair = false;
    for (const tagNETPADREC& r : records) {
        if (r.net == 0)
            continue;
        std::string label;
        bool newBlock = false;
        if (byUserData) {
            label = UserDataLabel(r.pad);
            if (label.empty())
                continue;
            newBlock = !started || !SameIgnoringCase(label, blockLabel);
        } else {
            newBlock = !started || r.net != blockNet;
        }
        if (newBlock) {
            if (started)
                out += '\n';
            ++blockNumber;
            // Sequential numbering decides the heading alone: with user data chosen as well, the
            // blocks are still split by label.
            if (sequential)
                out += "NET " + std::to_string(blockNumber);
            else if (byUserData)
                out += "NET " + label;
            else
                out += std::string("NET \"") + SaveNetName(r.net) + "\"";
            out += '\n';
            started = true;
            blockNet = r.net;
            blockLabel = label;
            lineLength = 0;
            havePair = false;
        }
        // Pads stacked at one point on several layers are neighbours after the sort, so their
        // common point is written once.
        if (havePair && r.pt == last)
            continue;
        // The length is tested before a pair is added, so lines may run past 71. With 6-digit
        // numbers a pair takes 14 characters: five make 70, a sixth still goes on, and the line
        // ends at 84.
        if (lineLength > 71) {
            out += '\n';
            lineLength = 0;
        }
        char pair[96];
        // The offset is added in 64 bits, since a coordinate near the int limit could overflow
        // otherwise.
        const int len = std::snprintf(pair, sizeof pair, " %0*lld,%0*lld", width,
                                      ScaleCoordinate(int64_t(r.pt.x) + offset.x, decimals, metric), width,
                                      ScaleCoordinate(int64_t(r.pt.y) + offset.y, decimals, metric));
        out.append(pair, static_cast<size_t>(std::max(len, 0)));
        lineLength += static_cast<size_t>(std::max(len, 0));
        last = r.pt;
        havePair = true;
    }
    return out;
}

bool WriteNetRecords(const std::vector<tagNETPADREC>& records, const std::string& path)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const std::string text =
        FormatNetRecords(records, env.Netlists[0], TPt<int>(env.DesignOffset[0], env.DesignOffset[1]));
    CAtomicFile file;
    if (!file.Open(path)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open " + path);
        AddLogLine("Can't open " + path + ": " + file.Error(), LOG_WARNING);
        return false;
    }
    if (!file.Write(text) || !file.Commit()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "can't write to " + path + "\ndisk full?");
        AddLogLine("can't write to " + path + ": " + file.Error(), LOG_WARNING);
        return false;
    }
    return true;
}

int WriteNetlistFile(CLayerTable& table)
{
    const bool macro = GetDesignEnv().MacroRunning != 0;
    // A job tells by the status whether the file was written.
    MacroLibrary().SetStatus(0);
    // A refused netlist returns 0 just as a good save does; the macro status, still 0 here, tells
    // them apart.
    if (!EnsureNetlist(table, 2560, true, macro ? 1 : -1, false))
        return 0;
    SetPrompt("Netlist", "working...");
    std::vector<tagNETPADREC> records;
    try {
        records = CollectNetPads(table);
    } catch (const std::bad_alloc&) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Memory allocation failure.");
        ClearPrompt();
        return 0;
    }
    if (records.empty()) {
        const int answer =
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        "No data found for a netlist!\nCheck for correct layer types of TOP, BOTTOM, INNER or PLANE.");
        ClearPrompt();
        return answer;
    }
    const std::string path = GetDesignEnv().Netlists[0].OutFile;
    SetPromptText(("writing " + path + "\n").c_str());
    const bool written = WriteNetRecords(records, path);
    if (written) {
        MacroLibrary().SetStatus(1);
        AddLogLine("Netlist saved to " + path, LOG_INFORMATION);
    }
    ClearPrompt();
    return written ? 0 : -1;
}

int WriteNetlistFile()
{
    CLayerTable* table = GetLayerTable();
    return table ? WriteNetlistFile(*table) : 0;
}

bool ToolsNetlistSave()
{
    CNetlistSaveModel model;
    if (!NetlistDialogs().ShowSave(model) || !model.Ok())
        return false;
    // The result of the run is dropped: true means that the dialog was accepted, not that the file
    // was written.
    WriteNetlistFile();
    return true;
}
