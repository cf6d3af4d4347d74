// Status bars the tests of long operations install: one that shows nothing, one that keeps the
// progress it was given and one that presses the offered Cancel button.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/StatusServices.h"

namespace pxtest {

// Every call accepted and dropped; a progress bar is always made (handle 2).
class QuietStatusBar : public IStatusBar {
public:
    std::intptr_t ShowProgressBar(std::string_view) override { return 2; }
    void DestroyProgressBar(std::intptr_t) override {}
    void SetProgressPosition(std::intptr_t, int) override {}
    void ShowNormalPanes() override {}
    std::string MessageText() override { return {}; }
    void SetMessageText(std::string_view) override {}
    void ShowBusy(bool, bool) override {}
    void ShowButton(std::string_view) override {}
    void SetCoordinateLabel(std::string_view) override {}
    void ShowAlertIcon(int) override {}
};

// The captions of the bars, the positions set and how many bars were taken down.
class ProgressRecorder : public QuietStatusBar {
public:
    std::intptr_t ShowProgressBar(std::string_view label) override
    {
        labels.emplace_back(label);
        return 2;
    }
    void DestroyProgressBar(std::intptr_t) override { ++destroyed; }
    void SetProgressPosition(std::intptr_t, int position) override { positions.push_back(position); }

    std::vector<std::string> labels;
    std::vector<int> positions;
    int destroyed = 0;
};

// Presses the status button at each update of the bar while it offers "Cancel".
class CancellingStatusBar : public QuietStatusBar {
public:
    void SetProgressPosition(std::intptr_t, int) override
    {
        if (StatusButtonText() == "Cancel")
            PressStatusButton();
    }
};

}  // namespace pxtest
