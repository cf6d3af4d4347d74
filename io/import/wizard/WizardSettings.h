// The stored forms of the import wizard: the sheet's window rectangle ("ImportWizardDialogPos")
// and the column orders and widths of its lists ("ImportWizardPage2 Columns", "ImportWizardPage3
// Columns"). Everything read is bounded; a text that does not fit is not used at all.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct tagWIZARDCOLUMN {
    int order = 0;  // the column's place among the shown columns
    int width = 0;  // pixels
    bool operator==(const tagWIZARDCOLUMN&) const = default;
};

// Widths and coordinates beyond these are refused.
constexpr int kWizardMaxColumnWidth = 10000;
constexpr int kWizardMaxCoordinate = 100000;

// "%d %d " per column: exactly count pairs, the orders a permutation of 0..count-1, widths 0 to
// kWizardMaxColumnWidth; anything else (more or fewer numbers, other text) gives nothing.
std::optional<std::vector<tagWIZARDCOLUMN>> ParseWizardColumns(std::string_view text, std::size_t count);
std::string FormatWizardColumns(const std::vector<tagWIZARDCOLUMN>& columns);

// "%d %d %d %d": left, top, width, height; the width and height at least 1, every value within
// kWizardMaxCoordinate.
std::optional<std::array<int, 4>> ParseWizardPosition(std::string_view text);
std::string FormatWizardPosition(const std::array<int, 4>& rect);

// The settings' keys.
constexpr const char* kWizardSettingsSection = "Settings";
constexpr const char* kWizardPositionKey = "ImportWizardDialogPos";
constexpr const char* kWizardPage2ColumnsKey = "ImportWizardPage2 Columns";
constexpr const char* kWizardPage3ColumnsKey = "ImportWizardPage3 Columns";

std::optional<std::vector<tagWIZARDCOLUMN>> LoadWizardColumns(const char* key, std::size_t count);
void SaveWizardColumns(const char* key, const std::vector<tagWIZARDCOLUMN>& columns);
std::optional<std::array<int, 4>> LoadWizardPosition();
void SaveWizardPosition(const std::array<int, 4>& rect);
