// The document: opening a file through the open chain (a design file replaces the design; a Gerber
// file starts a new design, or adds a layer to the loaded one and keeps its path), the refusal of
// files no format takes, the unique design name of an imported file, the untitled name, and the
// check of layer extents after a load.
#pragma once

#include <string>

class CLayerTable;

enum class DocumentOpen {
    Opened,  // the file is the design now
    AddedLayer,  // a Gerber file became a layer of the loaded design; its path stays
    Refused,  // no format takes the file: warning shown, error logged, design untouched
    Failed,  // a reader took the file and could not read it (it reported why)
};

// The refusal of a file no format takes; the path follows in double quotes.
inline constexpr const char* kDocumentRefusal =
    "Not a valid design, 274-X, DPF, IPC-2581, ODB++, ODB++(X) or CAM350 file type: ";

DocumentOpen OpenDocument(const std::string& path, CLayerTable& design);

// "<folder>/<name>.<ext>", else "<folder>/<name>(2).<ext>", (3) ... : the first that names no
// existing file; ext is the design extension up to its first separator.
std::string MakeUniqueDesignPath(const std::string& path);

// True when the design path, lower-cased, holds "untitled.<ext>"; a design without a path is not.
bool IsUntitledDesign();
// An empty name becomes "untitled"; a file name without a point gets the design extension.
void SetDesignName(const std::string& name);

// Warns once when the first non-empty layer is wider or higher than 36 inches; skipped while a
// macro runs and with the option bit 0x20000. True when it warned.
bool CheckLayerExtents(CLayerTable& design);

// The design extension: the first entry of the extension list.
std::string DesignExtension();
