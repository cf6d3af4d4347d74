// The text part of text items: the lines and the look that turns them into geometry, the stroke
// renderer that lays them out as draws of a stroke font (the environment's font table), the cached
// outline that the view draws, and the sinks that rendered text goes into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CApertureList;
class CDbItem;
class CDbPoly;
class CGraphic;
struct tagTEXT;

// Font kinds.
enum : int { TEXT_FONT_NONE = 0, TEXT_FONT_STROKE = 1, TEXT_FONT_TRUETYPE = 2 };

// Where rendered text goes: a layer (layers/LayerTextSink.h), or the items kept in memory from
// which the outline is made.
class ITextSink {
public:
    virtual ~ITextSink();
    // A stroke drawn with the D-code; false ends the text.
    virtual bool AddDraw(const TPt<int>& start, const TPt<int>& end, int dcode) = 0;
    // A filled polygon with its holes; false ends the line.
    virtual bool AddPolygon(std::unique_ptr<CDbPoly> polygon) = 0;
    // True when holes of outline text are drawn as clear polygons on a companion layer
    // (negative-polarity mode) instead of being cut into their outer polygon.
    virtual bool HolesAsClear() { return false; }
    // A hole in negative-polarity mode; false drops it.
    virtual bool AddClearHole(std::unique_ptr<CDbPoly>) { return false; }
    // Extents of what was added (empty when nothing was).
    virtual TRct<int> GetExtents() = 0;
};

// Rendered text kept in memory: the temporary layer the outline is made from.
class CTextItems : public ITextSink {
public:
    CTextItems();
    ~CTextItems() override;
    // The owner design whose aperture list sizes the draws (null: the current design).
    explicit CTextItems(CApertureList* list);
    bool AddDraw(const TPt<int>& start, const TPt<int>& end, int dcode) override;
    bool AddPolygon(std::unique_ptr<CDbPoly> polygon) override;
    TRct<int> GetExtents() override;
    const std::vector<std::unique_ptr<CDbItem>>& Items() const { return m_items; }
    void Clear();

private:
    CApertureList* m_list = nullptr;
    std::vector<std::unique_ptr<CDbItem>> m_items;
};

class CText {
public:
    // No lines, spacings 1.0, no font, no anchor, no outline; the owner sets the rest.
    // The aperture list is the design's list when null.
    explicit CText(CApertureList* list = nullptr);
    // Copies every field and the lines, but starts with empty extents and no outline.
    CText(const CText& other);
    CText(CText&& other) noexcept;
    CText& operator=(const CText& other);
    virtual ~CText();

    void AddLine(std::string_view text);
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const std::vector<std::string>& GetLines() const { return m_lines; }
    void ClearLines();

    bool IsEqual(const CText& other) const;
    bool Differs(const CText& other) const { return !IsEqual(other); }
    void GetSettings(tagTEXT& settings) const;
    // A record without a font gives "Stroke-Standard", a stroke font.
    void ApplySettings(const tagTEXT& settings);

    // Makes sure the outline exists for the current size of the D-code's aperture.
    bool EnsureGraphic(const TPt<int>& location, int dcode) const;
    // The extents cache, filled from the outline moved to the location; empty without an outline.
    TRct<int> GetTextExtents(const TPt<int>& location, int dcode) const;
    const CGraphic* GetGraphic() const { return m_graphic.get(); }
    // Drops the derived extents and outline (lines or look changed).
    void DropCaches() const;
    void EmptyExtents() const { m_extents = TRct<int>::Empty(); }

    // Lays the text out into the sink: stroke fonts as draws with the D-code, TrueType as
    // polygons. False when the sink refused an item (what was added stays).
    bool RenderToLayer(ITextSink& sink, const TPt<int>& location, int dcode) const;
    // The strokes of one line of a stroke font at the line start; false when a draw was refused.
    bool StrokeLine(std::string_view line, int dcode, int x, int y, ITextSink& sink, bool sevenRows = false) const;

    // --- fields
    int GetHeight() const { return m_height; }
    void SetHeight(int v);
    int GetTextWidth() const { return m_width; }
    void SetTextWidth(int v);
    int GetRotation() const { return m_rotation; }
    void SetRotation(int degrees);
    int GetCachedStrokeWidth() const { return m_strokeWidth; }
    void SetCachedStrokeWidth(int v) { m_strokeWidth = v; }
    int16_t GetFeedDirection() const { return m_feed; }
    void SetFeedDirection(int16_t v) { m_feed = v; }
    int16_t GetLineRotation() const { return m_lineRotation; }
    void SetLineRotation(int16_t v) { m_lineRotation = v; }
    int16_t GetCharRotation() const { return m_charRotation; }
    void SetCharRotation(int16_t v);
    int16_t GetSlant() const { return m_slant; }
    void SetSlant(int16_t v);
    int16_t GetMirror() const { return m_mirror; }
    void SetMirror(int16_t v);
    double GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(double v);
    double GetCharSpacing() const { return m_charSpacing; }
    void SetCharSpacing(double v);
    int GetFontKind() const { return m_fontKind; }
    void SetFontKind(int v);
    STRID GetFont() const { return m_font; }
    void SetFont(STRID v);
    bool IsTrueType() const { return m_fontKind == TEXT_FONT_TRUETYPE; }
    bool GetTopAnchor() const { return m_topAnchor != 0; }
    void SetTopAnchor(bool on);
    CApertureList* GetTextApertureList() const;
    void SetTextApertureList(CApertureList* list) { m_list = list; }

private:
    std::vector<std::string> m_lines;
    int32_t m_height = 0;
    int32_t m_width = 0;
    int32_t m_rotation = 0;
    mutable int32_t m_strokeWidth = -1;
    int16_t m_feed = 0;
    int16_t m_lineRotation = 0;
    int16_t m_charRotation = 0;
    int16_t m_slant = 0;
    int16_t m_mirror = 0;
    double m_lineSpacing = 1.0;
    double m_charSpacing = 1.0;
    int32_t m_fontKind = TEXT_FONT_NONE;
    STRID m_font = 0;
    uint8_t m_topAnchor = 0;
    mutable TRct<int> m_extents = TRct<int>::Empty();
    mutable std::unique_ptr<CGraphic> m_graphic;
    CApertureList* m_list = nullptr;
};

// The text rendered into a new sink of items kept in memory (what exporters and the polygon
// conversion stroke text items into); the caller owns it.
std::unique_ptr<CTextItems> StrokeTextToItems(const CText& text, const TPt<int>& location, int dcode);

// Position-driven rendering from the environment's current text settings (imported plotter
// text): strokes at the insertion point, the baseline of the first line, with the current D-code.
// Returns the second end of the last stroke (the insertion point when none was added).
TPt<int> StrokeTextAt(std::string_view text, int x, int y, ITextSink& sink);

// The stroke word's two grid points: bits 12-15 first row, 8-11 first column, 4-7 second row,
// 0-3 second column.
struct tagSTROKE {
    int row1, col1, row2, col2;
};
inline tagSTROKE DecodeStroke(int word) { return {(word >> 12) & 15, (word >> 8) & 15, (word >> 4) & 15, word & 15}; }
