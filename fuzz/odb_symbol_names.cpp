// ODB++ symbol names: each line a name (and units word) defined in a features file; two reads
// give the same apertures, primitives and messages. User symbols are not found (the placeholder).
#include "OdbFuzz.h"
#include "libs/odb/OdbSymbols.h"

namespace {

// Turns each input line into a numbered symbol definition, has the feature parser read the result,
// and writes out the apertures that the manager then holds. Each aperture must have a graphic,
// described by shape and size for a primitive or by its child count otherwise. The entry point
// resets the session before each of two reads and compares the texts.
std::string Read(std::string_view bytes)
{
    quenby::COdbManager m(odbfuzz::JobFolder(), true, true);
    pxdb::CPcbDomain d(StringId("fuzz"));
    m.SetDomain(&d);
    quenby::CLayerFeaturesFile file(&m);
    file.SetLayerName(StringId("top"));
    file.SetLayerType(3);
    quenby::COdbFeatureParser p(&m, &file);
    std::string text;
    int n = 0;
    // At most 200 lines are used, and an empty line still takes a number: "r10", an empty line and
    // "s5" become "$0 r10", "$1 " and "$2 s5".
    for (std::size_t at = 0; at < bytes.size() && n < 200;) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        text += "$" + std::to_string(n++) + " " + std::string(bytes.substr(at, end - at)) + "\n";
        at = end + 1;
    }
    p.LoadBuffer("features", text);
    p.ReadFeatures();
    std::string out;
    for (pxdb::CAperture* a : m.GetSymbols()) {
        out += std::string(StringPtr(a->GetName())) + " d" + std::to_string(a->GetDCode()) + " t" +
            std::to_string(a->GetType());
        pxdb::CNamedEntity* g = a->GetEntity();
        pxfuzz::Require(g != nullptr, "a symbol without its graphic");
        if (g->GetClass() == pxdb::DBC_PRIMITIVE) {
            auto* p = static_cast<pxdb::CPrimitive*>(g);
            out += " p" + std::to_string(p->GetShape()) + " " + std::to_string(p->GetWidth()) + "x" +
                std::to_string(p->GetHeight()) + " " + std::to_string(p->GetRectCorners());
        } else {
            // Any class other than a primitive is taken to be a CShape; the static cast does not
            // check it.
            out += " shape " + std::to_string(static_cast<pxdb::CShape*>(g)->GetChildList().GetCount());
        }
        out += "\n";
    }
    // The two counters are compared as well, so numbering that drifts shows even when the listed
    // symbols agree.
    return out + odbfuzz::Log(d, m) + std::to_string(m.symbolCount) + " " + std::to_string(m.nextDCode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view bytes = pxfuzz::AsText(data, size);
    ResetSession();
    const std::string first = Read(bytes);
    ResetSession();
    const std::string second = Read(bytes);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
