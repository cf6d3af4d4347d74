// Analysis > DRC / MRC... (2330): the "Analysis Setup" dialog over the design's analysis setup,
// then, after Run, the analysis run over the whole design or, in window mode, over the rectangle
// the user draws.
#pragma once

constexpr int kCmdAnalysisDrc = 2330;

// False when no design is open or the dialog did not end with Run.
bool RunDrcCommand();
void RegisterDrcCommand();
