// The end of a part identification run that both the footprint-library and the package-definition
// runs share: footprints the run made that no part uses are taken out again, and the summary box
// with its "only with Shift" check box.
#pragma once

#include <string>
#include <vector>

class CLayerTable;

// Deletes the footprints of the numbers that no part block uses; the count deleted.
int RemoveUnusedFootPrints(CLayerTable& design, const std::vector<int>& numbers);

// The summary box titled after the run ("finished..." on the prompt); once its check box was ticked
// later runs show it only while Shift is held. Nothing while a macro runs.
void ShowPartIdSummaryBox(const char* title, const std::string& text);
// Whether the box now waits for Shift (a session value, off at program start).
bool& PartIdSummaryOnlyWithShift();
