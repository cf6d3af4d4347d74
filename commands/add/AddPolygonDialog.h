// The "Add Polygon" dialog (5295): how the next polygons are built and filled. The texts are the
// edit fields as shown; leaving a field puts it right; OK checks the D-codes of a vector fill and
// writes the settings record.
#pragma once

#include <array>
#include <string>

struct tagAP_POUR;

class CAddPolygonDlg {
public:
    static constexpr const char* kCaption = "Add Polygon";
    static constexpr int kDialogId = 5295;

    // Filled from the record (OnInitDialog).
    explicit CAddPolygonDlg(const tagAP_POUR& settings);

    // Which controls answer, by the fill method, fill type and pattern.
    struct Enabling {
        bool patterns = false, clearances = false, minimumSize = false, borderDcode = false;
        bool fill = false, hatch = false, dots = false, rowOffsets = false;
        std::array<bool, 3> hatchLine{};
        bool hatchGroupShown = true;  // else the dot group shares its place
    };
    Enabling GetEnabling() const;
    // "Raster" also selects the Solid pattern.
    void ChooseFillType(int type);

    // Leaving the fields.
    void LeaveDcode(std::string& text) const;
    void LeaveDestLayer();
    // Lengths: a negative value becomes the field's default.
    static void LeaveLength(std::string& text, int defaultValue);
    static void LeaveAngle(std::string& text);
    void LeaveAll();

    // False (the dialog stays open) on an invalid D-code or a warning answered with Cancel; else
    // the record is written.
    bool OnOK(tagAP_POUR& settings);

    // The box title of the D-code errors; vectorAlways checks them whatever the fill type.
    const char* errorCaption = kCaption;
    bool vectorAlways = false;

    int borderSource, fillMethod, fillType, pattern, fillStyle;
    bool smooth, hatchAbsolute, centreToCentre, rowStagger;
    std::array<bool, 3> hatchUsed;
    std::string destLayerText, drawClearanceText, flashClearanceText, minimumSizeText;
    std::string borderDcodeText, fillDcodeText, dotDcodeText;
    std::array<std::string, 3> hatchDcodeText, hatchStepText, hatchAngleText;
    std::string rowSpacingText, columnSpacingText, offsetRow1Text, offsetRow2Text;

private:
    int m_destLayer;
};

// The "Raster To Vector Polygon Conversion" dialog (276): the Add Polygon dialog's pattern and
// parameter fields, the layer to convert (1-based, empty or 0 every shown layer), the outset and
// the difference check.
class CRasterToVectorDialog {
public:
    static constexpr const char* kCaption = "Raster To Vector Polygon Conversion";
    static constexpr int kDialogId = 276;

    explicit CRasterToVectorDialog(const tagAP_POUR& settings);
    // Which controls answer: the fill ones as in Add Polygon (a vector fill), the border D-code
    // for every pattern but Dotted, the check for every pattern but None, its field while checked.
    CAddPolygonDlg::Enabling GetEnabling() const;
    bool CheckEnabled() const { return fill.pattern != 0; }
    bool ToleranceEnabled() const { return CheckEnabled() && checkDifferences; }
    // None clears the check.
    void ChoosePattern(int pattern);
    // The layer field: its number, or 0 for every shown layer.
    int LayerNumber() const;
    // False (the dialog stays) on an invalid D-code or a cancelled warning; else the record gets
    // the outset, pattern, D-codes, fill style, hatch and dot fields and the difference check
    // (on only with a tolerance above 0).
    bool OnOK(tagAP_POUR& settings);

    CAddPolygonDlg fill;
    std::string layerText;
    bool outset;
    bool checkDifferences;
    std::string toleranceText;
};
