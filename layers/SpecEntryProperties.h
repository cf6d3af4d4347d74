// "Spec Properties": every field of one requirement set property as text, written back on OK.
// The caller hands it the property (usually a copy) and takes it over after OK. The window that
// shows it is installed by the composition root; without one the dialog ends as Cancel.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pxdb/stackup/ReqSet.h"

class CSpecEntryProperties {
public:
    enum Field : int {
        kName,
        kText,
        kValue,
        kUnits,
        kTolPlus,
        kTolMinus,
        kTolPercent,
        kRefText,
        kRefValue,
        kRefUnits,
        kLayerOrGroupRef,
        kComment,
        kFieldCount
    };
    static const char* Label(int field);
    // The four long texts that grow with the dialog's width.
    static bool Widens(int field);
    // The lists of the three combo boxes.
    static std::vector<std::string> UnitChoices();
    static std::vector<std::string> PercentChoices() { return {"true", "false"}; }

    explicit CSpecEntryProperties(pxdb::CReqSetProperty& property);

    std::string& Text(int field) { return m_texts[static_cast<std::size_t>(field)]; }
    const std::string& Text(int field) const { return m_texts[static_cast<std::size_t>(field)]; }

    // The placement kept by the last OK ("SpecEntryPropertyDialogPos" of "Settings"); false when
    // none is kept or it does not read as four numbers with a size.
    static bool SavedPlacement(int& left, int& top, int& width, int& height);
    // OK: writes the texts into the property and keeps the placement.
    void Ok(int left, int top, int width, int height);

private:
    pxdb::CReqSetProperty& m_property;
    std::array<std::string, kFieldCount> m_texts;
};

class ISpecPropertiesWindow {
public:
    virtual ~ISpecPropertiesWindow();
    // True for OK (the model's Ok has then run).
    virtual bool ShowSpecProperties(CSpecEntryProperties& dialog) = 0;
};
void SetSpecPropertiesWindow(ISpecPropertiesWindow* window);

// Runs the dialog on the property; true when OK rewrote it.
bool EditSpecProperty(pxdb::CReqSetProperty& property);
