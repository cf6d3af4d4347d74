/*
 * Turns an analysis error type number into its display name, either as an interned string id or as
 * plain text. One constant table indexed by the type number feeds both forms, so they cannot
 * disagree. The id form goes through an array that is filled on first use, so the string table
 * must be usable by then; the text form reads the constant table directly and interns nothing. The
 * two single-name lookups check their number before indexing, while the array accessor hands out
 * the whole array and leaves the bounds to its caller.
 */
#include "analysis/ErrorTypes.h"

namespace {

// Indexed by the error type number; an empty name is an unused number.
constexpr const char* kErrorTypeTexts[kErrorTypeCount] = {
    "",  // 0
    "",  // 1
    "Min Air Gap",  // 2
    "Min SMD Pitch",  // 3
    "Conductive Layer Count",  // 4
    "Board Size",  // 5
    "Hole Counts",  // 6
    "Hole Size Count",  // 7
    "Mill Path Distance",  // 8
    "Buried Vias",  // 9
    "Blind Vias",  // 10
    "Stacked Blind/Buried Vias",  // 11
    "Min Pad to Drill",  // 12
    "Min Drill to Drill",  // 13
    "Min NPTH to Copper",  // 14
    "Min Pad to Pad",  // 15
    "Min Pad to Trace",  // 16
    "Min Trace to Trace",  // 17
    "Min PTH Pad Size",  // 18
    "Min Trace Width",  // 19
    "Min Mask to Pad",  // 20
    "Legend On Pad Count",  // 21
    "Legend On NPTH Count",  // 22
    "Min Thermal Annular Ring",  // 23
    "Missing Hole Count",  // 24
    "Max PTH Registration",  // 25
    "Exposed Copper Count",  // 26
    "Copper Sliver Count",  // 27
    "Mask Sliver Count",  // 28
    "",  // 29
    "",  // 30
    "Pad to Pad",  // 31
    "Pad to Trace",  // 32
    "Trace to Trace",  // 33
    "Min Pad Size",  // 34
    "Min Trace Size",  // 35
    "Stub",  // 36
    "Drill to Drill",  // 37
    "Drill Annulus",  // 38
    "Drill/Copper",  // 39
    "Pad to Drill",  // 40
    "Plane to Drill",  // 41
    "Pad to Top Mask",  // 42
    "Pad to Bot Mask",  // 43
    "Trace to Top Mask",  // 44
    "Trace to Bot Mask",  // 45
    "Drill to Top Mask",  // 46
    "Drill to Bottom Mask",  // 47
    "Pad to Top Silk",  // 48
    "Pad to Bottom Silk",  // 49
    "Missing Drill",  // 50
    "Isolated Drill",  // 51
    "Coincident Drill",  // 52
    "Redundant Drill",  // 53
    "Pad to Border",  // 54
    "Trace to Border",  // 55
    "Missing Top Mask",  // 56
    "Missing Bottom Mask",  // 57
    "Direct to Plane",  // 58
    "Mill Selfintersection",  // 59
    "Mill Intersection",  // 60
    "Via to Via",  // 61
    "Via to Pad",  // 62
    "Via to Trace",  // 63
    "Via to Border",  // 64
    "Via/Drill Annulus",  // 65
    "Via/Direct to Plane",  // 66
    "Via to Drill",  // 67
    "Via to Top Mask",  // 68
    "Via to Bot Mask",  // 69
    "Via Drill to Top Mask",  // 70
    "Via Drill to Bot Mask",  // 71
    "Via to Top Silk",  // 72
    "Via to Bot Silk",  // 73
    "Via/Missing Top Mask",  // 74
    "Via/Missing Bot Mask",  // 75
    "Via/Min Size",  // 76
    "",  // 77
    "",  // 78
    "Acid Trap",  // 79
    "Copper Sliver",  // 80
    "Resist Sliver",  // 81
    "Mask Sliver",  // 82
    "Solder Bridge",  // 83
    "Starved Thermal",  // 84
    "Isolated Thermal",  // 85
    "Pin Hole",  // 86
    "SMT Pitch",  // 87
    "SMT Spacing",  // 88
    "Layer to Layer Registration",  // 89
    "SMD ThruHole Spacing",  // 90
    "",  // 91
    "",  // 92
    "",  // 93
    "",  // 94
    "TP to TP",  // 95
    "TP to Exposed Copper",  // 96
    "TP to Mill Path",  // 97
    "TP to Border",  // 98
    "TP to Component",  // 99
    "TP to Solder Mask",  // 100
    "TP Missing",  // 101
    "",  // 102
    "",  // 103
    "Net Open",  // 104
    "Net Short",  // 105
    "No Copper",  // 106
    "No External",  // 107
    "Pad Size Difference",  // 108
    "",  // 109
    "",  // 110
    "EP Alignment",  // 111
    "EP TBar Overlap",  // 112
    "EP TBar Over Etch",  // 113
    "EP TBar Extension",  // 114
    "EP TBar Width",  // 115
    "EP Minimum Size",  // 116
    "EP Maximum Size",  // 117
    "EP To Copper",  // 118
    "EP To Drill",  // 119
    "",  // 120
    "",  // 121
    "Missing Electrical Pad",  // 122
    "Mask Opening Misalignment",  // 123
    "Missing Mask Opening",  // 124
    "Mask Minimum Oversize",  // 125
    "Mask Opening Spacing",  // 126
    "Mask Trace Spacing",  // 127
    "Missing Paste Mask Opening",  // 128
    "Paste Mask Opening Misalignment",  // 129
    "Paste Mask Minimum Undersize",  // 130
    "Paste Mask Corner",  // 131
    "",  // 132
    "",  // 133
    "IPC Part Id Pin Side",  // 134
    "IPC Part Id Missing Pad",  // 135
    "IPC Part Id FP Pin Missing",  // 136
    "IPC Part Id Dup Pin Name",  // 137
    "Centroid Part Id",  // 138
    "Undefined Silk Screen Part",  // 139
    "Duplicate Silk Screen Ref Des",  // 140
    "Unique Reference Designator",  // 141
    "Unique Pin Name",  // 142
    "Missing Pad",  // 143
    "Missing Drill",  // 144
    "Missing Pad/Drill",  // 145
    "Pin Alignment",  // 146
    "Associate Part Error",  // 147
    "Stencil Generation",  // 148
    "Paste Unassociated Pad",  // 149
    "Pin to Pin",  // 150
    "Pin to Outline",  // 151
    "Outline to Outline",  // 152
    "No Data Error",  // 153
    "Part Number Error",  // 154
    "Device Name Error",  // 155
    "Location Error",  // 156
    "Side Error",  // 157
    "Pin Error",  // 158
    "Missing Part Error",  // 159
    "Description Error",  // 160
    "Value Error",  // 161
    "Tolerance Error",  // 162
    "BOM Missing Part Error",  // 163
    "",  // 164
    "",  // 165
    "Missing Test Point",  // 166
    "Too Few Flashes",  // 167
    "",  // 168
    "",  // 169
    "Generic",  // 170
    "Layer Compare",  // 171
    "Duplicate Item",  // 172
    "R2V Diff",  // 173
    "D2F No Data",  // 174
    "D2F No Aperture",  // 175
    "Poly Fillet",  // 176
    "Perforation Generation",  // 177
    "Perforation Spacing",  // 178
    "Stencil Information (Single)",  // 179
    "Stencil Information (Pair)",  // 180
    "Stacked Pad",  // 181
    "Paste To Mask",  // 182
    "Paste On Drill",  // 183
    "Paste to Paste",  // 184
    "",  // 185
    "",  // 186
    "",  // 187
};

}  // namespace

// The array is a function-local static: the first call builds it, concurrent first calls wait for
// that one build, and later calls only return the reference. Callers may keep the reference while
// the program runs.
const std::array<STRID, kErrorTypeCount>& ErrorTypeNames()
{
    // Interned once, in index order; the string table lives for the whole run.
    static const std::array<STRID, kErrorTypeCount> ids = [] {
        // Value-initialised, so a slot holds 0 until the loop reaches it.
        std::array<STRID, kErrorTypeCount> out{};
        // Unused numbers are visited too, which keeps an id's index equal to its type number. The
        // table takes its size from kErrorTypeCount: raising the count without adding names would
        // leave null pointers in the last slots and pass them to StringId here. A name inserted in
        // the middle would shift the number of each type after it.
        for (int i = 0; i < kErrorTypeCount; ++i)
            out[static_cast<size_t>(i)] = StringId(kErrorTypeTexts[i]);
        return out;
    }();
    return ids;
}

// The first call with a number in range interns the whole table, not just the name asked for. The
// result is no key for a type, because 50 and 144 have the same text; compare the numbers instead.
STRID ErrorTypeNameId(int type)
{
    // Must come before the cast below, which would turn -1 into a huge index. The last accepted
    // number is 187; 188 already gives 0.
    if (type < 0 || type >= kErrorTypeCount)
        return 0;
    return ErrorTypeNames()[static_cast<size_t>(type)];
}

// Builds a new string from the constant table on each call, so the result belongs to the caller
// and does not depend on the string table.
std::string ErrorTypeName(int type)
{
    // The same bounds as in ErrorTypeNameId; change both together, or one form would know a number
    // that the other rejects.
    if (type < 0 || type >= kErrorTypeCount)
        return {};
    // Relies on a non-null slot, since a std::string cannot be built from a null pointer. Type 19
    // gives "Min Trace Width", while 29 gives an empty string, just as 500 does through the test
    // above.
    return kErrorTypeTexts[type];
}
