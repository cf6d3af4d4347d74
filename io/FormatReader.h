// The small interface every file reader implements: its name, the file extensions it is known
// by, a sniff of the file's first bytes, and the read of a file into a design. Readers are
// registered once, in the order the open chain tries them (io/FormatRegistry.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/FormatOptions.h"

class CLayerTable;

// What a reader brings into the design. File > Open's chain tries the Design readers only; the
// others are found by name by the import commands, keywords and the batch import.
enum class ReadKind {
    Design,  // the file becomes the design (or the layers of a new one)
    Layers,  // onto layers of the open design
    Netlist,  // the design's external nets
    Stackup,  // the design's stack-up
    Parts,  // a parts list matched to the design's parts
    Tables,  // apertures or NC tools
};

// What a reader sees of a file before it reads it.
struct FileProbe {
    // Enough for the header tests of every format (a Gerber header, a drill file's first
    // lines, an XML root element); a reader that needs more opens the path itself.
    static constexpr std::size_t kHeadBytes = 65536;

    std::string path;
    std::string head;  // the file's first bytes, at most kHeadBytes; empty for a folder
    bool isFolder = false;  // an ODB++ job and its kind arrive as folders
    bool truncated = false;  // the file is longer than head
    // Set by an open that replaces the design: a reader runs it once its data is ready, just before
    // it fills the design (which it then finds empty), so that a file it cannot read leaves the
    // design as it was.
    std::function<void()> beforeFill;
    // The read's own request, beside what a sniff looks at: the layer an import onto layers starts
    // at (a number in the design; -1: the reader's choice), the format's own choices (null: the
    // settings'), and whether a person waits for it (failures then shown as well as logged).
    int layer = -1;
    const CFormatOptions* options = nullptr;
    bool interactive = false;

    void BeforeFill() const
    {
        if (beforeFill)
            beforeFill();
    }
};

// How sure a sniff is that the file is in the reader's format. The open chain reads with each
// reader that says Maybe or Sure, in chain order; when a Sure reader fails the file is taken to
// be that format, only broken, and no later reader gets it.
enum class SniffResult { No, Maybe, Sure };

class IFormatReader {
public:
    virtual ~IFormatReader();

    // A short unique name ("RS-274-X"); lookups ignore case.
    virtual std::string_view Name() const = 0;
    // The extensions the file dialogs offer, without the dot ("gbr"); may come from settings.
    virtual std::vector<std::string> Extensions() const = 0;
    // What it brings in; only Design readers are in the open chain.
    virtual ReadKind Kind() const { return ReadKind::Design; }
    // Looks only at the probe; never reports, never asks, never throws.
    virtual SniffResult Sniff(const FileProbe& file) const = 0;
    // Reads the file into the design. True when read; false when not, after reporting why
    // through the log list and the message services. A reader adds what it reads to layers that
    // were free when it began (or that it grows the table by) and changes layers that already
    // held data only after its read has succeeded: the registry empties those free layers
    // again when the read fails or throws (io/LayerRollback.h).
    virtual bool Read(const FileProbe& file, CLayerTable& design) = 0;
};
