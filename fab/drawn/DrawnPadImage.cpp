/*
 * Sizes and compares the one-bit pictures the net matcher uses. A tolerance gives a resolution,
 * the resolution gives a picture size, and the allowed difference gives the limit at which
 * comparing two bit buffers can stop. The drawing itself is done by whatever object is installed
 * in the port.
 */
#include "fab/drawn/DrawnPadImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "core/Port.h"

namespace {

class CNoDrawnPadImage final : public IDrawnPadImage {
public:
    void DrawItems(CLayer&, const std::vector<const CDbItem*>&, tagDRAWNPADIMAGE&) override {}
    int BytesPerPixel() const override { return 1; }
};

constinit TPort<IDrawnPadImage, CNoDrawnPadImage> drawnPadImagePort;

constexpr double kDrawnPadUnitsPerInch = 2540000.0;

int DrawnPadSide(int length, int resolution)
{
    // At 1000 pixels an inch, 25400 units give 10 pixels, rounded up to 16. A negative length
    // counts as zero.
    const double px = std::ceil(static_cast<double>(std::max(0, length)) * resolution / kDrawnPadUnitsPerInch);
    const int64_t whole = static_cast<int64_t>(px);
    return static_cast<int>(std::min<int64_t>((whole + 7) / 8 * 8, 1 << 24));
}

}  // namespace

IDrawnPadImage::~IDrawnPadImage() = default;

void SetDrawnPadImage(IDrawnPadImage* draw) { drawnPadImagePort.Install(draw); }
// Null until a drawer is installed, so callers must test it.
IDrawnPadImage* GetDrawnPadImage() { return drawnPadImagePort.IsInstalled() ? &drawnPadImagePort.Get() : nullptr; }

int DrawnPadResolution(int tolerance)
{
    if (tolerance <= 0)
        return 1000;
    // Tolerance 2540 gives 1000; 635 would give 4000 and is cut to 2000.
    const long perInch = std::lround(kDrawnPadUnitsPerInch / tolerance);
    return static_cast<int>(std::clamp<long>(perInch, 1, 2000));
}

tagDRAWNPADSIZE DrawnPadImageSize(int width, int height, int resolution)
{
    tagDRAWNPADSIZE size;
    size.widthPx = DrawnPadSide(width, resolution);
    if ((size.widthPx / 8) % 2 != 0)
        size.widthPx += 8;  // rows are whole 16-bit words
    size.heightPx = DrawnPadSide(height, resolution);
    size.pixels = static_cast<int64_t>(size.widthPx) * size.heightPx;
    size.bytes = size.pixels / 8;
    return size;
}

int64_t DrawnPadAllowedDifference(int64_t pixels, double ratio)
{
    return pixels - std::llround(static_cast<double>(pixels) * ratio);
}

int64_t DrawnPadImageDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int64_t limit)
{
    const size_t n = std::min(a.size(), b.size());
    // Bytes that only the longer buffer has count as eight differing bits each.
    int64_t diff = static_cast<int64_t>(std::max(a.size(), b.size()) - n) * 8;
    for (size_t i = 0; i < n && diff <= limit; ++i)
        diff += std::popcount(static_cast<unsigned>(a[i] ^ b[i]));
    return diff;
}
