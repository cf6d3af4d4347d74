// What a print started by a macro applies to the printer: set by the macro language's print
// keywords, read when the print begins. A number of 0 or less (an empty name) leaves the printer's
// own value.
#pragma once

#include <string>

struct tagPRINTSETTINGS {
    std::string printerName;
    int orientation = 0;  // 1 portrait, 2 landscape
    int paperSize = 0;  // the paper codes of the printer settings (1 Letter, 9 A4 ...)
    int paperSource = 0;  // the bin codes (1 upper, 2 lower, 4 manual, 7 automatic ...)
    int copies = 0;
    int firstPage = 0;
    int lastPage = 0;
};

// A session value: a reset gives the defaults back.
tagPRINTSETTINGS& MacroPrintSettings();
