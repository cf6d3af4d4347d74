#pragma once
// The aperture list as whole texts: the program's own aperture-list file (versions 16.9 and
// 15.1) written and read, foreign lists read through a converter description, and the
// "$ApertureData" and "$CustomApertureData" sections of the design file.

#include <cstdio>
#include <functional>
#include <string>

class CApertureList;

// The aperture-list converter, which lies above this library: a foreign list turned into the
// program's own format. The program installs it (shell/Ports.cpp); without it no converter
// is found and nothing converts.
class IApertureListConverter {
public:
    virtual ~IApertureListConverter() = default;
    // The entry of the converter list that converts the file (its log to logPath): -1 none,
    // -2 the search was cancelled.
    virtual int FindConverter(const std::string& path, const std::string& logPath) = 0;
    // Converts the file with that entry into mapPath; true when records were written.
    virtual bool ConvertApertureList(const std::string& path, int converter, const std::string& mapPath,
                                     const std::string& logPath) = 0;
    // Unloads the converter (its extension) and closes its log.
    virtual void Shutdown() = 0;
    // One more use of the entry, saved with the list.
    virtual void CountUse(int converter) = 0;
};
void SetApertureListConverter(IApertureListConverter* converter);
IApertureListConverter& ApertureListConverter();

// Options of ReadApertureList.
constexpr unsigned kApListOfferOpen = 4;  // ask for another file when it cannot be opened
constexpr unsigned kApListPathAsGiven = 8;  // no current folder in front of a relative path
// Converters of ReadApertureList.
constexpr int kApListOwnFormat = -2;
constexpr int kApListFindConverter = -1;

// The aperture-list import settings, shared by the import and the macros' IMPORTAP block: the
// folder and file (as given) and the format choice (kApListOwnFormat, kApListFindConverter or an
// entry of the converter list).
struct ApListImportSettings {
    std::string folder;
    std::string file;
    int converter = kApListOwnFormat;
};
ApListImportSettings& ApertureListImportSettings();
// The settings' file in their folder: a file given with a folder of its own, or without a folder
// setting, stands as given.
std::string ApertureListImportPath(const ApListImportSettings& settings);

// The header of an aperture-list file (earlier form: version 15.1).
std::string ApertureListHeader(bool earlierForm, bool metric);
// Header and record lines of the list.
std::string ApertureListText(const CApertureList& list, bool earlierForm, bool metric);
// Writes the list to the file (through a temporary file renamed over it); false with a warning box.
bool WriteApertureListFile(const std::string& path, const CApertureList& list);
// The Export Aperture List command: asks for the file, names the list after it, writes it (with
// write, which reports its own failure: false when the list was not written).
bool ExportApertureList();
bool ExportApertureList(const std::function<bool(const std::string& path)>& write);
// The file part of the path the last Export Aperture List wrote in this run; empty before.
std::string LastExportedApertureListName();

// Reads a list file into the current design's list: the own format (-2), a converter found for
// it (-1) or that entry of the converter list (0 and up). 1 on success, 0 otherwise; count (when
// given) gets the apertures defined.
int ReadApertureList(const std::string& path, int converter, unsigned options, int* count = nullptr);
int ReadApertureListInto(CApertureList& list, const std::string& path, int converter, unsigned options,
                         int* count = nullptr);

// "$ApertureData" body; false on a write error.
bool WriteApertureSection(CApertureList& list, std::string& out);
bool WriteApertureSection(CApertureList& list, std::FILE* file);
// "$CustomApertureData" body of one definition (index) or all (-1).
bool WriteCustomApertureSection(const CApertureList& list, std::FILE* file, int index);
