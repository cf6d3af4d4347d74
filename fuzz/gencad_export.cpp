// The GenCAD writer: a small design built from the bytes (pads of a few nets on both copper sides,
// drills under some, draws, and parts of two footprints at any side, angle and mirror) is written as
// GenCAD and read back by the GenCAD reader; the run fails when the nets (pin by pin) or the parts
// read back differ from what the design holds, or when the reader refuses the file.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/gencad/write/GenCADExporter.h"
#include "io/gencad/write/GenCADNames.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "libs/gencad/GenCADReader.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "model/ItemStore.h"
#include "pxdb/Domain.h"

namespace {

constexpr int kTop = 0, kBottom = 1, kDrill = 2;
// The net is picked with arg % 7, so the modulus must follow the length of this array.
const char* const kNets[] = {"GND", "3V3", "+5V", "A+B", "A/B", "", "N_3V3"};

// Hands out the input one byte at a time. Past the end it gives 0 instead of failing, so an
// operation cut short by the end of the input is still carried out with zeros for its missing
// bytes.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    int Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

using NodeSet = std::set<std::pair<std::string, std::string>>;

// What the file says: nets by name with their (component, pin) nodes, and the components.
void ReadBack(const std::string& text, std::map<std::string, NodeSet>& nets, std::set<std::string>& parts)
{
    pxdb::CPcbDomain domain;
    ambery::CGenCADReader reader;
    pxfuzz::Require(reader.ReadBuffer(&domain, text), "the reader refuses the written file", text);
    for (const auto& [key, signal] : reader.GetModel().m_signals.Items()) {
        // Indexing creates the entry even for a signal without nodes, so such a net still counts
        // in the size check later. A key without a string goes under the empty name.
        NodeSet& nodes = nets[StringPtr(key) ? StringPtr(key) : ""];
        for (const auto& node : signal->m_nodes)
            nodes.insert({node.m_component, node.m_pin});
    }
    for (const auto& item : reader.GetModel().m_components.Items())
        parts.insert(item.second->m_name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    ResetSession();
    // Static, so the library outlives this call and the pointer handed over stays valid from one
    // input to the next.
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    // Clearing every type first leaves just the three layers set below with a role, whatever
    // InitAllLayers chose.
    for (int n = 0; n < design.GetCount(); ++n)
        design.GetLayer(n)->Type = LT_UNDEFINED;
    design.GetLayer(kTop)->SetType(LT_TOP, false);
    design.GetLayer(kBottom)->SetType(LT_BOTTOM, false);
    design.GetLayer(kDrill)->SetType(LT_NC, false);

    SetCurrentLayerTable(&design);
    // Declared after the design, so it is destroyed before it: the current table is cleared while
    // the design still exists, and no pointer to a dead table is left for the next input.
    struct Forget {
        ~Forget() { SetCurrentLayerTable(nullptr); }
    } forget;
    GetDesignEnv().Netlists[0].DrillLayer = kDrill;
    const int pad = apertures.FindOrAddRound(50000, true);
    const int square = apertures.FindOrAddShape(1, 40000, 40000, 0, 0, true);
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    std::vector<CFootPrint*> footprints;
    for (int k = 0; k < 2; ++k) {
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = k ? "SOIC3" : "R2";
        std::vector<CPin> pins(static_cast<size_t>(k + 2));
        for (size_t i = 0; i < pins.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1));
            // For k = 0 this gives two round pins at x -50000 and 50000 with y 0; for k = 1 three
            // square pins at x -50000, 50000 and 150000 with y 20000.
            pins[i].location = TPt<int>(static_cast<int>(i) * 100000 - 50000, k * 20000);
            pins[i].aperture = k ? square : pad;
        }
        fp->SetPins(std::move(pins));
        // The move gives the footprint away, so the returned pointer is the one to use from here
        // on. Each footprint needs its device, because the parts below take devices.front().
        CFootPrint* added = library.AddFootPrint(std::move(fp));
        added->NewDevice(k ? "DEV_SOIC" : "DEV_R");
        footprints.push_back(added);
    }

    // What the design holds, as the file must say it.
    std::map<std::string, NodeSet> wantNets;
    std::set<std::string> wantParts;
    Bytes in(data, size);
    int parts = 0, drills = 0;
    while (in.More()) {
        // An operation takes four bytes: kind, x, y and arg.
        const int op = in.Next() % 4;
        // The coordinates run from -3251200 (byte 0) to 3225800 (byte 255), with byte 128 at the
        // origin. The two initialisers run in order, so x takes its byte before y.
        const int x = (in.Next() - 128) * 25400, y = (in.Next() - 128) * 25400;
        const int arg = in.Next();
        const uint64_t net = StringId(kNets[arg % 7]);
        switch (op) {
        // The bits of arg also feed the net choice, so the two are not independent: arg 24 gives a
        // square pad on the bottom layer with net "A+B", as 24 % 7 is 3.
        case 0: design.GetLayer(arg & 8 ? kBottom : kTop)->AddFlash({x, y}, arg & 16 ? square : pad, 0, net, 0, false); break;
        case 1:
            design.GetLayer(kTop)->AddFlash({x, y}, pad, 0, net, 0, false);
            design.GetLayer(kBottom)->AddFlash({x, y}, pad, 0, net, 0, false);
            if (arg & 8) {
                CNCToolTable* tools = design.GetLayer(kDrill)->GetNCToolTable();
                // The first drill adds tool 1 and later drills find it, so the table does not
                // gather duplicates.
                if (tools && !tools->FindTool(1))
                    tools->AddSimpleTool(1, NC_TOOL_DRILL, 30000, NC_USAGE_BOTH, 0);
                design.GetLayer(kDrill)->AddDrill({x, y}, 1, 1, 0, 0, 0, false);
                ++drills;
            }
            break;
        // The draw ends at its start point with the coordinates swapped, so equal x and y give one
        // of zero length.
        case 2: design.GetLayer(arg & 8 ? kBottom : kTop)->AddDraw({x, y}, {y, x}, pad, 0, net, 0, false); break;
        default: {
            // The break leaves only the switch: past 40 parts the operation's bytes are used up
            // and the loop goes on with the next one.
            if (parts >= 40)
                break;
            auto* part = new CPartBlock(&design);
            // Numbering from 1 makes each reference designator unique, so no two parts fall
            // together in the name sets compared at the end.
            part->Id = ++parts;
            part->RefDes = "U" + std::to_string(parts);
            const CFootPrint* fp = footprints[static_cast<size_t>(arg & 1)];
            part->FootPrintId = static_cast<uint32_t>(fp->number);
            part->DeviceId = static_cast<uint32_t>(fp->devices.front()->number);
            part->Top = (arg & 2) == 0;
            part->Unassociated = true;
            part->Location = TPt<int>(x, y);
            // Quarter turns only: 0, 90000, 180000 or 270000. For example, arg 71 gives a SOIC3 on
            // the bottom, turned by 90000 and mirrored: bits 1, 2 and 64 are set, and 71 >> 2 is
            // 17, which leaves 1 after % 4.
            part->SetAngle((arg >> 2) % 4 * 90000);
            part->Placement.SetMirrorX((arg & 64) != 0);
            design.RegisterBlock(part);
            wantParts.insert(part->RefDes);
            break;
        }
        }
    }
    (void)drills;

    CGenCADExporter exporter(design);
    std::string text;
    // The sections are written from what Gather collected, so it goes first. The design is well
    // formed for any input, so an abort counts as a failure and not as a refusal.
    try {
        exporter.Gather();
        text = exporter.WriteSections();
    } catch (const CCommandAbortException&) {
        pxfuzz::Require(false, "the export of a well-formed design failed");
    }
    exporter.ReleaseFootprintPads();
    for (const tagGENCADNET& net : exporter.Nets())
        wantNets[net.name];
    std::map<std::string, NodeSet> gotNets;
    std::set<std::string> gotParts;
    ReadBack(text, gotNets, gotParts);
    pxfuzz::Require(gotParts == wantParts, "the parts read back differ", text);
    // Counted from the copper items themselves and not from the exporter's list, so a net the
    // exporter drops or invents changes the count even where the file agrees with that list. Empty
    // slots, items no longer live and items with net 0 are passed over, and a net used on both
    // sides counts once.
    std::set<std::string> designNets;
    for (int layer : {kTop, kBottom})
        for (int64_t i = 0; i < design.GetLayer(layer)->GetSlotCount(); ++i)
            if (const CItemSlot* slot = design.GetLayer(layer)->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetNet())
                designNets.insert(StringPtr(static_cast<STRID>(slot->item->GetNet())));
    pxfuzz::Require(gotNets.size() == designNets.size(), "the nets read back are not the design's", text);
    pxfuzz::Require(gotNets == wantNets, "the nets read back differ from the written ones", text);
    return 0;
}
