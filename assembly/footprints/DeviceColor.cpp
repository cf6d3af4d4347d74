/*
 * Picks a display colour by walking the 32 palette slots from a seed until one passes the
 * visibility test.
 */
#include "assembly/footprints/DeviceColor.h"

#include <cstdint>

#include "appsvc/Color.h"
#include "appsvc/Env.h"

bool IsUsableDeviceColor(int colour)
{
    // Compares colours rather than indices, so a different index that looks like the background is
    // refused too.
    if (colour <= 0 || ColorFromIndex(colour) == ColorFromIndex(GetDesignEnv().BkColor))
        return false;
    const std::uint32_t c = ColorFromIndex(colour);
    const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
              b = static_cast<int>((c >> 16) & 0xFF);
    // Too dark needs all three parts below 20, but a single part above 235 is too light: (200, 0,
    // 0) passes and (255, 0, 0) does not.
    if (r < 20 && g < 20 && b < 20)
        return false;
    return r <= 235 && g <= 235 && b <= 235;
}

int DeviceColorFromSeed(int seed)
{
    // A negative seed would give a negative remainder and so no valid slot; it starts at slot 0.
    const int s = seed < 0 ? 0 : seed;
    // Wraps round the palette: seed 30 tries slots 30, 31, 0, 1 and so on, each once.
    for (int i = 0; i < 32; ++i) {
        const int colour = GetPaletteColor((s + i) % 32, true);
        if (IsUsableDeviceColor(colour))
            return colour;
    }
    // No slot passed, so the starting slot's colour is returned although it is not usable by the
    // test.
    return GetPaletteColor(s % 32, true);
}
