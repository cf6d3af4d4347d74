// Netlist Save: the design's nets as a plain text file, one block per net headed by a NET line
// and followed by its pads' coordinates in the m.n format of the netlist settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayerTable;
struct tagNETLIST_SETTINGS;

struct tagNETPADREC {
    TPt<int> pt;
    uint64_t net = 0;
    const CDbItem* pad = nullptr;
};

// The pads of the non-empty copper layers, sorted by net name (natural order), then x, then y.
std::vector<tagNETPADREC> CollectNetPads(CLayerTable& table);
// The file's text for the records; the origin offset is added to every position.
std::string FormatNetRecords(const std::vector<tagNETPADREC>& records, const tagNETLIST_SETTINGS& settings,
                             TPt<int> offset);
// Writes the records to the path (whole or not at all); false after a reported failure.
bool WriteNetRecords(const std::vector<tagNETPADREC>& records, const std::string& path);
// The Netlist Save run: 0 after writing (or a refused generation), -1 after a reported failure
// to write the file, the message box's answer when there is no data.
int WriteNetlistFile();
int WriteNetlistFile(CLayerTable& table);
// The command: the dialog, then the run; false when the dialog was cancelled.
bool ToolsNetlistSave();
