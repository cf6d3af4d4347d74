#include "shell/QueryPartCommand.h"

#include "appsvc/PromptLine.h"
#include "layers/LayerTable.h"
#include "parts/QueryPartDialog.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/ItemQuery.h"

namespace {

constexpr int kCmdQueryPart = 3170;

}  // namespace

int StartQueryPart(std::intptr_t)
{
    if (!QueryPartDialog()) {
        CQueryPartDialog& dialog = OpenQueryPartDialog();
        dialog.SetCloser([] {
            if (CQueryPartDialog* open = QueryPartDialog())
                open->ClearHighlights();
            EndQueryPart(0);
            DropActiveCommand();
            // What the search put in the properties bar goes with the window.
            PropertiesBar().Clear(true);
        });
        if (IWindowDialogs* windows = WindowDialogs())
            windows->OpenQueryPart(dialog);
        SetActiveCommand(EndQueryPart, 0, nullptr, 0);
        SetCurrentCommand(kCmdQueryPart);
    }
    SetPrompt("Query Part", "Double click or touch enter to search");
    return 1;
}

void EndQueryPart(std::intptr_t)
{
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    if (!QueryPartDialog())
        return;
    // The window saves its position into the model as it closes.
    if (IWindowDialogs* windows = WindowDialogs())
        windows->CloseQueryPart();
    CloseQueryPartDialog();
}

void RegisterQueryPartCommands()
{
    RegisterCommandOperation(kCmdQueryPart, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        StartQueryPart(0);
    });
}
