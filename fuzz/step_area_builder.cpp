// Random pad sets and clearances: the builder gives one closed axis-parallel outline or a
// failure code, never a crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stencil/steps/StepAreaBuilder.h"

namespace {

// Turns input bytes into bounded numbers: byte 250 with span 40 gives 10. Past the end it gives 0,
// so short input still describes a complete case.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int Next(int span)
    {
        int v = at < size ? data[at] : 0;
        ++at;
        return v % span;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in{data, size};
    // Braced values are evaluated left to right, so the bytes map to the clearances in a fixed
    // order, each from 0 to 39000.
    StepClearances c{in.Next(40) * 1000, in.Next(40) * 1000, in.Next(40) * 1000, in.Next(40) * 1000};
    const int selectedCount = in.Next(24), unselectedCount = in.Next(24);
    auto rect = [&] {
        const std::int64_t x = in.Next(200) * 2000, y = in.Next(200) * 2000;
        // Sides run from 0 to 19000, so rectangles without width or height occur too.
        return StepRect{x, y, x + in.Next(20) * 1000, y + in.Next(20) * 1000};
    };
    std::vector<StepRect> selected, unselected;
    for (int k = 0; k < selectedCount; ++k)
        selected.push_back(rect());
    for (int k = 0; k < unselectedCount; ++k)
        unselected.push_back(rect());
    const StepBoundary made = BuildStepBoundary(selected, unselected, c);
    if (made.code != StepAreaCode::Ok) {
        // A failure must not leave a partial outline behind.
        if (!made.corners.empty())
            std::abort();
        return 0;
    }
    // The smallest closed outline is a rectangle: four corners plus the first repeated.
    if (made.corners.size() < 5 || !(made.corners.front() == made.corners.back()))
        std::abort();
    // Neighbouring corners must share x or y: (0,0) to (5,0) passes, (0,0) to (5,3) aborts.
    for (std::size_t k = 0; k + 1 < made.corners.size(); ++k)
        if (made.corners[k].x != made.corners[k + 1].x && made.corners[k].y != made.corners[k + 1].y)
            std::abort();
    return 0;
}
