// ODB++ matrix with a step header: the input's first part is the matrix, the part after a line
// "#STEPHDR" the header of every step. Two reads give the same steps, layers and messages.
#include "OdbFuzz.h"
#include "libs/odb/OdbMatrix.h"

namespace {

// Reads a matrix and then one step header text for every step the matrix names, and compares the
// transcripts of two such runs. The entry point cuts the input in two; Read lists the layers, then
// for each step parses the header and lists its repeats, and ends with the chooser entries and the
// log.
std::string Read(std::string_view matrixText, std::string_view header)
{
    quenby::COdbManager m(odbfuzz::JobFolder(), true, true);
    quenby::COdbMatrixParser p(&m, true);
    p.LoadBuffer("matrix", matrixText);
    bool comp = false;
    std::string out = std::to_string(p.ReadMatrix(comp)) + std::to_string(comp) + "\n";
    for (const auto& l : p.GetLayers())
        out += "layer " + std::to_string(l->row) + " " + (l->name ? StringPtr(l->name) : "-") + " " +
            std::to_string(l->type) + " " + std::to_string(l->side) + " " + std::to_string(l->negative) + "\n";
    // The domain is attached only now, so the matrix itself is read by a manager that has not been
    // given one here.
    pxdb::CPcbDomain d(StringId("fuzz"));
    m.SetDomain(&d);
    for (const auto& s : p.GetSteps()) {
        out += "step " + std::to_string(s->column) + " " + (s->name ? StringPtr(s->name) : "-") + "\n";
        quenby::CStepHdr h(&m);
        // A new parser for every step, so each reads the header from its start.
        quenby::COdbFileParser hp(&m);
        hp.LoadBuffer("stephdr", header);
        out += std::to_string(h.ReadFrom(hp)) + " " + std::to_string(h.xDatum) + " " + std::to_string(h.yOrigin) + " " +
            std::to_string(h.repeats.size()) + "\n";
        for (const auto& r : h.repeats)
            out += " " + std::string(r->name ? StringPtr(r->name) : "-") + " " + std::to_string(r->nx) + " " +
                std::to_string(r->angle) + " " + std::to_string(r->flip) + "\n";
    }
    for (const std::string& e : p.ChooserEntries())
        out += "entry " + e + "\n";
    return out + odbfuzz::Log(d, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view bytes = pxfuzz::AsText(data, size);
    const std::size_t at = bytes.find("#STEPHDR");
    const std::string_view matrixText = bytes.substr(0, at);
    // The header keeps its marker: "abc#STEPHDRx" gives "abc" and "#STEPHDRx". Without a marker
    // the whole input is the matrix and the header is empty.
    const std::string_view header = at == std::string_view::npos ? std::string_view() : bytes.substr(at);
    ResetSession();
    const std::string first = Read(matrixText, header);
    // Reset again so that session state from the first read cannot make the second differ.
    ResetSession();
    const std::string second = Read(matrixText, header);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
