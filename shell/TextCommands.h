// Add > Text... (1360), redline text (1170) and Edit Text (1635): the text dialog writes the text
// file, Add Text places its lines at each point (one text item, or a drilled text per line on an NC
// layer) with the text's box following the cursor; Edit Text picks a text and changes it through
// the dialog's modify form.
#pragma once

#include <cstdint>

#include "core/TPt.h"

class CDbItem;

#include "shell/CommandState.h"

constexpr int kCmdAddTextItem = 1360;
constexpr int kCmdEditText = 1635;
constexpr int kCmdAddRedlineText = 1170;

// Opens the modeless text dialog (its first Apply starts placing). 1 when shown, 2 when not.
int AddTextCommand();
// The dialog's Apply: the settings stored and Add Text started again with its preview.
bool ApplyTextDialog();
// The dialog's Close: its settings saved, the dialog gone and Add Text ended.
void CloseTextDialog();
// Placing starts (with the preview a running Add Text ends first). False with the warning when the
// stroke font is missing, no text file is named or it cannot be opened.
bool StartAddText(bool preview);
int AddTextViewInput(const tagVIEWEVENT& event);
void EndAddText(std::intptr_t argument);
// The text's box that follows the cursor while Add Text runs with its preview; null otherwise.
const CDbItem* AddTextPreview();

// Documentation > Redline > Add Text (1170): redlining shown, the redline mode on and the current
// layer's shadow layer made ready, then Add Text, whose text then goes on that shadow layer with
// its redline D-code and no undo step; the redline step ends with the command (at once when its
// dialog does not open). What AddTextCommand returns.
int AddRedlineTextCommand();
// The same for a macro's REDLINE block: placing starts at once with the text settings as they
// stand (a macro wrote the text file), without the dialog. False when placing does not start; the
// redline step is then ended.
bool StartMacroRedlineText();
// "Show Redlining" on, the view redrawn when it was off.
void ShowRedlining();

int StartEditText(std::intptr_t argument);
int EditTextViewInput(const tagVIEWEVENT& event);
void EndEditText(std::intptr_t argument);
// Edits one text or drilled text through its dialog (the view's item menu); false for any other
// item or an item off its layer.
bool EditGivenText(class CDbItem& item);

void RegisterTextCommands();

class CLayer;
class IRedlineTextBlocks;
// The text block of the text file the text or balloon command opened, with the text settings: one
// text item at (x, y) on the layer (storage made when missing; a shadow layer's redline D-code or
// the current D-code; the undo step "Add Text" on a layer that is neither temporary nor a shadow
// layer), painted at once; false when the file gives no lines or the layer refused the item.
bool AddRedlineTextBlock(int x, int y, CLayer& layer);
// The block's width and height in database units and its five-point outline in the drawing
// window's pixels, with or without the margin of one character and one line; false (all zero)
// when the text file gives no lines.
bool GetTextBlockExtent(TPt<int> outline[5], bool margin, long& width, long& height);
// Redline text's port onto these two (installed by the composition root).
IRedlineTextBlocks& ProgramRedlineTextBlocks();
