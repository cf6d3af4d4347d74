// Gerber aperture definitions: "%AM" macros and "%ADD" statements read through DefineGerberAperture.
// The list is written as Gerber text and read again: every D-code keeps its shape and size.
// First byte: bit 0 metric.
#include <cstdlib>
#include <string>

#include "ApFuzz.h"
#include "FuzzSupport.h"
#include "apertures/Graphic.h"

namespace {

// A square and a rectangle whose sides differ by a few units are the same aperture: the standard
// template reads sides within ten units as a square, a macro's rectangle keeps both sides.
int Family(int shape) { return shape == ApShapeSquare ? ApShapeRectangle : shape; }

// A custom of one circle or one line that lies nearly on the centre or the axis may come back as
// the standard shape; the size checks that follow keep it honest.
bool BecomesStandard(CAperture& first, const CAperture& second)
{
    CGraphic* g = first.GetGraphic();
    if (first.GetShapeType() != ApShapeCustom || !g || g->GetCount() != 1)
        return false;
    const int shape = second.GetShapeType();
    if (g->Head()->type == ADP_CIRCLE)
        return shape == ApShapeRound;
    if (g->Head()->type == ADP_LINE)
        return shape == ApShapeSquare || shape == ApShapeRectangle;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const uint32_t options = (mode & 1) ? uint32_t(APLIST_METRIC) : 0u;
    CApertureList first(true);
    first.SetOptions(options);
    pxfuzz::FileMacros macros;
    pxfuzz::ReadGerberBlocks(pxfuzz::AsText(data, size), first, macros);
    const std::string written = pxfuzz::WriteGerberBlocks(first);

    CApertureList second(true);
    second.SetOptions(options);
    pxfuzz::FileMacros secondMacros;
    pxfuzz::ReadGerberBlocks(written, second, secondMacros);

    // Sizes pass through the writer's decimals and through turned outlines: a few units may differ.
    auto near = [](long long a, long long b) { return std::llabs(a - b) <= 10 + std::llabs(a) / 10000; };
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        CAperture* a = first.GetAt(d);
        CAperture* b = second.GetAt(d);
        if (!a)
            continue;
        const std::string at = "D" + std::to_string(d);
        pxfuzz::Require(b != nullptr, "a D-code is lost on a rewrite", at, written);
        pxfuzz::Require(Family(a->GetShapeType()) == Family(b->GetShapeType()) || BecomesStandard(*a, *b),
                        "shape differs after a rewrite", at, written);
        pxfuzz::Require(near(a->GetWidth(), b->GetWidth()) && near(a->GetHeight(), b->GetHeight()),
                        "size differs after a rewrite",
                        at + ": " + std::to_string(a->GetWidth()) + " x " + std::to_string(a->GetHeight()) + " then " +
                            std::to_string(b->GetWidth()) + " x " + std::to_string(b->GetHeight()),
                        written);
        CGraphic* ga = a->GetGraphic();
        CGraphic* gb = b->GetGraphic();
        // A custom line of no width that becomes a standard shape of no area has no graphic to keep:
        // it painted nothing before either.
        const bool noArea = b->GetWidth() == 0 || b->GetHeight() == 0;
        pxfuzz::Require((ga == nullptr) == (gb == nullptr) || (ga && !gb && noArea && BecomesStandard(*a, *b)),
                        "graphic lost on a rewrite", at, written);
        if (ga && gb) {
            TRct<int> ea = ga->GetExtents(), eb = gb->GetExtents();
            auto text = [](const TRct<int>& r) {
                return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " +
                    std::to_string(r.y2);
            };
            pxfuzz::Require(near(ea.x1, eb.x1) && near(ea.y1, eb.y1) && near(ea.x2, eb.x2) && near(ea.y2, eb.y2),
                            "extents differ after a rewrite", at + ": " + text(ea) + " then " + text(eb), written);
        }
    }
    return 0;
}
