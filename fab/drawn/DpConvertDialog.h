// The "Convert Drawn Pads" dialog as a model: the replacement method and its fields, the
// tolerance and the net options; the window shows it through a port the composition root installs.
#pragma once

#include <string>

class CApertureList;
struct tagDPC;

// Control numbers whose enabling follows the method and the checks.
enum : int {
    kDpcTolerance = 200,
    kDpcEditApertures = 210,
    kDpcCalculated = 220,
    kDpcDcode = 245,
    kDpcDcodePick = 246,
    kDpcSize = 247,
    kDpcIntrinsicTolerance = 248,
    kDpcShape = 1904,
    kDpcIncludeIsolated = 1921,
    kDpcConvertIntrinsic = 3370,
};

class CDpConvertDialog {
public:
    // From the settings; intrinsicPercent is "C2I_D2F_Tolerance" / 100.
    CDpConvertDialog(const tagDPC& settings, const CApertureList& apertures, double intrinsicPercent);
    // Bound to the settings it stores into on OK.
    CDpConvertDialog(tagDPC& settings, const CApertureList& apertures, double intrinsicPercent);

    bool IsEnabled(int control) const;
    // Leaving the intrinsic tolerance text: above 0.0099 it is written again as "%0.2f%%";
    // otherwise the warning and the last valid text.
    bool LeaveIntrinsicTolerance();
    // OK: false with a warning keeps the dialog open; true stores the fields into the settings and
    // the intrinsic tolerance (hundredths of a percent) into intrinsicOut for method 0.
    bool Ok(tagDPC& settings, const CApertureList& apertures, int* intrinsicOut);
    // OK on the bound settings (false when unbound); Accepted tells the command it was taken.
    bool Accept();
    bool Accepted() const { return m_accepted; }
    // Hundredths of a percent for "C2I_D2F_Tolerance" after an accepted method 0; -1 otherwise.
    int IntrinsicTolerance() const { return m_intrinsic; }
    // "Settings"/"DrawnPadConvertPos" as "%d %d" (left, top); false when none is stored.
    static bool StoredPosition(int& left, int& top);
    static void SavePosition(int left, int top);
    // The names the shape combo lists, shapes 0-13.
    static const char* ShapeChoice(int shape);
    static constexpr const char* kCaption = "Convert Drawn Pads";

    int method = 1;
    int shape = -1;  // index in the shape combo, -1: none
    bool replaceRotated = false;
    bool useNets = false;
    bool includeIsolated = false;
    bool convertToIntrinsic = true;
    std::string sizeText;
    std::string calculatedText;
    std::string dcodeText;
    std::string toleranceText;
    std::string intrinsicText;

private:
    std::string m_lastIntrinsic;
    int m_customsOnly = 0;
    tagDPC* m_bound = nullptr;
    const CApertureList* m_apertures = nullptr;
    bool m_accepted = false;
    int m_intrinsic = -1;
};

// The window of the dialog: OK calls Accept and closes only when it answers true; true when
// the dialog closed by OK.
class IDpConvertWindow {
public:
    virtual ~IDpConvertWindow();
    virtual bool Run(CDpConvertDialog& dialog) = 0;
};
void SetDpConvertWindow(IDpConvertWindow* window);
IDpConvertWindow* GetDpConvertWindow();
