#pragma once
// The steps the CAD database imports (PADS ASCII, GenCAD, ODB++(X), ODB++, IPC-2581) share: what an
// import command reports, the netlist steps after an opened import, the parse of a one-domain
// reader into the temporary native design, that design read into the open chain's design or for
// its nets alone, and the first line a sniff looks at.
#include <functional>
#include <string>
#include <string_view>

#include "core/TList.h"
#include "io/FormatReader.h"

class CImportEdaDialogModel;
class CLayerTable;

namespace pxdb {
class CPcbDomain;
}

// Shows an options dialog over its model; true for OK.
using EdaOptionsShow = std::function<bool(CImportEdaDialogModel&)>;

// What an import command did: whether the design was opened, and whether a netlist was generated
// (the caller records it when the macro recorder runs).
struct CadImportOutcome {
    bool opened = false;
    bool generatedNetlist = false;
};

// The options the netlist steps follow.
struct CadNetSteps {
    bool assign = false, generate = false, compare = false;
};
// Runs the netlist steps after an opened import; true when a netlist was generated.
bool RunCadNetSteps(const CadNetSteps& steps, int commandNumber);

// The folder a file dialog starts in: the path last used under the settings key, else the current
// folder.
std::string CadImportFolder(const char* key);

// Parse, complete, callbacks, write and log of the one-domain readers (PADS ASCII, ODB++(X)).
bool ImportFirstCadDomain(const std::function<bool(TList<pxdb::CPcbDomain*>&)>& parse, const std::string& temp,
                          const char* operation);

// A written temporary design read for its nets alone, which become the design's external nets.
bool ReadTempDesignNets(const std::string& temp);

// Reads the written temporary design into the design the open chain fills, marked as an import of
// the source format (io/native/DesignContext.h).
bool ReadTempCadDesignInto(const FileProbe& file, const std::string& temp, CLayerTable& design, int source);

// The first line of the text that is not empty once its leading blanks are gone.
std::string_view FirstNonEmptyCadLine(std::string_view text);
