#pragma once
// The GenCAD import: the file read through the reader library into a design domain, written as a
// temporary native design with the reader's log and opened as the current design; the open
// chain's reader.
#include <memory>
#include <optional>
#include <string>

#include "io/FormatOptions.h"
#include "io/FormatReader.h"

// Command 1869.
bool ImportGenCAD(const std::string* path);
// The command's file dialog; nothing when it was cancelled.
std::optional<std::string> ChooseGenCADFile();
// The import of the file as the current design (named after it unless it came through the
// document's own open); true when it is the design now.
bool RunGenCADImportCommand(const std::string& file, bool openedByDocument);

// What File > Import > GenCAD asks of the reader: the import opened as the current design the
// way the command opens it, not read into the table the open chain gives.
class CGenCADImportOptions final : public CFormatOptions {
public:
    // The file came through the document's own open: the design keeps the file's name.
    bool openedByDocument = false;
};

// The open chain's reader "GenCAD": "$HEADER" and then "GENCAD" opening the first two non-empty
// lines. Given CGenCADImportOptions it imports as the command does.
std::unique_ptr<IFormatReader> MakeGenCADFormatReader();
