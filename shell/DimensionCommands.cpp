/*
 * Runs the interactive commands that add, delete and modify dimensions, and wires them into the
 * program. Each command installs a view input handler and an end callback; clicks then arrive at
 * the handler until the command is ended. Adding works on a template kept in the design
 * environment: picks fill its two item references, a rubber band previews the line, and
 * MakeDimensionNow turns a copy into a real dimension inside an undo frame. Progress between
 * clicks lives in one session value, shared by the handler, the dialog functions and the start and
 * end functions. Changes of font, highlight and preview must be undone in the matching end step.
 */
#include "shell/DimensionCommands.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "appsvc/ViewCoords.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/RubberSegments.h"
#include "commands/edit/DimensionDialogs.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/TextFile.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/CandidateChoice.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr const char* kDimTitle = "Add Dimension";
constexpr int kMacroKeywordAddDimension = 0xB004;  // ADDDIMENSION

// The preview of the dimension line and text box at the cursor, drawn in XOR.
struct tagDIMPREVIEW {
    // A copy of the template taken when the preview is pushed, so later template changes show only
    // after another push.
    CDimension dim;
    // Measured once per push; a width of 0 means there is no text box to draw.
    tagDIMTEXTBOX box;
    tagRUBBERSEGMENTS band;
};

// What the add command remembers between clicks. The rubber band holds the address of preview, so
// that member must stay in place while previewPushed is set.
struct tagDIMCOMMAND {
    tagDIMPREVIEW preview;
    bool previewPushed = false;
    int picked = 0;  // items picked: 0, 1 or 2
    // True until the line position of a first dimension has been clicked. After that, types other
    // than 0 need only one pick for each further dimension.
    bool firstDimension = true;
    TPt<int> secondPoint{0, 0};
    // Time and point of the second pick, against which the handler checks the next click before
    // taking it as the line position.
    std::uint64_t secondMs = 0;
    // The template's type at the last fresh start; a different type on Apply forces another fresh
    // start.
    int startType = 0;
    std::shared_ptr<CDimensionTextDlg> dialog;
    // Meaningful only while fontRemembered is set, since 0 is itself a value the font name can
    // have.
    STRID rememberedFont = 0;
    bool fontRemembered = false;
};

tagDIMCOMMAND& DimCommand()
{
    static CSessionValue<tagDIMCOMMAND> state(SessionTier::Shell, "shell.dimensions");
    return *state;
}

// Returns a reference into the design environment, so every write through it changes the settings
// that the dialog and the next dimension use.
CDimension& DimTemplate() { return GetDesignEnv().Dimension; }

// Null when no design is present or the active layer number is not valid; callers must check.
CLayer* DimensionActiveLayer()
{
    CLayerTable* design = GetLayerTable();
    const int n = GetDesignEnv().ActiveLayer;
    return design && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
}

bool AskDimension(const std::string& text) { return ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", text) == IdYes; }

// The layer number is shown from 1, so number 2 with the name TOP gives L3:"TOP". A name too long
// for the buffer is cut.
std::string DimLayerText(const CLayer& layer)
{
    char b[320];
    std::snprintf(b, sizeof b, "L%d:\"%s\"", layer.GetNumber() + 1, layer.GetName());
    return b;
}

void MakeDrawingLayer(CLayer& layer)
{
    layer.SetType(LT_DRAWING, false);
    layer.Visibility = 1;
    GetDesignEnv().Modified = 1;
    LayerBarChanged();
}

// "Stroke-Dimension" becomes the current font; the one before comes back with RestoreTextFont.
void UseDimensionFont()
{
    // There is one remembered slot, so calls must be paired with RestoreTextFont. A second call in
    // between would remember the dimension font and lose the user's own.
    tagDIMCOMMAND& c = DimCommand();
    tagTEXT& text = GetDesignEnv().Text;
    c.rememberedFont = text.FontName;
    c.fontRemembered = true;
    GetEnvironment().SelectStrokeFont(GetEnvironment().DimensionFontId());
    text.FontName = StringId(kStrokeDimension);
    text.FontType = 1;
}

void RestoreTextFont()
{
    tagDIMCOMMAND& c = DimCommand();
    // Makes repeated calls harmless, which matters because CloseDimensionDialog and
    // EndAddDimension can both get here for the same font.
    if (!c.fontRemembered)
        return;
    GetDesignEnv().Text.FontName = c.rememberedFont;
    // With a remembered id of 0 the name is put back but no stroke font is selected.
    if (c.rememberedFont)
        GetEnvironment().SelectStrokeFont(c.rememberedFont);
    c.fontRemembered = false;
}

// The template's text through the text file the dialog shows.
void WriteDimTemplateText()
{
    tagTEXT& text = GetDesignEnv().Text;
    // The path is made on first use and then kept, so the dialog and ReadDimTemplateText work on
    // the same file.
    if (text.TempFilePath.empty())
        text.TempFilePath = TextTempFilePath();
    std::string body = DimTemplate().HasText ? DimTemplate().Text : std::string();
    // The template separates lines with a single newline, while the file gets carriage return and
    // newline: "A\nB" grows from 3 to 4 characters.
    std::string edit;
    for (char ch : body)
        edit += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    WriteTextFile(text.TempFilePath, edit);
}

void ReadDimTemplateText()
{
    // The reverse of WriteDimTemplateText. Lines are joined with a newline between them and none
    // at the end, so "A" and "B" become "A\nB". Without a path or a readable file the text is
    // cleared and HasText becomes false, which discards what the template held before.
    CDimension& t = DimTemplate();
    const std::string& path = GetDesignEnv().Text.TempFilePath;
    const auto lines = path.empty() ? std::nullopt : ReadTextFileLines(path);
    t.HasText = lines.has_value();
    t.Text.clear();
    if (lines)
        for (std::size_t i = 0; i < lines->size(); ++i)
            t.Text += (i ? "\n" : "") + (*lines)[i];
}

bool PickDimensionItemAt(const TPt<int>& point, tagDIMITEMREF& ref)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CDbItem* item = PickFilteredItem(*design, point);
    // Graphics of existing dimensions are refused, so a dimension is not attached to the drawing
    // of another one.
    if (!item || item->IsDimensionGraphic())
        return false;
    // The template is passed along because the reference points are worked out for its current
    // settings; the result is false when the item offers none.
    return GetItemRefPoints(*item, point, DimTemplate(), ref);
}

// The reference is resolved anew on each call, so an item deleted since it was picked is simply
// not drawn.
void DimHighlight(const tagDIMITEMREF& ref, bool on)
{
    if (CLayerTable* design = GetLayerTable())
        if (CDbItem* item = DimensionItem(*design, ref))
            item->Draw(on ? 0 : -1, 0, nullptr);
}

// The template made into a dimension on the active layer, one undo step; the template keeps its
// own arrows-inside flag and text location.
void MakeDimensionNow()
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = DimensionActiveLayer();
    if (!design || !layer)
        return;
    CDimension& t = DimTemplate();
    const std::uint32_t inside = t.ArrowsInside, location = t.TextLocation;
    ReadDimTemplateText();
    // Text and text settings are refreshed at the last moment, so edits made while the user was
    // picking go into this dimension.
    t.TextSettings = GetDesignEnv().Text;
    // Layer id 0, slot -1 and DCode -1 say that no graphic belongs to it yet. This has to precede
    // the copy, or the copy would claim the graphic of another dimension.
    t.GraphicLayerId = 0;
    t.GraphicSlot = -1;
    t.DCode = -1;
    CDimension made = t;
    {
        CUndoFrameScope frame("Add Dimension");
        // Only a dimension whose graphic could be generated enters the list. Both steps share the
        // frame, so one undo removes both.
        if (GenerateDimension(*design, made, *layer))
            AddDimensionToList(*design, made);
    }
    t.ArrowsInside = inside;
    t.TextLocation = location;
    AutoRedraw();
}

void FreshDimensionStart()
{
    tagDIMCOMMAND& c = DimCommand();
    CDimension& t = DimTemplate();
    ShowSelectedCount(0);
    // Clears both references but carries over the arrow settings, which belong to the template and
    // not to the picked items.
    t.First = tagDIMITEMREF{0, -1, t.First.Arrow};
    t.Second = tagDIMITEMREF{0, -1, t.Second.Arrow};
    t.DCode = -1;
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    // The end callback is registered with 0, which closes the dialog and restores the font, and
    // the start callback with 1, which tries to keep the picks.
    SetActiveCommand(EndAddDimension, 0, StartAddDimension, 1);
    SetDrawingWndProc(AddDimensionHandler);
    c.firstDimension = true;
    c.startType = static_cast<int>(t.Type);
    if (t.Type == 1) {
        const int base = FindOrdinateBase();
        // Ordinate dimensions on a layer share one base. If one exists and no new base was asked
        // for, its First is reused and the command begins at picked 1, so the first click already
        // gives the second item. Otherwise the first click chooses the base.
        if (t.SetOrdinateBase || base < 0) {
            c.picked = 0;
            SetPrompt(kDimTitle, "select ordinate base item...");
        } else {
            c.picked = 1;
            t.First = DesignDimensions(*GetLayerTable())[static_cast<std::size_t>(base)].dim.First;
            SetPrompt(kDimTitle, "select next item...");
        }
        return;
    }
    c.picked = 0;
    SetPrompt(kDimTitle, "select first item...");
}

// The segments of the preview for a design point: the dimension polyline and the text box moved
// to the text position.
std::vector<CPoint> DimPreviewSegments(tagDIMPREVIEW& p, const tagVIEWCOORDS& view, const TPt<int>& at)
{
    // Points come in pairs, two for each segment. A polyline of 4 points gives 3 segments, hence 6
    // points, and a text box adds 4 segments with 8 more.
    std::vector<CPoint> out;
    auto screen = [&view](const TPt<int>& q) {
        int sx = 0, sy = 0;
        DbToScreen(view, q.x, q.y, sx, sy, true, false);
        return CPoint(sx, sy);
    };
    const std::vector<TPt<int>> line = DimensionPolyline(p.dim, at);
    for (std::size_t i = 1; i < line.size(); ++i) {
        out.push_back(screen(line[i - 1]));
        out.push_back(screen(line[i]));
    }
    if (p.box.width > 0) {
        const TPt<int> move = DimensionTextOffset(p.dim, p.box, TPt<int>(p.dim.LineX, p.dim.LineY));
        // Reads c[0] to c[4], so the fifth corner has to repeat the first for the box to close.
        for (int i = 0; i < 4; ++i) {
            out.push_back(screen(TPt<int>(p.box.c[i].x + move.x, p.box.c[i].y + move.y)));
            out.push_back(screen(TPt<int>(p.box.c[i + 1].x + move.x, p.box.c[i + 1].y + move.y)));
        }
    }
    return out;
}

void DimensionRubberBand(CDrawPort* port, int x, int y, int mode, void* data)
{
    // The data pointer is the preview given to PushRubberBand; the segments last drawn are kept in
    // its band.
    auto& p = *static_cast<tagDIMPREVIEW*>(data);
    DrawRubberSegments(port, x, y, mode, p.band,
                       [&p](const tagVIEWCOORDS& view, const TPt<int>& at) { return DimPreviewSegments(p, view, at); });
}

void DropDimensionPreview()
{
    tagDIMCOMMAND& c = DimCommand();
    if (!c.previewPushed)
        return;
    // Erase before popping: once the band is off the stack, nothing would draw it a second time to
    // cancel the XOR image.
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    c.previewPushed = false;
}

void PushDimensionPreview()
{
    tagDIMCOMMAND& c = DimCommand();
    // The old band must go first, because the next line overwrites the segments needed to erase
    // it.
    DropDimensionPreview();
    c.preview = tagDIMPREVIEW();
    c.preview.dim = DimTemplate();
    c.preview.dim.TextSettings = GetDesignEnv().Text;
    c.preview.box = MeasureDimensionText(c.preview.dim);
    // Records whether the push succeeded, so DropDimensionPreview never pops a band that was not
    // pushed.
    c.previewPushed = PushRubberBand(DimensionRubberBand, &c.preview);
    if (c.previewPushed)
        ReanchorRubberBand(DimensionRubberBand, &c.preview, CurrentViewCoords());
}

const char* NextDimensionPrompt()
{
    const std::uint32_t type = DimTemplate().Type;
    return type == 1 || type == 2 ? "select next item..." : "select first item...";
}

}  // namespace

// ---- the active layer -----------------------------------------------------------------------------

bool EnsureDrawingLayer()
{
    // Works through four cases in order: the active layer is already a drawing layer, it is empty
    // and undefined and can be converted, another drawing layer exists, or a free layer can be
    // converted. Only the first passes without a question. A No ends the search with false; the
    // later cases are not offered.
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CLayer* active = DimensionActiveLayer();
    if (active && active->Type == LT_DRAWING)
        return true;
    if (active && active->IsEmpty(true) && active->Type == LT_UNDEFINED) {
        if (!AskDimension("The active layer is not a \"Drawing\" layer.\nConvert " + DimLayerText(*active) +
                 " to a drawing layer?"))
            return false;
        MakeDrawingLayer(*active);
        return true;
    }
    // The lowest-numbered drawing layer is the one offered. Invalid positions give null and are
    // skipped.
    for (int n = 0; n < design->GetCount(); ++n)
        if (CLayer* l = design->GetLayer(n); l && l->Type == LT_DRAWING) {
            if (!AskDimension("The active layer is not a \"Drawing\" layer.\nSwitch to \"Drawing\" layer " + DimLayerText(*l)))
                return false;
            GetEnvironment().SetActiveLayer(n, true);
            l->Visibility = 1;
            GetDesignEnv().Modified = 1;
            LayerBarChanged();
            return true;
        }
    CLayer* free = design->GetFreeLayer(true);
    if (!free) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "No \"Drawing\" layer exists and a free layer is not available to convert to a \"Drawing\" layer.");
        return false;
    }
    if (!AskDimension("No \"Drawing\" layers exist.\nMake layer " + DimLayerText(*free) + " a \"Drawing\" layer?"))
        return false;
    MakeDrawingLayer(*free);
    // Converting a layer does not make it active, so this step is needed before anything is drawn;
    // the generated graphic goes on the active layer.
    GetEnvironment().SetActiveLayer(free->GetNumber(), true);
    return true;
}

// ---- ordinate base --------------------------------------------------------------------------------

int FindOrdinateBase()
{
    // Returns the list index of the first ordinate dimension on the active drawing layer, or -1.
    // Any of them would do, since UpdateOrdinateBases keeps their First on the same item. The
    // index holds only until the list changes.
    CLayerTable* design = GetLayerTable();
    CLayer* active = DimensionActiveLayer();
    if (!design || !active || active->Type != LT_DRAWING)
        return -1;
    const DimensionList& list = DesignDimensions(*design);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].dim.Type == 1 && list[i].dim.GraphicLayerId == active->ID)
            return static_cast<int>(i);
    return -1;
}

// Gives every ordinate dimension on the active layer the new base and returns how many changed.
// The caller opens the undo frame.
int UpdateOrdinateBases(const tagDIMITEMREF& base)
{
    CLayerTable* design = GetLayerTable();
    CLayer* active = DimensionActiveLayer();
    if (!design || !active || active->Type != LT_DRAWING)
        return 0;
    DimensionList& list = DesignDimensions(*design);
    bool recorded = false;
    int changed = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        CDimension& d = list[i].dim;
        if (d.Type != 1 || d.GraphicLayerId != active->ID)
            continue;
        // Same layer, slot and chosen point means the dimension already has this base, so it is
        // neither regenerated nor counted.
        if (d.First.LayerId == base.LayerId && d.First.Slot == base.Slot && d.First.ChosenA == base.ChosenA)
            continue;
        // The list is recorded for undo once, before the first change, and not at all if nothing
        // changes. With 3 dimensions of which 1 already has the base, there is one record and the
        // result is 2.
        if (!recorded) {
            RecordDimensionsUndo(*design);
            recorded = true;
        }
        // The arrow setting belongs to the single dimension and has to survive the exchange of the
        // reference.
        const std::uint32_t arrow = d.First.Arrow;
        d.First = base;
        d.First.Arrow = arrow;
        // Marks the item as one that a dimension hangs on.
        if (CDbItem* item = DimensionItem(*design, base))
            item->SetFlag(IF_DIMENSION_ANCHOR);
        if (!RegenerateDimension(*design, i))
            LogAssume("Dimension.cpp", __LINE__);
        // A failed regeneration is logged but still counted, because the reference has been
        // replaced by then.
        ++changed;
    }
    return changed;
}

// ---- Add Dimension --------------------------------------------------------------------------------

CDimensionTextDlg* DimensionDialog() { return DimCommand().dialog.get(); }

int AddDimensionCommand()
{
    if (!EnsureDrawingLayer())
        return 0;
    tagDIMCOMMAND& c = DimCommand();
    // Closing an earlier dialog also puts its font back. Done after UseDimensionFont, it would
    // undo the font of the new run.
    if (c.dialog)
        CloseDimensionDialog();
    // The dialog shows the text file, so the file has to be written before the dialog opens.
    WriteDimTemplateText();
    UseDimensionFont();
    // A macro works from the stored template settings and gets no dialog.
    const bool macro = GetDesignEnv().MacroRunning != 0;
    if (!macro) {
        auto dialog = std::make_shared<CDimensionTextDlg>(GetDesignEnv().Text, DimTemplate(), false);
        dialog->Open();
        dialog->OpenDimension(FindOrdinateBase() >= 0);
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->OpenDimensionDialog(*dialog)) {
            RestoreTextFont();
            return 0;
        }
        c.dialog = dialog;
    }
    if (GetEnvironment().GetStrokeFontNames().empty()) {
        RestoreTextFont();
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "stroke font not loaded...");
        SetCurrentCommand(-1);
        return 0;
    }
    SetCurrentCommand(kCmdAddDimension);
    // ApplyDimensionDialog starts the command itself when it succeeds. The explicit start is for a
    // macro and for a dialog that did not apply, so the command is started once in each case.
    if (macro || !c.dialog) {
        StartAddDimension(0);
    } else if (!ApplyDimensionDialog()) {
        StartAddDimension(0);
    }
    RecordMacroCommand(kMacroKeywordAddDimension);
    return 1;
}

bool ApplyDimensionDialog()
{
    tagDIMCOMMAND& c = DimCommand();
    if (!c.dialog || !c.dialog->Apply())
        return false;
    // Passes 1 if this command already owns the view input, so existing picks can be kept, and 0
    // if it has to be started from the beginning.
    StartAddDimension(IsCommandActive() && CurrentViewInputHandler() == AddDimensionHandler ? 1 : 0);
    return true;
}

void CloseDimensionDialog()
{
    tagDIMCOMMAND& c = DimCommand();
    // The dialog is taken out of the shared state before anything is closed. Ending the command
    // below can run EndAddDimension, which then finds no dialog and does not close it a second
    // time.
    std::shared_ptr<CDimensionTextDlg> dialog = std::move(c.dialog);
    c.dialog.reset();
    if (!dialog)
        return;
    dialog->CloseAndSave();
    if (IWindowDialogs* dialogs = WindowDialogs())
        dialogs->CloseDimensionDialogWindow();
    if (IsCommandActive() && CurrentViewInputHandler() == AddDimensionHandler)
        EndActiveCommand();
    // Needed for the case that the command was not active; after EndAddDimension it does nothing.
    RestoreTextFont();
}

// With 0 it starts from the first pick. Otherwise it takes over changed settings and keeps the
// picks made so far, unless the checks below demand a fresh start.
int StartAddDimension(std::intptr_t apply)
{
    tagDIMCOMMAND& c = DimCommand();
    CDimension& t = DimTemplate();
    t.TextSettings = GetDesignEnv().Text;
    ReadDimTemplateText();
    if (!apply) {
        FreshDimensionStart();
        return 1;
    }
    // Picks are dropped when the type changed, or for ordinates when a new base is wanted or none
    // has been chosen. EndAddDimension gets 1 here, so the dialog and the font survive the
    // restart.
    if (static_cast<int>(t.Type) != c.startType || (t.Type == 1 && (t.SetOrdinateBase || c.picked == 0))) {
        EndAddDimension(1);
        FreshDimensionStart();
        return 1;
    }
    if (t.Type == 1) {
        // A count of 0 was sent to the fresh start above, so this leaves either 1 or 2. The base
        // is read again below because it may have moved since the picks were made.
        c.picked = c.picked == 2 ? 2 : 1;
        const int base = FindOrdinateBase();
        if (base >= 0)
            t.First = DesignDimensions(*GetLayerTable())[static_cast<std::size_t>(base)].dim.First;
    }
    if (c.picked >= 1)
        DimHighlight(t.First, true);
    if (c.picked == 2) {
        DimHighlight(t.Second, true);
        // The preview holds a copy of the template, so it has to be pushed again to show the new
        // settings.
        PushDimensionPreview();
    }
    return 1;
}

// A state machine on picked: 0 waits for the first item, 1 for the second and 2 for the line
// position. Mouse clicks and typed points are treated alike; other messages go to the general
// drawing input, and a cancel message ends the command.
int AddDimensionHandler(const tagVIEWEVENT& event)
{
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message != kMsgTypedPoint && event.message != kMsgLButtonDown)
        return ProgramDrawingInput(event);
    tagDIMCOMMAND& c = DimCommand();
    CDimension& t = DimTemplate();
    const TPt<int> point = AddEventPoint(event);
    // Ordinate, Continued and Baseline after their first dimension: one pick makes the next.
    if (!c.firstDimension && t.Type != 0) {
        tagDIMITEMREF ref;
        // A miss leaves the template as it was, and the user can simply pick again.
        if (!PickDimensionItemAt(point, ref))
            return 0;
        // A continued dimension starts where the last one ended: after A to B, a pick on C gives B
        // to C. The arrow settings stay with their ends and do not move with the items.
        if (t.Type == 2) {
            const std::uint32_t arrow = t.First.Arrow;
            t.First = t.Second;
            t.First.Arrow = arrow;
        }
        const std::uint32_t arrow = t.Second.Arrow;
        t.Second = ref;
        t.Second.Arrow = arrow;
        if (t.Type == 3) {
            // A baseline dimension keeps First and moves the line further out, away from the
            // picked item. With an offset of 100 and an item at X 300, a line at 500 moves to 600
            // and one at 200 moves to 100. The template keeps the new position, so the next line
            // is stacked on this one.
            if (t.Orientation == 1)
                t.LineX += t.LineX >= ref.X() ? t.BaselineOffset : -t.BaselineOffset;
            else
                t.LineY += t.LineY >= ref.Y() ? t.BaselineOffset : -t.BaselineOffset;
        }
        MakeDimensionNow();
        // Nothing is highlighted in this mode; 0 keeps EndAddDimension from switching off
        // highlights that were never drawn.
        c.picked = 0;
        return 0;
    }
    if (c.picked == 2) {
        // The line position: not at the second pick's point, nor within the click delay.
        if (!IsNextPointTaken(c.secondMs, TickCount(), c.secondPoint, point))
            return 0;
        // Highlights, cross hair and preview are cleared before the dimension is made, so no
        // temporary drawing is left when the view is redrawn.
        DimHighlight(t.First, false);
        DimHighlight(t.Second, false);
        GetEnvironment().ShowPickBox(true);
        SetPrompt(kDimTitle, NextDimensionPrompt());
        EraseCrossHair();
        DropDimensionPreview();
        DimensionPolyline(t, point);
        t.LineX = point.x;
        t.LineY = point.y;
        DimensionPolyline(t, point);
        MakeDimensionNow();
        t.DCode = -1;
        // From here types 1 to 3 take the single-pick branch, while type 0 begins again with two
        // picks.
        c.firstDimension = false;
        c.picked = 0;
        return 0;
    }
    tagDIMITEMREF ref;
    if (!PickDimensionItemAt(point, ref))
        return 0;
    if (c.picked == 1) {
        const std::uint32_t arrow = t.Second.Arrow;
        t.Second = ref;
        t.Second.Arrow = arrow;
        // Point and time must be those of this click, or the line position check above would
        // compare against an earlier dimension's pick.
        c.secondPoint = point;
        c.secondMs = TickCount();
        c.picked = 2;
        GetEnvironment().ShowPickBox(false);
        SetPrompt(kDimTitle, "select point on dimension line...");
        PushDimensionPreview();
    } else {
        const std::uint32_t arrow = t.First.Arrow;
        t.First = ref;
        t.First.Arrow = arrow;
        c.picked = 1;
        SetPrompt(kDimTitle, NextDimensionPrompt());
        if (t.Type == 1) {
            // The request for a new base has now been met. It is cleared in the dialog and the
            // template, because StartAddDimension treats a set flag as a new request and drops the
            // picks.
            if (c.dialog)
                c.dialog->SetOrdinateBase = false;
            t.SetOrdinateBase = 0;
            CUndoFrameScope frame("Update Ordinate Base");
            // Existing ordinates on the layer follow the new base, so the layer never mixes two of
            // them.
            const int changed = UpdateOrdinateBases(t.First);
            if (changed > 0) {
                char b[96];
                std::snprintf(b, sizeof b, "Updated the base point of %d existing ordinate dimensions", changed);
                AddLogLine(b, LOG_INFORMATION);
            }
        }
        GetEnvironment().ShowPickBox(true);
    }
    DimHighlight(ref, true);
    return 0;
}

// Undoes what the start and the picks set up. A non-zero argument means the command goes on at
// once, so the dialog and the dimension font are kept.
void EndAddDimension(std::intptr_t restart)
{
    tagDIMCOMMAND& c = DimCommand();
    CDimension& t = DimTemplate();
    // Relies on picked and the template references still being unchanged; resetting either earlier
    // would leave items highlighted.
    if (c.picked >= 1)
        DimHighlight(t.First, false);
    if (c.picked == 2)
        DimHighlight(t.Second, false);
    EraseCrossHair();
    DropDimensionPreview();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (!restart) {
        if (c.dialog) {
            // Moved out of the state first, so a call back into the closing functions finds no
            // dialog there.
            std::shared_ptr<CDimensionTextDlg> dialog = std::move(c.dialog);
            c.dialog.reset();
            dialog->CloseAndSave();
            if (IWindowDialogs* dialogs = WindowDialogs())
                dialogs->CloseDimensionDialogWindow();
        }
        RestoreTextFont();
    }
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

// ---- Delete and Modify ------------------------------------------------------------------------------

int FindDimensionAtPoint(const TPt<int>& point)
{
    // Returns the list index of the dimension whose graphic extents contain the point, edges
    // included: a box from 0 to 100 is hit at exactly 100. Dimensions without a graphic or with
    // empty extents are passed over. -1 means no hit or no choice.
    CLayerTable* design = GetLayerTable();
    if (!design)
        return -1;
    const DimensionList& list = DesignDimensions(*design);
    std::vector<int> found;
    CDbSelectedList candidates;
    for (std::size_t i = 0; i < list.size(); ++i) {
        CDbItem* graphic = DimensionGraphic(*design, list[i].dim);
        if (!graphic)
            continue;
        const TRct<int> e = DimensionGraphicExtents(*design, list[i].dim);
        if (e.IsEmpty() || point.x < e.x1 || point.x > e.x2 || point.y < e.y1 || point.y > e.y2)
            continue;
        // found and candidates grow together, so the position chosen among the candidates is also
        // the position in found.
        found.push_back(static_cast<int>(i));
        candidates.push_back(CDbSelectedItem{0, graphic->GetStoreSlot()});
    }
    if (found.size() <= 1)
        return found.empty() ? -1 : found.front();
    // Several graphics under the point: the user chooses one (Cancel: none).
    const int chosen = CandidateChoice().ChooseCandidate(candidates);
    return chosen >= 0 && chosen < static_cast<int>(found.size()) ? found[static_cast<std::size_t>(chosen)] : -1;
}

namespace {

// Common start of the delete and modify commands. EndDimensionPick reverses the input handler,
// point entry, pick box and prompt set here, so a new step needs its counterpart there.
void BeginDimensionPick(ViewInputHandler handler, const char* title, CommandRestartCallback restart)
{
    SetActiveCommand(EndDimensionPick, 0, restart, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    ShowSelectedCount(0);
    SetPrompt(title, "select item...");
}

}  // namespace

// Also serves as its own restart callback, hence the unused argument.
int DeleteDimensionCommand(std::intptr_t)
{
    SetCurrentCommand(kCmdDeleteDimension);
    BeginDimensionPick(DeleteDimensionHandler, "Delete Dimension", DeleteDimensionCommand);
    return 1;
}

int ModifyDimensionCommand(std::intptr_t)
{
    SetCurrentCommand(kCmdModifyDimension);
    BeginDimensionPick(ModifyDimensionHandler, "Modify Dimension", ModifyDimensionCommand);
    return 1;
}

int DeleteDimensionHandler(const tagVIEWEVENT& event)
{
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message != kMsgTypedPoint && event.message != kMsgLButtonDown)
        return ProgramDrawingInput(event);
    CLayerTable* design = GetLayerTable();
    // A click that hits nothing is ignored, and after a deletion the command stays active for the
    // next one.
    const int index = FindDimensionAtPoint(AddEventPoint(event));
    if (!design || index < 0)
        return 0;
    {
        CUndoFrameScope frame("Delete Dimension");
        // A copy, because RemoveDimension takes the entry out of the list and the graphic and its
        // DCode still have to be found afterwards.
        const CDimension gone = DesignDimensions(*design)[static_cast<std::size_t>(index)].dim;
        RemoveDimension(*design, static_cast<std::size_t>(index));
        if (CDbItem* graphic = DimensionGraphic(*design, gone))
            if (CLayer* layer = design->FindLayerById(gone.GraphicLayerId))
                layer->DeleteItem(graphic, false, true, true);
        // A negative DCode means the dimension has none of its own. List entry, graphic and DCode
        // go in one frame, so a single undo covers all three.
        if (CApertureList* list = design->GetApertureList(); list && gone.DCode >= 0)
            list->DeleteDCode(gone.DCode, true);
    }
    AutoRedraw();
    return 0;
}

int ModifyDimensionHandler(const tagVIEWEVENT& event)
{
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message != kMsgTypedPoint && event.message != kMsgLButtonDown)
        return ProgramDrawingInput(event);
    CLayerTable* design = GetLayerTable();
    const int index = FindDimensionAtPoint(AddEventPoint(event));
    if (!design || index < 0)
        return 0;
    CDimension& t = DimTemplate();
    // The template is borrowed for the edit below. Both copies are put back at the end whether or
    // not the form was confirmed, so the settings for new dimensions stay untouched.
    const CDimension saved = t;
    const tagTEXT savedText = GetDesignEnv().Text;
    const CDimension current = DesignDimensions(*design)[static_cast<std::size_t>(index)].dim;
    bool ok = true;
    if (!GetDesignEnv().MacroRunning) {
        // The dimension's own settings in the modify form.
        t = current;
        GetDesignEnv().Text = current.TextSettings;
        // Writes from the template, so it has to follow the assignment above; otherwise the form
        // would show the text meant for new dimensions.
        WriteDimTemplateText();
        UseDimensionFont();
        CDimensionTextDlg dialog(GetDesignEnv().Text, t, true);
        dialog.Open();
        dialog.OpenDimension(false);
        IWindowDialogs* dialogs = WindowDialogs();
        // Without a dialog service this counts as a cancel, and the dimension stays as it is.
        ok = dialogs && dialogs->ShowDimensionText(dialog);
        if (ok)
            ReadDimTemplateText();
        RestoreTextFont();
    } else {
        // A macro gives the stored settings: the template's look with the dimension's items.
        const CDimension look = saved;
        // Takes over everything from the dimension first, then replaces only the settings listed
        // here, so its items and line position are kept.
        t = current;
        t.Type = look.Type;
        t.Orientation = look.Orientation;
        t.TextLocation = look.TextLocation;
        t.BaselineOffset = look.BaselineOffset;
        t.HasText = look.HasText;
        t.Text = look.Text;
        t.TextSettings = savedText;
    }
    if (ok) {
        CUndoFrameScope frame("Modify Dimension");
        // Has to come before the entry is overwritten, so that undo gets the old values.
        RecordDimensionsUndo(*design);
        CDimension& d = DesignDimensions(*design)[static_cast<std::size_t>(index)].dim;
        CDimension changed = t;
        // The references and the link to the graphic are always taken from the stored entry.
        // Whatever the form did to the template, the dimension keeps its items, and regeneration
        // finds the graphic it has to replace.
        changed.First = d.First;
        changed.Second = d.Second;
        changed.GraphicLayerId = d.GraphicLayerId;
        changed.GraphicSlot = d.GraphicSlot;
        changed.DCode = d.DCode;
        if (GetDesignEnv().MacroRunning == 0)
            changed.TextSettings = GetDesignEnv().Text;
        d = changed;
        // Checks both that regeneration succeeded and that a graphic can be found afterwards. A
        // failure is only logged; the changed settings remain in the list.
        if (!RegenerateDimension(*design, static_cast<std::size_t>(index)) ||
            !DimensionGraphic(*design, DesignDimensions(*design)[static_cast<std::size_t>(index)].dim))
            LogAssume("Dimension.cpp", __LINE__);
    }
    t = saved;
    GetDesignEnv().Text = savedText;
    AutoRedraw();
    return 0;
}

// Ends both pick commands. They keep no picks or preview between clicks, so only the view state
// has to be reset.
void EndDimensionPick(std::intptr_t)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

// ---- wiring ---------------------------------------------------------------------------------------

void InstallDimensionPorts()
{
    // Static because its address is handed to two registrations that go on using it after this
    // function returns.
    static CDimensionModel model;
    SetDimensions(&model);
    AddLayerTableListener(&model);
    RegisterDimensionUndoKinds();
    // The add, delete and modify operations do nothing unless a design is open, so the functions
    // behind them can count on a layer table at the start.
    RegisterCommandOperation(kCmdAddDimension, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            AddDimensionCommand();
    });
    RegisterCommandOperation(kCmdDeleteDimension, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            DeleteDimensionCommand(0);
    });
    RegisterCommandOperation(kCmdModifyDimension, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            ModifyDimensionCommand(0);
    });
    // This dialog also opens without a design. Only a confirmed dialog regenerates dimensions, and
    // only if there is a layer table then.
    RegisterCommandOperation(kCmdDimensionProperties, [](int) {
        CDimPropDialog dialog;
        IWindowDialogs* dialogs = WindowDialogs();
        if (dialogs && dialogs->ShowDimensionProperties(dialog) && dialog.Ok())
            if (CLayerTable* design = GetLayerTable())
                UpdateAllDimensions(*design);
    });
}
