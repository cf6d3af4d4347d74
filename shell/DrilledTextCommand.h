// Add Drilled Text: the drilled-text dialog, then a preview of the text that follows the cursor,
// and one drilled-text item added on the active NC layer at each point given, until cancelled.
#pragma once

#include <cstdint>

class CDbItem;
struct tagVIEWEVENT;

// The command (1292, and Add Text on an NC layer): the dialog's result; after OK with start set
// the placement runs as the interactive command.
int AddDrilledText(bool start);
int DrilledTextViewInput(const tagVIEWEVENT& event);
void EndAddDrilledText(std::intptr_t argument);
// The preview item while placing (null otherwise).
const CDbItem* DrilledTextPreview();

void RegisterDrilledTextCommand();
