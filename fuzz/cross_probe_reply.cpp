// What the CAD side writes into the cross-probe exchange folder: read as a probe, as the layer
// list and as film records (a design of one layer "TOP"). The probe's layer states and window,
// written as this program writes them, read back the same.
#include <string>

#include "FuzzSupport.h"
#include "assembly/parts/CrossProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    const tagCROSSPROBEREPLY reply = ParseCrossProbeReply(text);
    for (const tagCROSSPROBELAYERSTATE& l : reply.layers ? *reply.layers : std::vector<tagCROSSPROBELAYERSTATE>())
        pxfuzz::Require(l.name.size() <= kCrossProbeMaxLayerText, "layer names are bounded", l.name);
    pxfuzz::Require(reply.kind.size() <= kCrossProbeMaxKind && reply.name.size() <= kCrossProbeMaxName,
                    "the probed name is bounded", reply.name);
    const TRct<int> window = reply.window ? *reply.window : TRct<int>(1, 1, 1, 1);
    const std::string written = CrossProbeProbeText(reply.layers ? *reply.layers : std::vector<tagCROSSPROBELAYERSTATE>(),
                                                    window, "NET", "N");
    const tagCROSSPROBEREPLY again = ParseCrossProbeReply(written);
    pxfuzz::Require(again.layers.has_value(), "a written probe has its layer line", written);
    if (reply.layers)
        pxfuzz::Require(*again.layers == *reply.layers, "the layer states read back the same", written);
    pxfuzz::Require(again.window == window, "the window reads back the same", written);
    for (const std::string& layer : ParseCrossProbeLayers(text))
        pxfuzz::Require(layer.size() <= 2 * kCrossProbeMaxLayerText + 1, "a layer name is bounded", layer);
    for (const tagCROSSPROBEFILM& film : ParseCrossProbeFilms(text, [](const std::string& n) { return n == "TOP"; }))
        pxfuzz::Require(film.name.size() <= kCrossProbeMaxFilmToken, "a film name is bounded", film.name);
    return 0;
}
