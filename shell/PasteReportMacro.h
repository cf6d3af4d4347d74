// The paste layer report's macro blocks: the parameter lines stored in the shared settings record
// and GO, which saves or prints the report over the design's paste layers without a window.
#pragma once

#include <string>
#include <string_view>

// Empty when taken; else the message the macro stops with.
std::string SetPasteReportMacroSetting(bool print, const std::string& keyword, std::string_view args);
// True when the report was saved (print false) or printed.
bool RunPasteReportMacro(bool print);
