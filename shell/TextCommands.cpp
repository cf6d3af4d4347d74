#include "shell/TextCommands.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/DrilledTextDialog.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/AddText.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/TextDialogs.h"
#include "commands/edit/TextFile.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "nc/NcDialogs.h"
#include "nc/NcDrills.h"
#include "netshared/Redline.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kMacroKeywordText = 0xB013;  // TEXT
constexpr int kMacroKeywordAddTextLine = 0x100C;  // ADDTEXT
constexpr unsigned kEditTextLayerMask = 0x2FFFFC8;

struct tagADDTEXTSTATE {
    std::shared_ptr<CTextDlg> dialog;  // the modeless dialog's model while it is open
    std::shared_ptr<CDbPoly> preview;  // the text's box at the cursor
    bool previewShown = false;
    bool pushed = false;
    bool placing = false;
};

tagADDTEXTSTATE& AddTextState()
{
    static CSessionValue<tagADDTEXTSTATE> state(SessionTier::Shell, "shell.addText");
    return *state;
}

tagTEXT& TextSettings() { return GetDesignEnv().Text; }

void WarnTextCommand(const std::string& text)
{
    if (!text.empty())
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

// The box of the text file's lines from the origin, in database units (the measure's y grows
// downwards).
std::shared_ptr<CDbPoly> MeasurePreview()
{
    std::optional<std::vector<std::string>> lines = ReadTextFileLines(TextSettings().TempFilePath);
    if (!lines)
        return nullptr;
    const tagTEXTMEASURE box = MeasureTextLines(*lines, TextSettings(), false);
    auto outline = std::make_unique<CPolygon>();
    for (const TPt<int>& c : box.corners)
        outline->AddCrn(TPt<int>(c.x, -c.y));
    outline->SetFlagBits(POLY_POSITIVE, false);
    auto poly = std::make_shared<CDbPoly>();
    poly->SetDCode(GetDesignEnv().CurrentDcode);
    poly->SetRaster(false);
    poly->SetOutline(std::move(outline));
    return poly;
}

void XorTextPreview(CDrawPort& port, tagADDTEXTSTATE& s)
{
    DrawSingleItem(*s.preview, ActiveAddLayer(), -1, RopXorPen, &port);
}

void TextPreviewBand(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& s = *static_cast<tagADDTEXTSTATE*>(data);
    if (!s.preview)
        return;
    if (mode & kRubberErase) {
        if (s.previewShown && port)
            XorTextPreview(*port, s);
        s.previewShown = false;
        if (!(mode & kRubberToPixels))
            return;
    }
    if (mode & kRubberToPixels) {
        // Measured again whenever the band is set up anew: the text or its settings may have
        // changed since the last box (an unreadable file keeps the box there was).
        if (s.previewShown && port)
            XorTextPreview(*port, s);
        s.previewShown = false;
        if (std::shared_ptr<CDbPoly> box = MeasurePreview())
            s.preview = std::move(box);
        return;
    }
    if (!(mode & kRubberFollow))
        return;
    if (s.previewShown && port)
        XorTextPreview(*port, s);
    const TPt<int> at = PixelToWorld(x, y, true);
    const TPt<int> from = s.preview->GetLocation();
    s.preview->Offset(TPt<int>(at.x - from.x, at.y - from.y));
    s.previewShown = port != nullptr;
    if (port)
        XorTextPreview(*port, s);
}

void PlaceText(const TPt<int>& point)
{
    EraseAddFeedback();
    CLayer* layer = ActiveAddLayer();
    const tagDESIGNENV& env = GetDesignEnv();
    // Redline text goes on the layer's shadow layer with its redline D-code.
    if (layer && GetEnvironment().RedlineMode) {
        if (AddRedlineText(point.x, point.y, layer->GetRedlineLayer()))
            RunViewOperation(ViewOp::Redraw);
        SetLastEnteredPoint(point.x, point.y);
        return;
    }
    if (!layer || (!layer->IsNCLayer() && !CheckDrawDcode(env.CurrentDcode))) {
        SetLastEnteredPoint(point.x, point.y);
        return;
    }
    std::optional<std::vector<std::string>> lines = ReadTextFileLines(TextSettings().TempFilePath);
    if (lines && AddTextAt(*layer, point, *lines, TextSettings(), env.CurrentDcode, env.CurrentTool, true)) {
        for (const std::string& line : *lines)
            RecordMacroCommandTextAt(kMacroKeywordAddTextLine, line.c_str(), point.x, point.y);
        RunViewOperation(ViewOp::Redraw);
    }
    SetLastEnteredPoint(point.x, point.y);
}

// Edit Text's pick: the text item through the dialog's modify form, replaced with undo.
void EditPickedText(const TPt<int>& point)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDbItem* item = PickFilteredItem(*design, point);
    if (item && EditGivenText(*item))
        SetLastEnteredPoint(point.x, point.y);
}

}  // namespace

bool EditGivenText(CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    if (!layer || (item.GetType() != ITEM_TEXT && item.GetType() != ITEM_DRILLED_TEXT))
        return false;
    ShowSelectedCount(1);
    // The picked item in the pick colour while its dialog is open.
    DrawSingleItem(item, layer, 0, RopCopyPen, nullptr);
    IWindowDialogs* dialogs = WindowDialogs();
    std::unique_ptr<CDbItem> edited;
    if (item.GetType() == ITEM_TEXT) {
        edited = EditTextItem(static_cast<const CDbText&>(item), TextSettings(),
                              [dialogs](CTextDlg& dialog) { return dialogs && dialogs->ShowText(dialog); });
    } else {
        // A drilled text goes through the drilled-text dialog.
        const auto& drilled = static_cast<const CDbDrilledText&>(item);
        tagDRILLEDTEXTDLG values;
        values.caption = "Modify Drilled Text";
        values.text = drilled.GetText() ? drilled.GetText() : "";
        values.vertical = drilled.IsVertical();
        values.file = DrilledTextSettings().file;
        CNCDrilledTextDlg dialog(values);
        if (dialogs && dialogs->ShowDrilledText(dialog)) {
            dialog.OnOK();
            edited.reset(ModifyDrilledText(drilled, values));
        }
    }
    if (edited)
        layer->UpdateItem(&item, edited.get(), true, false, false);
    RunViewOperation(ViewOp::Redraw);
    return true;
}

int AddTextCommand()
{
    tagADDTEXTSTATE& s = AddTextState();
    IWindowDialogs* dialogs = WindowDialogs();
    if (s.dialog)
        CloseTextDialog();
    tagTEXT& settings = TextSettings();
    if (settings.TempFilePath.empty())
        settings.TempFilePath = TextTempFilePath();
    auto dialog = std::make_shared<CTextDlg>(settings, false, GetEnvironment().RedlineMode);
    dialog->Open();
    if (!dialogs || !dialogs->OpenTextDialog(*dialog))
        return 2;
    s.dialog = dialog;
    if (ApplyTextDialog())
        RecordMacroCommand(kMacroKeywordText);
    return 1;
}

bool ApplyTextDialog()
{
    tagADDTEXTSTATE& s = AddTextState();
    if (!s.dialog || !s.dialog->Apply())
        return false;
    return StartAddText(true);
}

void CloseTextDialog()
{
    tagADDTEXTSTATE& s = AddTextState();
    std::shared_ptr<CTextDlg> dialog = std::move(s.dialog);
    s.dialog.reset();
    if (!dialog)
        return;
    dialog->CloseAndSave();
    if (IWindowDialogs* dialogs = WindowDialogs())
        dialogs->CloseTextDialogWindow();
    if (s.placing && IsCommandActive() && CurrentViewInputHandler() == AddTextViewInput)
        EndActiveCommand();
    // A redline text whose dialog closes before it placed anything ends its step here.
    if (!s.placing && GetEnvironment().RedlineMode)
        if (CLayerTable* design = GetLayerTable())
            EndRedlineStep(*design);
}

bool StartAddText(bool preview)
{
    tagADDTEXTSTATE& s = AddTextState();
    if (preview && s.placing && IsCommandActive() && CurrentViewInputHandler() == AddTextViewInput) {
        DropActiveCommand();
        EndAddText(1);
    }
    const std::string refusal = AddTextRefusal(TextSettings());
    if (!refusal.empty()) {
        WarnTextCommand(refusal);
        SetCurrentCommand(-1);
        return false;
    }
    if (preview) {
        s.preview = MeasurePreview();
        s.previewShown = false;
        s.pushed = s.preview && PushRubberBand(TextPreviewBand, &s);
    }
    BeginAddCommand(EndAddText, AddTextViewInput, "Add Text", "enter insertion point...", kCmdAddTextItem);
    TextSettings().Pending = 1;
    s.placing = true;
    return true;
}

const CDbItem* AddTextPreview() { return AddTextState().preview.get(); }

int AddTextViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        PlaceText(AddEventPoint(event));
        return 0;
    }
    return ProgramDrawingInput(event);
}

void EndAddText(std::intptr_t argument)
{
    tagADDTEXTSTATE& s = AddTextState();
    EraseAddFeedback();
    if (s.pushed)
        PopRubberBand();
    s.pushed = false;
    s.preview.reset();
    s.previewShown = false;
    s.placing = false;
    RestoreDrawingWndProc();
    DisablePointEntry();
    if (argument != 1 && s.dialog)
        CloseTextDialog();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    TextSettings().Pending = 0;
    // A redline text ends its redline step with the command (not when Apply starts it again).
    if (argument != 1 && GetEnvironment().RedlineMode)
        if (CLayerTable* design = GetLayerTable())
            EndRedlineStep(*design);
}

void ShowRedlining()
{
    if (Options().redlining.Int("Show Redlining"))
        return;
    Options().redlining.SetInt("Show Redlining", 1);
    AutoRedraw();
}

int AddRedlineTextCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return 0;
    // An open text dialog belongs to the text of before.
    if (AddTextState().dialog)
        CloseTextDialog();
    ShowRedlining();
    GetEnvironment().RedlineMode = true;
    if (CLayer* layer = design->GetLayer(GetDesignEnv().ActiveLayer))
        InitShadowLayer(layer->GetRedlineLayer());
    SetCurrentCommand(-1);
    const int shown = AddTextCommand();
    // Add Text that does not go on to placing ends the redline step at once.
    if (shown != 1 && GetEnvironment().RedlineMode)
        EndRedlineStep(*design);
    return shown;
}

bool StartMacroRedlineText()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    if (AddTextState().dialog)
        CloseTextDialog();
    ShowRedlining();
    GetEnvironment().RedlineMode = true;
    if (CLayer* layer = design->GetLayer(GetDesignEnv().ActiveLayer))
        InitShadowLayer(layer->GetRedlineLayer());
    SetCurrentCommand(-1);
    const bool started = StartAddText(false);
    if (!started && GetEnvironment().RedlineMode)
        EndRedlineStep(*design);
    return started;
}

int StartEditText(std::intptr_t)
{
    ShowSelectFilter(CurrentSelectFilter(), "Edit Text", kSelectItem,
                     CSelectFilter::MakeKindArray({ITEM_TEXT, ITEM_DRILLED_TEXT}), kEditTextLayerMask, false, false);
    SetActiveCommand(EndEditText, 0, StartEditText, 1);
    SetDrawingWndProc(EditTextViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetPrompt("Edit Text", "select text...");
    SetCurrentCommand(kCmdEditText);
    return 1;
}

int EditTextViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        EditPickedText(AddEventPoint(event));
        return 0;
    }
    return ProgramDrawingInput(event);
}

void EndEditText(std::intptr_t argument)
{
    EraseCrossHair();
    ClosePickCommand(argument);
}

void RegisterTextCommands()
{
    RegisterCommandOperation(kCmdAddTextItem, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            AddTextCommand();
    });
    RegisterCommandOperation(kCmdAddRedlineText, [](int) { AddRedlineTextCommand(); });
    RegisterCommandOperation(kCmdEditText, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartEditText(0);
    });
}

bool AddRedlineTextBlock(int x, int y, CLayer& layer)
{
    if (!layer.HasStorage())
        layer.Init(false);
    if (!layer.HasStorage())
        return false;
    const std::optional<std::vector<std::string>> lines = ReadTextFileLines(TextSettings().TempFilePath);
    if (!lines || lines->empty())
        return false;
    const bool shadow = layer.IsRedline();
    int dcode = shadow && layer.GetOwner() ? GetRedlineDCode(*layer.GetOwner(), layer.number) : -1;
    if (dcode < 0)
        dcode = GetDesignEnv().CurrentDcode;
    const bool undo = !shadow && !layer.IsTemporary() && !layer.temporary;
    std::unique_ptr<CUndoFrameScope> frame;
    if (undo)
        frame = std::make_unique<CUndoFrameScope>("Add Text");
    // One text item whatever the layer (a block, never drilled text).
    CDbText item(dcode);
    MakeTextItem(item, TPt<int>(x, y), *lines, TextSettings(), dcode);
    if (!layer.AddItem(&item, SLOT_INDEXED, undo, false))
        return false;
    if (CDbItem* added = layer.GetLastItem())
        DrawSingleItem(*added, &layer, shadow ? GetRedlineColor(layer) : -1, RopCopyPen, nullptr);
    return true;
}

bool GetTextBlockExtent(TPt<int> outline[5], bool margin, long& width, long& height)
{
    for (int i = 0; i < 5; ++i)
        outline[i] = TPt<int>(0, 0);
    width = height = 0;
    const std::optional<std::vector<std::string>> lines = ReadTextFileLines(TextSettings().TempFilePath);
    if (!lines || lines->empty())
        return false;
    const tagTEXTMEASURE box = MeasureTextLines(*lines, TextSettings(), margin);
    width = box.width;
    height = box.height;
    const tagVIEWCOORDS view = CurrentViewCoords();
    for (int i = 0; i < 5; ++i)
        outline[i] = TPt<int>(DbToPixels(view, box.corners[i].x), DbToPixels(view, box.corners[i].y));
    return true;
}

namespace {

class CProgramRedlineTextBlocks final : public IRedlineTextBlocks {
public:
    bool AddTextBlock(int x, int y, CLayer& layer) override { return AddRedlineTextBlock(x, y, layer); }
    bool TextBlockExtent(int, TPt<int> outline[5], bool margin, long& width, long& height) override
    {
        return GetTextBlockExtent(outline, margin, width, height);
    }
    int DbToPixels(int length) override { return ::DbToPixels(CurrentViewCoords(), length); }
};

}  // namespace

IRedlineTextBlocks& ProgramRedlineTextBlocks()
{
    static CProgramRedlineTextBlocks blocks;
    return blocks;
}
