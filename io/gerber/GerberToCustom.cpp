/*
 * Turns picked items into a custom aperture by gathering them on a temporary layer and building
 * the aperture from that layer's shapes. On request the originals then give way to a single flash
 * or drill. The dialog model and the name loop work on one remembered settings value, which a
 * playing macro uses without seeing the dialog.
 */
#include "io/gerber/GerberToCustom.h"

#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "apertures/CustomFromLayer.h"
#include "appsvc/LogList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/gerber/FormatDialogs.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "apertures/Graphic.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/NcItems.h"
#include "model/UndoRecorder.h"

namespace {

// A drill of a pattern tool stands for its tool's custom shape: the shape is put at the drill's
// location as polygon items. False when the drill's tool has no pattern.
bool AddPatternShape(CLayer& scratch, const CDbItem& drill)
{
    const CGraphic* pattern = NcItems().ToolPattern(drill);
    if (!pattern)
        return false;
    const TPt<int> at = drill.GetLocation();
    // The shape is built at the drill's own location, so its items need no further shift.
    std::unique_ptr<CZandroPolyList> shape(pattern->MakePolyList(&at, true));
    std::vector<std::unique_ptr<CDbItem>> items;
    PolyListToItems(items, shape.get());
    for (const std::unique_ptr<CDbItem>& item : items)
        scratch.AddItem(item.get(), 0, false, false);
    return !items.empty();
}

}  // namespace

int ConvertPickedToCustom(CLayerTable& design, const std::vector<tagPICKEDITEM>& picked, std::string_view name,
                          bool replace, const PatternToolFinder& patternTool)
{
    // A playing macro passes AskGerberToCustomName without the check in Ok, so the name is checked
    // here as well.
    if (const std::string note = CheckCustomApertureName(name); !note.empty()) {
        ShowMessage(64, "Note", note);
        return -1;
    }
    if (picked.empty() || !picked.front().layer)
        return -1;
    CApertureList* list = design.GetApertureList();
    if (!list)
        return -1;
    // NC items keep their tools in the custom: they must all come from one tool table.
    const void* tools = nullptr;
    for (const tagPICKEDITEM& p : picked) {
        if (!p.layer || !p.item || !p.item->IsNC())
            continue;
        const void* t = p.layer->GetToolTableEntry();
        if (tools && t != tools) {
            ShowMessage(
                48, "Gerber to Custom Error",
                "NC Data from layers with different tool tables was selected,\nmultiple tool definitions cannot "
                "be resolved in the custom!\n\nConversion aborted.");
            return -1;
        }
        tools = t;
    }
    // The picked items are worked on as clones on this layer, so every failure up to the
    // replacement leaves the design's items as they were.
    auto scratch = std::make_unique<CLayer>(LF_TEMPORARY, &design, -1);
    if (!scratch->Init(false))
        return -1;
    // The first pick alone decides whether the result is NC: it sets the scratch layer's type and
    // tool table here, and later receives the flash or drill.
    CLayer* first = picked.front().layer;
    if (first->Type == LT_NC) {
        scratch->SetType(LT_NC, false);
        if (first->GetToolTableEntry())
            scratch->SetNCToolTable(first->GetToolTableEntry());
    }
    for (const tagPICKEDITEM& p : picked) {
        if (!p.item)
            continue;
        // A drill whose pattern yields no items falls through and is cloned like any other item.
        if (p.item->GetType() == ITEM_DRILL && AddPatternShape(*scratch, *p.item))
            continue;
        std::unique_ptr<CDbItem> copy(p.item->Clone());
        if (!copy || !scratch->AddItem(copy.get(), 0, false, false))
            return -1;
    }
    CLayerShapes shapes(*scratch);
    TPt<int> origin(0, 0);
    const int dcode = CreateCustomApFromLayer(shapes, *list, name, -1, &origin, true);
    // The shapes refer to this layer, so they must not be used beyond this point.
    scratch.reset();
    if (dcode < 0) {
        ShowMessage(16, "Error", "Unable to create custom aperture.");
        return -1;
    }
    if (!replace)
        return dcode;
    int tool = 0;
    if (first->Type == LT_NC) {
        // The tool is settled before anything is deleted. If none can be had, the picked items
        // stay, and the D-code is still returned because the custom already exists. A missing
        // finder counts as no tool.
        tool = patternTool ? patternTool(*first, dcode) : -1;
        if (tool < 0) {
            constexpr const char* kNoTool = "Unable to create pattern tool, no pattern tool number available.";
            if (GetDesignEnv().MacroRunning)
                throw CMacroErrorException(1, kNoTool);
            ShowMessage(16, "Error", kNoTool);
            return dcode;
        }
    }
    // Deleting the originals and adding their replacement share one frame, so a single undo brings
    // the items back.
    UndoRecorder().BeginUndoFrame();
    for (const tagPICKEDITEM& p : picked)
        if (p.layer && p.item)
            p.layer->DeleteItem(p.item, true, false, true);
    if (first->Type == LT_NC)
        first->AddDrill(origin, tool, -1, 0, 0, 0, true);
    else
        first->AddFlash(origin, dcode, 0, 0, 0, true);
    UndoRecorder().EndUndoFrame("Gerber To Custom");
    return dcode;
}

// Created on first use. The reference leads to the stored value itself, so what Ok assigns is what
// the next dialog opens with.
tagGERBERTOCUSTOM& GerberToCustomSettings()
{
    static CSessionValue<tagGERBERTOCUSTOM> settings(SessionTier::Domain, "gerber.toCustom");
    return *settings;
}

CGerberToCustomModel::CGerberToCustomModel()
    : name(GerberToCustomSettings().name), replace(GerberToCustomSettings().replace)
{}

// Nothing is stored until the name has passed, so a refused name never replaces the remembered
// one.
bool CGerberToCustomModel::Ok()
{
    if (const std::string note = CheckCustomApertureName(name); !note.empty()) {
        ShowMessage(64, "Note", note);
        return false;
    }
    GerberToCustomSettings().name = name;
    GerberToCustomSettings().replace = replace;
    return true;
}

bool AskGerberToCustomName(const std::function<bool(CGerberToCustomModel&)>& show)
{
    if (GetDesignEnv().MacroRunning)
        return true;
    // Made once outside the loop, so a refused name is still in the dialog when it is shown again.
    CGerberToCustomModel dialog;
    // The limit ends the loop for a show function that keeps confirming an unusable name; running
    // out counts as Cancel.
    for (int round = 0; round < 100; ++round) {
        if (!show || !show(dialog))
            return false;
        if (dialog.Ok())
            return true;
    }
    return false;
}
