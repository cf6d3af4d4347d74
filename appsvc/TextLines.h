#pragma once
// Small plain-text files of the program's own (colour table, stroke fonts, the user menu file):
// read whole, with a size limit, and split into lines ended by CR LF, LF or CR.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Larger files are refused: none of these files comes near it.
constexpr std::size_t kMaxTextFileSize = 16u << 20;

// The file's bytes; nothing when it cannot be read or is larger than maxSize.
std::optional<std::string> ReadSmallTextFile(const std::string& path, std::size_t maxSize = kMaxTextFileSize);

// Calls fn with each line (without its line end) and its 1-based number.
void ForEachTextLine(std::string_view text, const std::function<void(std::string_view line, std::size_t number)>& fn);
