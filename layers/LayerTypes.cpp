/*
 * Translates layer types, layer functions and sides between codes and names, and turns a type into
 * its filter bits. The name tables are indexed by code, so each lookup checks the range first and
 * falls back to a fixed name. Functions and sides are parsed by exact comparison, while a type
 * name is recognised from a few letters at fixed places.
 */
#include "layers/LayerTypes.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Entry order must follow LayerType: "Top" is 0, "Other" 19 and "External Net" 20. An entry put in
// the middle would shift the names of all types after it.
const char* const kTypeNames[] = {
    "Top",      "Inner",     "Bottom",      "Plane Neg",   "Plane Pos", "Silk Top", "Silk Bot",
    "Mask Top", "Mask Bot",  "Paste Top",   "Paste Bot",   "Border",    "NC",       "Composite",
    "Drawing",  "Insulator", "Passive Sub", "Passive Add", "V-Score",   "Other",    "External Net",
};

// The position is the code, and ParseLayerFunction returns two of them as plain numbers: 16 is
// "EMBEDDED_COMPONENT" and 20 is "ROUTE". Reordering the table means changing those as well.
const char* const kFunctionNames[] = {
    "UNDEFINED",
    "CAPACITIVE",
    "COATINGCOND",
    "COATINGNONCOND",
    "DIELADHV",
    "DIELBASE",
    "DIELCORE",
    "DIELPREG",
    "RESISTIVE",
    "SOLDERBUMP",
    "SOLDERPASTE",
    "CONDFOIL",
    "CONDFILM",
    "CONDUCTIVE_ADHESIVE",
    "CONDUCTOR",
    "DRILL",
    "EMBEDDED_COMPONENT",
    "LEGEND",
    "PASTEMASK",
    "PLANE",
    "ROUTE",
    "SCORE",
    "SOLDERMASK",
    "STACKUP_COMPOSITE",
    "ASSEMBLY",
    "GLUE",
    "EDGE_PAINTING",
    "FIXTURE",
    "HOLEFILL",
    "PROBE",
    "REWORK",
    "BOARD_OUTLINE",
    "COMPONENT_BOTTOM",
    "COMPONENT_TOP",
    "COURTYARD",
    "DRAWING",
    "GRAPHIC",
    "LANDPATTERN",
    "OTHER",
    "SIGNAL",
    "MIXED",
    "SILKSCREEN",
    "DOCUMENT",
    "COMPONENT",
    "PIN",
    "POWER_GROUND",
};
constexpr int kFunctionCount = static_cast<int>(sizeof(kFunctionNames) / sizeof(kFunctionNames[0]));

const char* const kSideNames[] = {"UNDEFINED", "TOP", "BOTTOM", "INTERNAL", "BOTH", "ALL", "NONE"};

}  // namespace

const char* LayerTypeName(int type)
{
    if (type < 0 || type > LT_EXTERNAL_NET)
        return "Other";
    return kTypeNames[type];
}

const char* CLayerFunctionName(int function)
{
    if (function < 1 || function >= kFunctionCount)
        return "UNDEFINED";
    return kFunctionNames[function];
}

int ParseLayerFunction(const char* name)
{
    if (!name)
        return 0;
    for (int i = 0; i < kFunctionCount; ++i)
        if (std::strcmp(name, kFunctionNames[i]) == 0)
            return i;
    // Both extra spellings are read only: code 16 is written back as "EMBEDDED_COMPONENT" and code
    // 20 as "ROUTE".
    if (std::strcmp(name, "EMBEDDED_SPACE_COMPONENT") == 0)
        return 16;
    if (std::strcmp(name, "ROUT") == 0)
        return 20;
    return 0;
}

const char* LayerSideName(int side)
{
    if (side < 0 || side > 6)
        return "UNDEFINED";
    return kSideNames[side];
}

int ParseLayerSide(const char* name)
{
    if (!name)
        return 0;
    for (int i = 0; i <= 6; ++i)
        if (std::strcmp(name, kSideNames[i]) == 0)
            return i;
    return 0;
}

uint32_t LayerTypeFilterBits(int type)
{
    switch (type) {
    case LT_TOP:
        return LFM_TOP;
    case LT_INNER:
    // Positive planes share the bit of inner layers, so a filter cannot tell the two apart.
    case LT_PLANE_POS:
        return LFM_INNER;
    case LT_BOTTOM:
        return LFM_BOTTOM;
    case LT_PLANE_NEG:
        return LFM_PLANE_NEG;
    case LT_SILK_TOP:
        return LFM_SILK_TOP;
    case LT_SILK_BOT:
        return LFM_SILK_BOT;
    case LT_MASK_TOP:
        return LFM_MASK_TOP;
    case LT_MASK_BOT:
        return LFM_MASK_BOT;
    case LT_PASTE_TOP:
        return LFM_PASTE_TOP;
    case LT_PASTE_BOT:
        return LFM_PASTE_BOT;
    case LT_BORDER:
        return LFM_BORDER;
    case LT_NC:
        // An NC layer carries two bits, so a mask holding either one meets it; compare with a
        // bitwise and, not for equality.
        return LFM_NC | LFM_NC2;
    case LT_COMPOSITE:
        return LFM_COMPOSITE;
    case LT_DRAWING:
        return LFM_DRAWING;
    case LT_INSULATOR:
        return LFM_INSULATOR;
    case LT_PASSIVE_SUB:
        return LFM_PASSIVE_SUB;
    case LT_PASSIVE_ADD:
        return LFM_PASSIVE_ADD;
    case LT_VSCORE:
        return LFM_VSCORE;
    case LT_UNDEFINED:
        return LFM_UNDEFINED;
    case LT_EXTERNAL_NET:
        return LFM_EXTERNAL_NET;
    default:
        return 0;
    }
}

int ParseLayerType(std::string_view name)
{
    std::string s(name.substr(0, 19));
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Reading past the end gives '\0', so the fixed positions below can be tested on a name as
    // short as "T".
    auto at = [&s](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    switch (at(0)) {
    case 'T':
        return LT_TOP;
    case 'I':
        // The third letter decides: "INSULATOR" has S there and "INNER" has N. In the same way
        // "BOTTOM" has T and "BORDER" has R.
        return at(2) == 'S' ? LT_INSULATOR : LT_INNER;
    case 'B':
        return at(2) == 'T' ? LT_BOTTOM : LT_BORDER;
    case 'P':
        if (at(1) == 'L')
            return at(6) == 'P' ? LT_PLANE_POS : LT_PLANE_NEG;
        // This test must stand before the paste test, which would take "PASSIVE SUB" for a bottom
        // paste layer, since its letter at index 6 is E and not T.
        if (s.rfind("PASSIVE", 0) == 0)
            return (at(8) == 'S' || at(8) == 'E') ? LT_PASSIVE_SUB : LT_PASSIVE_ADD;
        return at(6) == 'T' ? LT_PASTE_TOP : LT_PASTE_BOT;
    case 'S':
        return at(5) == 'T' ? LT_SILK_TOP : LT_SILK_BOT;
    case 'M':
        // Length separates the names in M: "MILL" has four letters and is an NC layer, while "MASK
        // TOP" is longer and has its T at index 5.
        if (s.size() > 4)
            return at(5) == 'T' ? LT_MASK_TOP : LT_MASK_BOT;
        return LT_NC;
    case 'N':
        return LT_NC;
    case 'D':
        // "DRAWING" has A at index 2; other names in D, such as "DRILL", count as NC.
        return at(2) == 'A' ? LT_DRAWING : LT_NC;
    case 'C':
        return LT_COMPOSITE;
    case 'V':
        return LT_VSCORE;
    case 'E':
        return LT_EXTERNAL_NET;
    default:
        return LT_UNDEFINED;
    }
}
