/*
 * Carries the FATF export options from their stored form into editable dialog fields and back. The
 * constructor fills the fields, adapting the test point choice and the drill layer to the design's
 * layers. OnOK parses and checks the fields, and only when they pass does it update the options
 * and save them. A separate helper proposes the output file name.
 */
#include "io/fatf/FatfExportDialog.h"

#include <charconv>

#include "appsvc/ShellUtils.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// The layer of a typed drill-layer field: its number minus 1; -1 for "None" or anything else.
int DrillLayerOfText(const std::string& text, int layerCount)
{
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be a number, so "3x" or " 3" gives -1. With 4 layers, "4" gives index 3
    // and "5" gives -1.
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > layerCount)
        return -1;
    return n - 1;
}

}  // namespace

std::string ProposedFatfFileName(const std::string& stored, bool trackDesign, const std::string& currentFolder,
                                 const std::string& designPath)
{
    // A stored path is kept whole unless the design is tracked; otherwise only its name part
    // survives, placed in the current folder.
    if (!trackDesign && !stored.empty())
        return stored;
    std::string folder, name;
    SplitFileName(stored, &folder, &name);
    if (name.empty()) {
        std::string designFolder, designName;
        SplitFileName(designPath, &designFolder, &designName);
        // Only the last dot is cut: "board.v2.pcb" becomes "board.v2.fatf".
        const size_t dot = designName.rfind('.');
        name = (dot == std::string::npos ? designName : designName.substr(0, dot)) + ".fatf";
    }
    return currentFolder.empty() ? name : currentFolder + "/" + name;
}

CExportFatfDialog::CExportFatfDialog(CLayerTable& design, tagFATFOPTIONS stored)
    : m_design(design), m_options(std::move(stored))
{
    fileName = m_options.fileName;
    thickness = FormatFatfThicknessMils(m_options.thickness);
    units = m_options.units;
    trace = m_options.trace;
    autoCog = m_options.autoCog;
    autoRotate = m_options.autoRotate;
    padStackGroup = m_options.padStackGroup;
    devicePackages = m_options.devicePackages;
    fiducials = m_options.fiducials;
    m_solderMask = design.FindLayerByType(LT_MASK_TOP) && design.FindLayerByType(LT_MASK_BOT);
    testPoints = m_options.testPoints;
    // Choice 1 needs both solder mask layers; lacking either, it falls back to 2.
    if (!m_solderMask && testPoints == 1)
        testPoints = 2;
    if (testPoints < 0 || testPoints > 2)
        testPoints = 0;
    // The drill layer is taken from the design, not from the stored options, and shown counted
    // from 1.
    int drill = -1;
    if (CLayer* nc = design.FindLayerByType(LT_NC))
        for (int n = 0; n < design.GetCount(); ++n)
            if (design.GetLayer(n) == nc)
                drill = n;
    drillLayer = drill >= 0 ? std::to_string(drill + 1) : "None";
}

bool CExportFatfDialog::OnOK()
{
    // Both checks come before any option is written, so a refused OK leaves m_options unchanged.
    const auto t = ParseFatfThicknessMils(thickness);
    if (!t) {
        m_error = "Board Thickness: \"" + thickness + "\" is not a number of mils the file can hold.";
        return false;
    }
    if (units < 0 || units > 2) {
        m_error = "Units: choose 1/1000, 1/10000 or 1/100000.";
        return false;
    }
    m_error.clear();
    m_options.fileName = fileName;
    m_options.thickness = *t;
    m_options.units = units;
    m_options.trace = trace;
    m_options.autoCog = autoCog;
    m_options.autoRotate = autoRotate;
    m_options.padStackGroup = padStackGroup;
    m_options.devicePackages = devicePackages;
    m_options.fiducials = fiducials;
    // Repeats the constructor's limits, because the field may have changed since.
    m_options.testPoints = (testPoints == 1 && !m_solderMask) ? 2 : (testPoints >= 0 && testPoints <= 2 ? testPoints : 0);
    // Unreadable text is no error here; it is stored as -1, like "None".
    m_options.drillLayer = DrillLayerOfText(drillLayer, m_design.GetCount());
    SaveFatfOptions(m_options);
    return true;
}
