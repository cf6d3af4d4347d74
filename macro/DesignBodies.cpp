// OPEN and NEW: the design opened or made new through the shell, as File Open and File New do;
// and the EXPORTIPC2581 block's record, which its GO hands to the IPC-2581 export.
#include <array>
#include <cstdint>
#include <string>

#include "core/Session.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace designlines {
namespace {

constexpr int kExportIpc2581Block = 0xB029;
constexpr int kUnitsMm = 3;

// The optional sections, in the writer's order.
constexpr std::array<const char*, 19> kOptionalSections = {
    "PadstackDefinitions",   "BOM_AVL",          "ComponentPackages",   "ComponentAssembly",
    "Stackup",               "Profile",          "SolderMaskLayers",    "SolderPasteLayers",
    "SilkscreenLayers",      "DrillingAndRoutingLayers", "DocumentationLayers", "OuterCopperLayers",
    "InnerCopperLayers",     "DielectricLayers", "MiscellaneousFabLayers", "LogicalNetlist",
    "PhysicalNetlist",       "DFXMeasurement",   "OtherMiscellaneousLayers"};

using tagMACIPC2581EXPORT = tagIPC2581MACROEXPORT;

// One record per session, shared by the block's lines, its GO and MacroIpc2581ExportMetric. The
// static holder is only the handle; the record is reached through it on each call.
tagMACIPC2581EXPORT& Ipc2581Export()
{
    static CSessionValue<tagMACIPC2581EXPORT> record(SessionTier::Commands, "macro.ipc2581Export");
    return *record;
}

// Without arguments the path goes to the shell empty. A cancelled open stops the macro before the
// name variable or the status change; otherwise the status is 1 when the design was opened and 0
// when not.
bool Open(const tagMACKEYWORD&, std::string_view args)
{
    std::string path;
    if (!args.empty()) {
        tagMACPARAMLIST list = MacroArgs(1, {kArgText});
        ParseMacroArguments(list, args);
        path = list.params[0].value;
    }
    IMacroShell& shell = MacroShell();
    const MacroOpen opened = shell.OpenDesign(path);
    if (opened == MacroOpen::Cancelled)
        MacroError(kMacroUserStopped);
    // Taken from the shell and not from the argument, and also done after an open that failed, so
    // the variable follows the design the shell reports.
    SetDesignNameVariable(shell.DesignPath());
    SetMacroStatus(opened == MacroOpen::Opened ? 1 : 0);
    return true;
}

bool New(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // "NEW $$NO": the open design's changes are dropped without the save question.
    IMacroShell& shell = MacroShell();
    // Only an explicit no drops the changes: "NEW $$NO" passes true, while a bare NEW and "NEW
    // $$YES" pass false. That is why given is tested along with truth.
    const bool made = shell.NewDesign(s.given && !s.truth);
    SetDesignNameVariable(shell.DesignPath());
    SetMacroStatus(made ? 1 : 0);
    return true;
}

bool ExportOpen(const tagMACKEYWORD&, std::string_view)
{
    // A fresh record, so that a path, comment or section choice of an earlier block does not carry
    // over into this one. Whatever the lines leave out keeps the record's default.
    Ipc2581Export() = tagMACIPC2581EXPORT();
    return true;
}

// The field is a template argument, so each text line gets its own function with the plain body
// signature that AddBlockBody takes, and no line needs code of its own.
template <std::string tagMACIPC2581EXPORT::*Field>
bool ExportText(const tagMACKEYWORD&, std::string_view args)
{
    Ipc2581Export().*Field = FirstMacroSetting(args).text;
    return true;
}

bool ExportUnits(const tagMACKEYWORD&, std::string_view args)
{
    // Any value that does not round to 3 selects non-metric output; it is not an error.
    Ipc2581Export().metric = RoundMacroValue(FirstMacroSetting(args).number) == kUnitsMm;
    return true;
}

bool ExportLevel(const tagMACKEYWORD&, std::string_view args)
{
    // Held in 64 bits until the range is checked, since narrowing first would turn an oversized
    // level into some other valid-looking number.
    const std::int64_t v = RoundMacroValue(FirstMacroSetting(args).number);
    if (v < INT32_MIN || v > INT32_MAX)
        MacroError(kMacroSyntax, "EXPORTIPC2581: Invalid 'FUNCTIONLEVEL' value");
    Ipc2581Export().functionLevel = static_cast<int>(v);
    return true;
}

// INCLUDEOPTIONALSECTION name, yes/no: the name as the writer spells it (case counts); another
// name changes no section and stops the macro, so that a misspelt section is not left out unseen.
bool IncludeSection(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgText, kArgNumber});
    ParseMacroArguments(list, args);
    const std::string name = list.params[0].value;
    // The position found is also the index into the record's sections, so the name table must keep
    // its order: "Stackup" is entry 4 and sets sections[4].
    for (size_t i = 0; i < kOptionalSections.size(); ++i)
        if (name == kOptionalSections[i]) {
            Ipc2581Export().sections[i] = IsMacroZero(list.params[1].number) ? 0 : 1;
            return true;
        }
    // The message quotes at most 64 characters of the name, however long the macro's text is.
    MacroError(kMacroSyntax, "Unknown optional section: " + name.substr(0, 64));
    return true;
}

// The status is 1 when the shell reports success, else 0. The record is left filled after the
// export; it is the next EXPORTIPC2581 line that resets it.
bool ExportGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().ExportIpc2581(Ipc2581Export()) ? 1 : 0);
    return true;
}

// Every hole chart that is not frozen remade.
bool HoleChartUpdate(const tagMACKEYWORD&, std::string_view)
{
    MacroShell().RefreshHoleCharts();
    return true;
}

}  // namespace
}  // namespace designlines

// Gives the units of the block last opened, also after its GO, because the record outlives the
// block. Before a first block it is the record's default.
bool MacroIpc2581ExportMetric() { return designlines::Ipc2581Export().metric; }

void RegisterDesignBodies()
{
    using designlines::tagMACIPC2581EXPORT;
    AddMacroBody("OPEN", designlines::Open);
    AddMacroBody("NEW", designlines::New);
    AddMacroBody("HOLECHARTUPDATE", designlines::HoleChartUpdate);
    AddMacroBody("EXPORTIPC2581", designlines::ExportOpen);
    // FILE and OUTFILE fill the same field, so the later of the two lines wins.
    AddBlockBody(designlines::kExportIpc2581Block, "FILE", designlines::ExportText<&tagMACIPC2581EXPORT::file>);
    AddBlockBody(designlines::kExportIpc2581Block, "OUTFILE", designlines::ExportText<&tagMACIPC2581EXPORT::file>);
    AddBlockBody(designlines::kExportIpc2581Block, "FORMATVERSION",
                 designlines::ExportText<&tagMACIPC2581EXPORT::formatVersion>);
    AddBlockBody(designlines::kExportIpc2581Block, "FUNCTIONMODE",
                 designlines::ExportText<&tagMACIPC2581EXPORT::functionMode>);
    AddBlockBody(designlines::kExportIpc2581Block, "COMMENT", designlines::ExportText<&tagMACIPC2581EXPORT::comment>);
    AddBlockBody(designlines::kExportIpc2581Block, "UNITS", designlines::ExportUnits);
    AddBlockBody(designlines::kExportIpc2581Block, "FUNCTIONLEVEL", designlines::ExportLevel);
    AddBlockBody(designlines::kExportIpc2581Block, "INCLUDEOPTIONALSECTION", designlines::IncludeSection);
    AddBlockBody(designlines::kExportIpc2581Block, "GO", designlines::ExportGo);
}
