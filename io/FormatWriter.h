// The small interface every file writer implements: its name, the file extensions it writes,
// and the write of a design's layers. Writers are registered once (io/FormatRegistry.h); the
// export commands list them in registration order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/FormatOptions.h"

class CLayerTable;

// What to write: the target, and the layers (numbers in the design) to write; no layers leaves
// the choice to the writer (a design writer writes them all). The registry checks every number
// against the design before the writer sees it.
struct WriteRequest {
    std::string path;
    std::vector<int> layers;
    // The format's own choices (its options window's, a macro block's); null: the settings'.
    const CFormatOptions* options = nullptr;
    // A person waits for it: failures are shown as well as logged.
    bool interactive = false;
};

class IFormatWriter {
public:
    virtual ~IFormatWriter();

    // A short unique name ("RS-274-X"); lookups ignore case.
    virtual std::string_view Name() const = 0;
    // The extensions it writes, without the dot; the first is the default.
    virtual std::vector<std::string> Extensions() const = 0;
    // Writes the request. True when every file was written; false after reporting why through
    // the log list and the message services. Each file goes through CAtomicFile
    // (platform/AtomicFile.h), so a failed write leaves the file that was there before. The
    // design is not changed.
    virtual bool Write(const CLayerTable& design, const WriteRequest& request) = 0;
};
