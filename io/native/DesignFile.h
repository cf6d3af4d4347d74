// Opening and saving the native design file (".prdx"): the header, the sections in their order,
// each read and written by the library that owns its content, the sections and header blocks no
// library owns yet kept verbatim, the lock of the open design, and a save that writes a temporary
// file in the target's folder and renames it over the target only when it is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDesignFileContext;
class CLayerTable;

// The view tabs kept beside a design (a file named after its id): the views load them when a
// design file was read and write them when it was saved. Nothing happens while none is installed.
class IDesignViewTabs {
public:
    virtual ~IDesignViewTabs();
    virtual void DesignOpened(std::uint32_t designId) = 0;
    // The current view goes into its tab first.
    virtual void DesignSaved(std::uint32_t designId) = 0;
};
void SetDesignViewTabs(IDesignViewTabs* tabs);
IDesignViewTabs& DesignViewTabs();

// Reads the file into the context's table: 1 read, 0 not (logged and, where the user should
// see it, shown). Unless the design is imported, the lock is taken (Opening in read-only mode
// when another run holds it).
int ReadDesignFile(CDesignFileContext& ctx, const std::string& path);

// Reads a design from text in memory (the fuzz target and the tests); no lock, no log of the
// opening, no view tabs. The name stands for the text in what the log says of it.
int ReadDesignText(CDesignFileContext& ctx, std::string text, const std::string& name = "(text)");
// Reads a design file into a design block: a layer table and aperture list of the context's own,
// apart from the current design, whose state, undo history and modified flag stay. Verbose adds
// the log lines "Loading \"ApertureData\" section." and "Load Design Block: <path> - Successful.",
// and "Can't open <path>" when the file cannot be opened. False when it cannot be opened or its
// header cannot be read, or it is of a version before 16.
bool LoadDesignBlock(CDesignFileContext& ctx, const std::string& path, bool verbose);

// The whole file as text (the header's Created from the program's clock).
std::string DesignFileText(CDesignFileContext& ctx);
// The clipboard's design text of the items carrying the mask (4: the select group): the select
// group's extents, the Layer blocks of their layers, the tables, apertures, string table, panel
// data, footprints and blocks, then only those items. Lines end with LF.
std::string DesignClipboardText(CDesignFileContext& ctx, uint32_t mask);
// Puts that text on the window side's clipboard; false when there was nothing to put.
bool CopyDesignToClipboard(CDesignFileContext& ctx, uint32_t mask);

// Saves the context's design to the path: true only for "Save successful.", after which the
// design's view tabs are written (not for an export's copy). A target named
// ".bxd" (any case) asks first whether to save in the sibling product's form.
bool SaveDesignFile(CDesignFileContext& ctx, const std::string& path);

// File > Export > Brindlex Design: asks for a ".bxd" name (starting in the design's folder) and
// saves the design there in the sibling product's form; false when cancelled or the save failed.
bool ExportBrindlexDesign(CDesignFileContext& ctx);
// Its parts: the name asked for (none when cancelled), and the save of the design in that form.
std::optional<std::string> ChooseBrindlexExportPath(const CDesignFileContext& ctx);
bool SaveBrindlexCopy(CDesignFileContext& ctx, const std::string& path);

// The file's first bytes look like a design file (a "$Header" line before anything else but
// blank lines).
bool LooksLikeDesignFile(std::string_view head);
// The whole file scanned for a design file's marks: a "$Program" line naming the sibling
// product's importer (true) or the other program (false), else an "$Environment" or "$LayerData"
// line or a "{Program" or "{Environment" group. False at the end or when the file does not open.
bool IsDesignFile(const std::string& path);

// After a header: the layers it names keep the ids it gave them, and the others, with the ids the
// table had before the read, give up one the file gives; two named layers of one id both lose it
// (ClearDuplicateLayerIds); then the named layers without an id get one from the design's counter.
void TakeHeaderLayerIds(CLayerTable& table, const std::vector<int>& named);
// After the sections: a layer the header did not name that a save writes takes a new id from the
// design's counter, so that what the read gives owes nothing to the table before it; an unwritten
// one whose id another layer now carries has none.
void GiveWrittenLayersIds(CLayerTable& table, const std::vector<int>& named);
// Two layers that carry the same nonzero ID both lose it (0), so that no reference by ID picks the
// wrong one; true when any was cleared.
bool ClearDuplicateLayerIds(CLayerTable& table);
