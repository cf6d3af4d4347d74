// Text items: a text (model/Text.h) placed at a location on an artwork layer, and its record in
// the layer data of the native design file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/GerberItems.h"
#include "model/Text.h"

class CDbText : public CDbGerber, public CText, public CBasePoint {
public:
    // D-code -1 takes the current D-code; the text is bound to the aperture list of the design.
    explicit CDbText(int dcode = -1);
    // From a native-file item header: item base, D-code and location; the reader adds the text.
    CDbText(const tagITEMBASEREC& rec, int dcode, const TPt<int>& loc);
    CDbText(const CDbText&) = default;
    CDbText(CDbText&&) noexcept = default;
    PX_ITEM_STORAGE(CDbText)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    CDbItem* Clone() const override;
    void Unlink() override;
    void SetLocation(const TPt<int>& p) override;
    TPt<int> GetLocation() const override { return m_loc; }
    void Transform(const CTransform& t) override;
    void Offset(const TPt<int>& d) override;
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override;
    int GetType() const override { return ITEM_TEXT; }
    const char* GetTypeName() const override { return "Text"; }
    bool IsStroked() const override { return true; }
    double GetArea() const override;
    bool ConvertTo(CLayer* layer, const TPt<int>& offset) override;

    // The outline for the item's D-code and location.
    bool EnsureItemGraphic() const { return EnsureGraphic(m_loc, m_dcode); }
};

// Text lines of 512 characters or more are not written.
inline constexpr size_t kMaxTextLineWrite = 511;
// A text record may announce at most this many lines.
inline constexpr int kMaxTextRecordLines = 100000;

// The geometry line of a text item, as written: the line count, the location (hex, as given),
// height and width (hex), rotation, slant and mirror, the two spacings, the anchor word (hex),
// character rotation and feed direction, the cached stroke width (hex), the font kind and the
// font name in double quotes (empty for the default stroke font).
std::string FormatTextRecord(const CDbText& item, int lineCount);
// Reads a geometry line into the item (its location and text settings) and gives the line count.
// With odbImport the anchor word becomes 1. False, with a reason, when a field is missing or out
// of range.
bool ParseTextRecord(std::string_view line, CDbText& item, int& lineCount, bool odbImport, std::string& error);
// The whole record: the geometry line and then each line, escaped and quoted (long lines left out).
std::string WriteTextItemRecord(const CDbText& item);
// Reads a text item: the geometry line, then the announced lines from nextLine (false at the end of
// the file ends the text early). Null, with a reason, when the geometry line is bad.
std::unique_ptr<CDbText> ReadTextItemRecord(const tagITEMBASEREC& rec, int dcode, std::string_view headerLine,
                                            const std::function<bool(std::string&)>& nextLine, bool odbImport,
                                            std::string& error);
