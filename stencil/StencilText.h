#pragma once
// The one-line text of an aperture ("ApFormat1", shape name, hexadecimal width and height, pad
// type, rotation, mirror, draw mode, size text) and hexadecimal coordinate texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"

class CAperture;
class CApertureList;

struct tagAPTEXT {
    std::string shapeName;
    int shape = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int padType = 0;
    int rotation = 0;
    bool mirror = false;
    int drawMode = 2;
    std::string sizeText;
};

// (old name, new name) pairs of custom definitions renamed on a merge.
using StencilRenames = std::vector<std::pair<STRID, STRID>>;

const char* GetShapeErrorName(int code);
std::string ApertureToText(const CAperture& ap);
bool ParseApertureText(std::string_view text, const CApertureList& list, tagAPTEXT& out);
// A new aperture the caller owns, or null; custom definitions by name in the list (the design's
// when null), renamed ones under their new name.
CAperture* ApertureFromText(std::string_view text, const StencilRenames* renames, CApertureList* list);
std::string IntToHexText(std::int32_t v);
std::string PointToHexText(TPt<int> p);
