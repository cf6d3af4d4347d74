#pragma once
// The aperture use report: how many flashes and other items use each D-code, on one layer or on
// all layers of a design, as a plain text file.

#include <string>

class CApertureList;
class CLayerTable;
struct tagDESIGNENV;

// Flash and other-item counts of every user D-code on the layer (-1: all layers).
struct tagAPUSECOUNTS {
    long long flashes[10000] = {};
    long long others[10000] = {};
    bool any = false;
};
void CountApertureUse(const CLayerTable& table, const CApertureList& list, int layer, tagAPUSECOUNTS& counts);

// The report text of those counts ("" when nothing was counted).
std::string ApertureUseReportText(const CLayerTable& table, const CApertureList& list, const tagDESIGNENV& env,
                                  int layer, const tagAPUSECOUNTS& counts);

// Writes the report of the environment's report layer: with dialogs to the session's
// "_bxrep_.tmp", without them (a macro runs, or no window) to the environment's report file,
// which is then cleared. 1 with the path of a written report, 0 when there is nothing to open
// (an NC current layer, no file, nothing counted: each said in a box), -1 when the file could
// not be written.
int WriteApertureUseReport(CLayerTable& table, const CApertureList& list, tagDESIGNENV& env, std::string* path);
// The same, with dialogs (the report dialog: always the temporary file) or without them.
int WriteApertureUseReport(CLayerTable& table, const CApertureList& list, tagDESIGNENV& env, std::string* path,
                           bool withoutDialogs);
// The same on the current design.
int WriteApertureUseReport(std::string* path = nullptr);
