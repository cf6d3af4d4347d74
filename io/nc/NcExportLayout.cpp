#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/nc/NcExportDialog.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kLayoutSection = "Settings";
constexpr const char* kColumnsKey = "ExportNCFileList Columns";
constexpr const char* kPlaceKey = "ExportNCDialogPos";

// Up to count integers separated by blanks or commas; the number read.
int ReadNumbers(const std::string& text, int* out, int count)
{
    int n = 0;
    const char* p = text.c_str();
    while (n < count) {
        while (*p == ' ' || *p == ',' || *p == '\t')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < -1000000 || v > 1000000)
            break;
        out[n++] = static_cast<int>(v);
        p = end;
    }
    return n;
}

}  // namespace

const char* tagNCEXPORTLAYOUT::ColumnTitle(int column)
{
    static const char* const titles[kColumns] = {"Filename", "Layer Name", "Layer"};
    return column >= 0 && column < kColumns ? titles[column] : "";
}

void tagNCEXPORTLAYOUT::Load(int baseWidth)
{
    const int factors[kColumns] = {16, 16, 6};
    for (int i = 0; i < kColumns; ++i)
        widths[i] = factors[i] * baseWidth;
    int saved[kColumns] = {};
    const int n = ReadNumbers(AppSettings().GetString(kLayoutSection, kColumnsKey), saved, kColumns);
    for (int i = 0; i < n; ++i)
        if (saved[i] > 0)
            widths[i] = saved[i];
    int place[4] = {};
    hasPlace = ReadNumbers(AppSettings().GetString(kLayoutSection, kPlaceKey), place, 4) == 4 && place[2] > 0 &&
               place[3] > 0;
    if (hasPlace) {
        left = place[0];
        top = place[1];
        width = place[2];
        height = place[3];
    }
}

void tagNCEXPORTLAYOUT::Save() const
{
    std::string columns;
    for (int w : widths) {
        char text[16];
        std::snprintf(text, sizeof text, "%d ", w);
        columns += text;
    }
    AppSettings().PutString(kLayoutSection, kColumnsKey, columns);
    if (hasPlace) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %d %d %d", left, top, width, height);
        AppSettings().PutString(kLayoutSection, kPlaceKey, text);
    }
}
