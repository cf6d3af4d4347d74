// Reading the requirement set and stack-up sections through the header tokeniser, stack-up files,
// and the temporary stack-up file that keeps the model while a dialog may change it.
#pragma once

#include <string>
#include <string_view>

#include "io/native/HeaderToken.h"
#include "layers/StackupSections.h"

// Reads section after section into the design's model until the end of the text. A key that
// the sections do not hold there (or a missing value) shows "Database file error at line: %d"
// and ends the reading, keeping what was read; false then.
bool ReadStackupSections(CHeaderContext& ctx, CStackupReadState& state);
// From the first "$ReqSet2581" or "$Stackup" line on, replacing the design's stack-up and
// requirement sets; false when the text has neither line or the reading failed.
bool ReadStackupText(std::string_view text);
// The same from a file; false when it cannot be read.
bool LoadStackupFile(const std::string& path);
// The same into a model of its own, the design's left alone (the model is cleared first).
bool ReadStackupText(std::string_view text, CStackupLoadModel& model);
bool ReadStackupFile(const std::string& path, CStackupLoadModel& model);

// Keeps the model in a new file of the session folder; false when there is nothing to keep or
// the file could not be written.
bool SaveStackupToTempFile();
// Puts the kept model back, deletes the file and forgets it; false when nothing was kept or
// it did not read.
bool RestoreStackupFromTempFile();
// The kept file ("" when none).
std::string StackupTempPath();
