/*
 * Keeps fixed word tables and hands them out by reference or span. The merge colours live in one
 * session value that the row colouring reads and the two settings functions load and save, so a
 * loaded colour shows in the next row that asks. The interned name arrays are filled at their
 * first call and then stay as they are.
 */
#include "appsvc/Vocabulary.h"

#include "appsvc/Options.h"
#include "core/Session.h"

namespace {

// The order is fixed, because FplmRowColor picks entries by position. The names are part of the
// settings entries, so a renamed class no longer finds its stored colour.
const std::array<tagFPLMCLASS, kFplmClassCount> kStartupClasses = {{
    {MakeRGB(230, 230, 230), "No difference 1", "No difference 1"},
    {MakeRGB(200, 200, 200), "No difference 2", "No difference 2"},
    {MakeRGB(0, 255, 255), "Missing FP/Dev", "Missing FP/Dev"},
    {MakeRGB(255, 0, 255), "Different Shapes", "Different Shapes"},
    {MakeRGB(102, 178, 255), "Different Names", "Different Names"},
    {MakeRGB(204, 153, 255), "Different Shapes & Names", "Different Shapes & Names"},
    {MakeRGB(255, 102, 102), "Error", "Error"},
}};

constexpr const char* kHpgl[] = {"AA", "AM", "AR", "AT", "BP", "BR", "BZ", "CI", "CO",
                                 "DF", "IN", "PA", "PD", "PE", "PM", "PR", "PU", "RT"};

}  // namespace

std::array<tagFPLMCLASS, kFplmClassCount>& FplmClasses()
{
    static CSessionValue<std::array<tagFPLMCLASS, kFplmClassCount>> v(SessionTier::AppServices, "app.fplmClasses",
                                                                      kStartupClasses);
    return *v;
}

COLORREF FplmRowColor(int result, bool alternate)
{
    const auto& c = FplmClasses();
    switch (result) {
    case 0:
        return c[alternate ? 0 : 1].color;
    case 1:
        return c[2].color;
    case 2:
        // Results 2 and 3 cross over: the table has shapes at 3 and names at 4, so result 2 takes
        // entry 4.
        return c[4].color;
    case 3:
        return c[3].color;
    case 4:
        return c[5].color;
    default:
        return c[6].color;
    }
}

void LoadFplmColors()
{
    // The present colour is the default, so a missing entry leaves it unchanged. The mask keeps
    // the low 24 bits and drops whatever a stored number has in its top byte.
    for (tagFPLMCLASS& c : FplmClasses())
        c.color =
            static_cast<COLORREF>(ProfileGetInt("Settings", "FPLM " + c.name, static_cast<int>(c.color))) & 0xFFFFFF;
}

bool SaveFplmColors()
{
    bool ok = true;
    // The write stands left of the && so that the remaining classes are still written after one
    // has failed.
    for (const tagFPLMCLASS& c : FplmClasses())
        ok = ProfilePutInt("Settings", "FPLM " + c.name, static_cast<int>(c.color)) && ok;
    return ok;
}

std::span<const char* const> HpglMnemonics() { return kHpgl; }

const std::array<STRID, 4>& ZCouponLabelNames()
{
    // Interned once; the string table lives for the whole run.
    static const std::array<STRID, 4> ids = {StringId("Silk Screen Label 1"), StringId("Silk Screen Label 2"),
                                             StringId("Silk Screen Label 3"), StringId("Silk Screen Label 4")};
    return ids;
}

const std::array<STRID, 8>& ViaSpanNames()
{
    // Entry i names a span's layer and entry i + 4 its size: 1 is "Top to Top Connect Layer", 5 is
    // "Top to Top Connect Size".
    static const std::array<STRID, 8> ids = [] {
        std::array<STRID, 8> out{};
        const char* const names[8] = {"Thru Hole Layer",
                                      "Top to Top Connect Layer",
                                      "Top Connect to Bottom Connect Layer",
                                      "Bottom Connect to Bottom Layer",
                                      "Thru Hole Size",
                                      "Top to Top Connect Size",
                                      "Top Connect to Bottom Connect Size",
                                      "Bottom Connect to Bottom Size"};
        for (int i = 0; i < 8; ++i)
            out[static_cast<size_t>(i)] = StringId(names[i]);
        return out;
    }();
    return ids;
}
