// The catch that every long operation puts around its work: each of the shared exceptions becomes
// its message box and log entry, so that the dispatcher itself catches nothing.
#pragma once

#include <functional>

// Reports the exception being handled (call from inside a catch block) for the named operation:
// out of memory: box "Error" "Memory allocation failure." and an error entry;
// user abort / failure message: unless it starts with "User Abort", a box with its title, icon and
//   text, and an entry of its type when the text is not empty;
// polygon-library failure: an entry of its type and a box with its title, icon and text;
// anything else: an error entry and box "Error" "Unknown exception failure during <name>.".
// A macro error is passed on (rethrown) so that the running macro stops.
void ReportOperationException(const char* operationName);

// Runs the work under the standard catch; true when it ended without an exception.
bool RunWithStandardCatch(const char* operationName, const std::function<void()>& work);
