// Layer types, IPC-2581 layer functions and sides, layer flag bits and layer filter masks.
#pragma once

#include <cstdint>
#include <string_view>

// Layer types.
enum LayerType : int {
    LT_TOP = 0,
    LT_INNER = 1,
    LT_BOTTOM = 2,
    LT_PLANE_NEG = 3,
    LT_PLANE_POS = 4,
    LT_SILK_TOP = 5,
    LT_SILK_BOT = 6,
    LT_MASK_TOP = 7,
    LT_MASK_BOT = 8,
    LT_PASTE_TOP = 9,
    LT_PASTE_BOT = 10,
    LT_BORDER = 11,
    LT_NC = 12,
    LT_COMPOSITE = 13,
    LT_DRAWING = 14,
    LT_INSULATOR = 15,
    LT_PASSIVE_SUB = 16,
    LT_PASSIVE_ADD = 17,
    LT_VSCORE = 18,
    LT_UNDEFINED = 19,
    LT_EXTERNAL_NET = 20,
};

// Layer flag bits.
enum : uint32_t {
    LF_TEMPORARY = 0x1,
    LF_REDLINE = 0x8,
    LF_COUNT_ALWAYS = 0x20,  // use counts and undo apply on a temporary or redline layer
    LF_CLEAR_ITEMS = 0x40,
    LF_READ_AS_DRILL = 0x80,
    LF_READ_AS_MILL = 0x100,
    LF_BORROWED = 0x200,  // a backup copy: storage belongs to another record
    LF_NO_UNDO = 0x400,
    LF_MACRO_TEMP = 0x800,  // made by a macro for its run; emptied when the run ends
    LF_WORK_LAYER = LF_TEMPORARY | LF_COUNT_ALWAYS,
};

// Layer filter mask bits.
enum : uint32_t {
    LFM_VISIBLE = 0x8,
    LFM_NON_EMPTY = 0x10,
    LFM_EMPTY = 0x20,
    LFM_TOP = 0x40,
    LFM_INNER = 0x80,  // Inner and Plane Pos
    LFM_BOTTOM = 0x100,
    LFM_PLANE_NEG = 0x200,
    LFM_SILK_TOP = 0x400,
    LFM_SILK_BOT = 0x800,
    LFM_MASK_TOP = 0x1000,
    LFM_MASK_BOT = 0x2000,
    LFM_PASTE_TOP = 0x4000,
    LFM_PASTE_BOT = 0x8000,
    LFM_BORDER = 0x10000,
    LFM_COMPOSITE = 0x20000,
    LFM_DRAWING = 0x40000,
    LFM_NC = 0x80000,
    LFM_NC2 = 0x100000,
    LFM_UNDEFINED = 0x200000,
    LFM_INSULATOR = 0x400000,
    LFM_PASSIVE_SUB = 0x800000,
    LFM_PASSIVE_ADD = 0x1000000,
    LFM_VSCORE = 0x2000000,
    LFM_EXTERNAL_NET = 0x4000000,
    LFM_UNUSED = 0x8000000,
    LFM_CLEAR_ITEMS = 0x10000000,
    LFM_COPPER = 0x3C0,
};

constexpr int kMaxLayerCount = 999;  // hard limit of fixed layers
constexpr int kMinDefaultLayers = 32;
constexpr int kDefaultLayerCount = 60;
constexpr int kLayerTextLength = 260;  // characters of a layer's file, name and AOT texts

// "Top" ... "External Net"; "Other" for 19 and any other value.
const char* LayerTypeName(int type);
// The type a layer type name stands for: at most 19 characters, case ignored, decided by the
// first letter and fixed positions; 19 (Other) for anything else.
int ParseLayerType(std::string_view name);
// IPC-2581 layer function names, codes 0-45; "UNDEFINED" outside 1-45.
const char* CLayerFunctionName(int function);
// Exact comparison; also "EMBEDDED_SPACE_COMPONENT" (16) and "ROUT" (20); 0 for anything else.
int ParseLayerFunction(const char* name);
// "UNDEFINED", "TOP", "BOTTOM", "INTERNAL", "BOTH", "ALL", "NONE"; "UNDEFINED" for other codes.
const char* LayerSideName(int side);
// Exact comparison; 0 for an unknown name.
int ParseLayerSide(const char* name);

// The filter bit(s) of a layer type (0 for a type outside 0-20).
uint32_t LayerTypeFilterBits(int type);
inline bool IsCopperType(int type) { return type >= LT_TOP && type <= LT_PLANE_POS; }
inline bool IsPassiveType(int type) { return type == LT_PASSIVE_SUB || type == LT_PASSIVE_ADD; }
