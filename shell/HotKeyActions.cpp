/*
 * Turns a key press in the drawing view into an action number and carries that action out. A key
 * message is looked up with its modifiers in the active hot-key scheme, and the number found goes
 * through one switch that changes the design environment, calls a view or command operation, or
 * passes the number on to function keys, layers or the dispatcher. The actions share the global
 * design environment and the layer table, so they can be run by number without any key. Some do
 * nothing while a macro runs; others write a macro line for what they did.
 */
#include "shell/HotKeyActions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "shell/CommandState.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewSwitches.h"
#include "core/AsciiText.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

namespace {

constexpr int kKeyEnd = 35;
constexpr int kCharCtrlY = 25;
// Room for "0x" and eight hexadecimal digits, the longest form in which the 32-bit flags are
// shown.
constexpr std::size_t kFlagsTextMax = 10;
constexpr std::size_t kDcodeTextMax = 79;
constexpr std::size_t kLayerListMax = 255;

tagDESIGNENV& Env() { return GetDesignEnv(); }

void SendToCrossProbe()
{
    if (Env().CrossProbe.Enabled)
        RunViewOperation(ViewOp::CrossProbeSend);
}

// A typed coordinate reaches the command that waits for one.
void SendTypedPoint()
{
    if (Env().AbsCoords.Window)
        ForwardViewInput(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
}

// Shows the flags in hexadecimal in a form that can be handed back unchanged. Cancelling, an empty
// answer or text that does not start with a number leaves them as they are.
void EditSystemFlags()
{
    char shown[32];
    std::snprintf(shown, sizeof shown, "%#x", static_cast<unsigned>(GetEnvironment().Flags));
    auto answer = PromptForString("Edit configuration flags", "Edit configuration flags", shown, kFlagsTextMax);
    if (!answer || answer->empty())
        return;
    // "%i": decimal, hexadecimal after 0x, octal after 0.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(answer->c_str(), &end, 0);
    // strtoll leaves end at the start when it found no number and reports overflow only through
    // errno, which is why errno is cleared first. Text after a number is ignored: "12x" counts as
    // 12.
    if (end == answer->c_str() || errno == ERANGE)
        return;
    // The low 32 bits are kept: "0x10" stores 16, "010" stores 8 and "-1" sets every bit.
    GetEnvironment().Flags = static_cast<std::uint32_t>(value);
}

void StepAndRecordDcode(bool forward)
{
    if (forward)
        NextCurrentItem();
    else
        PreviousCurrentItem();
    // The line holds the D-code reached, not the direction of the step, so it does not depend on
    // where a replay starts.
    RecordMacroLine("CURRENTDCODE", Env().CurrentDcode);
}

// Runs whatever carries the key's name: a library macro first, otherwise a command, so a macro can
// take a key over from a command. The test on MacroRunning keeps a key from starting one macro
// inside another.
void RunFunctionKey(int n)
{
    if (Env().MacroRunning || !Env().DesignLoaded)
        return;
    std::string name = FunctionKeyName(n);
    if (name.empty())
        return;
    for (const auto& macro : MacroLibrary().MacroNames(nullptr))
        if (macro == name) {
            // Ended first, so that the macro does not start while another command still holds the
            // view's input.
            EndActiveCommand();
            MacroLibrary().RunMacro(name);
            return;
        }
    int command = FindNamedCommand(name);
    if (command != kNoCommand)
        DispatchCommand(command);
}

void StepLayerAndRecord(bool forward)
{
    if (forward)
        NextLayer();
    else
        PreviousLayer();
    // ActiveLayer counts from 0, the macro line from 1.
    RecordMacroLine("ACTIVELAYER", Env().ActiveLayer + 1);
}

// Every layer with items visible (show) or every layer but the active one hidden.
void AllLayers(bool show)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    for (int i = 0; i < table->GetCount(); ++i) {
        CLayer* l = table->GetLayer(i);
        if (!l)
            continue;
        // Showing leaves empty layers as they are. Hiding passes over the active layer but does
        // not turn it on if it was already hidden.
        if (show && !l->IsEmpty(true))
            l->SetVisible(1, false);
        else if (!show && i != Env().ActiveLayer)
            l->SetVisible(0, false);
    }
    RunViewOperation(ViewOp::Redraw);
    ColorBarChanged(true);
    SendToCrossProbe();
}

// Adds one layer, by its index from 0, to those already visible. An index the table does not have,
// or an empty layer, changes nothing, so keys for high layer numbers have no effect in a small
// design.
void ViewLayer(int layer)
{
    CLayerTable* table = GetLayerTable();
    if (!Env().DesignLoaded || !table || !table->IsValidLayer(layer, false))
        return;
    CLayer* l = table->GetLayer(layer);
    if (l->IsEmpty(true))
        return;
    l->SetVisible(1, false);
    RunViewOperation(ViewOp::Redraw);
    ColorBarChanged(false);
}

void UnlessMacroThenRedraw(int action)
{
    if (Env().MacroRunning)
        return;
    RunHotKeyOperation(action);
    AutoRedraw();
}

}  // namespace

// Only the Ctrl+Y branch returns 1. A key bound to an action returns 0 just as an unbound one
// does, so the result does not tell whether an action ran.
int OnViewKey(bool fromWindow, int message, int key, unsigned modifiers)
{
    if (GetEnvironment().PumpingMessages && !GetEnvironment().WaitingForInput)
        return 0;
    // Ctrl+Y is recognised by its control character, so it has to be caught in the character
    // message. Other characters are dropped here, since hot keys are looked up from the key-down
    // message alone.
    if (message == kMsgChar) {
        if (!Env().DesignLoaded && key == kCharCtrlY) {
            RunHotKeyOperation(kActionImportScaleDialog);
            return 1;
        }
        return 0;
    }
    // Actions run on the key going down; its release is only taken.
    if (message != kMsgKeyDown)
        return 0;
    // The key event's own Shift, Ctrl and Alt, as they were when the key went down; what the
    // keyboard holds now adds to them where a provider can tell.
    std::uint8_t held = static_cast<std::uint8_t>(modifiers & 7u);
    // A replayed key must run with exactly the modifiers of its menu entry, so the live keyboard
    // is left out. An entry with Ctrl (2) stays 2 while Shift (1) is held; a key from the window
    // would become 3.
    if (fromWindow)
        held = static_cast<std::uint8_t>(held | GetModifierKeys());
    int action = LookUpHotKeyWith(ProgramHotKeys(), key, held);
    if (action == kHotKeyNone)
        return 0;
    return RunHotKeyAction(action);
}

// Numbers with a case of their own are taken first and the default branch sorts the rest by range.
// A new case within 12-23 or 55-73 would take its number away from a function key or a layer.
int RunHotKeyAction(int action)
{
    switch (action) {
    case 1:
        DispatchCommand(kNoCommand);
        break;
    case 2:
        EditSystemFlags();
        break;
    case 3:
        if (RunHotKeyOperation(action))
            RunViewOperation(ViewOp::Redraw);
        break;
    case 4:
    case 8:
    case 28:
    case 42:
    case 43:
        RunHotKeyOperation(action);
        break;
    case 5:
    case 7:
        // The point is passed on only if the operation succeeded and, as SendTypedPoint tests, the
        // coordinate window exists.
        if (RunHotKeyOperation(action))
            SendTypedPoint();
        break;
    case 6:
        // The cursor's last position, snapped, becomes the typed point.
        RunHotKeyOperation(action);
        // Under this emulation the point is forwarded at once, without the window test in
        // SendTypedPoint. Otherwise action 5 has to succeed first.
        if (SameNoCase(Options().general.Text("HotKey Emulation"), "View Master"))
            ForwardViewInput(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        else if (RunHotKeyOperation(5))
            SendTypedPoint();
        break;
    case 9:
    case 10:
        StepAndRecordDcode(action == 9);
        break;
    case 11:
        // The waiting command gets a full press and release of End, sent straight to the view
        // input instead of being looked up as a hot key again.
        ForwardViewInput(tagVIEWEVENT{kMsgKeyDown, kKeyEnd, 0, 0, 0, 1});
        ForwardViewInput(tagVIEWEVENT{kMsgKeyUp, kKeyEnd, 0, 0, 0, 1});
        break;
    case 24:
        ToggleGridSnap();
        break;
    case 25:
    case 26:
        StepLayerAndRecord(action == 25);
        break;
    case 27:
        RunMacroDialog();
        break;
    case 29:
        // Closes the main window the ordinary way: unsaved changes are asked about.
        RunHotKeyOperation(action);
        break;
    case 30:
    case 44:
        UnlessMacroThenRedraw(action);
        break;
    case 31:
        GetEnvironment().AdjustPickBoxSize(2);
        break;
    case 32:
        GetEnvironment().AdjustPickBoxSize(-2);
        break;
    case 33:
        PromptActiveDCode();
        break;
    case 34:
    case 35:
        SetLayersVisibleByList(action == 34);
        break;
    case 36:
        ToggleOrthoSnap();
        break;
    case 37:
        RunCommandOperation(2200, 0);
        break;
    case 38:
        RunCommandOperation(2216, 0);
        break;
    case 39:
        RunCommandOperation(2230, 0);
        SendToCrossProbe();
        break;
    case 40:
        RunCommandOperation(2215, 0);
        break;
    case 41:
        RunCommandOperation(2222, 0);
        break;
    case 45:
        // Any answer but Yes leaves the edits alone and skips the redraw.
        if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Undo All Edits?") == IdYes) {
            RunHotKeyOperation(action);
            AutoRedraw();
        }
        break;
    case 46:
        RunViewOperation(ViewOp::All);
        break;
    case 47:
        AllLayers(true);
        break;
    case 48:
        Env().AutoPan = Env().AutoPan ? 0 : 1;
        break;
    case 49:
        RunCommandOperation(2695, 0);
        break;
    case 50:
        ToggleViewComposites();
        break;
    case 51:
        CycleFillMode();
        AutoRedraw();
        break;
    case 52:
        ToggleGridVisible();
        break;
    case 53:
        ToggleHighlightsView();
        break;
    case 54:
    case 74:
        RunHotKeyOperation(action);
        AutoRedraw();
        break;
    case 75:
        RunCommandOperation(2696, 0);
        break;
    case 76:
        AllLayers(false);
        break;
    case 77:
        ToggleOverlayMode();
        break;
    case 78:
        RunViewOperation(ViewOp::PageDown);
        break;
    case 79:
        RunViewOperation(ViewOp::PageLeft);
        break;
    case 80:
        RunViewOperation(ViewOp::PageRight);
        break;
    case 81:
        RunViewOperation(ViewOp::PageUp);
        break;
    case 82:
        RunViewOperation(ViewOp::Pan);
        break;
    case 83:
        RunViewOperation(ViewOp::Previous);
        break;
    case 84:
        RecordMacroLine("REDRAW");
        RunViewOperation(ViewOp::Redraw);
        SendToCrossProbe();
        break;
    case 85:
        Env().MinimizeRedraws = Env().MinimizeRedraws ? 0 : 1;
        break;
    case 86:
        RunCommandOperation(501, 0);
        break;
    case 87:
        ToggleVirtualPanels();
        break;
    case 88:
        RecordMacroLine("ZOOMIN");
        RunViewOperation(ViewOp::ZoomIn);
        break;
    case 89:
        RunViewOperation(ViewOp::ZoomClose);
        break;
    case 90:
        RecordMacroLine("ZOOMOUT");
        RunViewOperation(ViewOp::ZoomOut);
        break;
    case 92:
        RunViewOperation(ViewOp::FilmBox);
        AutoRedraw();
        break;
    case kActionNothing:
        break;
    default:
        // Action 12 is function key 1 and 23 is function key 12; 55 is layer index 0 and 73 is
        // index 18. Any other number goes to the dispatcher unchanged, for example 1070.
        if (action >= 12 && action <= 23)
            RunFunctionKey(action - 11);
        else if (action >= 55 && action <= 73)
            ViewLayer(action - 55);
        else
            DispatchCommand(action);
        break;
    }
    return 0;
}

// Steps the pair from (0,0) to (1,0), to (1,1) and back to (0,0). The stick flag is cleared
// whenever the mode changes, so a new round starts from the first sketch state. Redrawing is left
// to the caller.
void CycleFillMode()
{
    tagDESIGNENV& env = Env();
    if (!env.SketchMode) {
        env.SketchMode = 1;
        env.SketchStick = 0;
    } else if (!env.SketchStick) {
        env.SketchStick = 1;
    } else {
        env.SketchMode = 0;
        env.SketchStick = 0;
    }
}

bool PromptActiveDCode()
{
    // Without a layer table or an aperture list no number can be confirmed as defined, so each
    // answer is refused until the asks run out.
    const CApertureList* list = GetLayerTable() ? GetLayerTable()->GetApertureList() : nullptr;
    for (int ask = 0; ask < kMaxDcodeAsks; ++ask) {
        auto answer = PromptForString("Set Active D-Code", "Set Active D-Code", std::to_string(Env().CurrentDcode),
                                      kDcodeTextMax);
        if (!answer)
            return false;
        int d = 0;
        const char* first = answer->data();
        const char* last = first + answer->size();
        while (first < last && *first == ' ')
            ++first;
        auto [end, ec] = std::from_chars(first, last, d);
        while (end < last && *end == ' ')
            ++end;
        // The whole text has to be one number. from_chars does not skip blanks, hence the two
        // loops: " 12 " passes them, while "12a" stops at the letter and is refused. A number too
        // large for int is refused through ec.
        if (ec == std::errc() && end == last && d >= kFirstUserDCode && d <= kLastUserDCode && list &&
            list->IsDefined(d)) {
            GetEnvironment().SetCurrentDcode(d, true);
            return true;
        }
        AddLogLine("Set Active D-Code: \"" + *answer + "\" is not a defined D-code.", LOG_WARNING);
    }
    return false;
}

// Entries are applied from left to right onto an empty selection, so their order matters. With 8
// layers "2:5,-3" selects 2, 4 and 5, but "-3,2:5" selects 2 to 5, because the range sets 3 again.
std::vector<bool> ParseLayerList(std::string_view text, int layerCount)
{
    std::vector<bool> selected(static_cast<size_t>(std::max(layerCount, 0)) + 1, false);
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Only the first character after leading blanks is tested, so an "A" further on is skipped
    // like other text that is not a number.
    if (i < text.size() && (text[i] == 'A' || text[i] == 'a')) {
        for (int n = 1; n <= layerCount; ++n)
            selected[static_cast<size_t>(n)] = true;
        return selected;
    }
    auto readNumber = [&](long long& value) {
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == start)
            return false;
        // Long runs of digits are out of range, not an overflow.
        if (i - start > 9) {
            // The value fails the range test below, while the true result still tells the caller
            // that digits were read. Up to nine digits convert without overflow.
            value = -1;
            return true;
        }
        value = std::stoll(std::string(text.substr(start, i - start)));
        return true;
    };
    while (i < text.size()) {
        if (text[i] == ',' || text[i] == ' ') {
            ++i;
            continue;
        }
        bool deselect = false;
        if (text[i] == '-') {
            deselect = true;
            ++i;
        }
        long long from = 0, to = 0;
        if (!readNumber(from)) {
            // Skip what is not a number up to the next separator.
            while (i < text.size() && text[i] != ',' && text[i] != ' ')
                ++i;
            continue;
        }
        to = from;
        if (i < text.size() && text[i] == ':') {
            ++i;
            // A colon with no number after it means the single layer: "4:" is 4.
            if (!readNumber(to))
                to = from;
        }
        // An entry with either end out of range is dropped whole, not clipped: with 8 layers
        // "6:12" selects nothing. The test also keeps the index in the loop below inside the
        // vector.
        if (from < 1 || from > layerCount || to < 1 || to > layerCount)
            continue;
        // Ranges may be typed backwards: "5:2" is 2 to 5.
        if (from > to)
            std::swap(from, to);
        for (long long n = from; n <= to; ++n)
            selected[static_cast<size_t>(n)] = !deselect;
    }
    return selected;
}

void SetLayersVisibleByList(bool hide)
{
    const char* title = hide ? "Remove Visible Layers" : "Add Visible Layers";
    auto answer = PromptForString(title, title, {}, kLayerListMax);
    if (!answer)
        return;
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    std::string upper = *answer;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<bool> selected = ParseLayerList(upper, table->GetCount());
    // Typed numbers count from 1 and table indexes from 0. Layers not selected keep their
    // visibility, so an empty answer changes none.
    for (int n = 1; n < static_cast<int>(selected.size()); ++n)
        if (selected[static_cast<size_t>(n)] && table->IsValidLayer(n - 1, false))
            table->GetLayer(n - 1)->SetVisible(hide ? 0 : 1, false);
    ColorBarChanged(false);
    AutoRedraw();
    SendToCrossProbe();
}
