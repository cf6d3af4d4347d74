/*
 * Keeps the export dialog's column widths and window place between runs as text in the settings.
 * Load first fills the widths from the base width and then lets the saved text overwrite them, so
 * a missing or unreadable entry leaves usable defaults. Save writes the same two entries in a form
 * that Load reads back.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "appsvc/WindowPlacement.h"
#include "io/nc/NcExportDialog.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kLayoutSection = "Settings";
constexpr const char* kColumnsKey = "ExportNCFileList Columns";
constexpr const char* kPlaceKey = "ExportNCDialogPos";
constexpr long kLargestWidth = 100000;

}  // namespace

const char* tagNCEXPORTLAYOUT::ColumnTitle(int column)
{
    static const char* const titles[kColumns] = {"Filename", "Layer Name", "Layer"};
    return column >= 0 && column < kColumns ? titles[column] : "";
}

int tagNCEXPORTLAYOUT::ParseWidths(std::string_view text, int (&widths)[kColumns])
{
    // Numbers are gathered here first, so a text refused halfway leaves the caller's widths
    // untouched.
    int read[kColumns] = {};
    int n = 0;
    std::size_t i = 0;
    const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    while (true) {
        while (i < text.size() && separator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        // Something follows the third number: "10 20 30 40" gives -1.
        if (n == kColumns)
            return -1;
        std::size_t j = i;
        if (text[j] == '-' || text[j] == '+')
            ++j;
        const std::size_t digits = j;
        // At most seven digits are taken, which keeps strtol within a long; an eighth digit is
        // then no separator and refuses the text.
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - digits < 7)
            ++j;
        if (j == digits || (j < text.size() && !separator(text[j])))
            return -1;
        const long v = std::strtol(std::string(text.substr(i, j - i)).c_str(), nullptr, 10);
        if (v < -kLargestWidth || v > kLargestWidth)
            return -1;
        read[n++] = static_cast<int>(v);
        i = j;
    }
    // The count includes widths that are not taken: "0,120" returns 2 but changes the second width
    // alone.
    for (int k = 0; k < n; ++k)
        if (read[k] > 0)
            widths[k] = read[k];
    return n;
}

std::string tagNCEXPORTLAYOUT::FormatWidths(const int (&widths)[kColumns])
{
    // Every number is followed by a blank, also the last one; ParseWidths skips separators at the
    // end.
    std::string columns;
    for (int w : widths) {
        char text[16];
        std::snprintf(text, sizeof text, "%d ", w);
        columns += text;
    }
    return columns;
}

void tagNCEXPORTLAYOUT::Load(int baseWidth)
{
    const int factors[kColumns] = {16, 16, 6};
    for (int i = 0; i < kColumns; ++i)
        widths[i] = factors[i] * baseWidth;
    // The result is not needed: at -1 the defaults just set remain. A base width of 8 gives 128,
    // 128 and 48.
    ParseWidths(AppSettings().GetString(kLayoutSection, kColumnsKey), widths);
    const auto place = ParseDialogRect(AppSettings().GetString(kLayoutSection, kPlaceKey));
    hasPlace = place && (*place)[2] > 0 && (*place)[3] > 0;
    if (hasPlace) {
        left = (*place)[0];
        top = (*place)[1];
        width = (*place)[2];
        height = (*place)[3];
    }
}

void tagNCEXPORTLAYOUT::Save() const
{
    AppSettings().PutString(kLayoutSection, kColumnsKey, FormatWidths(widths));
    // Without a place the entry is not written, so one saved earlier stays in the settings.
    if (hasPlace)
        AppSettings().PutString(kLayoutSection, kPlaceKey, FormatDialogRect({left, top, width, height}));
}
