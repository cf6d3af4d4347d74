// Hands out the lines of a text one by one, as the design-file reader does for a block's section.
#pragma once

#include <deque>
#include <string>

#include "model/Block.h"

struct LineFeed {
    explicit LineFeed(const std::string& text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    BlockLineReader Reader()
    {
        return [this](std::string& line) {
            if (lines.empty())
                return false;
            line = lines.front();
            lines.pop_front();
            return true;
        };
    }
    std::deque<std::string> lines;
};
