// The coordinate entry box (dialog 5010): an X and a Y field whose point, on OK, becomes the
// waiting command's next point. Absolute entry types a point from the design's origin; relative
// entry types an offset from the last point a command took. The box's place is kept in
// "Settings", "AbsCoordPos" as "%d %d" (its top-left corner on the screen).
#pragma once

#include <optional>
#include <string>

#include "core/TPt.h"

constexpr int kCoordEntryDialogId = 5010;
constexpr int kCoordEntryFieldX = 200;
constexpr int kCoordEntryFieldY = 210;
constexpr int kCoordEntryAbsolute = 1;
constexpr int kCoordEntryRelative = 2;
// The two toolbar commands of the main frame that open the box.
constexpr int kCmdAbsoluteCoordinates = 33126;
constexpr int kCmdRelativeCoordinates = 33127;
// Their status and tool-tip strings.
inline constexpr const char* kAbsoluteCoordinatesTip = "Enter absolute coordinates\nAbsolute Coordinates";
inline constexpr const char* kRelativeCoordinatesTip = "Enter relative coordinates\nRelative Coordinates";

// Any mode with bit 0 set is absolute.
inline bool IsAbsoluteCoordEntry(int mode) { return (mode & 1) != 0; }

class CCoordEntryDlg {
public:
    explicit CCoordEntryDlg(int mode);

    // The values (absolute: the last point plus the origin offset; relative: the last offset),
    // the caption and the stored place.
    void InitCoordEntryDialog();
    int Mode() const { return m_mode; }
    const std::string& Caption() const { return m_caption; }
    // The stored top-left corner, when "AbsCoordPos" holds two whole numbers.
    std::optional<TPt<int>> Place() const { return m_place; }
    // The two fields' texts in the design's units and decimals.
    void ShowCoordEntryValues();
    const std::string& XText() const { return m_xText; }
    const std::string& YText() const { return m_yText; }
    void SetXText(std::string text) { m_xText = std::move(text); }
    void SetYText(std::string text) { m_yText = std::move(text); }
    // A field left: its number is written back as the program will use it (a text that is no
    // number stays as typed).
    void NormalizeField(int field);
    // The fields as database units (a text that is no number counts as 0).
    void ReadCoordEntryValues();
    int X() const { return m_x; }
    int Y() const { return m_y; }
    // The read values into the record: absolute, the last point becomes the typed point less
    // the origin offset; relative, the typed offset is kept and added to the last point.
    void ApplyCoordEntry();
    void SaveCoordEntryDialogPos(int left, int top) const;

    // OK: reads, applies and saves the place. Cancel saves the place only.
    void OnOK(int left, int top);
    void OnCancel(int left, int top) const;

private:
    int m_mode;
    std::string m_caption;
    std::optional<TPt<int>> m_place;
    std::string m_xText, m_yText;
    int m_x = 0, m_y = 0;
};

// The last mode the box was opened in (1 at the start of a run).
int LastCoordEntryMode();
