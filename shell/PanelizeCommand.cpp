/*
 * Panelizes the design's images from the dialog, for the film box, a given or picked window, or a
 * series of virtual panels. RunToolsPanelize stores the chosen panel number in the design
 * environment, and Panelize branches on it: 0 is the ordinary panel, anything else runs the
 * virtual ones. Successful window and virtual runs go on to the parameter report. The setup menu
 * edits virtual panels through a shared layer set staging area, which its helpers clear on the way
 * out. Preview and flattening stand apart from that path.
 */
#include "shell/PanelizeCommand.h"

#include <algorithm>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/Undo.h"
#include "layers/LayerSetStaging.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "panel/PanelGrid.h"
#include "panel/PanelReport.h"
#include "panel/PanelizeDialog.h"
#include "panel/PanelizeRun.h"
#include "panel/VirtualPanels.h"
#include "platform/UiPort.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/LayerSetSetup.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kMacroKeywordPanelize = 0xB035;
// Database units in one inch; an offset of 5080000 units reaches a macro as 2.0.
constexpr double kDbPerInch = 2540000.0;

// Shared by the direct end of Panelize and the window callback, so the command is released
// whichever way the run finishes.
void PanelizeCommandEnds()
{
    ClearPrompt();
    SetCurrentCommand(-1);
}

// The macro recorder's line of a run: a virtual panel's layers first, then the window's corners.
void RecordPanelizeRun(const TRct<int>& window)
{
    if (!IsMacroRecordingActive())
        return;
    // Layer visibility is recorded only for virtual panels, ahead of the two corner points of the
    // panelize command.
    if (GetDesignEnv().CurrentPanel != 0)
        RecordLayerAttributes(kLayerShown, -1);
    RecordMacroPoint(kMacroKeywordPanelize, false, window.x1, window.y1, 2);
    RecordMacroPoint(kMacroKeywordPanelize, false, window.x2, window.y2, 2);
    EndMacroRecordCommand();
}

// After a run that panelized: the status, then the report (asked for outside macros).
void AfterPanelized(CLayerTable& design)
{
    const tagDESIGNENV& env = GetDesignEnv();
    SetMacroStatus(1);
    ShowPrompt("Document...");
    // A running macro short-circuits the question, so playback never stops here for an answer.
    if (env.MacroRunning ||
        ShowMessage(MsgYesNo | MsgIconQuestion, "Note", "Document Panelize/Vent parameters?") == IdYes)
        DocumentPanelParameters(design);
    ClearPrompt();
}

// Gives a running macro the film origin, image spacing and grid size; outside macros nothing is
// set. The panel number is clamped first because it indexes the panel array.
void SetPanelizeVariables()
{
    const tagDESIGNENV& env = GetDesignEnv();
    if (!env.MacroRunning)
        return;
    const int current = std::clamp(env.CurrentPanel, 0, kMaxPanels - 1);
    const tagPANEL& p = env.Panels[static_cast<std::size_t>(current)];
    SetMacroVariableByName("$PANELXOFF", env.FilmBox.OriginX / kDbPerInch);
    SetMacroVariableByName("$PANELYOFF", env.FilmBox.OriginY / kDbPerInch);
    SetMacroVariableByName("$PANELXSPACING", p.ImageOffsetX / kDbPerInch);
    SetMacroVariableByName("$PANELYSPACING", p.ImageOffsetY / kDbPerInch);
    SetMacroVariableByName("$PANELROWS", p.Rows);
    SetMacroVariableByName("$PANELCOLS", p.Columns);
}

// "<design name up to its first point>.<first report extension>" and the filter of the list.
void ReportDialogNames(std::string& fileName, std::string& filter, std::string& extension)
{
    const std::string& list = Options().extensions.Text("Report");
    const std::vector<std::string> extensions = SplitExtensionList(list);
    // The first listed extension becomes the default, with "rpt" standing in when the list is
    // empty.
    extension = extensions.empty() ? "rpt" : extensions.front();
    std::string name = GetDesignEnv().DesignName;
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // Cuts at the first point, not the last: "jobs/main.v2.gbr" becomes "main" and, with "rpt",
    // "main.rpt". A name without a point stays whole, since npos takes everything.
    name = name.substr(0, name.find('.'));
    fileName = name + "." + extension;
    filter = BuildFileFilter("Report Files", list.empty() ? "rpt" : list);
}

}  // namespace

void DocumentPanelParameters(CLayerTable& design)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const int current = std::clamp(env.CurrentPanel, 0, kMaxPanels - 1);
    std::string path;
    // A macro takes the report path from the panel's Text field and skips the report when it is
    // empty; a user is asked for a file. Only the user's report is opened in the viewer
    // afterwards.
    if (env.MacroRunning) {
        path = env.Panels[static_cast<std::size_t>(current)].Text;
        if (path.empty())
            return;
    } else {
        std::string fileName, filter, extension;
        ReportDialogNames(fileName, filter, extension);
        const std::optional<std::string> chosen =
            RunFileDialog("Save As", "", filter, fileName, extension, kFileDialogSave);
        if (!chosen || chosen->empty())
            return;
        path = *chosen;
    }
    if (!WritePanelParameters(design, current, env.DesignName, path))
        return;
    if (!env.MacroRunning)
        ViewTextFile("Panelize:", path, true);
}

void Panelize(CLayerTable& design, const TRct<int>* window)
{
    tagDESIGNENV& env = GetDesignEnv();
    SetCurrentCommand(kCmdToolsPanelize);
    UiPort().SetPromptTitle("Panelize");
    const int current = env.CurrentPanel;
    if (current == 0) {
        const tagPANEL& p = env.Panels[0];
        if (p.Options & 0x1) {
            PanelizeFilmBox(design, 0, RecordPanelizeRun);
        } else if (window) {
            // AfterPanelized is tied to the result, so a window that panelized nothing brings up
            // no report question.
            if (PanelizeWindow(design, *window, RecordPanelizeRun))
                AfterPanelized(design);
        } else {
            // The picked window arrives after Panelize has returned, so the callback does its own
            // variables and command end. It holds the design by reference, which must therefore
            // outlive the point input.
            StartTwoPointInput("Panelize", [&design](const TRct<int>& picked) {
                if (PanelizeWindow(design, picked, RecordPanelizeRun))
                    AfterPanelized(design);
                SetPanelizeVariables();
                PanelizeCommandEnds();
            });
            // Leaves without PanelizeCommandEnds, keeping the command current while the points are
            // being picked.
            return;
        }
    } else {
        bool any = false;
        // Virtual panels count from 1, so a count of 3 runs 1, 2 and 3, and a count of 0 runs
        // nothing.
        const int count = std::clamp(env.PanelCount, 0, kMaxVirtualPanelNumber);
        for (int n = 1; n <= count; ++n)
            any = PanelizeFilmBox(design, n, RecordPanelizeRun) || any;
        if (any)
            AfterPanelized(design);
    }
    SetPanelizeVariables();
    RunViewOperation(ViewOp::Redraw);
    PanelizeCommandEnds();
}

bool AddVirtualPanelThroughLayerSets(CLayerTable& design, CPanelizeDlg& dialog)
{
    // OfferSave is asked only when a panel other than 0 is selected, and a refusal there stops the
    // addition.
    if (!dialog.Virtual || (dialog.Selected() != 0 && !dialog.OfferSave()))
        return false;
    CLayerSetStaging& staging = LayerSetStaging();
    STRID name = 0;
    CLayerSetSetupModel model(design, staging, true, &name);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!model.Open() || !dialogs || !dialogs->ShowLayerSetSetup(model)) {
        staging.Clear();
        return false;
    }
    // Name and members are copied out before the staging area is cleared, as the set pointer comes
    // from it.
    const CLayerSet* set = staging.GetAt(0);
    const std::string setName = set ? set->GetNameText() : "";
    const std::vector<int> layers = set ? set->Members() : std::vector<int>();
    staging.Clear();
    // An unnamed set, or none at all, adds no panel.
    return !setName.empty() && dialog.AddPanel(setName, layers);
}

bool ModifyVirtualPanelThroughLayerSets(CLayerTable& design, CPanelizeDlg& dialog)
{
    if (!dialog.CanDeleteOrModify())
        return false;
    CLayerSetStaging& staging = LayerSetStaging();
    // The selected set's name is turned into an id so that the staged sets can be matched by
    // number below.
    STRID name = StringId(dialog.SelectedSetName().c_str());
    CLayerSetSetupModel model(design, staging, false, &name);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!model.Open() || !dialogs || !dialogs->ShowLayerSetSetup(model)) {
        staging.Clear();
        return false;
    }
    std::vector<int> layers;
    // Staging may hold several sets, and only the one carrying the selected name supplies the
    // layers; if none does, the list stays empty.
    for (int i = 0; i < staging.Count(); ++i)
        if (const CLayerSet* set = staging.GetAt(i); set && set->name == name)
            layers = set->Members();
    staging.Clear();
    return dialog.ModifyPanel(layers);
}

bool RunPanelizeSetupMenu(CLayerTable& design, CPanelizeDlg& dialog, int screenX, int screenY)
{
    enum : int { kAdd = 1, kDelete = 2, kModify = 3 };
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    auto entry = [&menu](int id, const char* text) {
        PopupMenuEntry e;
        e.id = id;
        e.text = text;
        menu.entries.push_back(e);
    };
    entry(kAdd, "&Add...");
    // Delete and Modify appear only when the selection allows them, leaving Add as the sole entry
    // otherwise.
    if (dialog.CanDeleteOrModify()) {
        entry(kDelete, "&Delete...");
        entry(kModify, "&Modify...");
    }
    switch (UiPort().PopupMenu(menu)) {
    case kAdd:
        return AddVirtualPanelThroughLayerSets(design, dialog);
    case kDelete:
        return dialog.DeletePanel();
    case kModify:
        return ModifyVirtualPanelThroughLayerSets(design, dialog);
    // Dismissing the menu lands here and reports no change.
    default:
        return false;
    }
}

void PreviewPanelizeDialog(CLayerTable& design, CPanelizeDlg& dialog)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANELPREVIEW preview;
    const tagPANEL record = dialog.PreviewRecord();
    // The origin is saved before the preview is computed and put back once the user has confirmed.
    const TPt<int> origin(env.FilmBox.OriginX, env.FilmBox.OriginY);
    if (!PreviewPanelImages(design, dialog.Virtual, dialog.Selected(), record, nullptr, preview))
        return;
    const int show = env.ViewVirtualPanels;
    // Virtual panel display is off while the frames are drawn, and the saved setting returns only
    // after the last redraw.
    env.ViewVirtualPanels = 0;
    RunViewOperation(ViewOp::Redraw);
    if (CDrawPort* port = CurrentOverlayPort()) {
        const int previousRop = port->SetRop(RopCopyPen);
        DrawBrush hollow;
        hollow.style = BrushHollow;
        port->SetBrush(hollow);
        auto frame = [port](const TRct<int>& r, std::uint32_t colour) {
            DrawPen pen;
            pen.color = colour;
            port->SetPen(pen);
            const CPoint a = WorldToPixel(TPt<int>(r.x1, r.y1)), b = WorldToPixel(TPt<int>(r.x2, r.y2));
            // Corners are sorted after conversion because pixel order can be the reverse of world
            // order: y values 300 and 100 still give a top of 100 and a bottom of 300.
            port->Rectangle(CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
        };
        CColorTable& colours = ProgramColors();
        const std::uint32_t grey = colours.ColorFromIndex(colours.FindName("gray").value_or(0));
        // Vented images are framed first in grey, so an ordinary image's frame in colour 0 lies on
        // top where they coincide.
        for (const TRct<int>& r : preview.vented)
            frame(r, grey);
        for (const TRct<int>& r : preview.images)
            frame(r, colours.ColorFromIndex(0));
        port->SetRop(previousRop);
    }
    ShowMessage(MsgOk, "Confirm", "Click OK to continue.");
    env.FilmBox.OriginX = origin.x;
    env.FilmBox.OriginY = origin.y;
    RunViewOperation(ViewOp::Redraw);
    env.ViewVirtualPanels = show;
}

void RunToolsPanelize(CLayerTable& design)
{
    CPanelizeDlg dialog(design, GetDesignEnv().CurrentPanel);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowPanelize(dialog) || dialog.Chosen() < 0) {
        if (dialog.Chosen() < 0)
            dialog.OnCancel();
        return;
    }
    GetDesignEnv().CurrentPanel = dialog.Chosen();
    // Ends the command being recorded before Panelize runs, since that run records points of its
    // own.
    EndMacroRecordCommand();
    UpdateVirtualPanelLayers(design);
    Panelize(design, nullptr);
}

void RegisterPanelizeCommand()
{
    RegisterCommandOperation(kCmdToolsPanelize, [](int) {
        if (CLayerTable* design = GetLayerTable())
            RunToolsPanelize(*design);
    });
}

bool FlattenPanel(CLayerTable& design)
{
    SetPrompt("Flatten Panel", "working...");
    UiPort().SetBusy(true, false);
    bool flattened = false;
    {
        // The scope puts the whole flattening under one undo frame and closes it before the busy
        // state is lifted.
        CUndoFrameScope frame("Flatten Panel");
        flattened = design.UpdatePanelImages(&design);
    }
    UiPort().SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return flattened;
}
