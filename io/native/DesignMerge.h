// Merging another native design file into the current design, and pasting the design text that a
// copy put on the clipboard: the incoming header goes into a temporary layer table, custom
// definitions and apertures are taken over (renamed or renumbered where they clash), NC tool
// tables are mapped onto the design's, the incoming layers are matched to the design's by number
// and their items are added at an offset, and every change of one merge is one undo step.
#pragma once

#include <optional>
#include <string>

#include "core/TPt.h"
#include "core/TRct.h"

class CDesignFileContext;
class CLayerTable;

// The settings entry of the anchor (section "General").
inline constexpr const char* kMergeAnchorEntry = "Design Merge Anchor Center";
// The clipboard's design text is written to this file of the session's temporary folder.
inline constexpr const char* kClipboardDesignFile = "$$clipboard$$";

// The anchor of the incoming design: the centre of its extents (true) or its origin (false).
bool MergeAnchorCenter();
void SetMergeAnchorCenter(bool center);
// The status-bar button's text: "Anchor At Origin" while the anchor is the centre, "Anchor At
// Center" while it is the origin.
const char* GetMergeAnchorText();
// The file the running merge reads at each insertion.
const std::string& MergeDesignPath();

// The file part of starting a merge: the context takes the operation name ("Merge Design" or
// "Paste Design") and the paste flag, the path is remembered and logged; the extents of the
// incoming layers are read from its header into their union (empty when it gives none), the
// anchor flag is read from the settings and the context's centre set. False, after "Can't open"
// and "<operation> failed.", when the file cannot be opened.
bool PrepareMergeDesign(CDesignFileContext& ctx, const std::string& path, bool paste, TRct<int>& extents);

// Merges the file once with the incoming design placed at the insertion point (its centre there
// when the anchor is the centre, else its origin). False when the file cannot be opened or its
// header cannot be read (both logged with "<operation> failed.").
bool MergeDesignFile(CDesignFileContext& ctx, const std::string& path, const TPt<int>& insertion);

// The layer of the design that receives the incoming layer at index a (the design grows to hold
// it), or -1 when the layer is skipped; the incoming layers' header is in the temporary table.
int MapMergeLayer(CDesignFileContext& ctx, int index, CLayerTable& incoming);

// Every user D-code (10-9999) of the context's aperture list maps to itself.
void ResetDCodeMap(CDesignFileContext& ctx);

// Clipboard text as a design to paste: carriage returns removed, and only text that begins with
// "$Header" (case sensitive). It is written to a new file of that name in the session's temporary
// folder (a stale one is removed first, and the new one made exclusively). The path, or nothing
// when the text is no design or the file cannot be written (logged).
std::optional<std::string> WriteClipboardDesign(std::string text);
