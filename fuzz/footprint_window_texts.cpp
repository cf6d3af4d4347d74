// The footprint window's texts from the user and the settings: the stored window position reads
// back the same after it is written again, and a point is read only from two numbers around a
// comma, in each of the design's units.
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "appsvc/Env.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    if (mode % 2 == 0) {
        const std::optional<CRect> r = ParseWindowPosition(text);
        if (!r)
            return 0;
        pxfuzz::Require(r->right > r->left && r->bottom > r->top, "an empty window position", text);
        const std::string again = std::to_string(r->left) + " " + std::to_string(r->top) + " " +
                                  std::to_string(r->right - r->left) + " " + std::to_string(r->bottom - r->top);
        const std::optional<CRect> back = ParseWindowPosition(again);
        pxfuzz::Require(back && back->left == r->left && back->top == r->top && back->right == r->right &&
                            back->bottom == r->bottom,
                        "a written position reads back otherwise", text, again);
        return 0;
    }
    GetDesignEnv().Units = (mode / 2) % 5;
    const std::optional<TPt<int>> p = ParseFootPrintPoint(text);
    if (!p)
        return 0;
    const size_t comma = text.find(',');
    pxfuzz::Require(comma != std::string::npos && comma > 0 && comma + 1 < text.size(), "a point without its comma",
                    text);
    return 0;
}
