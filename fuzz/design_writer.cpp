// The design writer: a small domain built from the input (layers of any use, side and name, design
// properties of any name and value, nets of any name with a pour, parts of any name with their
// footprint and custom shapes with arcs and cut-outs, in any source format) is written and read
// back by the native reader; the read succeeds, the named layers come back in order and every part
// block names a part of the domain.
#include <memory>
#include <string>
#include <vector>

#include "DesignRoundTrip.h"
#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/writer/Kelvane.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/PartBlock.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/Props.h"

namespace {

void SetInt(pxdb::CDbBase& obj, pxdb::PropId id, long long value)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(value);
    obj.Do(pxdb::DoAction::Set, id, v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5), 4096);
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);

    // Each line: a mode byte, then a name (and "=" value for a property). Names stay short and
    // the layers few, as a reader's domain of one test board would have them.
    pxdb::CPcbDomain domain;
    std::vector<std::string> layerNames, partNames;
    auto* host = new pxdb::CHostInfo;
    SetInt(*host, pxdb::PropId::HostFormat, (long long)(size % 8));
    domain.SetHostInfo(host);
    auto own = [&](pxdb::CDbBase* obj) {
        domain.AddObject(obj);  // the domain owns every object, corners too
        return obj;
    };
    auto* props = new pxdb::CPropertyList;
    domain.AddObject(props);
    domain.SetUserPropList(props);
    pxfuzz::Lines lines(pxfuzz::AsText(data, size));
    for (std::string line; lines.Next(line);) {
        if (line.empty())
            continue;
        const auto mode = (unsigned char)line[0];
        // A name is held in the string table, which ends it at a NUL: compare what was held.
        std::string_view rest = std::string_view(line).substr(1, 200);
        rest = rest.substr(0, rest.find('\0'));
        if ((mode & 7) == 7) {
            // A part of that name on the first layer, its footprint's pin a custom shape of an
            // arc and a cut-out, the shape flashed as an orphan feature too.
            const int r = (int)(mode * 50) + 10;
            auto* shape = new pxdb::CShape(StringId(rest));
            for (bool cut : {false, true}) {
                auto* poly = new pxdb::CPolygon;
                for (const auto& [q, arc] : {std::pair{TPt<int>(r, 0), false}, std::pair{TPt<int>(0, 0), true},
                                             std::pair{TPt<int>(-r, 0), false}, std::pair{TPt<int>(r, 0), false}})
                    poly->AddCorner(static_cast<pxdb::CPolyCrn*>(own(new pxdb::CPolyCrn(q, arc, mode & 8))));
                pxdb::VARIABLE v = pxdb::VARIABLE::Bool(cut);
                poly->Do(pxdb::DoAction::Set, pxdb::PropId::Cutout, v);
                shape->AddChild(static_cast<pxdb::CPolygon*>(own(poly)));
            }
            shape->SetLayer(1);
            shape->GetLoc().SetAngle((int)(mode % 4) * 45000);
            own(shape);
            auto* orphans = new pxdb::CShape(StringId("Orphans"));
            orphans->SetLayer(1);
            orphans->AddChild(shape);
            own(orphans);
            auto* stack = new pxdb::CPadStack(StringId(rest));
            stack->AddChild(shape);
            own(stack);
            auto* pin = new pxdb::CFootprintPin(StringId(rest));
            pxdb::VARIABLE ps = pxdb::VARIABLE::Object(stack);
            pin->Do(pxdb::DoAction::Set, pxdb::PropId::PadStack, ps);
            own(pin);
            auto* fp = new pxdb::CFootprint(StringId(rest));
            pxdb::VARIABLE pv = pxdb::VARIABLE::Object(pin);
            fp->Do(pxdb::DoAction::Set, pxdb::PropId::FootprintPins, pv);
            own(fp);
            auto* comp = new pxdb::CComp(StringId(rest));
            pxdb::VARIABLE fv = pxdb::VARIABLE::Object(fp);
            comp->Do(pxdb::DoAction::Set, pxdb::PropId::Footprint, fv);
            comp->SetLayer(1);
            comp->GetLoc() = CTransform(r, -r, (int)(mode % 8) * 45000, mode & 16, mode & 32);
            own(comp);
            partNames.emplace_back(rest);
        } else if ((mode & 3) == 3) {
            // A net with a square pour on the first layer.
            auto* net = new pxdb::CNet(StringId(rest));
            auto* pour = new pxdb::CPolygon;
            const int a = (int)(mode * 1000) - 100000;
            for (const TPt<int>& q : {TPt<int>(a, a), TPt<int>(-a, a), TPt<int>(-a, -a), TPt<int>(a, a)}) {
                auto* c = new pxdb::CPolyCrn(q);
                pour->AddCorner(c);
                domain.AddObject(c);  // the domain owns every object, corners too
            }
            pour->SetLayer(1);
            pxdb::VARIABLE closed = pxdb::VARIABLE::Bool(true);
            pour->Do(pxdb::DoAction::Set, pxdb::PropId::Closed, closed);
            net->AddChild(pour);
            domain.AddObject(pour);
            domain.AddObject(net);
        } else if (mode & 1) {
            const std::size_t eq = rest.find('=');
            auto* p = new pxdb::CUserProp(StringId(rest.substr(0, eq)));
            p->SetValue(StringId(eq == std::string_view::npos ? std::string_view() : rest.substr(eq + 1)));
            props->AddProp(p);
        } else if (layerNames.size() < 32) {
            auto* l = new pxdb::CSingleLayer(StringId(rest));
            SetInt(*l, pxdb::PropId::LayerUse, (mode >> 1) % 13);
            SetInt(*l, pxdb::PropId::Surface, (int)((mode >> 5) % 5) - 1);
            if (domain.AddLayer(l) > 0)
                layerNames.emplace_back(rest);
        }
    }
    domain.PostLoadFixup();
    const std::string text = pxfuzz::WrittenDesign(domain, "written.prdx");
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    pxfuzz::RequireDesignReads(table, text);
    // The closing steps of a PADS or GenCAD import put the layers a database never used (no name,
    // no type) behind the used ones: the named layers come back in their order.
    std::vector<std::string> named, back;
    for (const std::string& n : layerNames)
        if (!n.empty())
            named.push_back(n);
    for (int i = 0; i < table.GetCount() && back.size() < named.size(); ++i)
        if (const CLayer* layer = table.GetLayer(i); layer && !layer->LyrName.empty())
            back.push_back(layer->LyrName);
    for (std::size_t i = 0; i < named.size(); ++i)
        pxfuzz::Require(i < back.size() && back[i] == named[i], "a layer name changed", named[i],
                        i < back.size() ? back[i] : std::string("(no layer)"));
    for (const CPartBlock* part : table.GetPartBlocks()) {
        bool known = false;
        for (const std::string& n : partNames)
            known = known || n == part->RefDes;
        pxfuzz::Require(known, "a part block names no part", part->RefDes);
    }
    SetClock(nullptr);
    return 0;
}
