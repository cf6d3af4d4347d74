// The "Add Panel Tooling Hole" dialog: the hole's size and its mask and plane clearances in the
// design's units. OK is refused with a warning while the size is not above 0 or a clearance is
// below 0; the caller then keeps the values.
#pragma once

#include <string>

class CToolingHoleDlg {
public:
    static constexpr const char* kCaption = "Add Panel Tooling Hole";

    // Values in database units.
    CToolingHoleDlg(int size, int maskClearance, int planeClearance);
    std::string SizeText;
    std::string MaskText;
    std::string PlaneText;

    // Reads the three fields; false with the warning when one is out of range (the dialog stays).
    bool OnOK();
    int Size() const { return m_size; }
    int MaskClearance() const { return m_mask; }
    int PlaneClearance() const { return m_plane; }

private:
    int m_size, m_mask, m_plane;
};
