#pragma once
// The ODB++ reader library: an ODB++ job, from a folder or an archive, into design domains, one
// per chosen and repeated step.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "libs/odb/QuenbyApi.h"

namespace pxdb {
class CPcbDomain;
class CPolygon;
class CGraphic;
}  // namespace pxdb

struct APP_INFO;

// Reads the job (a folder, or a .tgz, .tar, .tar.gz, .tar.bz2, .tar.Z or .zip archive) into
// the list: the domain of the step (named, or chosen when null) and one per repeated step. The
// domains appended belong to the caller, also on failure. True when read without a counted
// error and every step was built. losses, when given, receives the count of items the reading left
// out or moved (the first domain's log says which, and ends with their count).
QUENBY_API bool ParseODBFile(TList<pxdb::CPcbDomain*>& domains, const char* job, const char* step, bool layersOnly,
                             bool createComponents, bool sharing, int* losses = nullptr);
// For hosts that did not initialise the core and the database themselves. Always true.
QUENBY_API bool InitOdbDLL(APP_INFO* info);

// Appends the names of a job folder's steps; the count of entries in the list, 0 on failure.
QUENBY_API int GetODBStepList(const char* jobFolder, TList<STRID>& steps);
// The folder holds a folder named "matrix" (any case).
QUENBY_API bool IsODBRootFolder(const std::string& folder);
// The name is that of a tar archive (.tgz, .tar, .tar.gz, .tar.bz2, .tar.Z, any case).
QUENBY_API bool IsTarFile(const char* path);
// Removes a folder made in this run by MakeOdbTempFolder (the library's unpack folders and the
// front end's); any other path is refused. The permanent flag is kept for callers (there is
// no recycle bin).
QUENBY_API bool DeleteDirectory(const char* path, bool permanent);
// A new unpack folder under the session folder, which DeleteDirectory may remove ("" on failure).
QUENBY_API std::string MakeOdbTempFolder();
// Notes the archive that was unpacked into an unpack folder of this run, so that the job read
// from there is named after the archive and not after the folder; forgotten with the folder.
QUENBY_API void NoteOdbArchive(const std::string& folder, const std::string& archive);
// The archive noted for the job folder: the unpack folder itself or a folder right inside it
// ("" for any other folder).
QUENBY_API std::string OdbArchiveOf(const std::string& jobFolder);
// The job's name as its folder gives it: the folder's last path part, except for an unpack
// folder holding the job at its top, which takes the archive's file name without extension.
QUENBY_API std::string OdbJobName(const std::string& jobFolder);
// Removes the unpack folders that killed runs left in the session folder (their lock is free);
// this run's and those of runs still going stay.
QUENBY_API void RemoveKilledOdbFolders();
// The count of subfolders (-2 when the folder cannot be listed, -1 for a path over 257
// characters); the first in name order goes to name.
QUENBY_API int GetFirstDirectory(const std::string& folder, std::string& name);
// The extension with its dot, lower case ("" when none).
QUENBY_API std::string GetFileExtension(const char* path);

// Runs the step chooser over the names; 0 when it was cancelled or there is none.
QUENBY_API STRID ChooseStep(TList<STRID>& names);

// The front end's callbacks; each stays set until set again (an empty function clears it).
// Surface polygons: islands, each followed by its holes, in the same list.
using OdbPolyOrderCallback = bool (*)(TList<pxdb::CPolygon*>& polygons, bool force);
QUENBY_API void SetPolyOrderCallback(OdbPolyOrderCallback callback);
// The graphic of a standard symbol drawn inside a user symbol.
using OdbCreateGraphicCallback = pxdb::CGraphic* (*)(int type, int count, const double* params, bool flag, bool metric);
QUENBY_API void SetCreateGraphicCallback(OdbCreateGraphicCallback callback);

// Progress of a reading: a text, a range, a position, a step (the status window's calls).
struct OdbProgress {
    enum Kind : int { Text, Range, Pos, Step } kind = Text;
    std::string text;
    int a = 0, b = 0;
};
using OdbProgressCallback = std::function<void(const OdbProgress&)>;
QUENBY_API void SetOdbProgressCallback(OdbProgressCallback callback);
// Messages shown while no domain exists (a message box's part); they are logged as well.
using OdbMessageCallback = std::function<void(const std::string& message, bool warning)>;
QUENBY_API void SetOdbMessageCallback(OdbMessageCallback callback);
// The step chooser: the entries as shown (panels followed by " [panel]"); the chosen entry's
// index, or nothing for Cancel.
using OdbStepChooser = std::function<std::optional<int>(const std::vector<std::string>& entries)>;
QUENBY_API void SetOdbStepChooser(OdbStepChooser chooser);
