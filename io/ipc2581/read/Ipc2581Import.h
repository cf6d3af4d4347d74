#pragma once
// The IPC-2581 design import: the file is read through the reader library into its step's domain,
// written as a temporary native design and opened from it; the stack-up and requirement sets the
// reader found pass to the opened design. The commands of the menu (the design, its nets alone),
// the macro's entry, the open chain's reader, the step list and the zoom to chosen layer types.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/TList.h"
#include "core/TRct.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/import/cad/CadImportSteps.h"
#include "io/odb/read/OdbImport.h"

class CImportEdaDialogModel;
class CLayerTable;

namespace pxdb {
class CPcbDomain;
class CReqSet;
class CStackup;
}  // namespace pxdb

// The settings file of the site folder and the section its IPC-2581 entries live in.
inline constexpr const char* kSiteIni = "site.ini";
inline constexpr const char* kImport2581Section = "Import 2581";

// What the view does for the import: shows a window of the design at the new scale, and redraws
// the layer bar and the drawing after the layers changed. Installed by the composition root;
// without one nothing is shown.
class IImportView {
public:
    virtual ~IImportView();
    virtual void ShowWindow(const TRct<int>& window) = 0;
    virtual void RefreshLayers() = 0;
};
void SetImportView(IImportView* view);
IImportView* ImportView();

class CImportOffspring : public CImportODB {
public:
    static constexpr const char* kTempName = "$$OFFSPRING2BX$$.prdx";
    // Design source code of a design imported from IPC-2581.
    static constexpr int kDesignSource = 6;

    // step: the step to read (empty: the site rule or the reader decides).
    CImportOffspring(std::string path, bool openedByDocument, std::string step = {});
    ~CImportOffspring() override;

    // Parse, write and log under the failure guard; the stack-up and requirement sets of the
    // first domain are kept for the open, the domains freed.
    bool Import() override;
    // The open; the design then gets the stack-up and requirement sets, and the view shows the
    // layer types the site chose.
    bool OpenDesign() override;
    bool ReadNetsFromDesign() override;

    // What the last import took from the reader, until the open hands it to the design.
    pxdb::CStackup* ImportedStackup() const { return m_stackup.get(); }
    const std::vector<pxdb::CReqSet*>& ImportedReqSets() const { return m_reqSets; }
    // The same handed over to the caller.
    pxdb::CStackup* ReleaseStackup() { return m_stackup.release(); }
    std::vector<pxdb::CReqSet*> ReleaseReqSets() { return std::exchange(m_reqSets, {}); }

protected:
    CImportOffspring(std::string path, bool openedByDocument, std::string step, const char* tempName);
    // The site's step rule, then the reader.
    virtual bool ParseODBJob(TList<pxdb::CPcbDomain*>& domains);
    // Forgets the stack-up and requirement sets taken from the reader.
    void ForgetImportedSpecs();
    // The requirement sets and stack-up of the first domain taken over.
    void TakeSpecsFrom(pxdb::CPcbDomain* domain);

    std::string m_requestedStep;
    std::unique_ptr<pxdb::CStackup> m_stackup;
    std::vector<pxdb::CReqSet*> m_reqSets;  // owned until they pass to the design
};

// Shows the options dialog over its model; true for OK.
using Ipc2581OptionsShow = std::function<bool(CImportEdaDialogModel&)>;
// Whether the Shift key is held down (the options dialog may be shown only then).
using ShiftKeyHeld = std::function<bool()>;

// Command 1847: the file dialog without a path (Cancel: true, nothing done), then the options
// dialog (Cancel: false), the import and the netlist steps; true otherwise. What it did goes to
// the outcome when one is given.
bool ImportIpc2581(const std::string* path, const Ipc2581OptionsShow& show, const ShiftKeyHeld& shift,
                   CadImportOutcome* outcome = nullptr);
// The questions of command 1847: the file dialog without a path, then the options dialog (shown
// only with Shift held when the options say so). Cancelled means nothing is to be done.
enum class Ipc2581ImportChoice { Chosen, FileCancelled, OptionsCancelled };
Ipc2581ImportChoice ChooseIpc2581Import(const std::string* path, const Ipc2581OptionsShow& show,
                                        const ShiftKeyHeld& shift, std::string& file, CadNetSteps& steps);
// The macro's import: no dialog, no netlist steps. No path: true, nothing done. Whether a design
// was opened goes to `opened` when given.
bool ImportIpc2581FromMacro(const std::string& path, const std::string& step = {}, bool* opened = nullptr);
// The import of the file as the current design (named after it unless it came through the
// document's own open), of the step when one is named, then the netlist steps (generate and
// compare) and the panel size.
CadImportOutcome RunIpc2581Import(const std::string& file, bool openedByDocument, const std::string& step,
                                  const CadNetSteps& steps);
// Command 1866: the nets of a file alone, as external nets; the design stays.
bool ImportIpc2581Netlist();
// The nets of the file alone, as external nets; true when read.
bool ReadIpc2581Netlist(const std::string& file);

// What File > Import > IPC-2581 and the macro's IMPORTIPC2581 ask of the reader: the import
// opened as the current design the way the command opens it (not read into the table the open
// chain gives), of the chosen step, then the netlist steps. What it did comes back in outcome.
class CIpc2581ImportOptions final : public CFormatOptions {
public:
    std::string step;  // empty: the site rule or the reader decides
    CadNetSteps steps;
    // The file came through the document's own open: the design keeps the file's name.
    bool openedByDocument = false;
    mutable CadImportOutcome outcome;
};

// The step names of the file in file order (a panel's with " [panel]"), found in its bytes; the
// number of names. None when the file cannot be read.
int GetIpc2581StepList(const std::string& path, std::vector<std::string>& names);
// The one step the site's "Open First Non Panel Step" picks ("" when it is off, or when the file
// has no or several board steps).
std::string SiteChosenIpc2581Step(const std::string& path);

// Every layer hidden, then those of the types the site's entry of the section names shown (without
// a site file: the Border layer with data, else the first layer with data), and the view zoomed to
// their extents with a twentieth more on each side.
void ZoomToVisibleLayerTypes(CLayerTable& design, const char* section);

// The site's settings file ("" without a site folder or file).
std::string SiteIniPath();
// The IPC-2581 file dialogs: "IPC-2581 Files" of the extension setting, starting in the folder
// of "Import Offspring" (the current folder when it is empty), which takes the chosen one's.
std::string Ipc2581FileFilter();
std::string Ipc2581DefaultExtension();
std::optional<std::string> ChooseIpc2581File(const std::string& title);
// The given path, else the one chosen in the dialog of that title; nothing when it is cancelled.
std::optional<std::string> GivenOrChosenIpc2581File(const std::string* path, const std::string& title);

// The open chain's reader "IPC-2581"; given CIpc2581ImportOptions it imports as the command does.
std::unique_ptr<IFormatReader> MakeIpc2581FormatReader();
// The reader "IPC-2581 Netlist" (kind Netlist): the nets of a file alone.
std::unique_ptr<IFormatReader> MakeIpc2581NetlistFormatReader();
