/*
 * Gives items scaled copies of their apertures and moves the items to them. The dialog turns the
 * stored setting into text and back, as a length or as a factor kept on the inch scale.
 * ScaleDcodeItems reads that setting, opens one undo frame and asks ScaledDCode for the
 * replacement of an item's D-code; the map it passes along makes items with the same D-code share
 * one copy.
 */
#include "commands/edit/DcodeScale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

bool ScaleMetric() { return GetDesignEnv().ViewMetric != 0; }

// The edit's leading number, 0 when it has none; the text is bounded as the edit is.
double ScaleLeadingNumber(const std::string& text)
{
    const std::string bounded = text.substr(0, 80);
    const double v = std::strtod(bounded.c_str(), nullptr);
    // Text such as "inf" parses to a value that is not finite and counts as 0, like text without a
    // number.
    return std::isfinite(v) ? v : 0.0;
}

int ScaleFactorSetting(double factor)
{
    // Converted as inches whatever the display units are, so a factor of 1.5 is stored as
    // 3,810,000.
    return ToDbUnits(factor, false, 0);
}

std::string ScaleFactorText(int setting)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", setting / static_cast<double>(kDbUnitsPerInch));
    return text;
}

std::string ScaleFieldText(bool fixed, int setting) { return fixed ? FormatCoord(setting) : ScaleFactorText(setting); }

int ScaleFieldSetting(bool fixed, const std::string& text)
{
    const double v = ScaleLeadingNumber(text);
    return fixed ? UserToDbUnits(v, ScaleMetric()) : ScaleFactorSetting(v);
}

}  // namespace

void CDcodeScaleDialog::Open()
{
    const tagDSCALE& s = GetDesignEnv().DcodeScale;
    fixed = s.Fixed != 0;
    xText = ScaleFieldText(fixed, s.ScaleX);
    yText = ScaleFieldText(fixed, s.ScaleY);
}

void CDcodeScaleDialog::LeaveEdit(int field)
{
    std::string& text = field == 0 ? xText : yText;
    // In factor form "1.50x" is read as 1.5, becomes 3,810,000 and is written back as "1.5".
    text = ScaleFieldText(fixed, ScaleFieldSetting(fixed, text));
}

void CDcodeScaleDialog::Accept()
{
    tagDSCALE& s = GetDesignEnv().DcodeScale;
    s.Fixed = fixed ? 1 : 0;
    s.ScaleX = ScaleFieldSetting(fixed, xText);
    s.ScaleY = ScaleFieldSetting(fixed, yText);
}

int ScaledDCode(CApertureList& list, std::vector<int>& map, int dcode, int x, int y, bool fixed)
{
    if (dcode < kFirstUserDCode || dcode > kLastUserDCode || !list.IsDefined(dcode))
        return -1;
    if (map.size() < static_cast<size_t>(kDCodeCount))
        map.resize(static_cast<size_t>(kDCodeCount), -1);
    // Taken after the resize, which could move the entries and leave the reference dangling.
    int& entry = map[static_cast<size_t>(dcode)];
    if (entry >= 0)
        return entry;
    CAperture* ap = list.GetAperture(dcode);
    const int free = list.GetFreeDCode();
    if (!ap || free < kFirstUserDCode || free > kLastUserDCode)
        return -1;
    // SizedCopy takes the change in size, so a wanted 1000 on a width of 600 passes 400;
    // ScaledCopy takes plain factors, 3,810,000 giving 1.5.
    std::unique_ptr<CAperture> copy(fixed ? ap->SizedCopy(x - ap->GetWidth(), y - ap->GetHeight())
                                          : ap->ScaledCopy(static_cast<double>(x) / kDbUnitsPerInch,
                                                           static_cast<double>(y) / kDbUnitsPerInch));
    if (!copy)
        return -1;
    copy->SetUseCount(0);
    // Kept because release gives up the pointer, and the undo record is made only once the
    // aperture is in the list.
    CAperture* placed = copy.get();
    if (!list.SetAperture(free, copy.release()))
        return -1;
    UndoRecorder().AddApertureUndoRecord(free, *placed);
    entry = free;
    return free;
}

int ScaleDcodeItems(CLayerTable& design, const std::vector<CDbItem*>& items, const char* label)
{
    CApertureList* list = design.GetApertureList();
    if (!list)
        return 0;
    std::vector<int> map;
    try {
        map.assign(static_cast<size_t>(kDCodeCount), -1);
    } catch (const std::bad_alloc&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        return 0;
    }
    const tagDSCALE& s = GetDesignEnv().DcodeScale;
    UiPort().SetBusy(true, false);
    int changed = 0;
    {
        // The enclosing block closes the undo frame before the busy state ends.
        CUndoFrameScope frame(label ? label : "");
        for (CDbItem* item : items) {
            CLayer* layer = item && item->IsGerber() ? LayerOfEditItem(design, *item) : nullptr;
            if (!layer)
                continue;
            const int d = ScaledDCode(*list, map, item->GetDCodeValue(), s.ScaleX, s.ScaleY, s.Fixed != 0);
            if (d < 0)
                continue;
            // The new D-code is set on a clone; the item itself changes only through UpdateItem,
            // and a refused update is not counted.
            std::unique_ptr<CDbItem> copy(item->Clone());
            static_cast<CDbGerber&>(*copy).SetDCode(d);
            SetPromptText(("added D" + std::to_string(d)).c_str());
            if (layer->UpdateItem(item, copy.get(), true, false, false))
                ++changed;
        }
    }
    UiPort().SetBusy(false, false);
    if (changed)
        GetDesignEnv().Modified = 1;
    return changed;
}
