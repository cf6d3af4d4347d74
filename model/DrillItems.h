// The drill kinds of NC layers: a drill (one hit), a slot (a row of hits along a segment), a
// drilled circle (hits round a circle) and drilled text (text written in hits).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/GerberItems.h"
#include "model/NcItem.h"

// Item flags of generated NC items.
enum : uint32_t {
    IF_NC_PILOT_HOLE = 0x100000,
    IF_NC_PERFORATION_HOLE = 0x200000,
};

// The largest distance between neighbouring hits of a tool that keeps the cusp between them
// within 0.0005 inch: with r = size / 2 (12,700 when that is not above 0), sqrt(r^2 - (r - 1270)^2).
double DrillHitStep(int toolSize);

class CDbDrill : public CDbNC, public CBasePoint {
public:
    CDbDrill(const TPt<int>& loc, int tool, int group = 999);
    CDbDrill(const tagITEMBASEREC& rec, int16_t tool, int16_t group, const TPt<int>& loc);
    // A drill where the other NC item lies, with its item base, tool and NC settings: drilled
    // circles and drilled text are measured as one.
    explicit CDbDrill(const CDbNC& source);
    // A copy has no export order and no part block.
    CDbDrill(const CDbDrill& other);
    CDbDrill(CDbDrill&&) noexcept = default;
    PX_ITEM_STORAGE(CDbDrill)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    CDbItem* Clone() const override;
    void Unlink() override;
    void SetLocation(const TPt<int>& p) override { m_loc = p; }
    TPt<int> GetLocation() const override { return m_loc; }
    void Offset(const TPt<int>& d) override { m_loc += d; }
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override { m_loc.x = 2 * axis.x - m_loc.x; }
    int GetType() const override { return ITEM_DRILL; }
    const char* GetTypeName() const override { return "Drill"; }
    bool IsDrill() const override { return true; }
    bool InBlock() const override { return m_blockId >= 0; }
    int GetBlockId() const override { return m_blockId; }
    void SetBlockId(int id) { m_blockId = id; }
    CBlock* GetBlock() const override;
    double GetArea() const override;
    int CompareWithAperture(const CAperture* ap) const override;
    CAperture* MakeGrownAperture(int d) const override;
    bool ConvertTo(CLayer* layer, const TPt<int>& offset);
    // The compensation side of the mill path a perforation hole was tied to (1 or 2; 0 none).
    int GetCompensationSide() const { return m_compSide; }
    void SetCompensationSide(int side) { m_compSide = static_cast<int8_t>(side == 1 || side == 2 ? side : 0); }

private:
    int32_t m_blockId = -1;
    int8_t m_compSide = 0;
};

class CDbSlot : public CDbNC, public CBaseLine {
public:
    CDbSlot(const TPt<int>& start, const TPt<int>& end, int tool, int group = 999);
    CDbSlot(const tagITEMBASEREC& rec, int16_t tool, int16_t group, const TPt<int>& start, const TPt<int>& end);
    CDbSlot(const CDbSlot& other);
    CDbSlot(CDbSlot&&) noexcept = default;
    PX_ITEM_STORAGE(CDbSlot)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    CDbItem* Clone() const override;
    TPt<int> GetLocation() const override { return GetStart(); }
    TLine<int> GetSegment() const override { return m_seg; }
    TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const override;
    void Offset(const TPt<int>& d) override;
    void Scale(double sx, double sy) override { ScaleLine(sx, sy); }
    void Rotate(int angle, const TPt<int>& centre) override { RotateLine(centre, angle); }
    void Mirror(const TPt<int>& axis) override;
    int GetType() const override { return ITEM_SLOT; }
    const char* GetTypeName() const override { return "Slot"; }
    bool IsDrill() const override { return true; }
    bool IsLineLike() const override { return true; }
    bool IsStroked() const override { return true; }
    bool InBlock() const override { return m_blockId >= 0; }
    int GetBlockId() const override { return m_blockId; }
    void SetBlockId(int id) { m_blockId = id; }
    CBlock* GetBlock() const override;
    int CompareWithAperture(const CAperture* ap) const override;
    CAperture* MakeGrownAperture(int d) const override;
    double GetPathLength() const override;
    TPt<int> GetEndPoint(bool first) const override { return first ? GetStart() : GetEnd(); }
    int GetHitCount() const override { return static_cast<int>(GetHits().size()); }
    bool ConvertTo(CLayer* layer, const TPt<int>& offset);
    // The start, points every hit step from the end back towards the start, the end.
    std::vector<TPt<int>> GetHits() const;

private:
    int32_t m_blockId = -1;
};

class CDbDrilledCircle : public CDbNC, public CBasePoint {
public:
    CDbDrilledCircle(const TPt<int>& centre, int radius, int tool, int group = 999);
    CDbDrilledCircle(const CDbDrilledCircle&) = default;
    CDbDrilledCircle(CDbDrilledCircle&&) noexcept = default;
    PX_ITEM_STORAGE(CDbDrilledCircle)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    bool HitTest(const TPt<int>& p) const override;
    bool HitTestRect(const TRct<int>& r, bool crossing) const override;
    CDbItem* Clone() const override;
    void SetLocation(const TPt<int>& p) override { m_loc = p; }
    TPt<int> GetLocation() const override { return m_loc; }
    TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const override;
    void Offset(const TPt<int>& d) override { m_loc += d; }
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override { m_loc.x = 2 * axis.x - m_loc.x; }
    int GetType() const override { return ITEM_DRILLED_CIRCLE; }
    const char* GetTypeName() const override { return "Drilled Circle"; }
    bool IsDrill() const override { return true; }
    int CompareWithAperture(const CAperture* ap) const override;
    CAperture* MakeGrownAperture(int d) const override;
    double GetPathLength() const override;
    TPt<int> GetEndPoint(bool first) const override;
    int GetHitCount() const override { return static_cast<int>(GetHits().size()); }
    bool ConvertTo(CLayer* layer, const TPt<int>& offset);

    int GetRadius() const { return m_radius; }
    void SetRadius(int r) { m_radius = r; }
    // The radius of the circle the hit centres lie on.
    int HitRadius() const { return m_radius - GetWidth() / 2; }
    // Empty when the hit radius is below 1.
    std::vector<TPt<int>> GetHits() const;

private:
    int32_t m_radius = 0;
};

class CDbDrilledText : public CDbNC, public CBasePoint {
public:
    CDbDrilledText(const TPt<int>& loc, const char* text, bool vertical, int tool, int group = 999);
    CDbDrilledText(const CDbDrilledText&) = default;
    CDbDrilledText(CDbDrilledText&&) noexcept = default;
    PX_ITEM_STORAGE(CDbDrilledText)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    bool HitTest(const TPt<int>& p) const override;
    bool HitTestRect(const TRct<int>& r, bool crossing) const override;
    CDbItem* Clone() const override;
    void SetLocation(const TPt<int>& p) override { m_loc = p; }
    TPt<int> GetLocation() const override { return m_loc; }
    void Offset(const TPt<int>& d) override { m_loc += d; }
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override { m_loc.x = 2 * axis.x - m_loc.x; }
    int GetType() const override { return ITEM_DRILLED_TEXT; }
    const char* GetTypeName() const override { return "Drilled Text"; }
    bool IsDrill() const override { return true; }
    double GetArea() const override;
    int CompareWithAperture(const CAperture* ap) const override;
    CAperture* MakeGrownAperture(int d) const override;
    double GetPathLength() const override;
    TPt<int> GetEndPoint(bool first) const override;
    int GetHitCount() const override { return static_cast<int>(GetHits().size()); }
    bool ConvertTo(CLayer* layer, const TPt<int>& offset);

    // Null when the item has no text.
    const char* GetText() const { return m_text ? m_text->c_str() : nullptr; }
    void SetText(const char* text);
    bool IsVertical() const { return m_vertical; }
    void SetVertical(bool v) { m_vertical = v; }
    // The hits laid out for the design's NC dialect.
    std::vector<TPt<int>> GetHits() const;
    // The hits in the font of one dialect; false without text.
    bool GetDrillHits(bool notSiebMeyer, std::vector<TPt<int>>& hits) const;

private:
    std::shared_ptr<const std::string> m_text;  // immutable: copies share it
    bool m_vertical = false;
};

// The hits of a drill item: a drill its location, the other kinds their rows of hits.
std::vector<TPt<int>> DrillItemHits(const CDbItem& item);

// Every character a letter, a digit or one of the dialect's marks; no text is valid.
bool IsValidDrilledText(const char* text, bool siebMeyer);

// The glyph points of a character in units of the pitch; empty when the font has none.
const std::vector<std::pair<double, double>>& DrilledGlyph(char c, bool siebMeyer);

// NC item user properties.
int GetDepthControlH(const CDbItem& item);
void SetDepthControlH(CDbItem& item, int value);
int GetDepthControlK(const CDbItem& item);
void SetDepthControlK(CDbItem& item, int value);
int GetDepthControlZ(const CDbItem& item);
void SetDepthControlZ(CDbItem& item, int value);
bool IsPecked(const CDbItem& item);
void SetPecked(CDbItem& item, bool on);
bool IsPinlessRout(const CDbItem& item);
void SetPinlessRout(CDbItem& item, bool on);
// "???" when the item has no such message.
std::string GetOperatorMessage(const CDbItem& item, bool before);
void SetOperatorMessage(CDbNC& item, bool before, const char* text);
