/*
 * Places an incoming design by cursor or typed point and merges it as often as points are given. A
 * file from the dialog and text from the clipboard meet in BeginMergeDesign, which prepares the
 * design, fills one session record and installs the band, the input handler and the end callback.
 * MergeInsertionInput then merges the same path again at each point, using the context in the
 * record. EndMergeDesign takes the band, handler and button away again and saves the anchor
 * choice.
 */
#include "shell/MergeCommand.h"

#include <optional>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignMerge.h"
#include "io/native/DesignPartialReads.h"
#include "io/native/NativeFormat.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr int kCmdMergeDesign = 1855;
constexpr const char* kInsertionPrompt = "enter insertion point...";

struct tagMERGEINPUT {
    // Presses seen since the last merge. A button release counts only after one, so a release
    // whose press went elsewhere does not merge.
    int presses = 0;
    tagRUBBERBAND box;  // first and second: the extents; third: the insertion point
    bool hasBox = false;
    // Borrowed, not owned; set when a merge begins and null again after it ends.
    CDesignFileContext* ctx = nullptr;
};

tagMERGEINPUT& MergeInput()
{
    static CSessionValue<tagMERGEINPUT> input(SessionTier::Shell, "shell.mergeInput");
    return *input;
}

// The box's points in pixels of the current view (on start and on every change of the anchor).
void BoxToPixels(tagRUBBERBAND& box)
{
    ReanchorRubberBand(DrawRubberMovingBox, &box, CurrentViewCoords());
}

void MergeBand(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& in = *static_cast<tagMERGEINPUT*>(data);
    if (!in.hasBox)
        return;  // a design without extents shows nothing
    // mode is a set of bits, and one call may erase, convert and draw. Erasing comes first, while
    // the box still has the pixels it was drawn with; converting first would leave the old
    // rectangle on the screen.
    if (mode & kRubberErase)
        DrawRubberMovingBox(port, x, y, kRubberErase, &in.box);
    if (mode & kRubberToPixels)
        BoxToPixels(in.box);
    if (mode & kRubberFollow)
        DrawRubberMovingBox(port, x, y, kRubberFollow, &in.box);
}

// Takes the cross-hair and the rectangle off the window.
void EraseFeedback(tagRUBBERBAND& box)
{
    if (!box.drawn)
        return;
    EraseCrossHair();
    DrawRubberMovingBox(CurrentOverlayPort(), 0, 0, kRubberErase, &box);
}

void SetReferencePoint(const TPt<int>& p) { SetLastEnteredPoint(p.x, p.y); }

// The point of the incoming design that rides on the cursor: its centre, or the origin. With a
// centre of (500, 200) that is (500, 200) or (0, 0).
TPt<int> Anchor(const CDesignFileContext& ctx)
{
    return MergeAnchorCenter() ? TPt<int>(ctx.mergeCenterX, ctx.mergeCenterY) : TPt<int>(0, 0);
}

}  // namespace

void MergeDesignCommand(CLayerTable& design)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const std::string ext = FirstListItem(env.Extensions.Lists[kExtDesign]);
    const std::optional<std::string> path =
        RunFileDialog("Merge Design", CurrentFolder(), BuildFileFilters().Design, "", ext, kFileDialogOpen);
    if (!path || path->empty())
        return;
    CDesignFileContext& ctx = DocumentDesignContext(design);
    // A file whose header gives no version goes on, and the merge says what is wrong with it.
    const tagDESIGNVERSION v = ReadDesignVersion(ctx, *path);
    const int major = v.major, minor = v.minor;
    // The minor number counts only when the major is equal: 16.8 and 15.12 are refused, 16.9 and
    // 17.0 go on. A major of 0 skips the test.
    if (major > 0 && (major < kMergeVersionMajor || (major == kMergeVersionMajor && minor < kMergeVersionMinor))) {
        const std::string version = std::to_string(major) + "." + std::to_string(minor);
        ReportError("\"" + *path + "\" is a database version " + version +
                        " design file.\nOpen this design and re-save before attempting to merge.",
                    -3);
        AddLogLine("Can't merge older version " + version + " design file: \"" + *path + "\"", LOG_WARNING);
        return;
    }
    if (!BeginMergeDesign(ctx, *path, false)) {
        ColorBarChanged(true);
        LayerBarChanged();
    }
}

bool BeginMergeDesign(CDesignFileContext& ctx, const std::string& path, bool paste)
{
    TRct<int> extents;
    // Leaves before the record, the band or the handler is touched, so a failed start has nothing
    // to undo here.
    if (!PrepareMergeDesign(ctx, path, paste, extents))
        return false;
    tagMERGEINPUT& in = MergeInput();
    in.ctx = &ctx;
    in.box = tagRUBBERBAND();
    // With empty extents no rectangle is drawn, but points are still taken and merged.
    in.hasBox = !extents.IsEmpty();
    in.box.first = TPt<int>(extents.x1, extents.y1);
    in.box.second = TPt<int>(extents.x2, extents.y2);
    in.box.third = Anchor(ctx);
    SetReferencePoint(in.box.third);
    // The pixels must be ready before the band is pushed and can be drawn.
    BoxToPixels(in.box);
    PushRubberBand(MergeBand, &in);
    SetActiveCommand(EndMergeDesign, 0, nullptr, 0);
    SetDrawingWndProc(MergeInsertionInput);
    EnablePointEntry();
    in.presses = 0;
    SetPrompt(ctx.operation.c_str(), kInsertionPrompt);
    ShowStatusButton(GetMergeAnchorText(), ToggleMergeAnchor);
    return true;
}

int MergeInsertionInput(const tagVIEWEVENT& event)
{
    tagMERGEINPUT& in = MergeInput();
    int message = event.message;
    TPt<int> point;
    // A typed point is turned into a counted press and its release, so it takes the same path as a
    // click. The cancel test further down still reads the event's own message.
    if (message == kMsgTypedPoint) {
        point = TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
        ++in.presses;
        message = kMsgLButtonUp;
    } else {
        point = PixelToWorld(event.x, event.y, true);
    }
    if (message == kMsgLButtonDown) {
        ++in.presses;
        return 0;
    }
    if (message == kMsgLButtonUp && in.presses > 0) {
        in.presses = 0;
        // The anchor button is gone while the merge runs. It comes back after a success; after a
        // failure the command ends instead.
        ShowStatusButton(nullptr, nullptr);
        // Falls back to the open document's context when the record holds none.
        CDesignFileContext* ctx = in.ctx ? in.ctx : &DocumentDesignContext(*GetLayerTable());
        if (!MergeDesignFile(*ctx, MergeDesignPath(), point)) {
            EndActiveCommand();
            return 0;
        }
        ColorBarChanged(true);
        LayerBarChanged();
        AutoRedraw();
        SetReferencePoint(point);
        ShowStatusButton(GetMergeAnchorText(), ToggleMergeAnchor);
        SetPromptText(kInsertionPrompt);
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void EndMergeDesign(std::intptr_t)
{
    tagMERGEINPUT& in = MergeInput();
    // The band is off the stack from here on, so the rectangle is erased directly through its
    // record.
    PopRubberBand();
    EraseFeedback(in.box);
    RestoreDrawingWndProc();
    DisablePointEntry();
    ColorBarChanged(true);
    LayerBarChanged();
    ShowStatusButton(nullptr, nullptr);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    // Stored as 1 for the centre and 0 for the origin.
    AppSettings().PutInt("General", kMergeAnchorEntry, MergeAnchorCenter() ? 1 : 0);
    in.ctx = nullptr;
    in.presses = 0;
}

void ToggleMergeAnchor()
{
    tagMERGEINPUT& in = MergeInput();
    SetMergeAnchorCenter(!MergeAnchorCenter());
    SetStatusButtonText(GetMergeAnchorText());
    // Erased before the anchor moves, because erasing needs the old pixels. The rectangle appears
    // at its new place with the next follow draw.
    EraseFeedback(in.box);
    in.box.third = in.ctx ? Anchor(*in.ctx) : TPt<int>(0, 0);
    SetReferencePoint(in.box.third);
    BoxToPixels(in.box);
}

void CopySelectionToClipboard()
{
    if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
        CopyDesignToClipboard(DocumentDesignContext(*design), 0x4);  // the select group
}

void PasteDesignFromClipboard()
{
    // No path comes back when the text is not a design, and then no command starts. Unlike the
    // file route, a paste goes through no version test here.
    const std::optional<std::string> path = WriteClipboardDesign(WindowSide().ClipboardText());
    if (path)
        BeginMergeDesign(DocumentDesignContext(*GetLayerTable()), *path, true);
}

void RegisterMergeCommands()
{
    RegisterCommandOperation(kCmdMergeDesign, [](int) {
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            MergeDesignCommand(*design);
    });
}
