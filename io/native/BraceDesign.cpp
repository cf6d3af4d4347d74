#include "io/native/BraceDesign.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "apertures/ApListFile.h"
#include "app/Env.h"
#include "app/LogList.h"
#include "app/Messages.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "io/gerber/FileFormat.h"
#include "io/import/BatchImport.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignReader.h"
#include "layers/Layer.h"
#include "layers/LayerServices.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Paths.h"

namespace {

// Top-level groups of the header whose settings have no reader here yet (plot and export
// settings, panels, analysis set-up, command settings). Exact case, as the brace form compares.
constexpr const char* kIgnoredGroups[] = {
    "Extensions", "Plot",      "ExportHPGL", "ExportPostScript", "Merge",      "ImportHPGL", "ApReport",
    "Text",       "Rotate",    "Mirror",     "DcodeScale",       "Panelize",   "Spread",     "Davazi",
    "Teardrop",   "TestPoints", "Drill",     "FixSS",            "Mill",       "PadRemoval", "Offsets",
    "Scale",      "ANALYSIS",  "DRC",        "HoleCharts",       "Highlights", "TabViews",   "DrillLayerSets",
    "SelectCriteria",
};

bool IsIgnoredGroup(std::string_view key, int innermost)
{
    if (innermost == kBraceIgnoredGroup)
        return true;  // everything inside such a group is passed over with it
    if (innermost != kHeaderTopLevel)
        return false;
    for (const char* g : kIgnoredGroups)
        if (key == g)
            return true;
    return false;
}

// A read line without its comment.
std::string CutAtHash(std::string line)
{
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.erase(hash);
    return line;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return CurrentFolder();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Layer keys the brace form reads as today's header does.
bool IsPlainLayerKey(int code)
{
    switch (code) {
    case kKeyLayer:
    case kKeyFile:
    case kKeyLyrName:
    case kKeyFlashColor:
    case kKeyDrawColor:
    case kKeyPolarity:
    case kKeyExtents:
    case kKeyKey:
    case kKeyLayerNetId:
    case kKeyLayerType:
    case kKeyVirtual:
    case kKeyEpCondLyr:
    case kKeyEpMatConst:
    case kKeyEpValid:
    case kKeyEpShowMark:
    case kKeyEpShowOutline:
        return true;
    default:
        return false;
    }
}

}  // namespace

CBraceTokens::CBraceTokens(std::function<bool(std::string&)> next) : nextLine(std::move(next))
{
    // Reading starts as if inside a Program group.
    stack[0] = kKeyProgram;
    depth = 1;
}

int ReadBraceDesignKey(CBraceTokens& t, std::string& value)
{
    for (;;) {
        std::string_view text = SkipSpaces(t.pending);
        if (text.empty()) {
            std::string line;
            if (!t.nextLine(line))
                return -1;
            ++t.line;
            t.pending = CutAtHash(std::move(line));
            continue;
        }
        if (text.front() == '}') {
            t.pending = std::string(text.substr(1));
            if (t.depth > 0) {
                --t.depth;
                continue;
            }
            return -2;
        }
        if (text.front() != '{')
            return -2;
        const std::string_view rest = SkipSpaces(text.substr(1));
        const std::size_t length = static_cast<std::size_t>(GetKeyLength(rest, " \t"));
        if (length == 0 || length > kHeaderMaxKey || t.depth >= kHeaderMaxDepth)
            return -2;
        const std::string_view key = rest.substr(0, length);
        const int innermost = t.depth > 0 ? t.stack[t.depth - 1] : kHeaderTopLevel;
        tagHEADERKEYFOUND found;
        if (IsIgnoredGroup(key, innermost)) {
            found.code = kBraceIgnoredGroup;
            found.valueKind = 1;
        } else if (!FindHeaderKey(key, innermost, true, found)) {
            return -2;
        }
        t.stack[t.depth++] = found.code;
        std::string_view after = rest.substr(length);
        if (found.valueKind != 0) {
            after = SkipSpaces(after);
            const std::size_t v = static_cast<std::size_t>(GetKeyLength(after, {}));
            value.assign(after.substr(0, v));
            after = after.substr(v);
            if (value.empty() && found.valueKind >= 2) {
                t.pending = std::string(after);
                return -2;
            }
        }
        t.pending = std::string(after);
        return found.code;
    }
}

int ApplyOldDesignKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, std::string& value, int line,
                      const CBraceTokens& groups)
{
    CLayerTable& table = ctx.Table();
    CLayer* layer = state.layer >= 0 && state.layer < table.GetCount() ? table.GetLayer(state.layer) : nullptr;
    if (IsPlainLayerKey(code)) {
        ApplyDesignKey(ctx, state, code, value, line);
        // A drill layer's files are NC files.
        if (code == kKeyLayerType && layer && layer->Type == LT_NC)
            layer->Ftype = kFormatKindDrill;
        return 1;
    }
    if (code == kKeyApList) {
        if (layer && value != "-")
            layer->ApList = StringId((GetEnvironment().Flags & kFlagLowerCaseFileNames) ? Lower(value) : value);
        return 1;
    }
    if (code == kKeyFormat) {
        const int kind = ParseFileKind(value);
        state.format = nullptr;
        if (kind < 0 || kind >= kFormatKinds)
            return 1;
        if (groups.Enclosing() == kKeyLayer && layer) {
            // The layer reads its file with a format of its own.
            layer->importFormat = CloneReaderFormat(EnvFormats().Input(kind));
            state.format = layer->importFormat.get();
        } else {
            state.format = &EnvFormats().Input(kind);
        }
        return 1;
    }
    if (code > kKeyFormat && code < kKeyLayerSets) {
        ApplyDesignKey(ctx, state, code, value, line);
        return 1;
    }
    // Every other key is passed over.
    return 1;
}

bool ReadRedlineFile(CDesignFileContext& ctx, const std::string& designPath)
{
    const std::string folder = FolderOf(designPath);
    std::string base = NameOf(designPath);
    base = base.substr(0, base.find('.'));
    if (base.empty())
        return false;
    const std::optional<std::string> path = FindFileNoCase(folder, base + ".red");
    if (!path)
        return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return false;
    // The lines go to the design's redline section, which keeps them for its reader.
    std::string section = "$Redlining\n";
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const std::string_view t = SkipSpaces(line);
        if (t.size() >= 4 && SameNoCase(t.substr(0, 4), "$End"))
            break;
        if (!t.empty() && t.front() == '$')
            continue;
        for (char& c : line)
            if (c == '\r')
                c = ' ';
        section += line + "\n";
    }
    section += "$End\n";
    ctx.Kept().sections["$Redlining"] = std::move(section);
    return true;
}

bool ImportBraceDesign(CDesignFileContext& ctx, const std::string& path)
{
    AddTimedLogLine("Importing earlier version.", LOG_INFORMATION);
    const std::string folder = FolderOf(path);
    CLayerTable& table = ctx.Table();
    CDesignReader& reader = ctx.GetReader();
    auto close = [&] {
        if (&reader == &ctx.MainReader())
            reader.Close();
    };

    CBraceTokens tokens([&reader](std::string& line) { return reader.ReadLine(line); });
    tagHEADERSTATE state;
    std::string value;
    for (;;) {
        value.clear();
        const int code = ReadBraceDesignKey(tokens, value);
        if (code == -1)
            break;
        if (code == -2) {
            tokens.DropLine();
            continue;
        }
        if (code < 1)
            continue;
        if (ApplyOldDesignKey(ctx, state, code, value, tokens.line, tokens) <= 0) {
            close();
            AddLogLine("Not a valid design file, open failed.", LOG_ERROR);
            return false;
        }
    }

    // A composite layer that names the file of the layer before it is filled again when that
    // file is read.
    MarkRepeatedFiles(table);
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (layer && layer->repeatMark && layer->Type == LT_COMPOSITE) {
            layer->Reset(false);
            layer->Init(false);
        }
    }

    ImportFileMap map;
    map.folder = folder;
    map.openingDocument = true;
    std::vector<STRID> lists;
    bool full = false;
    auto add = [&](ImportFileRecord record) {
        if (map.Add(std::move(record)) >= 0)
            return true;
        if (!full)
            AddLogLine("Too many layer files: the files after the first " +
                           std::to_string(ImportFileMap::kMaxRecords) + " are not imported.",
                       LOG_WARNING);
        full = true;
        return false;
    };
    for (int i = 0; i < table.GetCount(); ++i) {
        const CLayer* layer = table.GetLayer(i);
        if (!layer || layer->File.empty() || layer->ApList == 0)
            continue;
        if (std::find(lists.begin(), lists.end(), layer->ApList) != lists.end())
            continue;
        ImportFileRecord r;
        r.name = StringPtr(layer->ApList) ? StringPtr(layer->ApList) : "";
        r.format.kind = kImportApertureList;
        // The program's own form, or the converter that recognises the list.
        r.format.dialect = kApListOwnFormat;
        if (!add(std::move(r)))
            break;
        lists.push_back(layer->ApList);
    }
    int entries = 0;
    for (int i = 0; i < table.GetCount() && !full; ++i) {
        CLayer* layer = table.GetLayer(i);
        if (!layer || layer->File.empty())
            continue;
        ImportFileRecord r;
        r.name = layer->File;
        r.format = GetLayerInputFormat(*layer);
        r.format.kind = GetLayerInputFormatKind(*layer);
        r.selected = true;
        r.loadOrder = entries;
        if (r.format.dialect == kDialectRS274D && layer->ApList != 0) {
            const auto at = std::find(lists.begin(), lists.end(), layer->ApList);
            if (at != lists.end())
                r.assignedList = static_cast<int>(at - lists.begin());
        }
        if (!add(std::move(r)))
            break;
        ++entries;
    }
    for (int i = 0; i < table.GetCount(); ++i)
        if (CLayer* layer = table.GetLayer(i))
            layer->ApList = 0;

    if (entries > 0) {
        RunBatchImport(table, map);
    } else if (ShowMessage(4 | 32, "Note", "No Gerber files to load.\nContinue?") != 6) {
        close();
        AddLogLine("User Abort.", LOG_ERROR);
        return false;
    }

    close();
    AddTimedLogLine("Open succsessful.", LOG_INFORMATION);
    tagDESIGNENV& design = GetEnvironment().Design();
    design.DesignLoaded = 1;
    design.DesignName = path;
    design.FilesPath = folder;
    design.MapPath = folder;
    ReadRedlineFile(ctx, path);
    DeriveOutputNames(design, design.DesignName);
    if (design.ActiveLayer < 0 || design.ActiveLayer >= table.GetCount())
        design.ActiveLayer = 0;
    return true;
}
