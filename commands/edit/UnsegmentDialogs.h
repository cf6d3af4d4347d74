// The parameter dialogs of arc rebuilding, polygon unsegmenting and corner filleting:
// "Segmented to Real Arcs" (and its setup form embedded elsewhere), "Unsegment Polygon or
// Polyline" and "Fillet Polygon or Polyline Corners". Lengths are shown and typed in the design's
// display units; the arc parameters are kept in inches.
#pragma once

#include <string>

struct tagUNSEGMENT_ARCS;

// The setup form: minimum segments, the three lengths and the angle tolerance.
class CUnsegmentArcsDataDlg {
public:
    explicit CUnsegmentArcsDataDlg(tagUNSEGMENT_ARCS& record) : m_record(record) {}
    void Open();
    // Minimum segments 3 to 100000 and angle tolerance 0 to 90, else a warning and false.
    bool Accept();

    std::string minSegments, maxLength, shortLength, lengthTolerance, angleTolerance;

protected:
    tagUNSEGMENT_ARCS& m_record;
};

// "Segmented to Real Arcs": the setup form with the report file, the layer and the switch.
class CUnsegmentArcsDialog : public CUnsegmentArcsDataDlg {
public:
    explicit CUnsegmentArcsDialog(tagUNSEGMENT_ARCS& record) : CUnsegmentArcsDataDlg(record) {}
    void Open();
    // "Defaults": 4 segments, 0.01 inch, 0.0006 inch, 0.01 inch, 15 degrees, attach on.
    void Defaults();
    // OK: an existing report file is replaced only when confirmed; false keeps the dialog open.
    bool Accept();

    std::string reportFile, layerText;  // layer shown 1-based
    bool attachShortSegments = true;
};

// The polygon unsegment values of the session: the minimum count (shown one less) and the
// maximum point deviation in database units.
struct tagUNSEGMENTPOLY {
    int minimumCount = 5;
    int maximumDeviation = 100;
};
tagUNSEGMENTPOLY& UnsegmentPolygonValues();

class CUnsegmentDlg {
public:
    explicit CUnsegmentDlg(std::string title) : title(std::move(title)) {}
    void Open();
    // A field left: 0 minimum segments, 1 maximum deviation; a refused value shows its warning
    // and is not taken.
    void FieldLeft(int field);
    // OK: the values last taken.
    tagUNSEGMENTPOLY Result() const { return m_taken; }

    std::string title, minSegments, maxDeviation;

private:
    tagUNSEGMENTPOLY m_taken;
};

// The fillet parameters ("Tangentialization" in the settings): differences in thousandths of a
// degree, the radius in database units.
struct tagFILLETSETTINGS {
    int minDiff = 600;
    int maxDiff = 45000;
    int radius = 5000;
};
tagFILLETSETTINGS LoadFilletSettings();
void SaveFilletSettings(const tagFILLETSETTINGS& settings);

class CTangentializeDlg {
public:
    CTangentializeDlg(const tagFILLETSETTINGS& settings, std::string title);
    // A field left: 0 minimum, 1 maximum (0 to 180 degrees), 2 radius (above 0).
    void FieldLeft(int field);
    // OK: false after "Invalid transition range..." when the minimum is not below the maximum.
    bool Accept();
    tagFILLETSETTINGS Result() const;

    std::string title, minText, maxText, radiusText;

private:
    double m_min, m_max;
    int m_radius;
};
