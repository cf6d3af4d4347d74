/*
 * Keeps the current command, prompt and cursor read-out in one session value and builds the
 * display texts from it. SetPrompt is the path that changes the prompt texts and passes them on to
 * the user interface; the read-out is only stored here and fetched by whoever draws it. The switch
 * in EnablePrompt holds back prompt changes but not the read-out.
 */
#include "appsvc/PromptLine.h"

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "platform/UiPort.h"

namespace {

struct tagPROMPTSTATE {
    std::string command;
    std::string prompt;
    bool enabled = true;
    std::string coords;
};

tagPROMPTSTATE& PromptState()
{
    static CSessionValue<tagPROMPTSTATE> state(SessionTier::AppServices, "app.promptLine");
    return *state;
}

// Null becomes an empty string, and longer text is cut to max bytes.
std::string CutPrompt(const char* text, std::size_t max)
{
    std::string s = text ? text : "";
    if (s.size() > max)
        s.resize(max);
    return s;
}

}  // namespace

void SetPrompt(const char* command, const char* prompt)
{
    tagPROMPTSTATE& s = PromptState();
    // A call made while updates are off is dropped, not replayed when they come back on.
    if (!s.enabled)
        return;
    s.prompt = CutPrompt(prompt, kPromptTextMax);
    if (command)
        s.command = CutPrompt(command, kPromptCommandMax);
    else if (!prompt)
        s.command.clear();
    UiPort().SetPromptTitle(s.command);
    // GetPromptLine reads the stored state, so both texts must be updated before this call.
    UiPort().SetPromptText(GetPromptLine());
}

void SetPromptText(const char* prompt)
{
    if (!PromptState().enabled)
        return;
    // Keep the command even when the prompt is null.
    std::string command = PromptState().command;
    // c_str() is never null, even for an empty command, so SetPrompt stores the same command back
    // instead of clearing it.
    SetPrompt(command.c_str(), prompt);
}

// A caller can silence prompts for a while and then pass the returned value back, which keeps
// nested use correct.
bool EnablePrompt(bool on)
{
    bool previous = PromptState().enabled;
    PromptState().enabled = on;
    return previous;
}

std::string GetPromptCommand() { return PromptState().command; }

std::string GetPrompt() { return PromptState().prompt; }

std::string GetPromptLine()
{
    const tagPROMPTSTATE& s = PromptState();
    if (s.command.empty() && s.prompt.empty())
        return kIdlePromptText;
    // "MOVE" and "Pick a point" give "MOVE: Pick a point"; without a command the line starts with
    // a space.
    return s.command + (s.command.empty() ? "" : ":") + " " + s.prompt;
}

std::string GetStatusMessage()
{
    const tagPROMPTSTATE& s = PromptState();
    if (s.command.empty() && s.prompt.empty())
        return std::string();
    return s.command + ": " + s.prompt;
}

std::string DrcStatusText() { return "Drc " + std::to_string(GetEnvironment().AnalysisResults.DrcCount); }

// The sense is reversed: minimizing redraws on reads as "Redraw OFF".
std::string RedrawStatusText() { return GetDesignEnv().MinimizeRedraws ? "Redraw OFF" : "Redraw ON"; }

std::string SelStatusText() { return "Sel " + std::to_string(GetEnvironment().SelectGroupCount); }

std::string UndoStatusText() { return GetDesignEnv().Undo ? "Undo ON" : "Undo OFF"; }

void ShowCursorCoords(int x, int y)
{
    char bx[kCoordTextSize], by[kCoordTextSize];
    FormatCoord(x, bx, sizeof bx);
    FormatCoord(y, by, sizeof by);
    PromptState().coords = std::string(" ") + bx + " : " + by;
}

void ClearCursorCoords() { PromptState().coords.clear(); }

void SetCursorCoordsText(std::string_view text) { PromptState().coords = std::string(text); }

std::string GetCursorCoordsText() { return PromptState().coords; }
