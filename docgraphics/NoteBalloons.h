// Note balloons: a block of text in a triangle, square or circle on a drawing layer, with an arrow
// to a spot of the design when the spot lies outside the shape. Each balloon is a record (text,
// text look, shape, arrow point, balloon point) and one flash of a hidden custom aperture made
// from it; the aperture is made again whenever the record changes or is read. The records travel
// in the design's "$NoteBalloons" section.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;

inline constexpr int kBalloonTriangle = 0;
inline constexpr int kBalloonSquare = 1;
inline constexpr int kBalloonCircle = 2;

// A balloon's text is at most this many bytes, its font name at most kNoteBalloonFontMax; the
// section's lines at most kNoteBalloonLineMax characters, room for both in hexadecimal.
inline constexpr std::size_t kNoteBalloonTextMax = 65536;
inline constexpr std::size_t kNoteBalloonFontMax = 255;
inline constexpr std::size_t kNoteBalloonLineMax = 2 * kNoteBalloonTextMax + 256;
// Text heights, widths and character widths are 1 to 10 inches; points within +-1,000,000,000
// (about 10 m), so that the shape around them stays inside the database's range.
inline constexpr int kNoteBalloonSizeMax = 25400000;
inline constexpr int kNoteBalloonCoordMax = 1000000000;
// Line and character spacings are factors of 0.01 to 100, kept to six decimals.
inline constexpr double kNoteBalloonSpacingMin = 0.01;
inline constexpr double kNoteBalloonSpacingMax = 100;
// The counter as far as a counter line of nine characters holds it.
inline constexpr int kNoteBalloonCounterMax = 999999999;

// One balloon. Its flash is named by layer id and the flash's "$$UID", never held by pointer.
struct tagNOTEBALLOON {
    int shape = kBalloonTriangle;
    int arrowStyle = 3;
    int dcode = 0;
    std::string text;  // lines separated by "\n"
    tagTEXT textSettings;  // of which height, width, rotation, slant, mirror, pending, spacings, kind, font
    int trueTypeCharWidth = 0;
    TPt<int> arrow{0, 0};
    TPt<int> balloon{0, 0};
    int layerId = -1;
    int flashUid = -1;
};
// The fields the section keeps (the flash's place is not one of them).
bool SameStoredBalloon(const tagNOTEBALLOON& a, const tagNOTEBALLOON& b);

// The balloons of the current design, newest first, and the count of apertures named so far
// (never lowered: names run NoteBalloon1, NoteBalloon2, ...).
struct tagNOTEBALLOONS {
    std::vector<tagNOTEBALLOON> list;
    int counter = 0;
};
tagNOTEBALLOONS& NoteBalloons();
void ClearNoteBalloons();
// At the head of the list.
void AddNoteBalloon(const tagNOTEBALLOON& balloon);
bool RemoveNoteBalloon(std::size_t index);
// The balloon whose balloon point is nearest (distances truncated; the first from the head wins
// a tie), however far; none only with an empty list.
std::optional<std::size_t> FindNearestNoteBalloon(const TPt<int>& point);
// Raises the counter by one, up to the most a counter line holds, and names it "NoteBalloon%d".
std::string NextNoteBalloonName(tagNOTEBALLOONS& balloons);

// Two lowercase hexadecimal digits a byte.
std::string HexEncodeBalloonText(std::string_view text);
// The bytes of the pairs up to the first that is not two hexadecimal digits; stopped (when given)
// tells whether anything was left over.
std::string HexDecodeBalloonText(std::string_view hex, bool* stopped = nullptr);

// The record's two lines: "%x %x %x %x %x %x %x %x %s" (shape, arrow style, D-code, TrueType
// character width, arrow point, balloon point, text) and "%x %x %x %x %x %x %f %f %x %x %s"
// (height, width, rotation, slant, mirror, pending, line and character spacing, kind, 1 when no
// stroke font is loaded, font), numbers in 32-bit two's complement, texts in hexadecimal.
std::pair<std::string, std::string> FormatNoteBalloonLines(const tagNOTEBALLOON& balloon, bool noStrokeFont);
// The record of two lines; nothing (with why) when a field does not read or is out of its bounds.
std::optional<tagNOTEBALLOON> ParseNoteBalloonLines(std::string_view first, std::string_view second,
                                                    std::string* why = nullptr);

// The body of the section (the lines between its name and "$End"): a line of at most nine
// characters is the counter, which rises to its value; "#" lines are comments and other "$" lines
// are skipped; any other line is a record's first line, the next its second. A record is put at
// the head when take keeps it (take finds its flash and makes its aperture again; without take
// each kept record takes the next name). Lines over kNoteBalloonLineMax and records that do not
// read are refused and logged with their line number (counted from firstLine) and the file's
// name. The number of refused records and lines.
using NoteBalloonTake = std::function<bool(tagNOTEBALLOON& record, tagNOTEBALLOONS& balloons)>;
int ReadNoteBalloonSection(std::string_view body, tagNOTEBALLOONS& balloons, const NoteBalloonTake& take = {},
                           std::string_view file = {}, int firstLine = 1);
// The counter line and the records from the head, so that a read gives them in reverse order.
std::string WriteNoteBalloonSection(const tagNOTEBALLOONS& balloons, bool noStrokeFont);

// ---- the flash of a balloon ----

// The lines of the text (a "\r" before a line end dropped; no lines for an empty text). A typed
// backslash-n stays as written, unlike DocTextLines: a balloon's text keeps what was typed.
std::vector<std::string> NoteBalloonTextLines(std::string_view text);

// What a build drew, for tests and the rubber band: the text block's outline placed on the
// balloon point, the shape's corners and the leader's end on it (R), and whether it has an arrow.
struct tagBALLOONSHAPE {
    TPt<int> outline[5];
    std::vector<TPt<int>> corners;
    TPt<int> leaderEnd{0, 0};
    bool arrow = false;
};

// A text block wider or higher than this (about 5 m) is not drawn: the shape around it would
// leave the database's range.
inline constexpr long kNoteBalloonBlockMax = 500000000;

// The text block's outline (margin included) with its first corner at the origin, and the
// TrueType average character width it gives (0 for a stroke font); tooLarge beyond the block's
// most.
struct tagBALLOONTEXTBOX {
    TPt<int> corners[5];
    int trueTypeCharWidth = 0;
    bool tooLarge = false;
};
tagBALLOONTEXTBOX MeasureNoteBalloonText(const tagNOTEBALLOON& balloon);

// The balloon's flash, found on its layer by its "$$UID"; null when it is gone.
CDbItem* NoteBalloonFlash(CLayerTable& table, const tagNOTEBALLOON& balloon);
// The text, shape, leader and arrowhead drawn with a hidden round aperture of 0.005 inch on a
// scratch layer and made into a hidden custom aperture under the name (at the D-code, -1 the
// first free one), whose D-code the balloon takes; its flash on the layer is updated to it (the
// same item), or added with item flag 0x40, with undo records when undo is set. False (the
// record as it was) when no aperture could be made.
bool BuildNoteBalloon(CLayerTable& table, tagNOTEBALLOON& balloon, CLayer& layer, const std::string& name,
                      tagBALLOONSHAPE* shape = nullptr, int dcode = -1, bool undo = true);
// The same under the next "NoteBalloon%d" of the design's balloons.
bool RebuildNoteBalloon(CLayerTable& table, tagNOTEBALLOON& balloon, CLayer& layer, tagBALLOONSHAPE* shape = nullptr);

// ---- changes as one undo frame each ----

// The record kind of a balloon's record and aperture; registered once at start-up.
inline constexpr int kUndoNoteBalloon = 30;
void RegisterNoteBalloonUndoKind();

// A new balloon built on the layer (the next name) and put at the head of the list: flash,
// aperture and record in the frame "Add Note Balloon". False when no aperture could be made.
bool AddNoteBalloonWithUndo(CLayerTable& table, tagNOTEBALLOON balloon, CLayer& layer);
// The balloon at the index gone with its flash, its aperture and its definition, in the frame
// "Delete Note Balloon"; undo brings all three back.
bool DeleteNoteBalloonWithUndo(CLayerTable& table, std::size_t index);
// The balloon at the index takes the changed record: its old aperture goes, a new one under the
// next name is made and the same flash is moved to it, in the frame "Modify Note Balloon".
bool ModifyNoteBalloonWithUndo(CLayerTable& table, std::size_t index, const tagNOTEBALLOON& changed);
