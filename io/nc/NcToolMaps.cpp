// Tool mapping and merging between tool tables, and the layers' items following the numbers.
#include "io/nc/NcToolMaps.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/AcrFrontEnd.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/ToolMapDialog.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"

namespace {

// Gives 0 for an empty table, so the callers' "largest plus one" then starts at 1. With mapped
// numbers included, numbers handed out earlier in a run also count as taken.
int LargestNumber(const CNCToolTable& t, bool withMapped)
{
    int n = 0;
    for (int i = 0; i < t.GetToolCount(); ++i) {
        n = std::max(n, t.GetToolAt(i)->number);
        if (withMapped)
            n = std::max(n, t.GetToolAt(i)->mappedNumber);
    }
    return n;
}

// Patterns are compared by name alone, and the names matter only when both tools have one.
bool SamePattern(const CNCTool& a, const CNCTool& b)
{
    if (a.isPatternTool != b.isPatternTool)
        return false;
    return !a.isPatternTool || a.GetPatternName() == b.GetPatternName();
}

// Calls fn for the live NC items of a layer, skipping empty and deleted slots. The IsNC test is
// what makes the cast to CDbNC valid. The slot count is read once, so slots added by fn would not
// be visited.
template <class Fn>
void ForEachNcItem(const CLayer& layer, Fn fn)
{
    if (!layer.HasStorage())
        return;
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot || !slot->item || slot->IsDeleted() || !slot->item->IsNC())
            continue;
        fn(*static_cast<CDbNC*>(slot->item));
    }
}

}  // namespace

bool ToolsEqualForMapping(const CNCTool& a, const CNCTool& b)
{
    return std::abs(a.size - b.size) <= NCToolSizeTolerance() && SamePattern(a, b);
}

bool ToolsEqualForMerge(const CNCTool& a, const CNCTool& b) { return ToolsEqualForMapping(a, b) && a.usage == b.usage; }

void MapByMatch(CNCToolTable& source, const CNCToolTable& destination, const CNCTool* excluded,
                const ToolPredicate& accept)
{
    // Old mapped numbers are overwritten first, because LargestNumber below counts them and a
    // stale high one would push new numbers up.
    for (int i = 0; i < source.GetToolCount(); ++i)
        source.GetToolAt(i)->mappedNumber = source.GetToolAt(i)->number;
    for (int i = 0; i < source.GetToolCount(); ++i) {
        CNCTool* tool = source.GetToolAt(i);
        // The excluded tool is never matched, yet it still occupies its number: a source tool with
        // that number and no other match gets a new one.
        const CNCTool* same = destination.FindTool(tool->number);
        if (same && same != excluded && accept(*tool, *same)) {
            tool->mappedNumber = tool->number;
            continue;
        }
        // Several source tools may find the same destination tool and so share its number. Example
        // by size: destination T1 1.0 and T2 2.0, source T1 2.0 and T2 3.0. Source T1 fails
        // against T1 and takes 2; source T2 matches nothing, its number is occupied, and it gets
        // 3.
        const CNCTool* first = nullptr;
        for (int k = 0; k < destination.GetToolCount() && !first; ++k) {
            const CNCTool* d = destination.GetToolAt(k);
            if (d != excluded && accept(*tool, *d))
                first = d;
        }
        if (first)
            tool->mappedNumber = first->number;
        else if (same)
            tool->mappedNumber = std::max(LargestNumber(destination, false), LargestNumber(source, true)) + 1;
        else
            tool->mappedNumber = tool->number;
    }
    source.SetCopySettings(false);
}

bool MapByAdd(CNCToolTable& source, const CNCToolTable& destination)
{
    // Counts the source's own numbers too, so a new number cannot meet a source tool that keeps
    // its own. Destination T1 and T5 with source T1 and T3: next is 6, T1 becomes 6 and T3 stays
    // 3.
    int next = std::max(LargestNumber(destination, false), LargestNumber(source, false)) + 1;
    // Collected apart from the tools, so that running out of numbers leaves the mapped numbers and
    // the copy-settings flag as they were.
    std::vector<int> mapped;
    for (int i = 0; i < source.GetToolCount(); ++i) {
        const CNCTool* tool = source.GetToolAt(i);
        if (!destination.FindTool(tool->number)) {
            mapped.push_back(tool->number);
            continue;
        }
        // Tested only when a new number is needed; 999 itself is still given out.
        if (next > 999)
            return false;
        mapped.push_back(next++);
    }
    for (int i = 0; i < source.GetToolCount(); ++i)
        source.GetToolAt(i)->mappedNumber = mapped[static_cast<size_t>(i)];
    source.SetCopySettings(false);
    return true;
}

void MapByIgnore(CNCToolTable& source)
{
    for (int i = 0; i < source.GetToolCount(); ++i)
        source.GetToolAt(i)->mappedNumber = source.GetToolAt(i)->number;
    source.SetCopySettings(false);
}

void MapByOverwrite(CNCToolTable& source)
{
    MapByIgnore(source);
    // Has to follow MapByIgnore, which clears the flag.
    source.SetCopySettings(true);
}

// All or nothing: one tool without an equal resets the whole mapping. Two source tools may take
// the same destination tool, an empty source succeeds, and the copy-settings flag is left alone.
bool MapByEquality(CNCToolTable& source, const CNCToolTable& destination)
{
    source.ResetMappedNumbers();
    for (int i = 0; i < source.GetToolCount(); ++i) {
        CNCTool* tool = source.GetToolAt(i);
        const CNCTool* equal = nullptr;
        for (int k = 0; k < destination.GetToolCount() && !equal; ++k)
            if (ToolsEqualForMerge(*tool, *destination.GetToolAt(k)))
                equal = destination.GetToolAt(k);
        if (!equal) {
            source.ResetMappedNumbers();
            return false;
        }
        tool->mappedNumber = equal->number;
    }
    return true;
}

void MapToolsByValue(CNCToolTable& source, const CNCToolTable& destination)
{
    // Usage counts here, so a tool equal in size and pattern but not in usage is not matched.
    MapByMatch(source, destination, nullptr, ToolsEqualForMerge);
}

bool NeedsMappingDecision(const CNCToolTable& source, const CNCToolTable& destination)
{
    for (int i = 0; i < source.GetToolCount(); ++i) {
        const CNCTool* tool = source.GetToolAt(i);
        // Looks up the mapped number, not the tool's own, so a mapping has to be in place before
        // this is asked.
        const CNCTool* d = destination.FindTool(tool->mappedNumber);
        if (!d || tool->ConflictsWith(*d, source.GetCopySettings()))
            return true;
    }
    return false;
}

bool CopyMappedItems(const CLayer& source, CLayer& destination, const CNCToolTable& table)
{
    if (!source.HasStorage())
        return true;
    for (int64_t k = 0, n = source.GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = source.GetSlot(k);
        if (!slot || !slot->item || slot->IsDeleted())
            continue;
        std::unique_ptr<CDbItem> copy(slot->item->Clone());
        if (!copy)
            continue;
        if (copy->IsNC()) {
            auto* nc = static_cast<CDbNC*>(copy.get());
            // The item still carries its source number here, which is the one to look up; an item
            // whose tool is not in the table keeps its number.
            if (const CNCTool* tool = table.FindTool(nc->GetTool()))
                nc->SetTool(tool->mappedNumber);
        }
        // A refusal ends the copy, but the items added before it stay on the destination.
        if (!destination.AddItem(copy.get(), SLOT_INDEXED, false, false))
            return false;
    }
    return true;
}

void ApplyRenumbering(CNCToolTable& table, CLayerTable& layers)
{
    bool any = false;
    for (int i = 0; i < table.GetToolCount(); ++i) {
        const CNCTool* tool = table.GetToolAt(i);
        if (tool->number == tool->mappedNumber)
            continue;
        any = true;
        for (int l = 0; l < layers.GetCount(); ++l)
            if (CLayer* layer = layers.GetLayer(l); layer && layer->GetNCToolTable() == &table)
                ForEachNcItem(*layer, [&](CDbNC& item) {
                    // The new number is stored negated to mark the item as done. When tools 1 and
                    // 2 are exchanged, items of 1 become -2 and items of 2 become -1. Without the
                    // sign, items moved from 1 to 2 would be caught by the second tool and sent
                    // back to 1.
                    if (item.GetTool() == tool->mappedNumber)
                        item.SetTool(-tool->number);
                });
    }
    // With no tool renumbered there are no marks to remove, and the pattern references are left
    // alone too.
    if (!any)
        return;
    // Second pass, run only after every tool has been handled: it drops the signs, turning -2 and
    // -1 into 2 and 1.
    for (int l = 0; l < layers.GetCount(); ++l)
        if (CLayer* layer = layers.GetLayer(l); layer && layer->GetNCToolTable() == &table)
            ForEachNcItem(*layer, [](CDbNC& item) { item.SetTool(std::abs(item.GetTool())); });
    for (int i = 0; i < table.GetToolCount(); ++i)
        table.GetToolAt(i)->RenumberPatternRefs(table);
}

// ---------------------------------------------------------------------------------------
// converted tool lists

namespace {

// A converter work file of our own in the session folder: made new (never one that is there
// already, nor through a link), under "$AcrTmp$" and a number when that name is taken.
std::optional<std::string> NewSessionTempFile(const char* extension)
{
    // Tries "$AcrTmp$.log", then "$AcrTmp$-1.log" up to "$AcrTmp$-99.log" for the extension
    // ".log". The created file stays behind empty and keeps the name taken until the caller
    // removes it.
    for (int n = 0; n < 100; ++n) {
        const std::string name = std::string("$AcrTmp$") + (n ? "-" + std::to_string(n) : std::string()) + extension;
        const std::string path = SessionTempPath(name);
        if (path.empty())
            return std::nullopt;
        const int fd = CreateExclusive(path);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name already in use is worth another try; other errors end the search at once,
        // without the log line.
        if (errno != EEXIST)
            return std::nullopt;
    }
    AddLogLine("No converter work file could be made in the session folder", LOG_WARNING);
    return std::nullopt;
}

}  // namespace

int ImportConvertedToolList(CNCToolTable& table, const std::string& inputPath, const std::string& converterName,
                            bool mergeWithoutAsking, bool quiet)
{
    ApConverterEntry entry;
    entry.file = converterName;
    const std::string description = ApConverterPath(entry);
    if (description.empty())
        return 0;
    return ImportConvertedToolListFrom(table, inputPath, description, mergeWithoutAsking, quiet);
}

int ImportConvertedToolListFrom(CNCToolTable& table, const std::string& inputPath, const std::string& description,
                                bool mergeWithoutAsking, bool quiet)
{
    const std::optional<std::string> logPath = NewSessionTempFile(".log");
    const std::optional<std::string> mapPath = NewSessionTempFile(".map");
    // Its destructor runs on each return below, including the early ones: the converter is shut
    // down first, then whichever work files were made are removed. An empty name means that file
    // was never made.
    struct CleanUp {
        std::string log, map;
        ~CleanUp()
        {
            AcrShutdown();
            if (!log.empty())
                std::remove(log.c_str());
            if (!map.empty())
                std::remove(map.c_str());
        }
    } cleanUp{logPath.value_or(""), mapPath.value_or("")};
    if (!logPath || !mapPath)
        return 0;
    if (description.empty() || AcrLoadConverter(description, *logPath, 1, kAcrToolList) <= 0)
        return 0;
    if (AcrConvertFile(inputPath, *mapPath, "", *logPath, 0, 1, kAcrToolList) <= 0)
        return 0;
    // An empty table has no numbers to collide with, so the list is read straight into it without
    // mapping or merging.
    if (table.GetToolCount() == 0)
        return table.ImportToolList(*mapPath, quiet);
    // The list is read into a table of its own, so a failed read or a cancelled dialog leaves the
    // caller's table unchanged.
    CNCToolTable temp("ImportToolList");
    const int read = temp.ImportToolList(*mapPath, false);
    if (read <= 0)
        return 0;
    if (mergeWithoutAsking) {
        // The mapping has to come before the merge, as it decides which number each tool takes in
        // the table.
        MapByMatch(temp, table, nullptr, ToolsEqualForMapping);
        MergeTools(table, temp);
    } else {
        // The dialog starts with each tool mapped to its own number.
        for (int i = 0; i < temp.GetToolCount(); ++i)
            temp.GetToolAt(i)->mappedNumber = temp.GetToolAt(i)->number;
        if (!ToolMapDialog().MapTools(&table, &temp))
            return 0;
        MergeTools(table, temp);
    }
    return read;
}

// Runs each candidate converter on the file once as a trial, then the winner a second time into
// the real table. Only the second run touches the caller's table, and if it gives no tools the
// result is empty as well.
std::string ImportToolListByBestConverter(CNCToolTable& table, const std::string& inputPath, bool quiet)
{
    std::string best;
    int most = 0;
    // A copy: the list belongs to the options, and a conversion must not change what is walked.
    const std::vector<ApConverterEntry> converters = ApConverterList();
    for (const ApConverterEntry& entry : converters) {
        if (entry.file.empty() || entry.file.find(".exe") != std::string::npos)
            continue;
        // A fresh table for each trial keeps the counts comparable, since nothing is merged with
        // an earlier converter's tools.
        CNCToolTable trial("ImportToolList");
        const int tools = ImportConvertedToolList(trial, inputPath, entry.file, true, true);
        // Strictly greater, so the earlier of equals wins: counts of 3, 5 and 5 pick the second
        // converter. Starting from 0, a converter that gives no tools is not picked.
        if (tools > most) {
            most = tools;
            best = entry.file;
        }
    }
    if (best.empty() || ImportConvertedToolList(table, inputPath, best, true, quiet) <= 0)
        return {};
    return best;
}
