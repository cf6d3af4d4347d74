// Aperture macro bodies: statements separated by "*" (line ends ignored), evaluated with the
// modifiers of the first line; the body written and read again writes the same text.
// First byte: bit 0 metric.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApMacro.h"
#include "apertures/Graphic.h"

namespace {

void ReadBody(std::string_view text, tagAPMACRO& macro)
{
    std::string flat;
    for (char c : text)
        if (c != '\r' && c != '\n')
            flat += c;
    size_t start = 0;
    while (start <= flat.size()) {
        size_t star = flat.find('*', start);
        if (star == std::string::npos)
            star = flat.size();
        if (star > start)
            macro.AddPrimitive(std::string_view(flat).substr(start, star - start));
        start = star + 1;
    }
}

std::string Written(const tagAPMACRO& macro, bool metric)
{
    std::string text;
    macro.WriteText([&](const std::string& line) { text += line; }, nullptr, metric);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const bool metric = (mode & 1) != 0;
    std::string_view text = pxfuzz::AsText(data, size);
    size_t eol = text.find('\n');
    std::string_view modifiers = eol == std::string_view::npos ? text : text.substr(0, eol);
    std::string_view body = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);

    tagAPMACRO first;
    first.name = "FUZZ";
    ReadBody(body, first);
    CGraphic graphic;
    first.EvaluateWithText(graphic, modifiers, metric);
    graphic.GetExtents();

    const std::string written = Written(first, false);
    tagAPMACRO second;
    second.name = "FUZZ";
    ReadBody(written, second);
    // an arc is written as its chords and round joints: more statements, never fewer
    const bool arcs = std::any_of(first.prims.begin(), first.prims.end(),
                                  [](const tagAPPRIM& p) { return p.code == AMP_ARC; });
    pxfuzz::Require(arcs ? second.prims.size() >= first.prims.size() : second.prims.size() == first.prims.size(),
                    "macro statements lost on a rewrite", written, Written(second, false));
    const std::string again = Written(second, false);
    pxfuzz::Require(again == written, "macro body differs after a rewrite", written, again);
    return 0;
}
