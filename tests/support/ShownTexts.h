// What the headless message boxes said, for tests that check a warning's words.
#pragma once

#include <string>
#include <vector>

#include "platform/UiPort.h"

namespace pxtest {

// The texts of the boxes shown since the last call, in order; the record is cleared.
inline std::vector<std::string> TakeShownTexts()
{
    std::vector<std::string> texts;
    for (const auto& m : HeadlessUiPort().Messages())
        texts.push_back(m.request.text);
    HeadlessUiPort().Clear();
    return texts;
}

// The boxes shown so far as "caption: text", in order; the record stays.
inline std::vector<std::string> ShownBoxes()
{
    std::vector<std::string> texts;
    for (const auto& m : HeadlessUiPort().Messages())
        texts.push_back(m.request.caption + ": " + m.request.text);
    return texts;
}

}  // namespace pxtest
