#pragma once
// What every CAD database import shares: the temporary native design in the session folder, the
// reader's log written behind it, the log transfer, the failure guard, the open of the temporary
// design as the current design, and the naming of the design after its source.
#include <functional>
#include <string>

#include "core/TList.h"

class CLayerTable;

namespace pxdb {
class CPcbDomain;
}

// The document's side of an import, installed by the composition root.
class IImportedDesignHost {
public:
    virtual ~IImportedDesignHost();
    // Opens the native design file as the current design, without a file dialog (the save question
    // of a modified design comes first). True when it is the design now.
    virtual bool OpenDesignFile(const std::string& path) = 0;
    // The first free design name "<folder>/<name>.<ext>", "<folder>/<name>(2).<ext>" ... of a path.
    virtual std::string UniqueDesignPath(const std::string& path) = 0;
};
void SetImportedDesignHost(IImportedDesignHost* host);
IImportedDesignHost* ImportedDesignHost();

// The failure text of the GenCAD and ODB++ family imports.
inline constexpr const char* kImportFailedSeeLog = "Import Failed. See Log for more information.";

// The temporary native design of a format ("$$PADS2BX$$.prdx"), in the session folder; "" (with
// a log line) when there is none.
std::string ImportTempPath(const char* bareName);

// The domain's log lines into the program's log: a line holding "Error" as an error, any other as
// a warning.
void LogDomain(pxdb::CPcbDomain* domain);
void LogAllDomains(TList<pxdb::CPcbDomain*>& domains);
// Deletes every domain of the list and empties it.
void DeleteDomains(TList<pxdb::CPcbDomain*>& domains);

// Appends "$LogData", the domain's log lines and "$End" (CR LF each) to the written design file,
// which must exist. False when it cannot be opened or a write or the close fails.
bool AppendLogData(const std::string& path, pxdb::CPcbDomain* domain);

// Runs the work under the standard catch of the operation ("PADS ASCII import"); false when it
// ended with an exception (reported) or returned false.
bool RunImportGuarded(const char* operation, const std::function<bool()>& work);

// The open of a written temporary design as the current design. True when the design's path is
// the temporary path afterwards; the temporary file is then removed, the design marked modified
// and, unless the source came through the document's own open, named after the source.
bool OpenImportedDesign(const std::string& tempPath, const std::string& sourcePath, bool openedByDocument);

// The design path the source's import gives: its folder and base name with the design extension.
std::string DesignPathFromSource(const std::string& sourcePath);

// A panel design: the design has a panel record and its work layer holds an instance of a panel
// block.
bool DesignHasPanelInstances(const CLayerTable& design);
// After an import that opened a panel design: the panel record's width and height become those of
// the union of all layers' extents. True when the size was set.
bool UpdateImportedPanelSize(CLayerTable& design);
