// SHX font files: the file read into definitions, then every definition rendered by code and by
// name, and a string with control codes. Strokes stay finite and within the bounds.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "io/dxf/read/ShxFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::vector<std::uint8_t> image(data, data + size);
    CShxFont font;
    std::string why;
    if (!font.Parse(image, &why)) {
        pxfuzz::Require(!why.empty(), "a refused font without a reason");
        pxfuzz::Require(font.Definitions().empty(), "a refused font keeps definitions");
        return 0;
    }
    const auto check = [](const ShxStrokes& s) {
        pxfuzz::Require(s.draws.size() <= CShxRenderer::kMaxStrokes, "more strokes than the bound");
        for (const auto& [a, b] : s.draws)
            pxfuzz::Require(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y),
                            "a stroke that is not finite");
    };
    for (bool vertical : {false, true}) {
        CShxRenderer renderer(font, vertical ? 1 : 15, vertical);
        ShxStrokes s;
        std::string all;
        for (const CShxFont::Definition& d : font.Definitions()) {
            if (d.code > 0 && d.code < 256)
                all += static_cast<char>(d.code);
            if (renderer.RenderShape(d.name, s))
                check(s);
        }
        if (renderer.RenderText(all + "%%d%%p%%c%%u%%o%%123%%%", s))
            check(s);
    }
    return 0;
}
