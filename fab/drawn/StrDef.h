// Found characters joined into strings, strings that mix letters and digits split, and one text
// item made per string; the conversion run that does all of it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

struct CCharData;
class CCharDefs;
class CLayer;
struct DrawnTextFont;

using CharDataList = std::vector<std::unique_ptr<CCharData>>;

class CStrDef {
public:
    CStrDef(std::unique_ptr<CCharData> start, int angle, bool mirrored);
    ~CStrDef();

    void Append(std::unique_ptr<CCharData> c);
    void Prepend(std::unique_ptr<CCharData> c);
    TPt<int> GetOrigin(int inset) const;
    // Offers a string that mixes letters and digits for splitting; split pieces become strings
    // of their own at the end of the list, characters in front of a piece go to the remaining list.
    void Validate(std::vector<std::unique_ptr<CStrDef>>& strings, CharDataList& remaining);
    void ApplySplit(const std::string& edited, std::vector<std::unique_ptr<CStrDef>>& strings,
                    CharDataList& remaining);
    void DeleteItems();
    // The text item on the layer (with its undo step); false when the layer refused it.
    bool CreateText(CLayer& destination, const DrawnTextFont& font) const;

    CharDataList characters;
    std::string text;
    int originX = 0;
    int originY = 0;
    int angle = 0;
    bool mirrored = false;
    TRct<int> extents;
};

// The pieces of a text, one a line: each a run of letters followed by a run of digits; a
// character that is neither joins the piece it follows (or opens the first one).
std::string SplitMixed(const std::string& text);
// A text that starts with a letter and has a letter after its first digit, or starts with a
// digit and has a digit after its first letter.
bool IsMixedText(const std::string& text);
// Whether the lines of an edited text are pieces of the original in order.
bool IsSplitOfText(const std::string& edited, const std::string& original);

// The string validation dialog ("String Validation and Correction"): a headless model.
class CD2TStrConfirmDlg {
public:
    enum { kIdOk = 1, kIdAbort = 3, kIdEscape = 2 };
    static constexpr const char* kCaption = "String Validation and Correction";
    static constexpr const char* kLabel = "Put each string on a separate line";
    static constexpr const char* kSplitAutomatically =
        "Automatically split mixed alphanumeric strings at numeric to alphabetic change.";
    static constexpr const char* kSplitButton = "Split Numeric | Alpha";

    // "Split Numeric | Alpha": the edit gets the split of the unedited text, lines ended CR LF.
    void OnSplit();
    // OK: true when the dialog may end; else the warning was shown and the edit reset.
    bool OnOk();

    std::string edited;
    std::string unedited;
    bool splitAutomatically = false;
    bool placementValid = false;
    int placementX = 0, placementY = 0;
};

// Shows the dialog; returns its end code (1 OK, 3 Abort, 2 Escape). Installed by the shell; with
// none (a macro, a test) the string stays as it is.
using StrConfirmPort = std::function<int(CD2TStrConfirmDlg&)>;
void SetStrConfirmPort(StrConfirmPort port);
// Items drawn in the highlight colour while the object lives (a string offered for splitting, a
// group offered for naming), drawn in their own colours again after. With zoom, the view first
// goes to their extents grown by 0.1 inch unless they already fill 40 % of it; the first item's
// layer is shown.
class CDrawnTextHighlight {
public:
    explicit CDrawnTextHighlight(std::vector<class CDbItem*> items, bool zoom = true);
    ~CDrawnTextHighlight();
    CDrawnTextHighlight(const CDrawnTextHighlight&) = delete;
    CDrawnTextHighlight& operator=(const CDrawnTextHighlight&) = delete;

private:
    std::vector<class CDbItem*> m_items;
    int m_slot = -1;
};

// The process-wide flag of the dialog's check box, cleared by every conversion run.
bool& SplitAutomatically();

// The start character of a row at the angle, removed from the list (null: none without
// alternatives).
std::unique_ptr<CCharData> PickStartChar(CharDataList& list, int angle, bool mirrored);
std::unique_ptr<CCharData> TakeNearest(const TPt<int>& point, CharDataList& list, int maxCharWidth);
std::unique_ptr<CStrDef> GrowString(CCharDefs& set, std::unique_ptr<CCharData> start, int angle, bool mirrored,
                                    CharDataList& list);
void BuildStringsAtAngle(CCharDefs& set, CharDataList& list, int angle, bool mirrored);
void BuildStrings(CCharDefs& set, bool mirrored);

// The stroke font at the set's character size; the dialog's font settings copied.
void SetStrokeFont(CCharDefs& set, DrawnTextFont& font);
// Width, height and stroke width of the stroke font as SetStrokeFont gives them.
struct StrokeFontSize {
    int width = 0;
    int height = 0;
    int strokeWidth = 0;
};
StrokeFontSize StrokeFontSizeOf(CCharDefs& set);

// The run: characters found on the source layer inside the window become texts on the
// destination; the note "Converted %d characters into %d strings." ends it. Returns the strings.
int ConvertDrawnText(CCharDefs& set, int source, int destination, bool rotated, bool mirrored,
                     const TRct<int>& window);
