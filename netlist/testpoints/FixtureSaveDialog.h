// "Test Fixture File Creation" (dialog 5385): the file names, distances, thicknesses and enabled
// plates of both fixture sides, the netlist file and its IPC-D-356A flag; OK stores them in the
// test-point settings (the caller then writes the fixture files).
#pragma once

#include <array>
#include <string>

#include "appsvc/DefaultRecords.h"

class CFixtureSaveDialog {
public:
    static constexpr int kDialogId = 5385;
    static constexpr const char* kTitle = "Test Fixture File Creation";
    static constexpr const char* kPlateLabels[kFixturePlateCount] = {"Grid",    "Guide 1", "Guide 2", "Guide 3",
                                                                     "Guide 4", "Guide 5", "Board"};

    struct PlateRow {
        bool enabled = false;
        std::string file, distance, thickness;
    };

    // designPath: the design file; its name without folder and extension is the names' base.
    CFixtureSaveDialog(tagTESTPOINTSETTINGS& settings, std::string designPath);

    std::array<PlateRow, kFixturePlateCount> plates;
    std::string mapFile, netlistFile;
    bool ipc356A = false;

    bool BottomShown() const { return m_bottom; }
    // "Bottom Side >" on the top side, "< Top Side" on the bottom side.
    const char* SideButtonText() const { return m_bottom ? "< Top Side" : "Bottom Side >"; }
    // A plate's file, distance and thickness are editable while it is made; the grid is always made.
    bool PlateEditsEnabled(int i) const;
    bool PlateCheckEnabled(int i) const { return i != 0; }
    void SetPlateEnabled(int i, bool on);
    // The fields go into the side shown, then the other side's fields are shown.
    void ToggleSide();
    // The fields go into the side shown; both sides, the netlist file and the flag are stored.
    void Ok();

    // The proposed names: "<base>_<Top|Bot>Grid.<drill>", "%s_%sGuide%d.%s", "<base>_<side>Board.<drill>",
    // "<base>_<side>Map.<report>" and "<base>.<netlist>".
    std::string DefaultPlateName(bool bottom, int i) const;
    std::string DefaultMapName(bool bottom) const;
    std::string DefaultNetlistName() const;
    const TestSideSettings& Side(bool bottom) const { return bottom ? m_sides[1] : m_sides[0]; }

private:
    void Fill();
    void Take();

    tagTESTPOINTSETTINGS& m_settings;
    std::string m_design;
    std::string m_base;
    std::array<TestSideSettings, 2> m_sides;
    bool m_bottom = false;
};
