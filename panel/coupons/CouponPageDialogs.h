// The two small dialogs the coupon pages open: "Text Settings" for a coupon's label text and
// "Generate Pads Settings" for the pads of non-connecting layers.
#pragma once

#include <string>

#include "appsvc/DefaultRecords.h"

class CCouponTextSettingsDlg {
public:
    static constexpr const char* kCaption = "Text Settings";
    // The texts start as the record's lengths in display units and the spacing as "%.2f".
    explicit CCouponTextSettingsDlg(tagCOUPONTEXT& text);
    std::string lineWidth, charWidth, charHeight, charSpacing;
    // OK: true when the record took the values; false (as Cancel) when they equal the record's.
    bool Ok();

private:
    tagCOUPONTEXT& m_text;
};

class CCouponGeneratePadsDlg {
public:
    static constexpr const char* kCaption = "Generate Pads Settings";
    static constexpr const char* kSignalPadsText = "Generate Signal Layer Pads";
    static constexpr const char* kPlanePadsText = "Generate Positive Plane Pads";
    bool signalPads = true;
    bool planePads = true;
};
