// Designs of the earliest versions: a header of nested brace groups, "{Key value ... }", and no
// item data of its own. Its layers name Gerber, drill and aperture-list files, which the batch
// import reads; the redline file beside the design comes along.
#pragma once

#include <functional>
#include <string>

#include "io/native/DesignHeader.h"
#include "io/native/HeaderToken.h"

class CDesignFileContext;

// A key that the brace form accepts but no one reads (the command settings it does not take, the
// analysis set-up): the group opens and closes like any other, its keys are passed over.
inline constexpr int kBraceIgnoredGroup = 9000;

// The plot, panel and DRC groups of the brace form, read into the environment's plot records and
// panels and into the analysis set-up.
enum BraceKey : int {
    kBracePlot = 9001,
    kBraceHpgl,
    kBracePostScript,
    kBracePanelize,
    kBraceDrc,
    kBracePass,
    kBraceOutFile = 9010,
    kBraceMediaSize,
    kBraceOffset,
    kBraceScale,
    kBracePadsOnly,
    kBraceMode,
    kBraceRotate,
    kBraceBorder,
    kBraceGreyScale,
    kBracePenWidth,
    kBracePenSpeed,
    kBraceFlashPen,
    kBraceDrawPen,
    kBracePens,
    kBraceSpread,
    kBraceSpreadOffset,
    kBracePlotLayer,
    kBraceVirtual = 9030,
    kBraceRows,
    kBraceCols,
    kBraceTabSize,
    kBraceImageSpacing,
    kBraceVentBorder,
    kBraceVentSpacing,
    kBraceVentDCode,
    kBraceVentLayer,
    kBraceAutoPanel,
    kBraceAutoVent,
    // A DRC limit key: this plus the check type it sets.
    kBraceDrcLimit = 9100,
};

// What the brace handler keeps from one key to the next besides the header state.
struct tagBRACESTATE {
    tagHEADERSTATE header;
    int plot = -1;  // the current plot record (PlotKind); -1 none
    int panel = 0;  // the current panel
};

// The brace tokeniser over lines: the open groups and the rest of the current line.
struct CBraceTokens {
    explicit CBraceTokens(std::function<bool(std::string&)> nextLine);
    // The group around the innermost one (the innermost's parent); the top level at depth 1.
    int Enclosing() const { return depth > 1 ? stack[depth - 2] : kHeaderTopLevel; }
    // The rest of the current line is dropped (after a token that is no key).
    void DropLine() { pending.clear(); }

    std::function<bool(std::string&)> nextLine;
    std::string pending;
    int stack[kHeaderMaxDepth] = {};
    int depth = 0;
    int line = 0;  // lines read so far
};

// The next key code (> 0) with its value; -1 at the end of the file; -2 for a token that is not
// a known key of its group, a key without its required value, or a "}" at depth 0.
int ReadBraceDesignKey(CBraceTokens& tokens, std::string& value);

// Applies one key to the table and environment of the context: 1 to go on.
int ApplyOldDesignKey(CDesignFileContext& ctx, tagBRACESTATE& state, int code, std::string& value, int line,
                      const CBraceTokens& groups);

// Reads a brace-form design from the context's open reader (positioned at the file's first
// line) and has its layer files imported. True when the design was read.
bool ImportBraceDesign(CDesignFileContext& ctx, const std::string& path);

// The redline file of a design ("<folder>/<name up to its first dot>.red") into the design's
// redline section; false when there is none.
bool ReadRedlineFile(CDesignFileContext& ctx, const std::string& designPath);
