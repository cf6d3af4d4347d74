// The text report of analysis errors: a heading, the errors sorted by run, pass, group and layer
// with headings between them, and the closing line; written to a file and shown in the viewer.
#pragma once

#include <string>
#include <vector>

class CAnalysisError;
class CAnalysisErrorRun;
class CAnalysisPass;
class CAnalysisResults;

// One error of the report: the run and the pass it belongs to (null for a plain error list).
struct CAnalysisErrorEntry {
    CAnalysisErrorRun* run = nullptr;
    CAnalysisPass* pass = nullptr;
    CAnalysisError* error = nullptr;
};

// The report's parts as text, lines ended by "\n".
std::string ReportHeadingText();
// Sorts the entries (run label, pass name, group, and for DRC and DFF errors the layer) and
// writes their lines.
std::string ReportEntriesText(std::vector<CAnalysisErrorEntry>& entries);
std::string ReportEndText();

// Asks for the file in the save dialog "Save Report File As" starting from the results' last
// report name, which the chosen name replaces; false when cancelled.
bool ChooseReportFileName(CAnalysisResults& results, std::string* chosen);

// Writes the report to the file (without a name the dialog asks for one; an empty name ends here).
// A file that cannot be written gives the warning "Could not create report '<name>'" and leaves an
// existing file as it was. Unless a macro runs, the written file is shown ("Analysis Report").
// True when the report was written.
bool WriteAnalysisReport(CAnalysisResults& results, const std::vector<CAnalysisErrorEntry>& entries,
                         const char* fileName);
