// "Advanced Poly Smoothing Settings": the six repair values of the DXF import, edited as texts
// and checked when an edit loses focus and on OK (warning boxes titled "Warning").
#pragma once

#include <string>

struct tagDXFIMPORT;

class CDXFSmoothPolyDlg {
public:
    static constexpr const char* kTitle = "Advanced Poly Smoothing Settings";
    enum Field { JoinTolerance, ArcSegments, ArcDeviation, FilletMin, FilletMax, FilletRadius };

    // The edits from the settings; "Minimum number of segments:" shows the points minus 1.
    explicit CDXFSmoothPolyDlg(const tagDXFIMPORT& settings);

    std::string joinTolerance, arcSegments, arcDeviation, filletMin, filletMax, filletRadius;

    // The check of one edit as it loses focus; false after its warning (the value is refused).
    bool CheckField(Field field);
    // Every check, then the range; true when the values were stored into the settings.
    bool Ok(tagDXFIMPORT& settings);

private:
    int m_radius;
};
