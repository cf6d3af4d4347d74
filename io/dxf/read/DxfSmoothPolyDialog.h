// "Advanced Poly Smoothing Settings": the six repair values of the DXF import, edited as texts
// and checked when an edit loses focus and on OK (warning boxes titled "Warning").
#pragma once

#include <string>

struct tagDXFIMPORT;

class CDXFSmoothPolyDlg {
public:
    static constexpr const char* kTitle = "Advanced Poly Smoothing Settings";
    enum Field { JoinTolerance, ArcSegments, ArcDeviation, FilletMin, FilletMax, FilletRadius };

    // The edits from the settings: lengths in the design's units, "Minimum number of segments:"
    // the points minus 1, the angles with two decimals.
    explicit CDXFSmoothPolyDlg(const tagDXFIMPORT& settings);

    std::string joinTolerance, arcSegments, arcDeviation, filletMin, filletMax, filletRadius;

    // The check of one edit as it loses focus: a value that passes is stored and its text
    // reformatted; one refused (false, after its warning) keeps the stored value and shows it again.
    bool CheckField(Field field);
    // Every check, then the range; true when the values were stored into the settings.
    bool Ok(tagDXFIMPORT& settings);

private:
    void ShowTexts();
    void ShowText(Field field);
    std::string& Text(Field field);
    // The texts as last shown: an edit left as it was keeps its stored value exactly.
    std::string m_shown[6];
    int m_join, m_points, m_deviation, m_radius;
    double m_min, m_max;
};
