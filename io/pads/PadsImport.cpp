// The PADS ASCII import and its reader in the open chain.
#include "io/pads/PadsImport.h"

#include <string>
#include <string_view>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/ImportOptions.h"
#include "io/native/DesignContext.h"
#include "libs/pads/Durnet.h"
#include "pxdb/DbBase.h"
#include "pxdb/Domain.h"
#include "pxdb/Nets.h"

namespace {

// The comparison is case-sensitive and anchored at the start of the line; a line shorter than a
// banner cannot match, since substr returns just what is there.
bool HasPadsBanner(std::string_view head)
{
    const std::string_view line = FirstNonEmptyCadLine(head);
    for (std::string_view banner : {"!PADS-POWERPCB-", "*PADS2000-", "*PADS-PERFORM-"})
        if (line.substr(0, banner.size()) == banner)
            return true;
    return false;
}

}  // namespace

// The stages meet through the temporary file: Import writes it, then OpenDesign or
// ReadNetsFromDesign reads it. The document flag matters to OpenDesign alone.
CImportPADSASCII::CImportPADSASCII(std::string path, bool openedByDocument)
    : m_path(std::move(path)), m_temp(ImportTempPath(kTempName)), m_openedByDocument(openedByDocument)
{}

namespace {

// A netlist written for layout (parts without their part types and decals, nets of their pins)
// reads without a record error, yet its nets touch nothing placed: the log says how many.
void LogPadsNetsWithoutPins(pxdb::CPcbDomain* domain)
{
    if (!domain)
        return;
    int nets = 0;
    int bare = 0;
    pxdb::CLinearFilter f(domain, pxdb::DBC_NET);
    // The condition steps before the body runs, so the first pass already stands on the first net,
    // and a domain without nets never enters the loop.
    for (f.Rewind(); ++f;) {
        ++nets;
        // A net without a first pad has no connection at all; with 3 such nets among 10 the log
        // says "3 of 10".
        if (!static_cast<pxdb::CNet*>(f.Get())->GetFirstNetPad())
            ++bare;
    }
    if (bare > 0)
        AddLogLine("PADS ASCII: " + std::to_string(bare) + " of " + std::to_string(nets) +
                       " nets name no pin of a placed part (a part is placed only with its part type and decal in "
                       "the file).",
                   LOG_WARNING);
}

}  // namespace

bool CImportPADSASCII::Import()
{
    return ImportFirstCadDomain(
        [&](TList<pxdb::CPcbDomain*>& list) {
            // A failed parse stops here, before nets are counted on a domain that may be
            // incomplete.
            if (!ParsePadsFile(list, m_path.c_str()))
                return false;
            // Only the first domain is checked; an empty list passes null, which the function
            // ignores.
            LogPadsNetsWithoutPins(list.GetCount() ? *list.GetFirst() : nullptr);
            return true;
        },
        m_temp, "PADS ASCII import");
}

bool CImportPADSASCII::OpenDesign() { return OpenImportedDesign(m_temp, m_path, m_openedByDocument); }

// The order matters: OpenDesign reads what Import wrote, and a failed import skips the open.
bool CImportPADSASCII::Execute() { return Import() && OpenDesign(); }

bool CImportPADSASCII::ReadNetsFromDesign() { return ReadTempDesignNets(m_temp); }

bool ChoosePadsImport(const EdaOptionsShow& show, std::string& file, CadNetSteps& steps)
{
    const auto chosen =
        RunFileDialog("Import PADS ASCII File", CadImportFolder("Import PADS"), "PADS ASCII Files(*.asc)", "", "mac");
    if (!chosen)
        return false;
    // Set before the options dialog, so a cancel there returns false with file already changed but
    // steps untouched.
    file = *chosen;
    CImportEdaDialogModel dialog;
    // With an empty show callback no dialog appears and the steps come from the model's initial
    // choices.
    if (show && !show(dialog))
        return false;
    dialog.Ok();
    steps = {dialog.Assign(), dialog.Generate(), dialog.Compare()};
    return true;
}

// Shared by the menu command and the format reader, so both get the same busy state, prompt and
// remembered path.
CadImportOutcome RunPadsImport(const std::string& file, bool openedByDocument, const CadNetSteps& steps)
{
    CadImportOutcome outcome;
    // Stored before the import runs, so the path is remembered even when the import fails. The
    // file dialogs pass the same key to CadImportFolder.
    Options().paths.SetText("Import PADS", file);
    CImportPADSASCII importer(file, openedByDocument);
    SetBusy(true, true);
    SetPrompt("Import PADS ASCII", nullptr);
    outcome.opened = importer.Execute();
    // The netlist steps work on the design just opened; after a failed import they are skipped and
    // generatedNetlist keeps its default.
    if (outcome.opened)
        outcome.generatedNetlist = RunCadNetSteps(steps, 1850);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return outcome;
}

// A given path counts as opened by the document and leaves the steps at their defaults. A
// cancelled dialog returns a default outcome.
CadImportOutcome ImportPADS(const std::string* path, const EdaOptionsShow& show)
{
    std::string file;
    CadNetSteps steps;
    if (path)
        file = *path;
    else if (!ChoosePadsImport(show, file, steps))
        return {};
    return RunPadsImport(file, path != nullptr, steps);
}

std::optional<std::string> ChoosePadsNetlistFile()
{
    return RunFileDialog("Import PADS ASCII Netlist", CadImportFolder("Import PADS"), "PADS ASCII Files(*.asc)", "",
                         "mac");
}

// Import is followed by the net read instead of OpenDesign, so the imported file does not become
// the current design.
bool ReadPadsNetlist(const std::string& file)
{
    Options().paths.SetText("Import PADS", file);
    // The document flag has no effect here, because OpenDesign is the one method that passes it
    // on.
    CImportPADSASCII importer(file, false);
    SetBusy(true, true);
    SetPrompt("Import PADS ASCII Netlist", nullptr);
    const bool ok = importer.Import() && importer.ReadNetsFromDesign();
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}

bool ImportPADSNetlist()
{
    const auto chosen = ChoosePadsNetlistFile();
    // False covers both a cancelled dialog and a failed read; a caller cannot tell them apart.
    return chosen && ReadPadsNetlist(*chosen);
}

namespace {

// Read has two routes. With CPadsImportOptions the file is opened as the current design and the
// design argument stays unused; without them the temporary design is read into that argument and
// no netlist step runs.
class CPadsFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "PADS ASCII"; }
    std::vector<std::string> Extensions() const override { return {"asc"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && HasPadsBanner(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        if (const auto* command = FormatOptionsAs<CPadsImportOptions>(file.options)) {
            // The options arrive as const, which is why outcome is mutable: the full result goes
            // back through it, while the return value tells only whether the design opened.
            command->outcome = RunPadsImport(file.path, command->openedByDocument, command->steps);
            return command->outcome.opened;
        }
        CImportPADSASCII importer(file.path, true);
        return importer.Import() && ReadTempCadDesignInto(file, importer.TempPath(), design, kSourcePadsAscii);
    }
};

// Accepts the same banner and extension as the design reader, so Kind is what tells the two apart
// for a caller.
class CPadsNetlistFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "PADS ASCII Netlist"; }
    std::vector<std::string> Extensions() const override { return {"asc"}; }
    ReadKind Kind() const override { return ReadKind::Netlist; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return !file.isFolder && HasPadsBanner(file.head) ? SniffResult::Sure : SniffResult::No;
    }
    // The nets go to the current design's external nets.
    bool Read(const FileProbe& file, CLayerTable&) override { return ReadPadsNetlist(file.path); }
};

}  // namespace

std::unique_ptr<IFormatReader> MakePadsFormatReader() { return std::make_unique<CPadsFormatReader>(); }

std::unique_ptr<IFormatReader> MakePadsNetlistFormatReader() { return std::make_unique<CPadsNetlistFormatReader>(); }
