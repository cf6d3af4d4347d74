/*
 * Builds and runs the drawing view's right-click menus. ShowViewContextMenu turns the click into a
 * database point and tries a hole chart first, then a pick among the visible layers, and so ends
 * in the hole chart, empty space, part or item menu. For items and parts a Read function gathers
 * plain facts and a Build function turns them into entries, whose ids the Run functions map back
 * to actions. Across the menu the picked item is held as a layer and store index and looked up
 * again, because a cancelled or executed command can remove it. Entry ids that stand for list rows
 * are a base plus the row, so builders and runners must agree on order and limits.
 */
#include "shell/ViewContextMenu.h"
#include "shell/MillTabCommands.h"
#include "shell/NcOpMsgCommands.h"
#include "shell/StencilStepCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "assembly/parts/CrossProbeLink.h"
#include "assembly/parts/PartRecord.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "commands/edit/Erase.h"
#include "commands/edit/ExpandCustoms.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/Undo.h"
#include "docgraphics/HoleChart.h"
#include "core/Exceptions.h"
#include "fab/ItemConversions.h"
#include "fab/PolyListItems.h"
#include "fab/PolygonFill.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "model/Block.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/NcItem.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillConvert.h"
#include "shell/CommandKeys.h"
#include "shell/HoleChartCommands.h"
#include "shell/Dispatcher.h"
#include "shell/EditCommands.h"
#include "shell/ChangeToolCommand.h"
#include "shell/MirrorCommand.h"
#include "shell/NcPropertyCommands.h"
#include "shell/TransferCommands.h"
#include "shell/EditItemCommand.h"
#include "shell/FootPrintWindowCommand.h"
#include "shell/HotKeyActions.h"
#include "shell/PolygonCommands.h"
#include "shell/ShellOperations.h"
#include "shell/TextCommands.h"
#include "shell/QuickConvertCommand.h"
#include "shell/VCutCommands.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/steps/StepAreaCopy.h"
#include "stencil/steps/StepOutlines.h"
#include "stencil/steps/StepPolygons.h"
#include "stencil/steps/StepRegions.h"
#include "view/Highlights.h"
#include "view/ItemQuery.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// Given to LayerMatchesFilter by PickContextMenuItem; a visible layer that does not match it is
// left out of the pick.
constexpr unsigned kContextPickLayerMask = 0x2FFFFC8;
// Used twice by RenamePartInstance: as the prompt's limit and again to cut the trimmed answer.
constexpr size_t kRefDesLength = 63;

// The command numbers the menus' entries stand for where the operation is a command of its own.
constexpr int kMenuCmdCancel = -1;
constexpr int kMenuCmdSetupApertures = 2200;
constexpr int kMenuCmdDrawToPolyline = 2265;
constexpr int kMenuCmdOverUndersize = 1585;
constexpr int kMenuCmdStepDefineSelect = 2252;
constexpr int kMenuCmdSetupNcTools = 2222;
constexpr int kMenuCmdAddMillTab = 2524;
constexpr int kMenuCmdAddOpMsg = 1375;
constexpr int kMenuCmdAddOpStop = 1376;
constexpr int kMenuCmdDeleteOpMsg = 1377;
constexpr int kMenuCmdDeleteOpStop = 1378;
constexpr int kMenuCmdChangeOpMsg = 1379;

// The check and radio marks keep their defaults; callers that need them set them on the returned
// entry.
PopupMenuEntry MenuEntry(int id, std::string text)
{
    PopupMenuEntry e;
    e.id = id;
    e.text = std::move(text);
    return e;
}

// No id is set here: a choice comes back as the id of one of the nested entries, so the parent
// needs none of its own.
PopupMenuEntry SubMenu(std::string text, std::vector<PopupMenuEntry> entries)
{
    PopupMenuEntry e;
    e.text = std::move(text);
    e.subMenu = std::move(entries);
    return e;
}

// Rests on the numeric order of the ITEM_ values: a kind numbered between the two ends counts as
// Gerber, and one without its own case in AddGerberEntries gets the shared entries alone.
bool IsGerberMenuKind(int kind) { return kind >= ITEM_FLASH && kind <= ITEM_TEXT; }

// The same six kinds have cases in AddNcEntries; a kind added here without a case there gets just
// the shared NC entries.
bool IsNcMenuKind(int kind)
{
    return kind == ITEM_DRILL || kind == ITEM_SLOT || kind == ITEM_DRILLED_CIRCLE || kind == ITEM_DRILLED_TEXT ||
        kind == ITEM_MILL_PATH || kind == ITEM_MILL_CIRCLE;
}

// The entries shared by the Gerber kinds come first and last, with the kind's own block between
// separators in the middle.
void AddGerberEntries(const tagITEMMENUFACTS& f, std::vector<PopupMenuEntry>& m)
{
    m.push_back(MenuEntry(kCtxTranscode, "Transcode..."));
    m.push_back(MenuEntry(kCtxEditDcode, "Edit Dcode..."));
    // Making the item's D-code current is pointless when it already is. With item D-code 12 and
    // current D-code 10 the entry reads "D12 Active".
    if (f.dcode != f.currentDcode)
        m.push_back(MenuEntry(kCtxDcodeActive, "D" + std::to_string(f.dcode) + " Active"));
    switch (f.kind) {
    case ITEM_FLASH:
        m.push_back(PopupMenuEntry::Separator());
        m.push_back(MenuEntry(kCtxFlashToPolygon, "Convert to Polygon"));
        m.push_back(MenuEntry(kCtxQuickConvert, "Quick Convert..."));
        if (f.customAperture)
            m.push_back(MenuEntry(kCtxExplodeFlash, "Explode..."));
        break;
    case ITEM_DRAW:
        m.push_back(PopupMenuEntry::Separator());
        // A draw flagged as a V-cut gets the V-cut commands in place of the polyline and polygon
        // conversions, not in addition to them.
        if (f.vcut) {
            m.push_back(MenuEntry(kCtxVcutProperties, "Edit Properties..."));
            m.push_back(MenuEntry(kCtxExtendVcut, "Extend V-Cut..."));
            m.push_back(MenuEntry(kCtxTrimVcut, "Trim V-Cut..."));
        } else {
            m.push_back(MenuEntry(kCtxDrawToPolyline, "Convert to Polyline"));
            m.push_back(MenuEntry(kCtxDrawToPolygon, "Convert to Polygon"));
        }
        break;
    case ITEM_POLY:
        m.push_back(PopupMenuEntry::Separator());
        // A filled polygon and an open polyline are the same item kind, so this flag decides which
        // conversions make sense.
        if (f.filledPolygon) {
            m.push_back(MenuEntry(kCtxPolygonToFlash, "Convert to Flash"));
            m.push_back(MenuEntry(kCtxPolygonToPolyline, "Convert to Polyline"));
            m.push_back(MenuEntry(kCtxOverUndersize, "Over/Undersize..."));
        } else {
            m.push_back(MenuEntry(kCtxCloseAndFill, "Close and Fill"));
            m.push_back(MenuEntry(kCtxPolylineToDraws, "Convert to Draws"));
        }
        m.push_back(MenuEntry(kCtxCopyEdge, "Copy Edge"));
        // Any filled polygon on a paste layer can be made a step area; the entries below that work
        // on an existing area wait until it is one.
        if (f.filledPolygon && f.pasteLayer) {
            m.push_back(PopupMenuEntry::Separator());
            m.push_back(MenuEntry(kCtxSetStepArea, "Set Step Area"));
            if (f.stepArea) {
                m.push_back(MenuEntry(kCtxModifyCornerRadius, "Modify Corner Radius"));
                // One part inside the area gives the singular wording and two or more the plural;
                // with none there is nothing to copy to and neither entry appears. Both ids run
                // the same code in RunItemChoice.
                if (f.stepAreaParts == 1)
                    m.push_back(MenuEntry(kCtxCopyStepAreaByPart, "Copy Step Area by Part"));
                else if (f.stepAreaParts > 1)
                    m.push_back(MenuEntry(kCtxCopyStepAreaByParts, "Copy Step Area by Parts"));
                m.push_back(MenuEntry(kCtxCreateStepOutlines, "Create Step Outlines"));
            }
        }
        break;
    case ITEM_TEXT:
        m.push_back(PopupMenuEntry::Separator());
        m.push_back(MenuEntry(kCtxEditText, "Edit Text..."));
        break;
    default:
        break;
    }
    m.push_back(PopupMenuEntry::Separator());
    m.push_back(MenuEntry(kCtxBringToFront, "Bring To Front"));
    // Dark and Clear form a radio pair driven by one flag, so exactly one of them is checked.
    PopupMenuEntry dark = MenuEntry(kCtxDark, "Dark"), clear = MenuEntry(kCtxClear, "Clear");
    dark.radio = clear.radio = true;
    dark.checked = !f.clear;
    clear.checked = f.clear;
    m.push_back(dark);
    m.push_back(clear);
}

// Adding a tab is offered for mill paths and mill circles alike. Changing, moving and deleting
// need a mill path with a tab at the clicked point, which is why the function returns early
// otherwise.
void AddBreakTabEntries(const tagITEMMENUFACTS& f, std::vector<PopupMenuEntry>& m)
{
    m.push_back(PopupMenuEntry::Separator());
    m.push_back(MenuEntry(kCtxAddBreakTab, "Add Break Tab..."));
    if (f.kind != ITEM_MILL_PATH || !f.tabAtPoint)
        return;
    std::vector<PopupMenuEntry> styles;
    // The limit keeps the row ids inside the range that RunItemChoice reads back as tab styles;
    // rows beyond it are not shown.
    const size_t n = std::min<size_t>(f.tabStyles.size(), kMaxMenuBreakTabStyles);
    for (size_t i = 0; i < n; ++i) {
        // The id carries the row: the third style gets kCtxFirstBreakTabStyle + 2, and
        // RunItemChoice subtracts the base to index the design's MillTabs() with 2. The rows must
        // therefore stay in that list's order.
        PopupMenuEntry e = MenuEntry(kCtxFirstBreakTabStyle + static_cast<int>(i), f.tabStyles[i]);
        e.checked = static_cast<int>(i) == f.tabStyle;
        styles.push_back(e);
    }
    if (!styles.empty())
        m.push_back(SubMenu("Change Break Tab", std::move(styles)));
    m.push_back(MenuEntry(kCtxMoveBreakTab, "Move Break Tab..."));
    m.push_back(MenuEntry(kCtxDeleteBreakTab, "Delete Break Tab..."));
}

// Tool entries come first, then the kind's own block, then the operator message and stop entries,
// which depend on what the item already carries.
void AddNcEntries(const tagITEMMENUFACTS& f, std::vector<PopupMenuEntry>& m)
{
    m.push_back(MenuEntry(kCtxChangeTool, "Change Tool..."));
    m.push_back(MenuEntry(kCtxEditTool, "Edit Tool..."));
    // As with D-codes, the entry is left out when the item's tool is already the current one.
    if (f.tool != f.currentTool)
        m.push_back(MenuEntry(kCtxToolActive, "T" + std::to_string(f.tool) + " Active"));
    m.push_back(PopupMenuEntry::Separator());
    m.push_back(MenuEntry(kCtxNcProperties, "Edit Properties..."));
    switch (f.kind) {
    case ITEM_DRILL:
        if (f.drillExplodable)
            m.push_back(MenuEntry(kCtxExplodeNc, "Explode..."));
        break;
    case ITEM_SLOT:
    case ITEM_DRILLED_CIRCLE:
        m.push_back(MenuEntry(kCtxExplodeNc, "Explode..."));
        m.push_back(MenuEntry(kCtxConvertToMill, "Convert to Mill..."));
        break;
    case ITEM_DRILLED_TEXT:
        m.push_back(MenuEntry(kCtxEditText, "Edit Text..."));
        m.push_back(MenuEntry(kCtxExplodeNc, "Explode..."));
        break;
    case ITEM_MILL_PATH:
        m.push_back(MenuEntry(kCtxReverseDirection, "Reverse Direction..."));
        m.push_back(MenuEntry(kCtxExplodeNc, "Explode..."));
        // Offered just for a path whose start and end points coincide.
        if (f.closedPath)
            m.push_back(MenuEntry(kCtxDoublePath, "Double Path"));
        if (f.compensation)
            m.push_back(MenuEntry(kCtxApplyCompensation, "Apply Compensation"));
        m.push_back(MenuEntry(kCtxSetPlungePoint, "Set Plunge Point"));
        m.push_back(MenuEntry(kCtxConvertToDrill, "Convert to Drill..."));
        AddBreakTabEntries(f, m);
        break;
    case ITEM_MILL_CIRCLE:
        m.push_back(MenuEntry(kCtxReverseDirection, "Reverse Direction..."));
        m.push_back(MenuEntry(kCtxExplodeNc, "Explode..."));
        m.push_back(MenuEntry(kCtxConvertToDrill, "Convert to Drill..."));
        AddBreakTabEntries(f, m);
        break;
    default:
        break;
    }
    m.push_back(PopupMenuEntry::Separator());
    // An item has one message place before it and one after. Add stays until both are taken, while
    // Change and Delete need at least one: with just the message before set, all three entries
    // appear.
    if (!(f.messageBefore && f.messageAfter))
        m.push_back(MenuEntry(kCtxAddOperatorMessage, "Add Operator Message..."));
    if (f.messageBefore || f.messageAfter) {
        m.push_back(MenuEntry(kCtxChangeOperatorMessage, "Change Operator Message..."));
        m.push_back(MenuEntry(kCtxDeleteOperatorMessage, "Delete Operator Message..."));
    }
    // The same rule as for messages, except that stops have no Change entry.
    if (!(f.stopBefore && f.stopAfter))
        m.push_back(MenuEntry(kCtxAddOptionalStop, "Add Optional Stop..."));
    if (f.stopBefore || f.stopAfter)
        m.push_back(MenuEntry(kCtxDeleteOptionalStop, "Delete Optional Stop..."));
}

// One decimal is for display alone; the checked state is worked out from the unrounded angle in
// BuildPartMenu.
std::string RotationText(double degrees)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", degrees);
    return text;
}

double NormalisedDegrees(double a)
{
    a = std::fmod(a, 360.0);
    // fmod keeps the sign of its first argument, so a negative angle leaves a remainder between
    // -360 and 0, and a single turn is enough to lift it.
    if (a < 0)
        a += 360.0;
    // A rounding just under a full turn is no turn.
    return a >= 359.9995 ? 0.0 : a;
}

void LogNotAvailable(std::string_view entry)
{
    AddLogLine("Context menu entry \"" + std::string(entry) + "\" is not available.", LOG_WARNING);
}

// ---- the picked item, held by layer and store index across the menu -------------------------

struct tagMENUTARGET {
    // The layer number and store index start at -1, meaning no target, for which TargetItem
    // returns null.
    int layer = -1;
    int64_t index = -1;
    // The clicked point in database units, for the choices that act at a place on the item, such
    // as trimming a V-cut or moving a break tab.
    TPt<int> point{0, 0};
};

// Finds the item afresh on each call and returns null when the design, the layer or a live item in
// the slot is gone. It goes by place, so a caller that needs a certain kind of item has to check
// the type of what it gets back.
CDbItem* TargetItem(const tagMENUTARGET& t)
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->GetLayer(t.layer) : nullptr;
    if (!layer || t.index < 0)
        return nullptr;
    CItemSlot* slot = layer->GetSlot(t.index);
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

// Takes the cross-hair and rubber bands off the view before the item is highlighted for the menu.
// Without an overlay port the band drawers are not called.
void EraseMenuFeedback()
{
    EraseCrossHair();
    if (CDrawPort* overlay = CurrentOverlayPort())
        DrawRubberBands(overlay, 0, 0, kRubberErase);
}

// Switching off is a second highlight pass that asks for the item's own colours, so each call with
// true needs a later one with false while the item still exists.
void HighlightTarget(CDbItem& item, bool on)
{
    HighlightItem(&item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

// The item is handed in directly, so the point and the other search arguments are left blank.
void ShowInQueryBar(CDbItem& item) { PickQueryItem(QueryPick::Given, {}, 0, 0, &item); }

// The edit commands' picked-item operations.
void RunEditItemChoice(int choice, CDbItem& item)
{
    // Reached from RunItemChoice for just the five choices listed here; anything else is ignored.
    switch (choice) {
    case kCtxRotate:
        RotatePickedItem(item);
        return;
    case kCtxTranscode:
        TranscodePickedItem(item);
        return;
    case kCtxBringToFront:
        BringPickedItemToFront(item);
        return;
    case kCtxDark:
    case kCtxClear:
        // Both polarity entries end here; clear passes 128 and dark passes 0.
        SetPickedItemPolarity(item, choice == kCtxClear ? 128 : 0);
        return;
    default:
        return;
    }
}

// Cancels the command in progress, then runs the command that stands for the entry.
void CancelThenDispatch(int number)
{
    // The cancel must come first so that the new command does not start on top of the running one.
    // The cancel may remove the item the menu was opened on, so callers must not touch it after
    // this call.
    DispatchCommand(kMenuCmdCancel);
    DispatchCommand(number);
}

// ---- conversions of the picked item --------------------------------------------------------

// A polyline closed and filled: the filled copy takes the item's place in one undo frame.
bool CloseAndFillItem(CLayer& layer, CDbItem& item)
{
    // The cast to CDbPoly below is valid only because of this check.
    if (item.GetType() != ITEM_POLY)
        return false;
    // The filling is done on a clone, so the stored item is unaltered when it is deleted into the
    // undo frame and undo can bring back the open polyline.
    std::unique_ptr<CDbItem> copy(item.Clone());
    CloseAndFill(static_cast<CDbPoly&>(*copy), true);
    UndoRecorder().BeginUndoFrame();
    // The add is tried only when the delete succeeded, and the frame is closed in either case. The
    // clone stays owned by the unique_ptr throughout and is freed on return.
    const bool done = layer.DeleteItem(&item, true, false, false) && layer.AddItem(copy.get(), SLOT_INDEXED, true, false);
    UndoRecorder().EndUndoFrame("Close and Fill");
    return done;
}

// True when the choice is one of the item conversions (run, and the view redrawn on a change).
bool RunConversionChoice(int choice, CDbItem& item)
{
    // Read up front, because a conversion may replace the item and leave the reference unusable.
    CLayer* layer = item.GetLayer();
    bool changed = false;
    switch (choice) {
    case kCtxFlashToPolygon:
        changed = FlashToPolygon(item);
        break;
    case kCtxDrawToPolygon:
        // A result count above zero stands for a change here and in the polyline to draws case;
        // the other conversions report success directly.
        changed = layer && DrawsToPolylines(*layer, &item, true).made > 0;
        break;
    case kCtxPolygonToFlash:
        changed = PolygonToFlash(item);
        break;
    case kCtxCloseAndFill:
        changed = layer && CloseAndFillItem(*layer, item);
        break;
    case kCtxPolylineToDraws:
        changed = layer && PolylinesToDraws(*layer, &item).converted > 0;
        break;
    case kCtxPolygonToPolyline: {
        CPolygonFill filler;
        changed = RasterToPolyline(filler, item);
        break;
    }
    // Leaves before the cancel below, so a choice that is not a conversion reaches RunItemChoice
    // with the running command and the item untouched.
    default:
        return false;
    }
    // The cancel comes after the conversion here, so the item looked up a moment ago is still the
    // one converted. Nothing below may use it any more.
    DispatchCommand(kMenuCmdCancel);
    if (changed)
        AutoRedraw();
    // True says that the choice was taken, even when the conversion changed nothing; the caller
    // then stops.
    return true;
}

// The caller passes just four choices, so the default branch stands for Reverse Direction. A new
// NC choice routed here needs its own case or it would reverse the item.
bool NcPopupOperation(int choice, CDbItem* item)
{
    switch (choice) {
    case kCtxExplodeNc:
        return ExplodeOneNCItem(item);
    case kCtxConvertToMill:
        return ConvertOneItemToMill(item);
    case kCtxConvertToDrill:
        return ConvertOneItemToDrill(item);
    default:
        return ReverseItem(item);
    }
}

// Carries out one entry of the item menu. A case that cancels the running command and then needs
// the item looks it up again with TargetItem, since the cancel can delete it; a new case must do
// the same. Choices whose ids form a range are handled after the switch.
void RunItemChoice(int choice, const tagMENUTARGET& target)
{
    CDbItem* item = TargetItem(target);
    if (!item)
        return;
    // Conversions are tried first, and after a true result the item may no longer exist, so
    // nothing further is read from it.
    if (RunConversionChoice(choice, *item))
        return;
    CLayer* layer = item->GetLayer();
    switch (choice) {
    case kCtxCrossProbe:
    case kCtxCrossProbeNet:
        if (CLayerTable* design = GetLayerTable())
            CrossProbeSend(*design, *item, choice == kCtxCrossProbeNet, nullptr);
        return;
    case kCtxEditItem:
        EditItemOf(*item);
        return;
    case kCtxProperties:
        if ((item = TargetItem(target)) != nullptr) {
            // The bar is filled before it is shown, so it opens with this item's values.
            ShowInQueryBar(*item);
            PropertiesBar().Show();
        }
        return;
    case kCtxAddToGroup:
    case kCtxRemoveFromGroup: {
        EraseCrossHair();
        // The select group works on store slots, so the item's slot is passed and not the item
        // itself.
        ApplyToSelectGroup(choice == kCtxAddToGroup, {CDbSelectedItem{0, layer->GetSlot(item->GetStoreIndex())}},
                           "Select Group Item");
        return;
    }
    case kCtxCopy:
        CopyItemFromMenu(*item, target.point);
        return;
    case kCtxCopyEdge:
        CopyEdgeFromMenu(*item, target.point);
        return;
    case kCtxMove:
        MoveItemFromMenu(*item, target.point);
        return;
    case kCtxDelete:
        // The view is redrawn only if the item was really deleted.
        if (layer && DeleteOneItem(*layer, *item))
            AutoRedraw();
        return;
    case kCtxRotate:
    case kCtxTranscode:
    case kCtxBringToFront:
    case kCtxDark:
    case kCtxClear:
        RunEditItemChoice(choice, *item);
        return;
    case kCtxMirror:
        MirrorItemFromMenu(*item);
        return;
    case kCtxEditDcode:
        DispatchCommand(kMenuCmdSetupApertures);
        return;
    case kCtxDcodeActive:
        GetEnvironment().SetCurrentDcode(item->GetDCodeValue(), true);
        return;
    case kCtxDrawToPolyline:
        DispatchCommand(kMenuCmdDrawToPolyline);
        return;
    case kCtxOverUndersize:
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr)
            PolyOverUnderItem(*item);
        return;
    case kCtxQuickConvert:
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr)
            QuickConvertPopupFlash(*item);
        return;
    case kCtxSetStepArea:
        // The target is handed over as layer and index before the command is dispatched; in the
        // opposite order the command would start without it.
        SetStepAreaMenuItem(target.layer, target.index);
        DispatchCommand(kMenuCmdStepDefineSelect);
        return;
    case kCtxCreateStepOutlines:
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr) {
            // A CZandroException is reported here and goes no further, so it cannot escape into
            // the menu code. The design is marked modified only when outlines were created.
            try {
                if (CreateItemStepOutlines(*item)) {
                    GetDesignEnv().Modified = 1;
                    AutoRedraw();
                }
            } catch (const CZandroException& e) {
                ReportZandroException(e);
            }
        }
        return;
    case kCtxModifyCornerRadius:
        DispatchCommand(kMenuCmdCancel);
        // The inner layer hides the one read at the top: after the cancel it has to come from the
        // item found again, not from the old one.
        if ((item = TargetItem(target)) != nullptr)
            if (CLayer* layer = item->GetLayer()) {
                try {
                    if (ModifyStepAreaCornerRadius(*layer, *item)) {
                        GetDesignEnv().Modified = 1;
                        AutoRedraw();
                    }
                } catch (const CZandroException& e) {
                    ReportZandroException(e);
                }
            }
        return;
    case kCtxEditText:
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr)
            EditGivenText(*item);
        return;
    case kCtxVcutProperties:
        EditVCutProperties(item);
        return;
    case kCtxExtendVcut:
        ExtendVCut(item);
        return;
    case kCtxTrimVcut:
        TrimVCut(item, target.point);
        return;
    case kCtxChangeTool:
        ChangeItemTool(*item);
        return;
    case kCtxEditTool:
        CancelThenDispatch(kMenuCmdSetupNcTools);
        return;
    case kCtxToolActive:
        GetEnvironment().SetCurrentTool(item->GetTool(), true);
        return;
    case kCtxNcProperties:
        DispatchCommand(kMenuCmdCancel);
        // Mill items and drill items have separate property editors, chosen by the item itself.
        if ((item = TargetItem(target)) != nullptr)
            item->IsMill() ? EditMillPropertiesOf(item) : EditDrillPropertiesOf(item);
        return;
    case kCtxDoublePath:
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr)
            DoubleMillPathOf(item);
        return;
    case kCtxExplodeNc:
    case kCtxConvertToMill:
    case kCtxConvertToDrill:
    case kCtxReverseDirection:
        // The clicked item only, one undo step each.
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr && NcPopupOperation(choice, item))
            AutoRedraw();
        return;
    case kCtxExplodeFlash:
        // The custom flash becomes the items its primitives stand for, one undo step.
        DispatchCommand(kMenuCmdCancel);
        // Redraws only when the custom flash was expanded; an item without a layer is left alone.
        if ((item = TargetItem(target)) != nullptr && item->GetLayer() && ExplodeCustomItem(*item->GetLayer(), *item))
            AutoRedraw();
        return;
    case kCtxApplyCompensation:
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr)
            ApplyCompensationOf(item);
        return;
    case kCtxSetPlungePoint:
        DispatchCommand(kMenuCmdCancel);
        if ((item = TargetItem(target)) != nullptr)
            StartPlungeOn(item);
        return;
    case kCtxAddBreakTab:
        CancelThenDispatch(kMenuCmdAddMillTab);
        return;
    case kCtxMoveBreakTab:
    case kCtxDeleteBreakTab:
        DispatchCommand(kMenuCmdCancel);
        // Both operations need the clicked point as well as the item, because one path can carry
        // several tabs.
        if ((item = TargetItem(target)) != nullptr) {
            if (choice == kCtxMoveBreakTab)
                MillTabPopupMove(*item, target.point);
            else
                MillTabPopupDelete(*item, target.point);
        }
        return;
    case kCtxAddOperatorMessage:
    case kCtxChangeOperatorMessage:
    case kCtxDeleteOperatorMessage:
    case kCtxAddOptionalStop:
    case kCtxDeleteOptionalStop: {
        // The clicked item at once, after the running command ends.
        const int command = choice == kCtxAddOperatorMessage      ? kMenuCmdAddOpMsg
                            : choice == kCtxChangeOperatorMessage ? kMenuCmdChangeOpMsg
                            : choice == kCtxDeleteOperatorMessage ? kMenuCmdDeleteOpMsg
                            : choice == kCtxAddOptionalStop       ? kMenuCmdAddOpStop
                                                                  : kMenuCmdDeleteOpStop;
        DispatchCommand(kMenuCmdCancel);
        // The command number is passed on to say which operation is meant; it is not dispatched,
        // so the operation applies to this item without another pick.
        if ((item = TargetItem(target)) != nullptr)
            NcOpPopupOperation(command, *item);
        return;
    }
    default:
        break;
    }
    // The style entries are a range and not single ids, so they are tested here, after the switch.
    if (choice >= kCtxFirstBreakTabStyle && choice < kCtxFirstBreakTabStyle + kMaxMenuBreakTabStyles) {
        // The definition of that row, when it is not the tab's own.
        DispatchCommand(kMenuCmdCancel);
        CLayerTable* design = GetLayerTable();
        // Turns the id back into a row: kCtxFirstBreakTabStyle + 2 gives row 2. The definitions
        // are read after the cancel, and a row beyond their end does nothing.
        const size_t row = static_cast<size_t>(choice - kCtxFirstBreakTabStyle);
        if ((item = TargetItem(target)) != nullptr && design && row < design->MillTabs().size())
            MillTabPopupChange(*item, target.point, design->MillTabs()[row]->GetName());
        return;
    }
    // The singular and plural entries do the same work; they differ only in their wording.
    if (choice == kCtxCopyStepAreaByPart || choice == kCtxCopyStepAreaByParts) {
        DispatchCommand(kMenuCmdCancel);
        CLayerTable* design = GetLayerTable();
        if ((item = TargetItem(target)) != nullptr && design) {
            try {
                std::vector<CPartBlock*> inside;
                // The parts inside are searched again instead of being kept from the menu, as the
                // cancel may have changed them. The design counts as modified only if at least one
                // copy was made.
                if (FindPartsInStepArea(*design, *item, inside) && CopyStepAreaToParts(*design, *item, inside) > 0) {
                    GetDesignEnv().Modified = 1;
                    AutoRedraw();
                }
            } catch (const CZandroException& e) {
                ReportZandroException(e);
            }
        }
    }
}

// ---- parts --------------------------------------------------------------------------------------

CPartBlock* PartBlockOf(const CDbInstance& instance)
{
    // Null when the instance has no block or the block is of another kind; the cast depends on
    // that kind check.
    CBlock* block = instance.GetInstanceBlock();
    return block && block->GetKind() == BLOCK_PART ? static_cast<CPartBlock*>(block) : nullptr;
}

// Brings an instance into view. One that fits the current window is centred without changing the
// zoom; a larger one gets a new window around its centre. The query bar follows if it is open.
void ShowInstance(CDbInstance& instance)
{
    const TRct<int> ext = instance.GetExtents();
    const TRct<int> view = ViewWindow();
    // Widths are taken in 64 bits because the difference of two ints can overflow: from
    // -2000000000 to 2000000000 is 4000000000.
    const long long vw = static_cast<long long>(view.x2) - view.x1, vh = static_cast<long long>(view.y2) - view.y1;
    const long long ew = static_cast<long long>(ext.x2) - ext.x1, eh = static_cast<long long>(ext.y2) - ext.y1;
    // The sum is also formed in 64 bits; the halved result lies between the two ends and fits an
    // int again.
    const int cx = static_cast<int>((static_cast<long long>(ext.x1) + ext.x2) / 2);
    const int cy = static_cast<int>((static_cast<long long>(ext.y1) + ext.y2) / 2);
    // Both directions must fit; an instance too wide or too tall takes the other branch.
    if (ew <= vw && eh <= vh) {
        CenterViewAt(cx, cy);
    } else {
        // The window's corners can lie outside the int range for a large instance near the edge of
        // the database, so they are clamped before the conversion.
        auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
        // Each side lies a full width or height from the centre, so the window is twice the
        // extents: x from 0 to 100 has its centre at 50 and gives -50 to 150.
        SetViewWindow(TRct<int>(clampInt(cx - ew), clampInt(cy - eh), clampInt(cx + ew), clampInt(cy + eh)), false);
    }
    RedrawView(false);
    if (PropertiesBar().Shown())
        ShowInQueryBar(instance);
}

// Refreshes the query bar and the view after a part operation. Callers pass null when the instance
// was deleted or the footprint window may have changed it, and the bar is then cleared instead of
// filled from an old pointer.
void PartChanged(CDbInstance* instance)
{
    if (PropertiesBar().Shown()) {
        if (instance)
            ShowInQueryBar(*instance);
        else
            PropertiesBar().Clear(true);
    }
    RedrawView(false);
}

// Carries out one entry of the part menu. The stored place must still hold an instance; otherwise
// the choice is dropped without a message.
void RunPartChoice(int choice, const tagMENUTARGET& target)
{
    CDbItem* item = TargetItem(target);
    if (!item || item->GetType() != ITEM_INSTANCE)
        return;
    auto* instance = static_cast<CDbInstance*>(item);
    switch (choice) {
    case kCtxRename:
        if (RenamePartInstance(*instance))
            PartChanged(instance);
        return;
    case kCtxPartDelete:
        // Null is passed on because the instance is gone after a successful delete.
        if (CLayer* layer = instance->GetLayer(); layer && DeleteOneItem(*layer, *instance))
            PartChanged(nullptr);
        return;
    case kCtxNextInstance:
    case kCtxPreviousInstance:
        // Null when the part has no other live instance; the view then stays as it is.
        if (CDbInstance* other = NeighbourInstance(*instance, choice == kCtxNextInstance))
            ShowInstance(*other);
        return;
    case kCtxOpenFootprintPage:
        if (OpenFootPrintWindow(kFootPrintPage, instance))
            PartChanged(nullptr);
        return;
    case kCtxOpenLibraryPage:
        if (OpenFootPrintWindow(kPastePage, instance))
            PartChanged(nullptr);
        return;
    case kCtxOpenSetPinsPage:
        if (OpenFootPrintWindow(kSetPinsPage, instance))
            PartChanged(nullptr);
        return;
    default:
        break;
    }
    if (choice > kCtxFirstRotation && choice < kCtxFirstRotation + 4)
        LogNotAvailable("Rotate");
    else if (choice >= kCtxNewDevice && choice < kCtxFirstDevice + kMaxMenuDevices)
        LogNotAvailable("Device");
    else if (choice >= kCtxFirstStepThickness && choice < kCtxFirstStepThickness + 300) {
        DispatchCommand(kMenuCmdCancel);
        // The type is checked again after the cancel, since the slot may by now hold a different
        // item than the one clicked.
        if (CDbItem* still = TargetItem(target); still && still->GetType() == ITEM_INSTANCE)
            if (CPartBlock* part = PartBlockOf(*static_cast<CDbInstance*>(still)))
                RunPartStepThicknessChoice(choice, *part);
    }
}

// The running command's keys after an item's entries: the menu may open on an item the command
// has just added.
void AppendCommandKeys(std::vector<PopupMenuEntry>& m)
{
    // The returned list is a temporary that lives until the loop ends, so its entries can be moved
    // out.
    for (PopupMenuEntry& e : CommandKeyMenuEntries(ProgramHotKeys()))
        m.push_back(std::move(e));
}

}  // namespace

// Decodes a "Define Step Area" id and applies the thickness to the footprint, the device or the
// one instance. Returns false for an id outside the 300 reserved ones, without a design, or when
// nothing was added.
bool RunPartStepThicknessChoice(int choice, CPartBlock& part)
{
    CLayerTable* design = GetLayerTable();
    const int entry = choice - kCtxFirstStepThickness;
    if (!design || entry < 0 || entry >= 300)
        return false;
    // The hundreds give the submenu and the rest the thickness row: entry 105 is group 1, the
    // device, with thickness 5. BuildPartMenu composes ids the same way, so the two must change
    // together.
    const int group = entry / 100, thickness = entry % 100;
    bool done = false;
    if (group == 0)
        done = AddFootprintStepRegions(*design, static_cast<int>(part.FootPrintId), thickness);
    else if (group == 1)
        done = AddDeviceStepRegions(*design, static_cast<int>(part.DeviceId), thickness);
    else
        done = AddInstanceStepRegion(*design, part, thickness);
    if (done)
        AutoRedraw();
    return done;
}

// Works from the facts alone and never touches the item. Common entries come first, then the block
// for the item's family.
std::vector<PopupMenuEntry> BuildItemMenu(const tagITEMMENUFACTS& f)
{
    std::vector<PopupMenuEntry> m;
    // Left out when the query bar is already open, as it then shows the item anyway.
    if (!f.queryBarVisible)
        m.push_back(MenuEntry(kCtxProperties, "Properties..."));
    m.push_back(f.inSelectGroup ? MenuEntry(kCtxRemoveFromGroup, "Remove from Select Group")
                                : MenuEntry(kCtxAddToGroup, "Add to Select Group"));
    m.push_back(MenuEntry(kCtxCopy, "Copy"));
    m.push_back(MenuEntry(kCtxMove, "Move"));
    m.push_back(MenuEntry(kCtxDelete, "Delete..."));
    m.push_back(MenuEntry(kCtxRotate, "Rotate..."));
    m.push_back(MenuEntry(kCtxMirror, "Mirror..."));
    // Needs both the profile switch and a kind from one of the two families.
    if (f.editItemCommand && (IsGerberMenuKind(f.kind) || IsNcMenuKind(f.kind)))
        m.push_back(MenuEntry(kCtxEditItem, "Edit Item..."));
    if (f.crossProbe) {
        if (f.hasNet)
            m.push_back(MenuEntry(kCtxCrossProbeNet, "Cross-Probe Net"));
        m.push_back(MenuEntry(kCtxCrossProbe, "Cross-Probe"));
    }
    // A kind in neither family keeps just the common entries above.
    if (IsGerberMenuKind(f.kind))
        AddGerberEntries(f, m);
    else if (IsNcMenuKind(f.kind))
        AddNcEntries(f, m);
    return m;
}

// The angles at which the part looks different from its menu's point of view: four for symmetry
// 90, two for 180, none for any other value. With symmetry 180 and rotation 270 the loop gives 270
// and 450, which becomes 90, and the sorted result is 90, 270.
std::vector<double> PartMenuRotations(int symmetry, double rotation)
{
    std::vector<double> out;
    const int turns = symmetry == 90 ? 4 : symmetry == 180 ? 2 : 0;
    for (int i = 0; i < turns; ++i)
        out.push_back(NormalisedDegrees(rotation + 90.0 * (symmetry == 90 ? i : 2 * i)));
    // Normalising can put a later angle below an earlier one; sorting lists them in ascending
    // order, and the entry ids follow that order.
    std::sort(out.begin(), out.end());
    return out;
}

// Warns when BuildPartMenu will cut the list; exactly the maximum is still fine. Returns whether
// the message was shown.
bool WarnTooManyStepThicknesses(const tagPARTMENUFACTS& f)
{
    if (f.stepThicknesses.size() <= kMaxMenuStepThicknesses)
        return false;
    char text[96];
    std::snprintf(text, sizeof text, "Only the first %d step thicknesses can be selected.", kMaxMenuStepThicknesses);
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return true;
}

// Works from the facts alone, like BuildItemMenu. Submenus with nothing to offer are left out
// whole, while the page entries are present in every case.
std::vector<PopupMenuEntry> BuildPartMenu(const tagPARTMENUFACTS& f)
{
    std::vector<PopupMenuEntry> m;
    m.push_back(MenuEntry(kCtxRename, "Rename..."));
    m.push_back(MenuEntry(kCtxPartDelete, "Delete..."));
    const std::vector<double> rotations = PartMenuRotations(f.symmetry, f.rotation);
    if (!rotations.empty()) {
        std::vector<PopupMenuEntry> sub;
        const double current = NormalisedDegrees(f.rotation);
        for (size_t i = 0; i < rotations.size(); ++i) {
            PopupMenuEntry e = MenuEntry(kCtxFirstRotation + static_cast<int>(i), RotationText(rotations[i]));
            // The angles are computed doubles, so the current one is found within a tolerance and
            // not by equality.
            e.checked = std::fabs(rotations[i] - current) < 0.0005;
            sub.push_back(e);
        }
        m.push_back(SubMenu("Rotate", std::move(sub)));
    }
    if (f.hasFootprint) {
        // "<New>" has an id of its own and stands ahead of the device rows, so a device's row
        // number equals its index in the list.
        std::vector<PopupMenuEntry> sub{MenuEntry(kCtxNewDevice, "<New>")};
        const size_t n = std::min<size_t>(f.devices.size(), kMaxMenuDevices);
        for (size_t i = 0; i < n; ++i) {
            PopupMenuEntry e = MenuEntry(kCtxFirstDevice + static_cast<int>(i), f.devices[i]);
            e.checked = static_cast<int>(i) == f.device;
            sub.push_back(e);
        }
        m.push_back(SubMenu("Device", std::move(sub)));
    }
    m.push_back(PopupMenuEntry::Separator());
    m.push_back(MenuEntry(kCtxOpenFootprintPage, "Open Footprint Page..."));
    m.push_back(MenuEntry(kCtxOpenLibraryPage, "Open Footprint/Shape Library..."));
    if (f.hasDevice && !f.stepThicknesses.empty()) {
        // The limit must not exceed 100, because each of the three groups has 100 ids and a longer
        // list would run into the next group.
        const size_t n = std::min<size_t>(f.stepThicknesses.size(), kMaxMenuStepThicknesses);
        // The order footprint, device, instance gives the group number in the id, and
        // RunPartStepThicknessChoice relies on it. Group 2 with row 3 gets base + 203, the fourth
        // thickness for this instance.
        const std::string names[3] = {f.footprintName, f.deviceName, f.refDes};
        const char* forms[3] = {"By Footprint (%s)", "By Device (%s)", "By Instance (%s)"};
        std::vector<PopupMenuEntry> kinds;
        for (int k = 0; k < 3; ++k) {
            std::vector<PopupMenuEntry> sub;
            for (size_t i = 0; i < n; ++i)
                sub.push_back(
                    MenuEntry(kCtxFirstStepThickness + 100 * k + static_cast<int>(i), f.stepThicknesses[i] + "..."));
            std::string label = forms[k];
            // The name is put in by replacing the first "%s" of the form, not by printf, so a
            // percent sign inside a name is taken literally.
            label.replace(label.find("%s"), 2, names[k]);
            kinds.push_back(SubMenu(label, std::move(sub)));
        }
        m.push_back(SubMenu("Define Step Area", std::move(kinds)));
    }
    m.push_back(MenuEntry(kCtxOpenSetPinsPage, "Open Set Pins Page..."));
    // Stepping to another instance makes sense only if there is one.
    if (f.otherInstances) {
        m.push_back(PopupMenuEntry::Separator());
        m.push_back(MenuEntry(kCtxNextInstance, "Next Instance"));
        m.push_back(MenuEntry(kCtxPreviousInstance, "Previous Instance"));
    }
    return m;
}

// Lists the built-in hot keys that have a menu text, then the running command's keys, then the
// entries of the view itself.
std::vector<PopupMenuEntry> BuildEmptySpaceMenu(const CHotKeys& keys, bool crossProbe)
{
    std::vector<PopupMenuEntry> m;
    const std::vector<CHotKeyMap>& entries = keys.Entries();
    // Entries past the built-in count are not listed; the second test guards against a list
    // shorter than that count.
    for (size_t i = 0; i < keys.BuiltInCount() && i < entries.size(); ++i) {
        const CHotKeyMap& e = entries[i];
        // An id of zero would look like a dismissed menu to the caller, so just positive ids are
        // listed.
        if (!e.enabled || e.commandId <= 0 || !e.menuText)
            continue;
        PopupMenuEntry entry = MenuEntry(e.commandId, *e.menuText);
        entry.checked = IsHotKeyChecked(e);
        m.push_back(entry);
    }
    for (PopupMenuEntry& e : CommandKeyMenuEntries(keys))
        m.push_back(std::move(e));
    if (crossProbe)
        m.push_back(MenuEntry(kCtxCrossProbeWindow, "Cross-Probe Window"));
    m.push_back(MenuEntry(kCtxClearDialogPositions, "Clear Saved Dialog Positions"));
    return m;
}

// Collects what BuildItemMenu needs before the menu opens. Facts that do not apply to the item's
// kind keep their defaults, and the point matters just for finding a break tab.
tagITEMMENUFACTS ReadItemMenuFacts(const CDbItem& item, const TPt<int>& point)
{
    tagITEMMENUFACTS f;
    const tagDESIGNENV& env = GetDesignEnv();
    CLayer* layer = item.GetLayer();
    f.kind = item.GetType();
    f.queryBarVisible = PropertiesBar().Shown();
    // An item that is not stored has no slot and so counts as outside the select group.
    if (layer && item.IsStored())
        if (const CItemSlot* slot = layer->GetSlot(item.GetStoreIndex()))
            f.inSelectGroup = (slot->state & SLOT_SELECTED) != 0;
    f.editItemCommand = ProfileGetInt("General", "ContextMenuHasEditItemCmd", 0) != 0;
    f.crossProbe = env.CrossProbe.Enabled != 0;
    f.hasNet = item.GetNet() != 0;
    f.dcode = item.GetDCodeValue();
    f.currentDcode = env.CurrentDcode;
    // Without a layer, an aperture list or a positive D-code there is no aperture to ask, and the
    // flash is not treated as custom.
    if (CApertureList* list = layer ? layer->GetApertureList() : nullptr)
        if (const CAperture* ap = f.dcode > 0 ? list->GetAperture(f.dcode) : nullptr)
            f.customAperture = ap->IsCustom();
    f.vcut = f.kind == ITEM_DRAW && item.HasFlag(IF_VSCORE);
    f.filledPolygon = f.kind == ITEM_POLY && item.IsRasterPoly();
    f.pasteLayer = layer && (layer->Type == LT_PASTE_TOP || layer->Type == LT_PASTE_BOT);
    // The parts are searched only for a real step area; their number picks the singular or plural
    // copy entry.
    if (CLayerTable* design = GetLayerTable(); design && IsStepArea(item, design->stepThicknesses)) {
        f.stepArea = true;
        std::vector<CPartBlock*> inside;
        FindPartsInStepArea(*design, item, inside);
        f.stepAreaParts = static_cast<int>(inside.size());
    }
    f.clear = item.IsClear();
    f.tool = item.GetTool();
    f.currentTool = env.CurrentTool;
    if (f.kind == ITEM_MILL_PATH) {
        const auto& path = static_cast<const CDbMillPath&>(item);
        // This start and end test is what allows the Double Path entry.
        f.closedPath = path.GetPathStartPoint() == path.GetPathEndPoint();
        f.compensation = path.GetCompensation() != 0;
        // A zero id means no tab at the point, and the list of styles then stays empty.
        if (const STRID tab = MillTabAtPoint(item, point)) {
            f.tabAtPoint = true;
            if (const CLayerTable* design = GetLayerTable())
                for (const auto& def : design->MillTabs()) {
                    // The size before the push is the index this definition is about to get: for
                    // the third one it is 2. A definition without a name is still pushed as empty
                    // text, so that the rows keep matching the design's MillTabs().
                    if (def->GetName() == tab)
                        f.tabStyle = static_cast<int>(f.tabStyles.size());
                    const char* name = StringPtr(def->GetName());
                    f.tabStyles.push_back(name ? name : "");
                }
        }
    }
    if (item.IsNC()) {
        // The cast to CDbNC is valid only behind the IsNC test.
        const auto& nc = static_cast<const CDbNC&>(item);
        f.messageBefore = nc.messageBefore != 0;
        f.messageAfter = nc.messageAfter != 0;
        f.stopBefore = nc.stopBefore != 0;
        f.stopAfter = nc.stopAfter != 0;
    }
    return f;
}

tagPARTMENUFACTS ReadPartMenuFacts(const CDbInstance& instance)
{
    tagPARTMENUFACTS f;
    // An instance whose block is not a part leaves the facts at their defaults.
    if (const CPartBlock* part = PartBlockOf(instance)) {
        f.refDes = part->GetRefDes();
        f.otherInstances = NeighbourInstance(instance, true) != nullptr;
        f.hasDevice = PartDevice(*part) != nullptr;
        f.footprintName = PartFootprintName(*part);
        f.deviceName = PartDeviceName(*part);
        // The names keep the order of the design's step thicknesses, because the row chosen in the
        // menu is passed on as the thickness index.
        if (const CLayerTable* design = GetLayerTable())
            for (const CST_Data& record : design->stepThicknesses)
                f.stepThicknesses.push_back(GetStepThicknessName(&record));
    }
    return f;
}

// Returns 1 with the item set, 0 when nothing is under the point, and -1 without a loaded design
// or when the scan fails. The caller opens no menu on -1 and the empty space menu on 0.
int PickContextMenuItem(const TPt<int>& point, CDbItem*& item)
{
    // Cleared first, so that the early returns never leave the caller with an old pointer.
    item = nullptr;
    CLayerTable* design = GetLayerTable();
    if (!design || !GetDesignEnv().DesignLoaded)
        return -1;
    CDbBrowse browse(design);
    browse.owner = design;
    browse.SetKinds({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE,
                     ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE, ITEM_INSTANCE, ITEM_LIST_END});
    // All layers are switched off and just the visible ones that match the filter are switched on
    // again, so hidden items cannot be picked.
    std::fill(browse.layers.begin(), browse.layers.end(), 0);
    IDesignLayers& host = DesignLayers();
    bool any = false;
    for (CLayer* l : host.GetLayers(design)) {
        const int n = host.GetLayerNumber(l);
        // The layer number is used as an index, so it is checked against the size of the browse
        // list first.
        if (n >= 0 && n < static_cast<int>(browse.layers.size()) && host.IsLayerVisible(l) &&
            host.LayerMatchesFilter(l, kContextPickLayerMask)) {
            browse.layers[static_cast<size_t>(n)] = 1;
            any = true;
        }
    }
    // With no layer to search the result is simply empty space, and the scan is skipped.
    if (!any)
        return 0;
    RefreshAllGrids(design);
    const int found = browse.PickScan(point, nullptr, false);
    if (found <= 0)
        return found < 0 ? -1 : 0;
    item = browse.GetPickedItem();
    return item ? 1 : 0;
}

std::vector<PopupMenuEntry> BuildHoleChartMenu()
{
    return {MenuEntry(kCtxMoveHoleChart, "Move Hole Chart"), MenuEntry(kCtxDeleteHoleChart, "Delete Hole Chart"),
            MenuEntry(kCtxModifyHoleChart, "Modify Hole Chart..."),
            MenuEntry(kCtxUpdateHoleCharts, "Update Hole Charts")};
}

namespace {

// A dismissed menu gives 0 and ends in the default branch.
void RunHoleChartChoice(int choice, CHoleChart& chart)
{
    switch (choice) {
    case kCtxMoveHoleChart: StartMoveHoleChart(&chart); break;
    case kCtxDeleteHoleChart: ConfirmDeleteHoleChart(chart); break;
    case kCtxModifyHoleChart: ModifyHoleChart(chart); break;
    case kCtxUpdateHoleCharts: UpdateHoleChart(chart); break;
    default: break;
    }
}

}  // namespace

void ShowViewContextMenu(CPoint clientPoint)
{
    const ViewWindowId window = CurrentViewWindow();
    PopupMenuRequest request;
    // The menu wants screen coordinates, while the pick below works from the same click in
    // database units.
    request.at = ViewHost().ClientToScreen(window, clientPoint);
    const TPt<int> point = PixelToWorld(clientPoint.x, clientPoint.y, true);
    // A hole chart under the cursor takes the point first.
    if (CLayerTable* design = GetLayerTable())
        if (CHoleChart* chart = FindHoleChartAt(*design, point, true)) {
            request.entries = BuildHoleChartMenu();
            const int choice = UiPort().PopupMenu(request);
            RunHoleChartChoice(choice, *chart);
            AutoRedraw();
            return;
        }
    CDbItem* item = nullptr;
    const int picked = PickContextMenuItem(point, item);
    if (picked < 0)
        return;
    if (picked == 0 || !item) {
        request.entries = BuildEmptySpaceMenu(ProgramHotKeys(), GetDesignEnv().CrossProbe.Enabled != 0);
        const int choice = UiPort().PopupMenu(request);
        // Choosing an entry has moved the mouse away from the click. The pointer is put back
        // before the command runs, so that commands working at the cursor act where the menu was
        // opened.
        if (window)
            ViewHost().WarpPointer(window, clientPoint);
        // The two entries that belong to the view are handled here; other ids come from hot keys
        // or the running command. Zero means that the menu was dismissed.
        if (choice == kCtxCrossProbeWindow)
            RunViewOperation(ViewOp::CrossProbeSend);
        else if (choice == kCtxClearDialogPositions)
            ClearDialogPositions();
        else if (choice != 0)
            RunContextMenuCommand(choice);
        return;
    }
    tagMENUTARGET target;
    // The place is noted before the menu opens; once it closes, the item is reached through target
    // and not through the old pointer.
    target.layer = item->GetLayerNumber();
    target.index = item->GetStoreIndex();
    target.point = point;
    if (item->GetType() == ITEM_INSTANCE && static_cast<CDbInstance*>(item)->IsPartInstance()) {
        const tagPARTMENUFACTS facts = ReadPartMenuFacts(*static_cast<CDbInstance*>(item));
        // Shown before the menu, so the user knows that the thickness lists in it are cut.
        WarnTooManyStepThicknesses(facts);
        request.entries = BuildPartMenu(facts);
        AppendCommandKeys(request.entries);
        const int choice = UiPort().PopupMenu(request);
        // The running command's keys were appended to the menu and get the choice first; only an
        // id it does not take goes to the part entries.
        if (choice != 0 && !RunCommandKey(choice))
            RunPartChoice(choice, target);
        return;
    }
    const tagITEMMENUFACTS facts = ReadItemMenuFacts(*item, point);
    // The feedback comes off before the highlight is drawn.
    EraseMenuFeedback();
    HighlightTarget(*item, true);
    if (facts.queryBarVisible)
        ShowInQueryBar(*item);
    request.entries = BuildItemMenu(facts);
    AppendCommandKeys(request.entries);
    const int choice = UiPort().PopupMenu(request);
    // The highlight is taken off before the choice runs, while the item still has the shape it was
    // highlighted with. If the item vanished during the menu, there is nothing to restore.
    if (CDbItem* still = TargetItem(target))
        HighlightTarget(*still, false);
    if (choice != 0 && !RunCommandKey(choice))
        RunItemChoice(choice, target);
    // Asks again instead of using the earlier fact, because the Properties entry may just have
    // opened the bar. It shows the item as the choice left it, or is cleared if the item is gone.
    if (PropertiesBar().Shown()) {
        if (CDbItem* still = TargetItem(target))
            ShowInQueryBar(*still);
        else
            ClearItemQuery();
    }
}

// Returns true when the id was carried out. After the running command has declined it, the first
// hot key entry with that id decides, and later ones are not looked at.
bool RunContextMenuCommand(int menuId)
{
    // A running command's own key goes to that command, not to the key's scheme binding.
    if (RunCommandKey(menuId))
        return true;
    for (const CHotKeyMap& e : ProgramHotKeys().Entries()) {
        if (e.commandId != menuId)
            continue;
        // Actions 1 to 92 run directly, without going through the key they are bound to.
        if (e.action >= 1 && e.action <= 92) {
            RunHotKeyAction(e.action);
            return true;
        }
        // Such an entry has neither an action to run nor a key to replay.
        if (e.key == 0)
            return false;
        // Other entries are replayed as a key press with their modifiers, so they take the same
        // path as the key itself.
        OnViewKey(false, kMsgKeyDown, e.key, e.modifiers);
        return true;
    }
    return false;
}

// Returns true only when the designator really changed; a cancelled prompt, an unchanged name and
// one already in use all give false and leave the part alone.
bool RenamePartInstance(CDbInstance& instance)
{
    CPartBlock* part = PartBlockOf(instance);
    CLayerTable* design = part ? part->GetOwner() : nullptr;
    if (!part)
        return false;
    const auto answer = PromptForString("Rename", "Reference Designator", part->GetRefDes(), kRefDesLength);
    if (!answer)
        return false;
    std::string name = *answer;
    // Only spaces and tabs count as blank.
    const auto notBlank = [](unsigned char c) { return c != ' ' && c != '\t'; };
    name.erase(name.begin(), std::find_if(name.begin(), name.end(), notBlank));
    // The reverse search stops at the last character that is not blank, and base() is the position
    // just after it. Together the two erases turn " R12" followed by a tab into "R12".
    name.erase(std::find_if(name.rbegin(), name.rend(), notBlank).base(), name.end());
    if (name.size() > kRefDesLength)
        name.resize(kRefDesLength);
    // Stops before the design is marked modified for nothing.
    if (name == part->GetRefDes())
        return false;
    // A part without an owner has no other parts to compare with, so the uniqueness check is
    // skipped. The part itself is excluded from the search.
    if (design)
        for (const CPartBlock* other : design->GetPartBlocks())
            if (other != part && other->GetRefDes() == name) {
                ShowMessage(MsgOk | MsgIconWarning, "Warning",
                            "Reference designator \"" + name +
                                "\" is already used, reference designators must be unique.");
                return false;
            }
    part->RefDes = name;
    GetDesignEnv().Modified = 1;
    return true;
}

// Steps through the live instances of the same block in the block's own order, wrapping at both
// ends. Returns null if there are fewer than two, which ReadPartMenuFacts uses to hide the Next
// and Previous entries.
CDbInstance* NeighbourInstance(const CDbInstance& instance, bool next)
{
    const CBlock* block = instance.GetInstanceBlock();
    if (!block)
        return nullptr;
    std::vector<CDbInstance*> live;
    for (CDbInstance* i : block->GetInstances()) {
        CLayer* layer = i ? i->GetLayer() : nullptr;
        const CItemSlot* slot = layer && i->IsStored() ? layer->GetSlot(i->GetStoreIndex()) : nullptr;
        // An instance counts only if its slot still holds that very item, which leaves out deleted
        // ones. The starting instance is taken without this test, so that its position in the list
        // can be found.
        if (i == &instance || (slot && slot->HasLiveItem() && slot->item == i))
            live.push_back(i);
    }
    if (live.size() < 2)
        return nullptr;
    const auto at = std::find(live.begin(), live.end(), &instance);
    if (at == live.end())
        return nullptr;
    const size_t k = static_cast<size_t>(at - live.begin());
    // The size is added before subtracting one because k is unsigned and would wrap at zero. With
    // three live instances, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going on from 2 gives
    // 0.
    return live[next ? (k + 1) % live.size() : (k + live.size() - 1) % live.size()];
}
