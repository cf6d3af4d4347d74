// The stencil generation dialog (5544) and the "Stencils" settings page (5488) as models: what
// their controls hold and offer, what OK checks and stores. The views in app/ only show them.
#pragma once

#include <string>
#include <vector>

#include "layers/StepExport.h"
#include "stencil/generation/StencilGeneration.h"

class CLayerTable;

class CStencilGenerationDlg {
public:
    static constexpr int kTemplate = 5544;
    enum Control : int {
        kShapeSet = 2327,
        kTop = 3193,
        kBottom = 3194,
        kUsePinShape = 3198,
        kUpdate = 3200,
        kUnpopulated = 3202,
        kDeleteReference = 3205,
        kTopReference = 3362,
        kTopPick = 3363,
        kBottomReference = 3364,
        kBottomPick = 3365
    };
    static constexpr const char* kNoShapeSets = "Stencil Shape Sets must be defined before being selected!";
    static constexpr const char* kNoShapeSetChosen = "A shape set must be selected.";
    static constexpr const char* kNoReferenceLayer =
        "Data from a reference layer is to be deleted but no reference layer was specified.";
    // The layer pick list's filter.
    static constexpr unsigned kPickFilter = 0x200013;

    // The menu command's form: "Stencil Generation", the sides from the parts (a through-hole part
    // offers both).
    explicit CStencilGenerationDlg(CLayerTable& design);
    // The part identification's form: "Stencil Generation Options", the sides as given.
    CStencilGenerationDlg(CLayerTable& design, bool topParts, bool bottomParts);

    // Fills the controls from the library and the settings; the warning when the library has no
    // shape set (the dialog opens all the same).
    void OnInitDialog();
    const std::string& Caption() const { return m_caption; }
    bool IsEnabled(int control) const;
    // The shape set names in library order and the selected entry (-1 none).
    const std::vector<std::string>& ShapeSetNames() const { return m_setNames; }
    int selectedSet = -1;
    // "Delete reference pads during generation" clicked.
    void ToggleDeleteReference();
    // The pick list's choice for a side (0-based layer; a number that is no layer shows "None").
    void PickReferenceLayer(bool top, int layer);
    // A valid reference layer: a layer of the design of type "Other" (19) that is not empty.
    bool IsValidReferenceLayer(int layer) const;
    // Refuses (with its warning, false) a selection that names no shape set and a deletion of
    // reference pads without a valid layer of an offered side; else stores the settings.
    bool OnOK();
    void GetOptions(tagPASTEGENERATION& options) const;

    bool topParts = false, bottomParts = false, unpopulatedParts = false;
    int top = 0, bottom = 0, usePinShape = 0, update = 0, unpopulated = 0, deleteReference = 0;
    std::string topReference = "None", bottomReference = "None";  // layer numbers from 1
    STRID chosenSet = 0;

private:
    int ReferenceNumber(const std::string& text) const;  // from 0; -1 for "None" or no number
    CLayerTable& m_design;
    std::string m_caption;
    std::vector<std::string> m_setNames;
};

// The precision rows of the settings page: text and decimal places.
struct StencilPrecisionRow {
    const char* text;
    int places;
};
const std::vector<StencilPrecisionRow>& StencilPrecisionRows(bool microns);

class CCfgStencilSettingsPage {
public:
    static constexpr int kTemplate = 5488;
    static constexpr const char* kCaption = "Stencils";

    // The environment's units, places, zero stripping and annotation; the export defaults.
    CCfgStencilSettingsPage();
    // The rows of the selected units with the current places checked (microns: above 2 as 2).
    const std::vector<StencilPrecisionRow>& Rows() const { return StencilPrecisionRows(microns); }
    int CheckedRow() const;
    void CheckRow(int row);
    void SetMicrons(bool on);
    // The thickness in the selected units with the checked places ("%-.*lf"), trailing zeros (and
    // then a bare point) removed when asked.
    std::string FormatThickness() const;
    // Leaving the thickness edit: its leading number in the selected units, rounded to database
    // units.
    void ParseThickness(const std::string& text);
    // The step-area rectangle corner radius as coordinate text, and leaving its edit: a length in
    // the design's units (a text that is no length keeps the radius).
    std::string CornerRadiusText() const;
    void ParseCornerRadius(const std::string& text);
    // The environment takes units, places, zero stripping and annotation, the step areas the
    // corner radius; the export defaults the base thickness, saved and copied into the design's
    // export settings.
    void OnOK(CLayerTable* design);

    bool microns = false;
    int places = 2;
    bool noTrailingZeros = false;
    bool annotate = true;
    int thickness = 0;  // database units
    int cornerRadius = 0;  // database units
    CStepExportSettings exportSettings;
};
