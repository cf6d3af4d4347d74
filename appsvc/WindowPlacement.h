// A window's placement as the settings keep it: ten decimal numbers separated by commas (flags,
// show command, minimised x and y, maximised x and y, normal left, top, right, bottom).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct tagPLACEMENT {
    unsigned flags = 0;  // 2: restores to maximised
    unsigned showCommand = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const tagPLACEMENT&) const = default;
};
inline constexpr unsigned kPlacementRestoreToMaximized = 2;

// Exactly ten numbers, the first two not negative, each in range; anything else gives nothing.
std::optional<tagPLACEMENT> ParsePlacement(std::string_view text);
std::string FormatPlacement(const tagPLACEMENT& p);

// Section and entry of the settings ("Settings", "WindowPos"); false, placement untouched, for a
// missing or malformed entry.
bool ReadWindowPlacement(std::string_view section, std::string_view entry, tagPLACEMENT& placement);
bool WriteWindowPlacement(std::string_view section, std::string_view entry, const tagPLACEMENT& placement);

// A dialog's stored rectangle "%d %d %d %d" (left, top, width, height): at least two numbers
// separated by blanks or commas, the missing ones 0; each within +-100000, width and height not
// negative. Nothing for anything else.
std::optional<std::array<int, 4>> ParseDialogRect(std::string_view text);
std::string FormatDialogRect(const std::array<int, 4>& r);
