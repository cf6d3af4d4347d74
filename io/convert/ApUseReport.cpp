/*
 * Tallies how often each D-code is used and writes the tally as a text report. The main writer
 * rules out a drill layer, picks the target path, has the items counted into a zeroed
 * tagAPUSECOUNTS, turns the counts into text and writes that text to the target. The shorter
 * overloads supply the current design and the choice between dialogs and quiet running. File names
 * travel through env.ApReport, which the writer both reads and changes.
 */
#include "io/convert/ApUseReport.h"

#include <cstdio>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

bool WithoutDialogs(const tagDESIGNENV& env) { return env.MacroRunning != 0 || IsHeadless(); }

template <class... A>
std::string PrintfReport(const char* format, A... args)
{
    char buf[512];
    // Output past 511 characters is cut off here, so a report line has to stay within that.
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

}  // namespace

// Adds to the counts as they stand and resets nothing, so the caller passes a fresh, zeroed
// struct.
void CountApertureUse(const CLayerTable& table, const CApertureList& list, int layer, tagAPUSECOUNTS& counts)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        if (layer >= 0 && n != layer)
            continue;
        CLayer* l = table.GetLayer(n);
        if (!l || l->IsEmpty(true))
            continue;
        CItemStore* store = l->GetStore();
        if (!store)
            continue;
        PromptMessage(("scanning " + std::string(l->GetName() ? l->GetName() : "")).c_str());
        const int64_t count = store->GetCount();
        for (int64_t i = 0; i < count; ++i) {
            CItemSlot* slot = store->SlotAt(i);
            if (!slot || !slot->item || !slot->IsLive())
                continue;
            const CDbItem* item = slot->item;
            const int type = item->GetType();
            // The range test relies on the order of the ITEM_ constants. Dimension graphics and
            // raster polygons are left out even when their type lies in the range.
            if (type < ITEM_FLASH || type > ITEM_TEXT || item->IsDimensionGraphic() || item->IsRasterPoly())
                continue;
            const auto* g = dynamic_cast<const CDbGerber*>(item);
            if (!g)
                continue;
            const int d = g->GetDCode();
            // Use of an undefined D-code is dropped and does not set any, so a layer with nothing
            // else gives an empty report.
            if (!list.IsDefined(d))
                continue;
            (type == ITEM_FLASH ? counts.flashes : counts.others)[d] += 1;
            counts.any = true;
        }
    }
}

std::string ApertureUseReportText(const CLayerTable& table, const CApertureList& list, const tagDESIGNENV& env,
                                  int layer, const tagAPUSECOUNTS& counts)
{
    if (!counts.any)
        return {};
    std::string out;
    if (layer < 0) {
        out += "Combined Aperture Use Report\n" + env.DesignName + "\n";
    } else {
        const CLayer* l = table.GetLayer(layer);
        out += PrintfReport("Aperture Use Report\nLayer %d: %s\n", layer + 1, l && l->GetName() ? l->GetName() : "");
    }
    out += "Date:  " + GetTimeText() + "\n";
    out += std::string("Units: ") + GetUnitsName() + "\n\n";
    out += "Dcode  Shape               Width x   Height  Flash    Draw\n";
    long long flashes = 0, others = 0;
    for (int d = 0; d <= kLastUserDCode; ++d) {
        if (counts.flashes[d] == 0 && counts.others[d] == 0)
            continue;
        CAperture* ap = list.GetAperture(d);
        int w = ap ? ap->GetWidth() : 0;
        int h = ap ? ap->GetHeight() : 0;
        // For a donut whose outer shape is neither rectangle nor oblong, the Height column shows
        // the inner size next to the width.
        if (const auto* donut = dynamic_cast<const CApDonut*>(ap))
            if (donut->GetOuterShape() != ApShapeRectangle && donut->GetOuterShape() != ApShapeOblong)
                h = donut->GetInnerSize();
        // Decides the mark after the D-code: a question mark flags a row whose aperture is
        // missing, has no defined shape or has a zero dimension.
        const bool known = list.IsDefined(d) && ap && ap->GetShapeType() != ApShapeUndef && ap->GetWidth() != 0 &&
            ap->GetHeight() != 0;
        const std::string name = ap ? ap->GetName() : "Undefined";
        out += PrintfReport("D%-4d %s%-16s %8s x %8s %6lld  %6lld\n", d, known ? " " : "?", name.c_str(),
                            FormatCoord(w).c_str(), FormatCoord(h).c_str(), counts.flashes[d], counts.others[d]);
        flashes += counts.flashes[d];
        others += counts.others[d];
    }
    out += PrintfReport("\n                                    TOTALS: %6lld  %6lld\n", flashes, others);
    return out;
}

int WriteApertureUseReport(CLayerTable& table, const CApertureList& list, tagDESIGNENV& env, std::string* path)
{
    return WriteApertureUseReport(table, list, env, path, WithoutDialogs(env));
}

int WriteApertureUseReport(CLayerTable& table, const CApertureList& list, tagDESIGNENV& env, std::string* path,
                           bool quiet)
{
    const CLayer* current = table.GetLayer(env.ActiveLayer);
    if (current && current->IsNCLayer()) {
        if (!quiet)
            ShowMessage(MsgOk | MsgIconInformation, "Note",
                        PrintfReport("Layer %d is a \"Drill\" layer.\nUse Reports/Drill Tools.", env.ActiveLayer + 1));
        return 0;
    }
    // The previous temporary report is deleted before a new name is asked for, so TempPath tracks
    // one file at most.
    if (!env.ApReport.TempPath.empty()) {
        std::remove(env.ApReport.TempPath.c_str());
        env.ApReport.TempPath.clear();
    }
    std::string target;
    if (quiet) {
        target = env.ApReport.ReportFile;
        if (target.empty())
            return 0;
    } else {
        std::optional<std::string> temp = GetTempFilePath("_bxrep_.tmp");
        if (!temp) {
            ReportError("Can't open temp file...", -3);
            return 0;
        }
        target = *temp;
        env.ApReport.TempPath = target;
    }
    // Two arrays of 10000 eight-byte counters take about 160 kB, a lot for the stack.
    auto counts = std::make_unique<tagAPUSECOUNTS>();
    const int layer = env.ApReport.Layer;
    CountApertureUse(table, list, layer, *counts);
    ClearPromptMessage();
    const std::string text = ApertureUseReportText(table, list, env, layer, *counts);
    if (text.empty())
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No aperture data found on layer(s) specified.");
    std::string error;
    // An empty text is written too, so a failed write returns -1 even when nothing was counted.
    // After a good write the empty case returns 0 and leaves path untouched.
    const bool written = WriteFileAtomically(target, text, &error);
    // The name serves one run: it is cleared whether or not the write worked, and a quiet run
    // returns 0 until a new one is set.
    if (quiet)
        env.ApReport.ReportFile.clear();
    if (!written) {
        // A macro's report names its own file: say which and why.
        if (quiet)
            AddLogLine("The aperture report " + target + " was not written: " + error, LOG_ERROR);
        else
            ReportError("Can't open temp file...", -3);
        return -1;
    }
    if (text.empty())
        return 0;
    if (path)
        *path = target;
    return 1;
}

int WriteApertureUseReport(std::string* path)
{
    CLayerTable* table = GetLayerTable();
    CApertureList* list = GetDesignApertureList();
    if (!table || !list)
        return 0;
    return WriteApertureUseReport(*table, *list, GetDesignEnv(), path);
}
