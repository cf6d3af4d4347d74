// How the long drawn-text runs (a conversion, the folder search) report what stopped them.
#pragma once

#include <exception>

// Out of memory: "Memory allocation failure." shown and logged; a user abort: the abort state
// reset, nothing shown; another command abort: its box and log line; anything else: "Unknown
// exception failure during Draw to Text Conversion." logged and shown.
void ReportDrawnTextFailure(std::exception_ptr failure);

// An abortable stretch: Escape aborts the run while it lives.
class CDrawnTextAbortScope {
public:
    CDrawnTextAbortScope();
    ~CDrawnTextAbortScope();
    CDrawnTextAbortScope(const CDrawnTextAbortScope&) = delete;
    CDrawnTextAbortScope& operator=(const CDrawnTextAbortScope&) = delete;
};
