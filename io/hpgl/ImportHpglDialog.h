// "HPGL Import": the plot size, rotation, HPGL/2 scaling and the eight pen sizes of the HPGL
// import settings, edited on a copy; OK stores the copy in the environment.
#pragma once

#include <array>
#include <string>

#include "appsvc/Env.h"

class CImportHPGLDlg {
public:
    static constexpr const char* kTitle = "HPGL Import";
    static constexpr const char* kInvalidPens = "Not all pens have been assigned valid sizes.\nContinue?";

    // Loads the environment's settings; each pen size shown in the design's display units.
    void OnInitDialog();
    // A pen field lost the focus: its text read as a number (nothing read is 0) in display
    // units, stored and shown again.
    void PenFieldLeft(int pen);
    // False while the dialog stays open (a pen without size and No to the question).
    bool OnOK();

    tagHPGLIN settings;
    int plotSizeIndex = 1;  // 0 "A / B", 1 "C / D / E"
    bool rotate = false;
    bool scaling = false;
    std::array<std::string, 8> penTexts;
};
