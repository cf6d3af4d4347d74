// Highlight by filter: every item the current select filter accepts, in the whole plane, drawn
// in the highlight colour and kept as one highlight entry until the next search; and the probe
// codes that the test-point tools give each D-code in use.
#pragma once

#include <map>

#include "model/Browse.h"

// Finds every match of the filter (null: the current select filter) in the whole plane and
// highlights them, after taking the last matches' highlight away. With report the prompt says
// "no matching items found..." or "<n> match(es) found." (not while a macro runs). The count.
int HighlightMatches(const CSelectFilter* filter, bool report);
// Draws the last matches once more in their items' colours, frees their slot and forgets them.
void RemoveMatchHighlight();
// The last matches and their slot (-1: none).
const CDbSelectedList& MatchList();
int MatchHighlightSlot();

// Probe codes 0-12 by D-code; a D-code without an entry has code 1.
namespace ProbeCodes {
constexpr int kMaxCode = 12;
// Empties the table and enters every D-code in use (of the current design's aperture list) with 1.
void Rebuild();
// Rebuild when empty, else code 1 for each D-code in use without an entry.
void Update();
int Get(int dcode);
// A code above 12 is ignored.
void Set(int dcode, int code);
int Count();
const std::map<int, int>& Table();
}  // namespace ProbeCodes
