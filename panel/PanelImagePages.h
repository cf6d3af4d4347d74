// The "Image" and "Layout" pages of the advanced panel set-up, on the working copy's selected
// image: its anchor point, outline and layer mapping; its layout as a two-column tree of
// settings. And the two small windows the preview opens on a manually placed copy.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"

class CImageLayout;
class CPanelImage;
struct tagImageLoc;

class CPanelImagePage final : public CTabDialog {
public:
    void UpdatePage() override;
    void OnShowPage(bool shown) override;
    int GetPageKind() const override { return kPageKindImage; }

    // The image file list the Image and Layout pages share.
    CPageList Images;
    // "Change Anchor Point from Image origin to" and the five corner and centre radios (0
    // centre, 1 lower left, 2 upper left, 3 upper right, 4 lower right: the anchor less one).
    bool AnchorChecked = false;
    int AnchorRadio = -1;
    // "From Border Layer - Use:" (else "Data Extents") and "Edge" (else "Centerline").
    bool FromBorder = false;
    bool EdgeChecked = false;
    bool MappingEnabled = false;
    bool AnchorBoxEnabled = false;
    bool AnchorRadiosEnabled = false;
    bool BorderChoiceEnabled = false;
    bool EdgeChoiceEnabled = false;

    void ClickAnchorBox(bool checked);
    void ClickAnchorRadio(int radio);
    void ClickCenterline() { ClickBorderEdge(false); }
    void ClickEdge() { ClickBorderEdge(true); }
    void ClickDataExtents();
    void ClickFromBorder();
    void ClickLayerMapping();
    // The image list's line chosen or typed (its file opened), or deleted.
    void ChooseImage(int row, const std::string& path, bool reentered = false);
    void DeleteImage();

private:
    void ClickBorderEdge(bool edge);
    void OutlineSteps(CPanelImage& image);
    void Enable(const CPanelImage* image);
};

class CPanelLayoutPage final : public CTabDialog {
public:
    enum Item : int {
        kImageLayout = 0, kMinSpacing, kMinX, kMinY, kExact, kOffX, kOffY, kNumCopies, kCopiesX, kCopiesY,
        kManual, kManualCount, kJustification, kHorizontal, kVertical, kRotation, kEdgeSpacing, kSymmetrical,
        kMarginMin, kMarginEdge, kTop, kBottom, kLeft, kRight, kItemCount,
    };
    struct tagTreeItem {
        const char* text;
        int parent;     // -1 a root
        int radioData;  // 0-5 for the radio items, else -1
    };
    static const tagTreeItem& TreeItem(int item);

    enum class EditKind { None, Text, Choice };
    struct tagEditStart {
        EditKind kind = EditKind::None;
        std::vector<std::string> choices;
    };

    CPanelLayoutPage();

    void UpdatePage() override;
    void OnShowPage(bool shown) override;
    int GetPageKind() const override { return kPageKindLayout; }

    CPageList Images;

    const std::string& Cell(int item) const { return m_cells[static_cast<std::size_t>(item)]; }
    bool Chosen(int item) const { return m_chosen[static_cast<std::size_t>(item)]; }
    bool Expanded(int item) const { return m_expanded[static_cast<std::size_t>(item)]; }

    // A click on a radio item's state picture.
    void ClickRadio(int radioData);
    // A click in the value column: an edit, a choice list, or nothing.
    tagEditStart BeginEdit(int item) const;
    // The typed value by the item's rule; false with the warning (cell and layout kept).
    bool CommitText(int item, const std::string& text);
    // The choice list's line for the justification or rotation items.
    void CommitChoice(int item, int index);
    void SaveAsDefaults() const;
    void ResetToDefaults();
    void ChooseImage(int row, const std::string& path, bool reentered = false);
    void DeleteImage();

private:
    CImageLayout* Layout() const;
    void ShowRadio(int radioData);
    void WriteJustification(const CImageLayout& layout);

    std::array<std::string, kItemCount> m_cells;
    std::array<bool, kItemCount> m_chosen{};
    std::array<bool, kItemCount> m_expanded{};
    bool m_collapsed = false;
};

// "Image Location": a placed copy's point in the design's units.
class CPanelImageLocDlg {
public:
    static constexpr const char* kCaption = "Image Location";
    explicit CPanelImageLocDlg(tagImageLoc* location);
    std::string XText, YText;
    void OnOK();

private:
    tagImageLoc* m_location;
};

// "Rotate Image": a placed copy's angle in degrees.
class CPanelImageRotDlg {
public:
    static constexpr const char* kCaption = "Rotate Image";
    CPanelImageRotDlg(tagImageLoc* location, double degrees);
    std::string Text;
    void OnOK();

private:
    tagImageLoc* m_location;
};
