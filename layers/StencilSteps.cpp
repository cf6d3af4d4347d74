#include "layers/StencilSteps.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "appsvc/Env.h"
#include "model/DbItem.h"

namespace {

constexpr std::size_t kMaxStepThicknesses = 10000;

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view TrimStepText(std::string_view s)
{
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankChar(s.back()))
        s.remove_suffix(1);
    return s;
}

// The next number after blanks; the thickness is hexadecimal (as it is written, an unsigned word).
bool TakeStepNumber(std::string_view& s, int& out, bool hex)
{
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    std::from_chars_result r{};
    if (hex) {
        std::uint32_t v = 0;
        r = std::from_chars(first, last, v, 16);
        out = static_cast<int>(v);
    } else {
        r = std::from_chars(first, last, out, 10);
    }
    if (r.ec != std::errc() || r.ptr == first)
        return false;
    s.remove_prefix(static_cast<std::size_t>(r.ptr - first));
    return true;
}

// Removes every backslash that stands before c, searching again from the start after each.
void DropEscapes(std::string& s, char c)
{
    const char pair[] = {'\\', c, '\0'};
    for (std::size_t at = s.find(pair); at != std::string::npos; at = s.find(pair))
        s.erase(at, 1);
}

// A braced text holds no closing brace and no line break.
std::string BracedText(std::string_view s)
{
    std::string out = "{";
    for (char c : s)
        if (c != '}' && c != '\r' && c != '\n')
            out += c;
    return out + "}";
}

}  // namespace

std::string TakeBracedText(std::string_view& line)
{
    const std::size_t open = line.find('{');
    if (open == std::string_view::npos)
        return {};
    line.remove_prefix(open + 1);
    const std::size_t close = line.find('}');
    if (close == std::string_view::npos)
        return {};
    std::string text(line.substr(0, close));
    line.remove_prefix(close + 1);
    return text;
}

std::optional<CST_Data> ParseStepThicknessRecord(std::string_view line)
{
    line = TrimStepText(line);
    std::size_t word = 0;
    while (word < line.size() && !IsBlankChar(line[word]))
        ++word;
    if (word == 0)
        return std::nullopt;
    const std::string_view keyword = line.substr(0, word);
    int form = 0;
    if (keyword == "ThicknessData2")
        form = 2;
    else if (keyword == "ThicknessData1")
        form = 1;
    else if (keyword != "ThicknessData")
        return std::nullopt;
    std::string_view rest = TrimStepText(line.substr(std::min(line.size(), word + 1)));
    CST_Data r;
    int own = 0, topStep = 1, bottomStep = 1, topCut = 1, bottomCut = 1;
    if (!TakeStepNumber(rest, r.Id, false) || !TakeStepNumber(rest, r.Thickness, true) ||
        !TakeStepNumber(rest, own, false) || !TakeStepNumber(rest, r.TopColour, false) ||
        !TakeStepNumber(rest, r.BottomColour, false))
        return std::nullopt;
    if (form >= 1 && (!TakeStepNumber(rest, topStep, false) || !TakeStepNumber(rest, bottomStep, false)))
        return std::nullopt;
    if (form == 2 && (!TakeStepNumber(rest, topCut, false) || !TakeStepNumber(rest, bottomCut, false)))
        return std::nullopt;
    r.UseOwnColours = own != 0;
    r.ExportTopStep = topStep != 0;
    r.ExportBottomStep = bottomStep != 0;
    r.ExportTopCut = topCut != 0;
    r.ExportBottomCut = bottomCut != 0;
    if (form >= 1) {
        std::string shapeSet = TakeBracedText(rest);
        r.TopStepName = TakeBracedText(rest);
        r.BottomStepName = TakeBracedText(rest);
        if (form == 2) {
            r.TopCutName = TakeBracedText(rest);
            r.BottomCutName = TakeBracedText(rest);
        }
        for (const std::string* text : {&shapeSet, &r.TopStepName, &r.BottomStepName, &r.TopCutName, &r.BottomCutName})
            if (text->size() > kMaxStepText)
                return std::nullopt;
        r.ShapeSet = shapeSet.empty() ? 0 : StringId(shapeSet.c_str());
        return r;
    }
    // The oldest form: an optional shape-set name in double quotes with backslash escapes; one
    // without its closing quote runs to the end of the line.
    rest = TrimStepText(rest);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        const std::size_t close = rest.rfind('"');
        std::string name(rest.substr(0, close == std::string_view::npos ? rest.size() : close));
        if (name.size() > kMaxStepText)
            return std::nullopt;
        for (char c : {'\'', '"', '\\'})
            DropEscapes(name, c);
        if (!name.empty())
            r.ShapeSet = StringId(name.c_str());
    }
    return r;
}

std::string CST_Data::FormatRecord() const
{
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "ThicknessData2 %d %x %d %d %d %d %d %d %d ", Id,
                  static_cast<unsigned>(Thickness), UseOwnColours ? 1 : 0, TopColour, BottomColour,
                  ExportTopStep ? 1 : 0, ExportBottomStep ? 1 : 0, ExportTopCut ? 1 : 0, ExportBottomCut ? 1 : 0);
    const char* shapeSet = ShapeSet ? StringPtr(ShapeSet) : nullptr;
    return numbers + BracedText(shapeSet ? shapeSet : "") + " " + BracedText(TopStepName) + " " +
        BracedText(BottomStepName) + " " + BracedText(TopCutName) + " " + BracedText(BottomCutName);
}

std::string CST_Data::GetThicknessText() const { return ThicknessToText(Thickness); }

namespace stencilsteps {

bool ReadStepLine(std::vector<CST_Data>& list, std::string_view line, bool& ok, bool& end)
{
    if (TrimStepText(line) == "$End") {
        end = true;
        return true;
    }
    std::optional<CST_Data> record = ParseStepThicknessRecord(line);
    if (!record || list.size() >= kMaxStepThicknesses) {
        ok = false;
        return false;
    }
    list.push_back(std::move(*record));
    return true;
}

}  // namespace stencilsteps

std::string WriteStepThicknessSection(const std::vector<CST_Data>& list)
{
    std::string out;
    for (const CST_Data& r : list)
        out += "\t" + r.FormatRecord() + "\n";
    return out;
}

const CST_Data* FindStepThickness(const std::vector<CST_Data>& list, int id)
{
    for (const CST_Data& r : list)
        if (r.Id == id)
            return &r;
    return nullptr;
}

std::string GetStepThicknessName(const CST_Data* record) { return record ? record->GetThicknessText() : ""; }

std::string ThicknessToText(int thickness)
{
    const tagDESIGNENV& env = GetDesignEnv();
    double perUnit = 2540.0;  // mils
    switch (env.StencilThicknessUnits) {
    case 0:
        perUnit = 2540000.0;
        break;
    case 2:
        perUnit = 1000000.0;
        break;
    case 3:
        perUnit = 100000.0;
        break;
    case 4:
        perUnit = 100.0;
        break;
    default:
        break;
    }
    const int decimals = std::clamp(env.StencilThicknessPrecision, 0, 9);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, thickness / perUnit);
    std::string text = buffer;
    if (env.StencilThicknessNoTrailZeros && text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

const char* GetStepOutlineKindName(int kind)
{
    switch (kind) {
    case 0:
        return "Weld";
    case 1:
        return "Inside";
    case 2:
        return "Outside";
    default:
        return "<Unknown>";
    }
}

bool IsStepArea(const CDbItem& item, const std::vector<CST_Data>& list)
{
    return item.GetType() == ITEM_POLY && item.GetStepIndex() >= 0 && item.IsRasterPoly() &&
        FindStepThickness(list, item.GetStepIndex()) != nullptr;
}

bool IsStepOutline(const CDbItem& item)
{
    // A filled region naming a thickness is the step area itself, not one of its outlines.
    return item.GetType() == ITEM_POLY && item.GetStepIndex() >= 0 && !item.IsRasterPoly() && item.GetStepField() != -1;
}
