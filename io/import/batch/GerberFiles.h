// The Gerber files import: several Gerber files chosen at once are read onto a run of empty layers
// with one format that the files share (or that the user picks among theirs and confirms).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/gerber/FileFormat.h"

class CGerberImportFormatModel;
class CLayerTable;
struct tagFORMATROW;

// A name list as the several-files dialog gives it: names each ended by a zero character, the
// list ended by an empty name. The count of names; the j-th name (from 0), empty past the end.
int CountNameList(std::string_view list);
std::string_view GetNameFromList(std::string_view list, int j);

// Both exist and agree in digits, dialect, mode, zero suppression and units.
bool IsSameGerberFormat(const tagFILEFORMAT* a, const tagFILEFORMAT* b);
// A copy of the descriptor for a file whose format could not be detected: a copy of its own
// (kFmtOwnCopy), never one of the environment's.
std::unique_ptr<tagFILEFORMAT> CopyAssumedGerberFormat(const tagFILEFORMAT& format);

// The formats-differ dialog: the rows and the row to preselect in, the chosen row out; false for
// Cancel.
using FormatsDifferView = std::function<bool(const std::vector<tagFORMATROW>& rows, int& row)>;
// The index of the format most files share (the first that reached the highest count; 0 when no
// two agree). When some differ and ask is set the user chooses, starting from that one; -1 when
// the dialog was cancelled or there is no format.
int ChooseCommonGerberFormat(const std::vector<const tagFILEFORMAT*>& formats, std::string_view names, int count,
                             bool ask, const FormatsDifferView& show);

// What the command asks of the window: the formats-differ choice and the Gerber import format
// dialog (true for OK). Null views count as Cancel.
struct tagGERBERFILESVIEWS {
    FormatsDifferView formatsDiffer;
    std::function<bool(CGerberImportFormatModel&)> importFormat;
    // The aperture-list import the RS-274-D question offers; true when it was confirmed. Null:
    // the import is not available and a Yes ends the command.
    std::function<bool()> importApertureList;
    // Told each file read, with its path and the layer (from 0) it landed on, in load order.
    std::function<void(const std::string& path, int layer)> imported;
};

// File > Import > Gerber: the file dialog, the room check, each file's format, the common one,
// its confirmation and the batch import with it. Every refusal leaves the design as it was; the
// current folder is put back. True when the batch import ran.
bool ImportGerberFilesCommand(CLayerTable& design, const tagGERBERFILESVIEWS& views);
