// What Add Text and Edit Text do with the text file and the current text settings: the text item
// made from the lines, its placement on a layer (one item, or a drilled text per line on an NC
// layer), the box the preview draws, and one text item edited through the text dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CDbText;
class CLayer;
class CTextDlg;
struct tagTEXT;

constexpr const char* kStrokeFontNotLoaded = "stroke font not loaded...";
constexpr const char* kNoTextFile = "Text string/file not specified";

// The reasons Add Text does not start: "" when it can, else the warning to show (a stroke font
// that is not loaded, no text file, or a text file that cannot be opened).
std::string AddTextRefusal(const tagTEXT& settings);

// Set once a TrueType text item has been made in this run.
bool& TrueTypeTextPresent();

// The item from the lines (each up to the line limit) and the settings, at the point with the
// D-code; a TrueType item sets TrueTypeTextPresent.
void MakeTextItem(CDbText& item, const TPt<int>& point, const std::vector<std::string>& lines, const tagTEXT& settings,
                  int dcode);
// The lines at the point: on an NC layer one drilled text per line with the tool, else one text
// item with the D-code. With undo the changes are one frame "Add Text" (never on a redline
// layer). False when the layer refused an item (those before it stay).
bool AddTextAt(CLayer& layer, const TPt<int>& point, const std::vector<std::string>& lines, const tagTEXT& settings,
               int dcode, int tool, bool undo);

// The text's box in database units and its corners from the insertion point: (0, 0), (0, h),
// (w, h), (w, 0) and (0, 0) again in a space whose y grows downwards, turned by (360 - Rotate)
// degrees and with Mirror negating x. The margin adds one character and one line.
struct tagTEXTMEASURE {
    long width = 0;
    long height = 0;
    TPt<int> corners[5];
};
tagTEXTMEASURE MeasureTextLines(const std::vector<std::string>& lines, const tagTEXT& settings, bool margin);

// Edit Text on one item: its lines written to the text file, its look made the current settings,
// the dialog run in its modify form; on OK a copy with the dialog's settings and the file's lines.
// The settings of before come back in every case. Null when the file cannot be written ("Can't
// open output file..."), cannot be read back, or the dialog was cancelled.
std::unique_ptr<CDbText> EditTextItem(const CDbText& item, tagTEXT& settings,
                                      const std::function<bool(CTextDlg&)>& runDialog);
