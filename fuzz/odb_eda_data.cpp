// ODB++ EDA data with its components: the input's part before a line "#COMPONENTS" is the EDA
// data file, the part after it the top components file. Two reads give the same nets,
// packages, components and messages.
#include "OdbFuzz.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbMatrix.h"

namespace {

// Runs the EDA and component parsers on text held in memory, against a two-layer step built by
// hand, and compares two such runs as text. Read sets up the manager, domain, step and parsers
// afresh for each run, and Dump turns the parsed result into text while checking that references
// between its records resolve. The session is reset before each run, because state kept there
// would otherwise carry over from the first to the second.
std::string Dump(const quenby::COdbEdaParser& eda)
{
    using namespace quenby;
    std::string out;
    for (const auto& n : eda.nets) {
        out += std::string("net ") + StringPtr(n->name) + "\n";
        for (const auto& s : n->subnets) {
            out += " " + std::to_string(s->GetKind()) + " " + std::to_string(s->netIndex) + "/" +
                std::to_string(s->subnetIndex);
            for (const auto& f : s->fids) {
                pxfuzz::Require(eda.GetFeature(*f) != nullptr, "a feature reference to no feature");
                out +=
                    " " + std::to_string(f->type) + ":" + std::to_string(f->layer) + ":" + std::to_string(f->feature);
            }
            out += "\n";
        }
    }
    for (const auto& p : eda.packages) {
        out += std::string("pkg ") + StringPtr(p->name) + " " + std::to_string(p->pitch) + " " +
            std::to_string(p->outlines.size()) + " " + std::to_string(p->CountDistinctPins()) + "\n";
        pxfuzz::Require(p->pins.size() == p->pinMap.size(), "pins and pin map of unequal length");
        // Goes through GetPin rather than the pins list itself, so that each index below the pin
        // count is shown to lead to a pin.
        for (std::size_t i = 0; i < p->pins.size(); ++i) {
            const COdbPin* pin = p->GetPin((int)i);
            pxfuzz::Require(pin != nullptr, "a pin index standing for no pin");
            out += std::string(" pin ") + StringPtr(pin->name) + " " + odbfuzz::Pt(pin->loc) + " " +
                std::to_string(pin->type) + " " + std::to_string(pin->outlines.size()) + "\n";
        }
    }
    for (const auto& c : eda.topComps) {
        out += std::string("cmp ") + StringPtr(c->refdes) + " " + std::to_string(c->package) + " " +
            odbfuzz::Pt(c->loc) + " r" + std::to_string(c->rotation) + " " + std::to_string(c->height) + " " +
            std::to_string(c->toeprints.size()) + " " + std::to_string(c->toeSubnets.size()) + "\n";
        // Rotation counts thousandths of a degree: a quarter turn is 90000, and a full turn must
        // have been brought back to 0.
        pxfuzz::Require(c->rotation < 360000, "a component rotation of a full turn or more");
        // Each toeprint subnet points back at its component; the pointer must be the very object
        // whose list holds it.
        for (const CToeSubnet* s : c->toeSubnets)
            pxfuzz::Require(s->comp == c.get(), "a toeprint subnet of another component");
    }
    return out;
}

std::string Read(std::string_view data, std::string_view comps)
{
    const std::string job = odbfuzz::JobFolder();
    quenby::COdbManager m(job, true, true);
    pxdb::CPcbDomain d(StringId("fuzz"));
    m.SetDomain(&d);
    std::vector<std::unique_ptr<quenby::CMatrixLayer>> layers;
    for (const char* name : {"top", "drill"}) {
        auto l = std::make_unique<quenby::CMatrixLayer>();
        // The row is taken before the layer is appended, so "top" gets 0 and "drill" gets 1, the
        // same positions as in the layers list and in layerFiles.
        l->row = (int)layers.size();
        l->name = StringId(name);
        layers.push_back(std::move(l));
    }
    quenby::CMatrixStep step;
    step.name = StringId("pcb");
    step.layers = &layers;
    // One slot per layer; the drill slot stays null, so the parser also meets a layer without a
    // features file.
    step.layerFiles.resize(2);
    auto file = std::make_unique<quenby::CLayerFeaturesFile>(&m);
    file->SetLayerName(StringId("top"));
    file->SetLayerType(3);
    quenby::COdbFeatureParser fp(&m, file.get());
    // One pad and one line on "top" give the feature references in the input something to resolve
    // to.
    fp.LoadBuffer((job + "/steps/pcb/layers/top/features").c_str(), "$0 r10\nP 0 0 0 P 0 0\nL 0 0 1 0 0 P 0\n");
    fp.ReadFeatures();
    // Moving the pointer hands ownership to the step but leaves the object where it is, so the raw
    // pointer given to fp still holds.
    step.layerFiles[0] = std::move(file);
    quenby::COdbEdaParser eda(&m, &step);
    quenby::COdbCompParser cp(&m);
    cp.LoadBuffer((job + "/steps/pcb/layers/comp_+_top/components").c_str(), comps);
    // Components are read first, so that eda.topComps is already filled when ReadEdaData runs.
    const bool compsOk = cp.ReadComponents(eda.topComps);
    eda.LoadBuffer((job + "/steps/pcb/eda/data").c_str(), data);
    // A failed read is not a way out: whatever it left behind is dumped and compared too.
    const bool ok = eda.ReadEdaData(job, false);
    return std::to_string(compsOk) + std::to_string(ok) + "\n" + Dump(eda) + odbfuzz::Log(d, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view bytes = pxfuzz::AsText(data, size);
    const std::size_t at = bytes.find("#COMPONENTS");
    const std::string_view eda = bytes.substr(0, at);
    // The marker stays at the head of the components text. Without a marker the whole input is EDA
    // data and the components are empty; with the marker at position 0 the EDA data is empty.
    const std::string_view comps = at == std::string_view::npos ? std::string_view() : bytes.substr(at);
    ResetSession();
    const std::string first = Read(eda, comps);
    ResetSession();
    const std::string second = Read(eda, comps);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
