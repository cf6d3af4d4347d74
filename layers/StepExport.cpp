/*
 * Builds the file names of a stepped stencil from naming settings, a design path and the layer
 * table, and moves those settings between the user's profile, the design's text section and
 * memory. Two tables of keys and member pointers drive loading, saving, copying, reading and
 * writing, so a row added there takes part in all five. Defaults are loaded first, lines read from
 * a design then replace single fields, and the Fill functions make the names that are still empty.
 * RefreshStepExportNames instead overwrites one side's names after a setting changed. Names are
 * joined from raw parts and made bare as the last step.
 */
#include "layers/StepExport.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "appsvc/Options.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kSection = "Stencil Step Export";

// A fixed set of characters, so the result depends neither on the locale nor on the sign of char.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text, not a copy, so that text must outlive the result. Text of
// blanks alone gives an empty view.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The name without its folder and its extension.
std::string FileTitle(std::string_view path)
{
    std::string name = NameOf(path);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "board.v2.pcb" gives "board.v2". A dot in first place is kept,
    // so ".pcb" stays whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string Text(std::string_view key, const char* fallback)
{
    // Asking with an empty default makes a missing key and a stored empty text look alike; both
    // take the fallback.
    std::string v = ProfileGetString(kSection, key, "");
    return v.empty() ? std::string(fallback) : v;
}

// A text setting: the strings of the section in their order, with their keys.
struct TextKey {
    const char* key;
    // A pointer to member, so one row serves whichever settings object it is applied to, as in
    // s.*k.field.
    std::string CStepExportSettings::*field;
    const char* fallback;
};

// The same keys are used in the profile and in the design's section. Changing a key's spelling
// leaves values already stored under the old one unread; changing the row order changes the order
// of the written lines.
constexpr TextKey kTextKeys[] = {
    {"BaseName", &CStepExportSettings::BaseName, kDesignNamePlaceholder},
    {"Top", &CStepExportSettings::TopText, "T"},
    {"Bottom", &CStepExportSettings::BottomText, "B"},
    {"CutSuffix", &CStepExportSettings::CutSuffix, "_Cut_"},
    {"StepSuffix", &CStepExportSettings::StepSuffix, "_Step_"},
    {"CutExtension", &CStepExportSettings::CutExtension, "gbr"},
    {"StepExtension", &CStepExportSettings::StepExtension, "gbr"},
    {"TopCutFileName", &CStepExportSettings::TopCutFileName, ""},
    {"BotCutFileName", &CStepExportSettings::BottomCutFileName, ""},
};
// Kept apart from the first table because the section writer puts SeparateCut and Thickness
// between the two groups.
constexpr TextKey kOutlineKeys[] = {
    {"OutlineBaseName", &CStepExportSettings::OutlineBaseName, kDesignNamePlaceholder},
    {"OutlineTop", &CStepExportSettings::OutlineTopText, "T"},
    {"OutlineBottom", &CStepExportSettings::OutlineBottomText, "B"},
    {"OutlineWeldSuffix", &CStepExportSettings::WeldSuffix, "_Weld_"},
    {"OutlineInsideSuffix", &CStepExportSettings::InsideSuffix, "_Inside_"},
    {"OutlineOutsideSuffix", &CStepExportSettings::OutsideSuffix, "_Outside_"},
    {"OutlineExtension", &CStepExportSettings::OutlineExtension, "gbr"},
};

// Placeholders are resolved when a name is made, so they fit whichever design is current; any
// other text is a literal base name.
bool IsPlaceholder(const std::string& name) { return name == kDesignNamePlaceholder || name == kLayerNamePlaceholder; }

// The first part of a file name: the design's title, the side's paste layer's name or the text.
std::string BasePart(const std::string& base, const CLayerTable& table, std::string_view designPath, bool top)
{
    if (base == kDesignNamePlaceholder) {
        const std::string title = FileTitle(Trim(designPath));
        return title.empty() ? "untitled" : title;
    }
    if (base == kLayerNamePlaceholder) {
        // The layer number counts from 0 and a negative one means no such layer. The number shown
        // in a name counts from 1, so a paste layer at 4 with a blank name gives "Layer5".
        const int number = table.FindLayerNumberByType(top ? LT_PASTE_TOP : LT_PASTE_BOT);
        const CLayer* layer = number >= 0 ? table.GetLayer(number) : nullptr;
        if (!layer)
            return "unknown";
        const std::string_view trimmed = Trim(layer->LyrName);
        if (trimmed.empty())
            return "Layer" + std::to_string(number + 1);
        const std::string title = FileTitle(trimmed);
        return title.empty() ? "Layer" + std::to_string(number + 1) : title;
    }
    // A literal base is taken as it stands, without removing an extension: "rev1.2" stays
    // "rev1.2".
    return base.empty() ? "UnKnown" : base;
}

// A name is joined to the export folder: what a design or a file gave is reduced to a bare name.
std::string BareFileName(const std::string& name)
{
    // A name that is already bare passes without a message, so the warning appears only when the
    // name had to be remade.
    if (IsSafeBareName(name))
        return name;
    std::string bare = SafeBareName(name);
    LogMessage(LOG_WARNING, "Stepped stencil file name \"" + bare + "\" was made a bare file name.");
    return bare;
}

}  // namespace

void LoadStepExportDefaults(CStepExportSettings& s)
{
    for (const TextKey& k : kTextKeys)
        s.*k.field = Text(k.key, k.fallback);
    for (const TextKey& k : kOutlineKeys)
        s.*k.field = Text(k.key, k.fallback);
    // The thickness comes from the report setting, not from this profile section;
    // SaveStepExportDefaults puts it back there.
    s.BaseThickness = GetReportThickness();
    s.SeparateCut = ProfileGetInt(kSection, "SeparateCut", 0);
    // Until a "$End" line has been read, the values count as the user's and not the design's.
    s.ReadFromDesign = false;
}

bool SaveStepExportDefaults(const CStepExportSettings& s)
{
    bool ok = true;
    for (const TextKey& k : kTextKeys)
        if (k.field != &CStepExportSettings::BaseName || IsPlaceholder(s.BaseName))
            ok = ProfilePutString(kSection, k.key, std::string_view(s.*k.field)) && ok;
    for (const TextKey& k : kOutlineKeys)
        if (k.field != &CStepExportSettings::OutlineBaseName || IsPlaceholder(s.OutlineBaseName))
            ok = ProfilePutString(kSection, k.key, std::string_view(s.*k.field)) && ok;
    SetReportThickness(s.BaseThickness);
    return ProfilePutInt(kSection, "SeparateCut", s.SeparateCut) && ok;
}

void CopyStepExportNaming(CStepExportSettings& t, const CStepExportSettings& s)
{
    // The two cut file names are results of the naming rules, not rules themselves, so the target
    // keeps its own. They and the outline names follow the copied rules only once they are remade,
    // for instance by RefreshStepExportNames for each side.
    for (const TextKey& k : kTextKeys)
        if (k.field != &CStepExportSettings::TopCutFileName && k.field != &CStepExportSettings::BottomCutFileName)
            t.*k.field = s.*k.field;
    for (const TextKey& k : kOutlineKeys)
        t.*k.field = s.*k.field;
    t.BaseThickness = s.BaseThickness;
    t.SeparateCut = s.SeparateCut;
}

bool IsDesignNamePlaceholder(const CStepExportSettings& s, bool outline)
{
    return (outline ? s.OutlineBaseName : s.BaseName) == kDesignNamePlaceholder;
}

bool IsLayerNamePlaceholder(const CStepExportSettings& s, bool outline)
{
    return (outline ? s.OutlineBaseName : s.BaseName) == kLayerNamePlaceholder;
}

// With the built-in texts and design "main.pcb", a top cut file is "main" + "T" + "_Cut_" + the
// thickness text + ".gbr". The extension is stored without its dot, which is added here.
std::string MakeStepFileName(const CStepExportSettings& s, const CLayerTable& table, std::string_view designPath,
                             bool top, bool cut, int thickness)
{
    std::string name = BasePart(s.BaseName, table, designPath, top);
    name += top ? s.TopText : s.BottomText;
    name += cut ? s.CutSuffix : s.StepSuffix;
    name += ThicknessToFileText(thickness);
    name += "." + (cut ? s.CutExtension : s.StepExtension);
    // Done on the joined name, so a folder separator in a suffix or extension is caught as well as
    // one in the base.
    return BareFileName(name);
}

std::string MakeOutlineFileName(const CStepExportSettings& s, const CLayerTable& table, std::string_view designPath,
                                bool top, int kind)
{
    std::string name = BasePart(s.OutlineBaseName, table, designPath, top);
    name += top ? s.OutlineTopText : s.OutlineBottomText;
    // A kind outside 0 to 2 adds no suffix. With the built-in texts, "main.pcb", bottom and kind 1
    // give "mainB_Inside_.gbr"; no thickness goes into an outline name.
    if (kind == 0)
        name += s.WeldSuffix;
    else if (kind == 1)
        name += s.InsideSuffix;
    else if (kind == 2)
        name += s.OutsideSuffix;
    name += "." + s.OutlineExtension;
    return BareFileName(name);
}

// Overwrites the names even when they were typed by hand or read from a design, and leaves the
// other side alone. BaseThickness must be set first, since it starts at -1.
void RefreshStepExportNames(CStepExportSettings& s, const CLayerTable& table, std::string_view designPath, bool top)
{
    (top ? s.TopCutFileName : s.BottomCutFileName) = MakeStepFileName(s, table, designPath, top, true, s.BaseThickness);
    auto& outlines = top ? s.TopOutlineNames : s.BottomOutlineNames;
    for (int kind = 0; kind < 3; ++kind)
        outlines[static_cast<std::size_t>(kind)] = MakeOutlineFileName(s, table, designPath, top, kind);
}

// A name already present is kept, so a second call changes nothing. To have a name follow new
// settings it must be emptied first.
void FillThicknessFileNames(CST_Data& r, const CStepExportSettings& s, const CLayerTable& table,
                            std::string_view designPath)
{
    if (r.TopStepName.empty())
        r.TopStepName = MakeStepFileName(s, table, designPath, true, false, r.Thickness);
    if (r.BottomStepName.empty())
        r.BottomStepName = MakeStepFileName(s, table, designPath, false, false, r.Thickness);
    if (r.TopCutName.empty())
        r.TopCutName = MakeStepFileName(s, table, designPath, true, true, r.Thickness);
    if (r.BottomCutName.empty())
        r.BottomCutName = MakeStepFileName(s, table, designPath, false, true, r.Thickness);
}

void FillThicknessListFileNames(std::vector<CST_Data>& list, const CStepExportSettings& s, const CLayerTable& table,
                                std::string_view designPath)
{
    for (CST_Data& r : list)
        FillThicknessFileNames(r, s, table, designPath);
}

void FillStepExportNames(CStepExportSettings& s, CLayerTable& table, std::string_view designPath)
{
    // The cut names made here use the report thickness, whereas RefreshStepExportNames uses the
    // settings' own BaseThickness; the two can give different names.
    const int report = GetReportThickness();
    if (s.TopCutFileName.empty())
        s.TopCutFileName = MakeStepFileName(s, table, designPath, true, true, report);
    if (s.BottomCutFileName.empty())
        s.BottomCutFileName = MakeStepFileName(s, table, designPath, false, true, report);
    // Writes into the table's own records, which is why the table is not const here.
    FillThicknessListFileNames(table.stepThicknesses, s, table, designPath);
    for (bool top : {true, false}) {
        auto& outlines = top ? s.TopOutlineNames : s.BottomOutlineNames;
        for (int kind = 0; kind < 3; ++kind)
            if (outlines[static_cast<std::size_t>(kind)].empty())
                outlines[static_cast<std::size_t>(kind)] = MakeOutlineFileName(s, table, designPath, top, kind);
    }
}

namespace stepexport {

bool ReadStepExportLine(CStepExportSettings& s, std::string_view line)
{
    // Takes off the leading tab that the writer puts before a key; otherwise the key would come
    // out empty.
    line = Trim(line);
    std::size_t word = 0;
    while (word < line.size() && !IsBlank(line[word]))
        ++word;
    const std::string_view key = line.substr(0, word);
    // The key ends at the first blank and the rest is the value, so inner blanks survive: "Top", a
    // tab and "T side" give the value "T side".
    const std::string_view value = Trim(line.substr(word));
    // Tested on the key alone, so text after it on the same line is ignored.
    if (key == "$End") {
        s.ReadFromDesign = true;
        return true;
    }
    // A refused line leaves its field as it was, and false lets the section reader go on with the
    // next line. The message gives lengths and not the text.
    if (key.size() > kMaxStepExportText || value.size() > kMaxStepExportText) {
        LogMessage(LOG_WARNING, "A stepped stencil export setting longer than " + std::to_string(kMaxStepExportText) +
                                    " characters was skipped (" + std::to_string(line.size()) + " characters).");
        return false;
    }
    for (const TextKey& k : kTextKeys)
        if (key == k.key) {
            const bool fileName = k.field == &CStepExportSettings::TopCutFileName ||
                k.field == &CStepExportSettings::BottomCutFileName;
            // These two are complete file names, so they are made bare on arrival; the other texts
            // are handled when a name is joined from them. An empty value stays empty, which lets
            // FillStepExportNames make the name.
            s.*k.field = fileName && !value.empty() ? BareFileName(std::string(value)) : std::string(value);
            return false;
        }
    for (const TextKey& k : kOutlineKeys)
        if (key == k.key) {
            // A key with no value stores an empty text and so replaces the default with nothing.
            s.*k.field = std::string(value);
            return false;
        }
    // One value fills two fields. WriteStepExportSection does not write this key, and a CutSuffix
    // or CutExtension line further down replaces its effect.
    if (key == "Suffix") {
        s.CutSuffix = std::string(value);
        s.CutExtension = std::string(value);
    } else if (key == "SeparateCut") {
        int v = 0;
        // Text that is no number, or one too large for int, gives 0; digits followed by other text
        // give the leading number.
        if (std::from_chars(value.data(), value.data() + value.size(), v).ec != std::errc())
            v = 0;
        s.SeparateCut = v;
    } else if (key == "Thickness") {
        // Read as unsigned because a negative thickness is written as its bit pattern: "ffffffff"
        // would not fit a signed int, but converts back to -1. A value that can't be read keeps
        // the present thickness.
        std::uint32_t v = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), v, 16).ec == std::errc())
            s.BaseThickness = static_cast<int>(v);
    }
    // Unknown keys also end here and are ignored without a message.
    return false;
}

}  // namespace stepexport

std::string WriteStepExportSection(const CStepExportSettings& s)
{
    std::string out = "$StepExport\n";
    auto line = [&out](std::string_view key, std::string_view value) {
        out += "\t";
        out += key;
        out += "\t";
        // What is written reads back the same: one line, trimmed, within the read's bound.
        std::string v;
        // A line break inside a value would start a new line and be read back as another key, so
        // both of its characters are dropped.
        for (char c : Trim(value))
            if (c != '\r' && c != '\n')
                v += c;
        if (v.size() > kMaxStepExportText) {
            LogMessage(LOG_WARNING, "Stepped stencil export setting " + std::string(key) + " was cut to " +
                                        std::to_string(kMaxStepExportText) + " of its " + std::to_string(v.size()) +
                                        " characters.");
            v.resize(kMaxStepExportText);
        }
        // Trimmed again because the cut at the bound may have left a blank at the end.
        out += Trim(v);
        out += "\n";
    };
    // The outline file names and their selections have no row in the tables, so they are not part
    // of the section; the names can be made again from the rules.
    for (const TextKey& k : kTextKeys)
        line(k.key, s.*k.field);
    line("SeparateCut", std::to_string(s.SeparateCut));
    char hex[16];
    // Hexadecimal, to match the reader's base 16: 254 is written as "fe" and -1 as "ffffffff".
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(s.BaseThickness));
    line("Thickness", hex);
    for (const TextKey& k : kOutlineKeys)
        line(k.key, s.*k.field);
    return out + "$End\n";
}
