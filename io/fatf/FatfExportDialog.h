// The "Export FATF" options dialog (template 5600) as a model the tests drive and the Qt window
// shows: the fields as typed, their start values from the settings and the design, and OK that
// parses them bounded and keeps them.
#pragma once

#include <string>

#include "io/fatf/FatfSettings.h"

class CLayerTable;

class CExportFatfDialog {
public:
    static constexpr const char* kCaption = "Export FATF";
    static constexpr int kTemplate = 5600;

    // Start values: the stored settings, the proposed file name, the design's drill layer.
    CExportFatfDialog(CLayerTable& design, tagFATFOPTIONS stored);

    // The fields as the window shows and edits them.
    std::string fileName;
    std::string thickness;  // mils
    std::string drillLayer;  // layer number plus 1, or "None"
    int units = 0;  // 0 1/1000, 1 1/10000, 2 1/100000
    bool trace = false, autoCog = false, autoRotate = false, padStackGroup = false;
    bool devicePackages = false, fiducials = false;
    int testPoints = 0;  // 0 none, 1 use solder mask, 2 all
    // Both mask layers are there: "Use Solder Mask" can be chosen.
    bool solderMaskEnabled() const { return m_solderMask; }

    // Parses and keeps the fields; false with the reason in Error() (the dialog stays open).
    bool OnOK();
    const std::string& Error() const { return m_error; }
    // The options OnOK made.
    const tagFATFOPTIONS& Options() const { return m_options; }

private:
    CLayerTable& m_design;
    tagFATFOPTIONS m_options;
    bool m_solderMask = false;
    std::string m_error;
};

// The file the dialog proposes: the stored name's file part in the current folder (always with
// tracking on or an empty stored name); without a file part the design's name with ".fatf".
std::string ProposedFatfFileName(const std::string& stored, bool trackDesign, const std::string& currentFolder,
                                 const std::string& designPath);
