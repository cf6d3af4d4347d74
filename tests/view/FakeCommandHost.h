// The shell's side of the view's input handling as the view tests see it: what the view asked for,
// in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace viewtest {

class CFakeCommandHost : public IViewCommandHost {
public:
    int HandleKey(int message, int key, unsigned modifiers) override
    {
        keys.push_back({message, key, static_cast<int>(modifiers)});
        return 1;
    }
    bool CanRunMouseCommand() override { return canRun; }
    std::string MouseButtonCommand(int button) override { return buttons[static_cast<size_t>(button)]; }
    void ShowContextMenu(CPoint) override { ++contextMenus; }
    void ShowCursorPosition(std::string_view text) override { readout = text; }
    void FollowRubberBands(CDrawPort&, CPoint) override { ++rubberMoves; }
    void BeginRubberBox(TPt<int> corner) override
    {
        rubberBox = true;
        rubberCorner = WorldToPixel(corner);
    }
    void EndRubberBox() override { rubberBox = false; }
    void BeginCommand() override { running = true; }
    void EndCommand() override
    {
        ++ended;
        ViewCommandEnded();
    }
    void RestoreInput() override { running = false; }
    void RecordMacro(std::string_view keyword, std::string_view arguments) override
    {
        macro.emplace_back(keyword);
        macroArguments.emplace_back(arguments);
    }
    // The view window as it was when the view said it was about to change.
    void ViewChanging() override { changingFrom.push_back(ViewWindow()); }
    // And as it is when the view says it has changed.
    void ViewChanged() override
    {
        ++viewChanges;
        changedTo.push_back(ViewWindow());
    }

    std::vector<std::vector<int>> keys;
    bool canRun = true;
    std::string buttons[3] = {"ViewWindow", "ViewZoomIn", "None"};
    int contextMenus = 0;
    std::string readout;
    int rubberMoves = 0;
    bool rubberBox = false;
    CPoint rubberCorner;
    bool running = false;
    int ended = 0;
    std::vector<std::string> macro;
    std::vector<std::string> macroArguments;
    int viewChanges = 0;
    std::vector<TRct<int>> changingFrom;
    std::vector<TRct<int>> changedTo;
};

}  // namespace viewtest
