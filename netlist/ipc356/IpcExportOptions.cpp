/*
 * Turns a netlist settings record into the fields and enabled states of the export dialog and, on
 * OK, back into the record and its saved copy. The dialog keeps a reference to the caller's
 * record: its constructor loads the saved values into that record and fills the fields from them,
 * SetFormat and the Click methods change fields only, and Ok writes the fields back. A dialog left
 * without OK therefore drops its edits but keeps the loaded values in the record. A session-wide
 * pointer names the record that macros change, and a replaceable port supplies the window.
 */
#include "netlist/ipc356/IpcExportOptions.h"

#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

class CDefaultIpcExportDialogs final : public IIpcExportDialogs {
public:
    // With no window installed, Ok runs at once on the opening values, so the result is false only
    // when the path was not confirmed.
    bool ShowExportOptions(CExport356ADialog& dialog) override { return dialog.Ok(); }
};

// Being constinit, the port is ready before dynamic initialisation starts, so the order of static
// constructors does not matter to it.
constinit TPort<IIpcExportDialogs, CDefaultIpcExportDialogs> ipcExportDialogsPort;

// Set, clear and get all go through this one slot. It holds a plain pointer and owns nothing, so a
// selected record must outlive its selection.
tagNETLIST_SETTINGS*& CurrentExportSettingsSlot()
{
    static CSessionValue<tagNETLIST_SETTINGS*> v(SessionTier::Domain, "netlist.ipcExportSettings", nullptr);
    return *v;
}

bool IpcAnyValidSetOfKind(const CLayerTable& table, int kind)
{
    const CLayerSetList* sets = table.GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i)
        if (sets->GetAt(i)->kind == kind && sets->GetAt(i)->IsValid())
            return true;
    return false;
}

// The validity test comes first, so GetLayer is dereferenced only for a number the table accepts;
// the dialog relies on this for a stored drill layer that no longer exists.
bool IpcIsNcLayer(const CLayerTable& table, int n)
{
    return table.IsValidLayer(n, false) && table.GetLayer(n)->IsNCLayer();
}

bool IpcLayerHoldsItems(const CLayerTable& table, int n)
{
    return table.IsValidLayer(n, false) && !table.GetLayer(n)->IsEmpty(true);
}

// The number is taken in the units of the view, not in those chosen by the dialog's metric field.
int IpcLengthFromText(const std::string& text)
{
    double v = 0;
    // A text that is not a number gives 0.
    return ParseNumber(text, v) ? UserToDbUnits(v, GetDesignEnv().ViewMetric != 0) : 0;
}

std::string IpcNetlistFilter()
{
    // A configured list "net;ipc" becomes "net;ipc;356"; an empty list leaves "356" alone.
    const std::string ext = GetEnvironment().ExtensionSettings.Lists[kExtIpc356A];
    return BuildFileFilter("IPC-D-356A Files", ext.empty() ? std::string("356") : ext + ";356");
}

}  // namespace

void LoadIPCExportSettings(tagNETLIST_SETTINGS& settings, bool flyingProbe)
{
    LoadIpcExportSettings(settings.Ipc, flyingProbe);
}

bool SaveIPCExportSettings(const tagNETLIST_SETTINGS& settings, bool flyingProbe)
{
    return SaveIpcExportSettings(settings.Ipc, flyingProbe);
}

void SetCurrentExportSettings(tagNETLIST_SETTINGS& settings) { CurrentExportSettingsSlot() = &settings; }
void ClearCurrentExportSettings() { CurrentExportSettingsSlot() = nullptr; }
bool HasCurrentExportSettings() { return CurrentExportSettingsSlot() != nullptr; }

tagNETLIST_SETTINGS& GetCurrentExportSettings()
{
    tagNETLIST_SETTINGS* s = CurrentExportSettingsSlot();
    // Without a selection the caller gets the design's own first record, so its changes go
    // straight into that.
    return s ? *s : GetDesignEnv().Netlists[0];
}

// The record is held by reference and must outlive the options, while the revision is copied here:
// a later change of the record's format does not reach it.
CIpc356ExportOptions::CIpc356ExportOptions(const tagNETLIST_SETTINGS& record)
    : settings(record), revision(record.Ipc.Format)
{
}

CExport356ADialog::CExport356ADialog(CLayerTable& table, tagNETLIST_SETTINGS& settings, bool flyingProbe,
                                     bool macroEditing)
    : m_table(table), m_settings(settings), m_flyingProbe(flyingProbe), m_macroEditing(macroEditing)
{
    int drill = settings.DrillLayer;
    // A stored drill layer that is not an NC layer gives way to the first NC layer of the table.
    // Index 5 is shown as "6". The record keeps its old number until Ok.
    if (!IpcIsNcLayer(table, drill)) {
        drill = -1;
        for (int n = 0; n < table.GetCount(); ++n)
            if (IpcIsNcLayer(table, n)) {
                drill = n;
                break;
            }
    }
    // An MCM layer set rules out a drill layer; Ok repeats the reset, so text put into the field
    // cannot bring one back.
    m_mcm = IpcAnyValidSetOfKind(table, LSK_MCM);
    if (m_mcm) {
        settings.DrillLayer = -1;
        drillLayerText = "None";
    } else {
        drillLayerText = drill >= 0 ? std::to_string(drill + 1) : "None";
    }
    // Must run before the fields are filled, as they copy what it leaves in the record.
    LoadIPCExportSettings(settings, flyingProbe);
    const tagIPCEXPORTSETTINGS& r = settings.Ipc;
    path = settings.OutFile;
    fillSizeText = FormatCoord(r.VectorFillSize);
    adjacencyDistanceText = FormatCoord(r.MaximumAdjacencyDistance);
    toleranceText = FormatCoord(r.PadstackTolerance);
    metric = r.Metric != 0;
    radians = r.Radians != 0;
    unconnectedPads = r.IncludeIsolatedPads != 0;
    midPoints = r.IdentifyMidPoints != 0;
    solderMask = r.IncludeSoldermaskInfo != 0;
    innerLayers = r.IncludeInnerLayers != 0;
    probePoints = r.IncludeProbePoints != 0;
    probeTop = r.TopLayerProbePoints != 0;
    probeBottom = r.BottomLayerProbePoints != 0;
    probePointsOnly = r.ProbePointsOnly != 0;
    conductors = r.IncludeConductorInfo != 0;
    fillPolygons = r.IncludeRasterPolygons != 0;
    adjacency = r.IncludeAdjacencyInfo != 0;
    componentInfo = r.IncludeComponentInfo != 0;

    // Opening.
    drillLayerEnabled = !m_mcm;
    // One mask layer of either side is enough to keep the box.
    if (!macroEditing && table.FindLayerNumberByType(LT_MASK_TOP) < 0 && table.FindLayerNumberByType(LT_MASK_BOT) < 0) {
        solderMask = false;
        solderMaskEnabled = false;
    }
    if (!flyingProbe) {
        probeGroupEnabled = false;
        probePointsEnabled = probeTopEnabled = probeBottomEnabled = probePointsOnlyEnabled = false;
        probePoints = probeTop = probeBottom = probePointsOnly = false;
    } else {
        probeGroupEnabled = true;
        if (macroEditing) {
            probeTop = probeBottom = probePoints = true;
            probeTopEnabled = probeBottomEnabled = probePointsEnabled = true;
        } else {
            const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
            // The saved top and bottom flags do not count here. If only the top target layer holds
            // items, probeTop and probePoints come up on and probeBottom is off and disabled.
            probeTop = probeTopEnabled = IpcLayerHoldsItems(table, tp.Top.GetTargetLayer());
            probeBottom = probeBottomEnabled = IpcLayerHoldsItems(table, tp.Bottom.GetTargetLayer());
            probePoints = probePointsEnabled = probeTop || probeBottom;
        }
        probePointsOnlyEnabled = probePoints;
        if (!probePoints)
            probePointsOnly = false;
    }
    if (!macroEditing && !table.ContainsPartBlocks()) {
        componentInfo = false;
        componentInfoEnabled = false;
    }
    // Comes last because the format can clear fields set above, and the dependent states are
    // worked out from the final values.
    SetFormat(r.Format);
}

void CExport356ADialog::SetFormat(int value)
{
    // An unknown number falls back to 1, so 7 opens as format 1.
    format = value == 0 || value == 2 ? value : 1;
    switch (format) {
    case 0:
        // The two boxes are really cleared, not just disabled: going back to format 1 enables them
        // but does not tick them again.
        innerLayers = conductors = false;
        innerLayersEnabled = conductorsEnabled = false;
        fillSizeEnabled = false;
        fillSizeShown = true;
        adjacencyEnabled = false;
        fillLabel = kFillLabelA;
        break;
    case 1:
        innerLayersEnabled = conductorsEnabled = true;
        fillLabel = kFillLabelA;
        fillSizeShown = true;
        adjacencyEnabled = true;
        break;
    default:
        innerLayersEnabled = conductorsEnabled = true;
        fillLabel = kFillLabelB;
        fillSizeShown = false;
        fillSizeEnabled = false;
        adjacencyEnabled = true;
        break;
    }
    DependentRules();
}

void CExport356ADialog::DependentRules()
{
    fillEnabled = conductors;
    // The size needs format 0 or 1 with both conductors and fill on; since format 0 clears
    // conductors, only format 1 gets there when the format is set.
    fillSizeEnabled = format != 2 && conductors && fillPolygons;
    adjacencyDistanceEnabled = adjacency;
}

void CExport356ADialog::ClickConductors(bool on)
{
    conductors = on;
    DependentRules();
}

void CExport356ADialog::ClickFill(bool on)
{
    fillPolygons = on;
    DependentRules();
}

void CExport356ADialog::ClickAdjacency(bool on)
{
    adjacency = on;
    DependentRules();
}

void CExport356ADialog::ClickProbePoints(bool on)
{
    probePoints = on;
    probeTopEnabled = probeBottomEnabled = probePointsOnlyEnabled = on;
}

void CExport356ADialog::Browse()
{
    const std::string ext = FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtIpc356A]);
    if (auto chosen = RunFileDialog("Export IPC-D-356A", "", IpcNetlistFilter(), path, ext.empty() ? "356" : ext))
        path = *chosen;
}

// The path is confirmed before the record is touched, so a false return leaves the record as it
// was.
bool CExport356ADialog::Ok()
{
    const std::string ext = FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtIpc356A]);
    const std::optional<std::string> confirmed = ConfirmReplaceFile(path, IpcNetlistFilter(), ext);
    if (!confirmed || confirmed->empty())
        return false;
    path = *confirmed;
    m_settings.OutFile = path;
    if (drillLayerText == "None") {
        m_settings.DrillLayer = -1;
    } else {
        double n = 0;
        // The text counts from 1 and the record from 0: "3" is stored as 2, and text that is no
        // number as -1.
        m_settings.DrillLayer = ParseNumber(drillLayerText, n) ? static_cast<int>(n) - 1 : -1;
    }
    if (m_mcm)
        m_settings.DrillLayer = -1;
    tagIPCEXPORTSETTINGS& r = m_settings.Ipc;
    r.Metric = metric;
    r.Radians = radians;
    r.IncludeIsolatedPads = unconnectedPads;
    r.IdentifyMidPoints = midPoints;
    r.IncludeSoldermaskInfo = solderMask;
    r.IncludeInnerLayers = innerLayers;
    r.IncludeProbePoints = m_flyingProbe && probePoints;
    r.TopLayerProbePoints = m_flyingProbe && probeTop;
    r.BottomLayerProbePoints = m_flyingProbe && probeBottom;
    r.ProbePointsOnly = m_flyingProbe && probePointsOnly;
    r.IncludeConductorInfo = conductors;
    r.IncludeRasterPolygons = fillPolygons;
    r.IncludeAdjacencyInfo = adjacency;
    r.IncludeComponentInfo = componentInfo;
    r.Format = format;
    r.VectorFillSize = IpcLengthFromText(fillSizeText);
    r.MaximumAdjacencyDistance = IpcLengthFromText(adjacencyDistanceText);
    r.PadstackTolerance = IpcLengthFromText(toleranceText);
    SaveIPCExportSettings(m_settings, m_flyingProbe);
    return true;
}

IIpcExportDialogs::~IIpcExportDialogs() = default;

IIpcExportDialogs& IpcExportDialogs() { return ipcExportDialogsPort.Get(); }

void SetIpcExportDialogs(IIpcExportDialogs* dialogs) { ipcExportDialogsPort.Install(dialogs); }
