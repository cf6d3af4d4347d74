/*
 * Fills in a title template: text is copied up to each "$" and the field names behind it are
 * replaced by their values. Clock, path, version and folder come from a context gathered
 * beforehand, layer and scale from the caller. Values go straight to the output and are not
 * scanned again, so a "$" inside a file name stays.
 */
#include "io/export/TitleText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

// The values index kFieldNames, so both lists must keep one order. A name that begins with another
// must stand before it: with DESIGN first, "$DESIGNUPPERCASE" would give the design name followed
// by "UPPERCASE".
enum Field { kTime, kDate, kDesignUpper, kDesign, kLayerPlain, kLayerName, kProg, kVersion, kScale, kFolder };
constexpr const char* kFieldNames[] = {"TIME",      "DATE", "DESIGNUPPERCASE", "DESIGN", "LAYERNAMENODECORATE",
                                       "LAYERNAME", "PROG", "VERSION",         "SCALE",  "CURRENTFOLDER"};

std::string TimeText(std::time_t now, const char* format)
{
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[128];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

const CLayer* ValidLayer(const CLayerTable* table, int layer)
{
    // Layer -1 (several layers) and a missing table end here; both layer fields then read
    // "Multi-Layer".
    if (!table || layer < 0 || !table->IsValidLayer(layer, false))
        return nullptr;
    return table->GetLayer(layer);
}

std::string Expand(Field f, const CLayerTable* table, int layer, double scale, const tagTITLECONTEXT& c)
{
    switch (f) {
    case kTime:
        return TimeText(c.now, "%I:%M %p");
    case kDate:
        return TimeText(c.now, "%x");
    case kDesignUpper:
    case kDesign: {
        std::string name = std::filesystem::path(c.designPath).filename().string();
        if (f == kDesignUpper)
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        return name;
    }
    case kLayerPlain:
        if (const CLayer* l = ValidLayer(table, layer))
            return l->GetName();
        return "Multi-Layer";
    case kLayerName:
        if (const CLayer* l = ValidLayer(table, layer))
            return l->GetLabel();
        return "Multi-Layer";
    case kProg:
        return "Pradelix";
    case kVersion:
        return c.version;
    case kScale: {
        char buf[64];
        // A scale of 0 counts as unset and prints "1:1"; 0.5 prints "0.5:1".
        std::snprintf(buf, sizeof buf, "%g:1", scale == 0 ? 1.0 : scale);
        return buf;
    }
    case kFolder:
        return c.currentFolder;
    }
    return {};
}

}  // namespace

tagTITLECONTEXT CurrentTitleContext()
{
    tagTITLECONTEXT c;
    c.designPath = GetDesignPath();
    c.version = FormatVersion(GetProgramVersion());
    std::error_code ec;
    // With the error code, a folder that cannot be read gives an empty text instead of an
    // exception.
    c.currentFolder = std::filesystem::current_path(ec).string();
    c.now = std::time(nullptr);
    return c;
}

std::string ExpandTitleText(std::string_view text, const CLayerTable* table, int layer, double scale,
                            const tagTITLECONTEXT& context)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t dollar = text.find('$', pos);
        out.append(text.substr(pos, dollar == std::string_view::npos ? std::string_view::npos : dollar - pos));
        if (dollar == std::string_view::npos)
            break;
        pos = dollar + 1;
        // No break after a match: the search goes on with the later fields only. "$DATETIME"
        // therefore gives the date and then the plain text "TIME", because TIME was tried before
        // DATE.
        for (int f = kTime; f <= kFolder; ++f) {
            const std::string_view name = kFieldNames[f];
            if (text.substr(pos, name.size()) == name) {
                out += Expand(static_cast<Field>(f), table, layer, scale, context);
                pos += name.size();
            }
        }
    }
    return out;
}
