// The "V-Cut Properties" dialog (439): the cutting angle, the web and the offset of a V-cut, each
// with a plus and a minus tolerance, on the design's defaults (before Add V-Cut starts) or on one
// V-cut's own properties ("Apply to All" then answers). Cancel leaves the record as it was.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "appsvc/Env.h"

class CDbItem;

// Reads a "^VCUT" text ("%d %lf %lf %x %x %x %x %x %x") over the record: the fields missing at
// the end, and those after one that does not read, keep the values they had. Returns how many
// fields were read.
int ReadVCutProperty(std::string_view text, tagVCUT_PROPERTIES& vcut);

class CVCutPropertiesDialog {
public:
    static constexpr const char* kCaption = "V-Cut Properties";
    static constexpr int kDialogId = 439;
    static constexpr const char* kPositionKey = "VCutPropertiesDialogPos";
    static constexpr const char* kAngleMask = "Degrees: ##, +##.##, -##.##, Percent: NO";

    // Null edits the design's defaults; an item's record enables "Apply to All".
    explicit CVCutPropertiesDialog(tagVCUT_PROPERTIES* record = nullptr);

    // The Web and Offset mask: the length mask of the design's units and decimals, then ", +", the
    // mask, ", -" and the mask.
    static std::string LengthFieldMask();
    // The fields (3038, 3238, 3239) as they are filled and typed.
    std::string AngleText;
    std::string WebText;
    std::string OffsetText;
    // "Apply to All" (3240).
    bool ApplyToAll = false;
    bool ApplyToAllEnabled() const { return m_editsItem; }

    // The window's saved left, top, width and height, when there are any.
    static std::optional<std::array<int, 4>> StoredRect();
    // Reads the three fields into the record and saves the window's rectangle.
    void OnOK(const std::array<int, 4>& rect);
    const tagVCUT_PROPERTIES& Record() const { return *m_record; }

private:
    tagVCUT_PROPERTIES* m_record;
    bool m_editsItem;
};

// The V-cut properties of the item: the design's defaults with its "^VCUT" text read over them.
tagVCUT_PROPERTIES VCutPropertiesOf(const CDbItem& item);
// Gives the item the record's "^VCUT" text (updated or appended); with applyToAll every draw of
// the item's layer, the item among them, gets the V-cut flag and the same text. Not recorded for
// undo.
void ApplyVCutProperties(CDbItem& item, const tagVCUT_PROPERTIES& vcut, bool applyToAll);
