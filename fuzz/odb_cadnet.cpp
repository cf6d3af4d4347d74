// The CADnet netlist reader: two reads of one input agree; a read that fails leaves nothing,
// and a read that succeeds holds only nets with points, in serial order.
#include <string>

#include "FuzzSupport.h"
#include "io/odb/read/CadnetNetlist.h"

namespace {

// Parses one text into two separate netlists and compares their dumps. Dump flattens a netlist to
// text and checks its values on the way, so a value out of range in either read is reported before
// the texts are compared. The success flag and error message are part of the text, so two failures
// must also fail alike.
std::string Dump(bool ok, const CadnetNetlist& n, const std::string& error)
{
    std::string out = std::to_string(ok) + " " + std::to_string(n.metric) + " " + error + "\n";
    // Starting at -1 admits serial 0 as the first; the strict comparison then refuses repeats, so
    // 0, 2, 5 pass and 0, 2, 2 do not.
    int last = -1;
    for (const CadnetNet& net : n.nets) {
        pxfuzz::Require(!net.points.empty(), "a net without points");
        pxfuzz::Require(net.serial > last, "nets out of serial order");
        last = net.serial;
        out += std::to_string(net.serial) + " " + net.name + "\n";
        for (const CadnetPoint& p : net.points) {
            pxfuzz::Require(p.side >= 0 && p.side <= 2, "an access side of no kind");
            pxfuzz::Require(p.exposure >= 1 && p.exposure <= 4, "an exposure of no kind");
            pxfuzz::Require(p.shape >= 0 && p.shape <= 2, "a pad shape of no kind");
            out += " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.side) + " " +
                std::to_string(p.size) + " " + std::to_string(p.height) + " " + std::to_string(p.shape) + " " +
                std::to_string(p.exposure) + "\n";
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    CadnetNetlist a, b;
    std::string ea, eb;
    const bool oka = ReadCadnetNetlistText(text, a, ea);
    const bool okb = ReadCadnetNetlistText(text, b, eb);
    // Checking the first read is enough: nets left by the second alone would make the dumps
    // differ.
    pxfuzz::Require(oka || a.nets.empty(), "a failed read left nets");
    const std::string first = Dump(oka, a, ea), second = Dump(okb, b, eb);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
