// A character set for the drawn-text conversion: for each printable character ("!" to "~") any
// number of definitions, each the strokes of that character taken from real artwork and kept as
// a custom aperture; the readings of a drawing turned by an angle; the order in which definitions
// are tried; and the character-set file (.csd) that keeps a set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "fab/DrawToFlash.h"

class CApertureList;
class CCustomAp;
class CDbItem;
class CLayer;
class CLayerTable;
class CApLineSource;

// One reading of a drawing: a character at an angle (thousandths of a degree, 0 to 359999).
struct CCharInfo {
    char character = ' ';
    int angle = 0;
};

// An angle in thousandths of a degree brought into 0 to 359999.
int NormalizeCharAngle(int angle);

// The name of a character in aperture names: letters and digits are their own, symbols have
// words ("Ampersand"), anything else is "Unknown".
std::string GetCharName(char c);
// The 94 characters a definition can be made for, in the order the dialogs list them.
const std::string& PermittedChars();
bool IsPermittedChar(char c);

// The items of a custom definition's drawing added to the layer, as a flash of it at the origin
// exploded into its primitives would leave them. The explode lives above this library; the
// composition root installs it (shell/Ports.cpp).
using CharGraphicExploder = std::function<bool(CLayer& layer, const CCustomAp& definition)>;
void SetCharGraphicExploder(CharGraphicExploder exploder);

// A temporary layer of the design with item storage.
std::unique_ptr<CLayer> NewCharScratchLayer(CLayerTable& design);
// Union of the live items' extents (0 box when there are none); count is set to the items seen.
TRct<int> CharLayerItemBox(CLayer& layer, int& count);
// Every live item of the layer turned about the origin (its aperture turned with it on an
// internal D-code) and, with mirror, mirrored in x about the origin afterwards.
void TurnCharLayerItems(CLayer& layer, int angle, bool mirror);

// One definition of a character. Plain record: the set owns it.
// Two D-codes paint alike within the tolerance: equal, or of one shape and type with sizes within
// it; differently turned only rectangles and oblongs at quarter turns, sides exchanged for odd ones.
bool CharAperturesEquivalent(const CApertureList& list, int a, int b, int tolerance);
// Two layers hold the same drawing up to a shift: as many items, extents within the tolerance,
// every item of a on one of b at the same place relative to the extents.
bool SameCharDrawing(CLayer& a, CLayer& b, int tolerance);

class CCharDef {
public:
    // Without an aperture (the file reader fills it in).
    CCharDef(CLayerTable& design, char c);
    // The strokes of the items made the definition's own custom aperture.
    CCharDef(CLayerTable& design, char c, const std::vector<CDbItem*>& items);
    ~CCharDef();
    CCharDef(const CCharDef&) = delete;
    CCharDef& operator=(const CCharDef&) = delete;

    void BuildAperture(const std::vector<CDbItem*>& items);
    // Deletes an owned D-code with its custom definition, and the equivalents.
    void Release();
    void Mirror();
    void Rotate(int degrees);
    bool IsSameAs(const CCharDef& other, int tolerance) const;
    bool MatchesLayer(CLayer& layer, int tolerance) const;
    TPt<int> GetSize() const;
    std::string GetText() const { return std::string(1, character); }
    void AddEquivalent(char c, int angle);
    // The custom definition of the aperture, when the D-code is a defined custom aperture with a
    // drawing; else null.
    CCustomAp* GetDrawing() const;
    // The aperture flashed at the origin and exploded onto the layer; false without a drawing.
    bool ExplodeOnto(CLayer& layer) const;
    CLayerTable& Design() const { return m_design; }

    char character = ' ';
    int dcode = -1;
    bool ownsAperture = false;
    std::vector<CCharInfo> equivalents;

private:
    CLayerTable& m_design;
};

struct CCharData;
class CStrDef;

// The font of the text items a conversion makes; one copy in the set, filled before each run.
struct DrawnTextFont {
    std::string name;
    int height = 0;
    int width = 0;
    int strokeWidth = 0;
    double slant = 0.0;
    double lineSpacing = 1.1;
    double charSpacing = 1.0;
    bool bold = false;
    bool italic = false;
};

// Result codes of ReadCharSetFile.
enum : int {
    kCsdLoaded = 0,
    kCsdCannotOpen = 1,
    kCsdNotCharSet = 2,
    kCsdBadVersion = 3,
    kCsdBadCharacter = 4,
    kCsdTruncated = 5,
};

// The texts shown and logged for a result code; "%s" is the path.
const char* CharSetResultText(int code);
// The code's text filled with the path, logged (code 0: information, else warning).
std::string ReportCharSetResult(int code, const std::string& path);

constexpr int kDefaultCharTolerance = 1270;  // 0.0005 inch

class CCharDefs : public CDrawToFlash {
public:
    explicit CCharDefs(CLayerTable& design);
    ~CCharDefs() override;

    bool AddCharDef(char c, const std::vector<CDbItem*>& items, bool mirror, int angleDegrees);
    int ReassignCharDef(char c, CCharDef* def);
    void DeleteCharDef(char c, int index);
    CCharDef* GetCharDef(char c, int index) const;
    void ClearCharDefs();
    bool IsEmpty() const;
    int GetCharDefCount() const;
    int GetCharDefCount(char c) const;
    TPt<int> GetMaxCharSize();
    // Every definition of "!" to "~" in the order identification tries them (empty: none).
    std::vector<CCharDef*> GetSortedCharDefs() const;
    void ComputeEquivalents();

    bool WriteCharSetFile(const std::string& path);
    int ReadCharSetFile(const std::string& path);
    // The reader on a text already in memory (the file reader and the fuzz target).
    int ReadCharSetText(CApLineSource& file, const std::string& path);
    // The file's text as WriteCharSetFile writes it; ok is false when a definition was left out.
    std::string CharSetText(bool& ok) const;

    bool SameDrawing(CLayer& a, CLayer& b, int tolerance) const;
    // Whether items on the two D-codes paint alike within the tolerance, a rectangle or oblong
    // turned by quarter turns included.
    bool ApertureEquivalent(int a, int b, int tolerance) const;

    int GetTolerance() const { return m_pattern.tolerance; }
    void SetTolerance(int tolerance) { m_pattern.tolerance = tolerance; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }
    const std::string& GetFilePath() const { return m_filePath; }
    CLayerTable& Design() const { return m_design; }
    DrawnTextFont& Font() { return m_font; }
    CLayer* CharScratchLayer() const { return m_charScratch.get(); }

    // Character finding. The source layer is searched; the destination is where texts go (when it
    // is the source, the strokes found are replaced on it).
    void SetSourceLayer(CLayer* layer) { m_source = layer; }
    void SetDestinationLayer(CLayer* layer) { m_destination = layer; }
    CLayer* SourceLayer() const { return m_source; }
    CLayer* DestinationLayer() const { return m_destination; }
    // Clears the used marks, sets them on items outside the window and explodes the stroked
    // polylines that could be parts of characters (on a copy of the layer unless the destination
    // is the source).
    void PrepareSourceLayer(const TRct<int>& window);
    void IdentifyCharacters(const std::vector<CCharDef*>& sorted, bool rotated, bool mirrored, const char* caption);
    void FindDefinition(const CCharDef& def, int angle, bool mirrored);
    void ScanForDefinition(const CCharDef& def, int angle, bool mirrored);
    // The file of the folder that finds most characters on the layer, loaded on the user's yes.
    bool FindBestCharSet(const std::string& folder, int layer, bool rotated, bool mirrored);
    void ClearFound();
    void ClearWorkLists();
    // Candidate array with one entry per item slot of the source layer.
    void AllocateCandidates();
    void FreeCandidates();

    // The working lists of a conversion run (character finding and string assembly).
    std::vector<std::unique_ptr<CCharData>>& Found() { return m_found; }
    std::vector<std::unique_ptr<CStrDef>>& Strings() { return m_strings; }

protected:
    void WidenMaxima(const CCharDef& def);

    bool m_modified = false;
    std::string m_filePath;
    bool m_maximaStale = true;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    bool m_equivalentsComputed = false;
    std::vector<std::unique_ptr<CCharDef>> m_lists[256];
    std::vector<std::unique_ptr<CCharData>> m_found;
    std::vector<std::unique_ptr<CStrDef>> m_strings;
    DrawnTextFont m_font;
    std::unique_ptr<CLayer> m_charScratch;
    CLayer* m_source = nullptr;
    CLayer* m_destination = nullptr;
    int m_progressPos = 0;
    intptr_t m_progress = 0;
    int m_progressTotal = 0;
};
