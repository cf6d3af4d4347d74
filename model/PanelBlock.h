// The panel block: a saved design stepped into a panel as an image and placed by its instances.
// It keeps the image record of its section (file name, anchor, extents, outline choices, layout
// with its locations, layer map), the outline choice of its Border line and its anchor offset,
// and owns the image design it loads through the image-design port, with the NC tool maps of
// that design's NC layers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geom/Polygon.h"
#include "model/Block.h"
#include "model/ImageDesignPort.h"
#include "model/NcToolMap.h"

// Image layout types and anchors as the file names them.
enum ImageLayoutType : int { LAYOUT_MINIMUM_SPACE = 0, LAYOUT_NUM_COPIES = 1, LAYOUT_OFFSET = 2, LAYOUT_MANUAL = 3 };
enum ImageAnchor : int {
    ANCHOR_ORIGIN = 0,
    ANCHOR_CENTER = 1,
    ANCHOR_LOWER_LEFT = 2,
    ANCHOR_UPPER_LEFT = 3,
    ANCHOR_UPPER_RIGHT = 4,
    ANCHOR_LOWER_RIGHT = 5,
};

const char* LayoutTypeName(int type);
int LayoutTypeFromName(std::string_view word);  // unknown: 0
const char* ImageAnchorName(int anchor);
int ImageAnchorFromName(std::string_view word);  // unknown: LowerLeft
const char* RotationName(int code);
int RotationFromName(std::string_view word);  // unknown: 0
// 0, 90,000, 180,000 and 270,000 give their codes 0-3 and true; any other angle false.
bool RotationFromAngle(int angle, int& code);
// The code of the angle all entries share when it is 90, 180 or 270 degrees, else 0.
int CommonRotation(const int32_t* angles, int count);
int RotationFromCAM350(int value);  // 1-3 stay, anything else 0

// Bound on the copies one layout places: grids, copy counts and manual counts beyond it give
// no locations, so a record's numbers never size an allocation.
constexpr int kMaxImageLocations = 1 << 20;

class CDbInstance;

// One placed copy of an image: its anchor point on the panel.
struct tagImageLoc {
    int32_t x = 0;
    int32_t y = 0;
    int32_t angle = 0;
    bool mirror = false;
    bool flipped = false;
    bool operator==(const tagImageLoc&) const = default;

    void Set(const TPt<int>& p, int a) { *this = tagImageLoc{p.x, p.y, a, false, false}; }
    // Same location, angle (29 bits) and mirror as the instance, flipped as its block's image.
    bool MatchesInstance(const CDbInstance& instance) const;
};

// The step-and-repeat panel of an imported CAM350 design as its image's layout takes it.
struct tagCam350PanelRecord {
    bool stepRepeat = false;  // regular steps with offsets, else the placements
    TPt<int> minSpace{0, 0};
    TPt<int> offset{0, 0};
    int32_t copiesX = 0, copiesY = 0;
    int32_t rotation = 0;  // 1-3 for 90, 180, 270 degrees
    int32_t leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    struct Place {
        TPt<int> at{0, 0};
        int32_t angle = 0;  // thousandths of a degree
    };
    std::vector<Place> places;
};

// Layout modes: keep the copies' mirroring, lay out mirrored (flipped), lay out unmirrored.
enum : int { LAYOUT_KEEP_MIRROR = 0, LAYOUT_MIRRORED = 1, LAYOUT_UNMIRRORED = 2 };

class CImageLayout {
public:
    int32_t Type = LAYOUT_MANUAL;
    int32_t MinSpaceX = 1270000, MinSpaceY = 1270000;
    int32_t OffsetX = 635000, OffsetY = 635000;
    int32_t CopiesX = 1, CopiesY = 1;
    int32_t ManualCopies = 1;
    int32_t Rotation = 0;
    int32_t HorzJustify = 0, VertJustify = 0;
    bool MarginEdge = true;
    int32_t MarginMinSpace = 1905000;
    int32_t BottomMargin = 1016000, LeftMargin = 1016000, RightMargin = 1016000, TopMargin = 1016000;
    std::vector<tagImageLoc> Locations;
    // The first ManualCount entries are the placed ones and are saved; an extension to more
    // manual copies appends grid places behind them that are laid out afresh every time.
    int32_t ManualCount = 0;
    std::vector<tagImageLoc> ManualLocations;

    // The computed locations for the area rectangle (the panel), the image extents and anchor;
    // mode LAYOUT_*. The number of locations.
    int Compute(const TRct<int>& area, const TRct<int>& extents, int anchor, int mode);
    TRct<int> GetPlacementArea(const TRct<int>& area) const;
    // Where a placed copy's box has its lower-left corner relative to its location, for the
    // placed width and height.
    TPt<int> GetAnchorOffset(int w, int h, int anchor, const TRct<int>& extents, bool mirrored) const;
    // columns x rows locations, column by column, bottom row first; the boxes start at (x, y).
    void FillGrid(int x, int y, int gapX, int gapY, int w, int h, int columns, int rows, const TPt<int>& offset);

    bool SetType(int type);
    void SetManual();
    bool SetManualCount(int n);
    void AddManualLocation(const TPt<int>& p, int angle, bool flag);
    void RemoveManualLocation(const tagImageLoc& loc);
    bool SetRotation(int code);
    void SetAllAngles(int code);
    bool GetCommonRotation(int& code) const;
    bool UpdateRotation();
    bool SetJustification(int value, bool horizontal);
    bool IsHorizontalJustified() const;
    bool IsVerticalJustified() const;
    bool SetMarginEdge(bool on);
    const tagImageLoc* GetLocation(int i) const;
    const tagImageLoc* GetManualLocation(int i) const;
    void SetMirrorFlags(bool flag);
    void FreeLocations();
    // Manual copies at the points with their angles (a placed or imported image).
    void InitFromPlacements(const TPt<int>* points, const int32_t* angles, int count);
    // Offset steps or the manual placements of an imported CAM350 panel.
    void InitFromCAM350(const tagCam350PanelRecord& record);
    // The anchor an imported image takes: Center for Manual, else the corner that lands at the
    // lower left of the rotated box.
    int GetImportAnchor() const;
    // Manual locations from the block's visible instances.
    void SetFromInstances(const CBlock& block);
    // The defaults of the settings section "Advanced Panel" (both location lists emptied first
    // when asked), and every field written back there.
    void LoadDefaults(bool freeArrays);
    void SaveDefaults() const;

    // The lines after "$Layout" through its "$End"; false for a value that does not scan, a bad
    // location list or the end of the file.
    bool Read(const BlockLineReader& nextLine);
    // The end of a read: without manual locations the manual copies are the computed ones.
    void FinishRead();
    void Write(std::string& out) const;

private:
    // The first arrangement of the manual copies, or the extension of the placed ones.
    void LayoutManual(const TRct<int>& area, int w, int h, const TPt<int>& offset);
};

// One layer of the image design and the panel layer (by its unique id) it goes to.
struct CImageLyr {
    static constexpr int32_t kUnmapped = -1;
    int32_t panelLayerId = kUnmapped;
    int32_t number = -1;  // 0-based
    int32_t type = 19;    // Other
    std::string name;
    TRct<int> extents = TRct<int>::Empty();
};

// Which image layer feeds which panel layer. The list of all owns the image layers, in image
// layer order; the mapped list keeps the order of mapping.
class CImageLyrMap {
public:
    CImageLyrMap() = default;
    CImageLyrMap(const CImageLyrMap& other) { CopyFrom(other); }
    CImageLyrMap& operator=(const CImageLyrMap& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    bool IsFlipped() const { return m_flipped; }
    void SetFlipped(bool flipped) { m_flipped = flipped; }
    const std::vector<std::unique_ptr<CImageLyr>>& All() const { return m_all; }
    const std::vector<CImageLyr*>& Mapped() const { return m_mapped; }
    const std::vector<CImageLyr*>& Unmapped() const { return m_unmapped; }

    CImageLyr* FindByNumber(int number) const;
    // The first mapped image layer on the panel layer number of the design; null for a number
    // outside its layer table.
    CImageLyr* FindByPanelLayer(CLayerTable* panel, int panelLayer) const;
    // Appends an image layer (unmapped unless it names a panel layer) and keeps it.
    CImageLyr* Add(const CImageLyr& layer);
    // Maps an image layer onto a panel layer of the design; nothing for an unknown image layer
    // or a panel layer outside the table.
    void MapLayer(CLayerTable* panel, int panelLayer, int imageLayer);
    void UnmapLayer(int imageLayer);
    // Every image layer without a panel layer joins the unmapped list; true when it is empty.
    bool CollectUnmapped();
    void Clear();
    // Empties the mapped and unmapped lists; the image layers stay.
    void ResetLists();
    // The image layer loses its panel layer and is appended to the unmapped list (once).
    void AppendUnmapped(CImageLyr* layer);
    // The unmapped list handed over and emptied.
    std::vector<CImageLyr*> TakeUnmapped();
    // Takes the image layer out of every list and deletes it.
    void DeleteLayer(CImageLyr* layer);

    // The lines after "$LayerMap" through its "$End"; the rows of its table must name layers of
    // the panel design. False for a malformed record (what was read so far stays).
    bool Read(const BlockLineReader& nextLine, CLayerTable* panel);
    void Write(std::string& out, CLayerTable* panel) const;

private:
    void CopyFrom(const CImageLyrMap& other);

    std::vector<std::unique_ptr<CImageLyr>> m_all;
    std::vector<CImageLyr*> m_mapped;
    std::vector<CImageLyr*> m_unmapped;
    bool m_flipped = false;
};

// The image layer number mapped to a panel layer of the design, -1 when none (also for a panel
// layer outside the design's table); the panel layer an image layer goes to, -1 when none.
int GetImageLayerNumber(const CImageLyrMap& map, CLayerTable* panel, int panelLayer);
int GetPanelLayerNumber(const CImageLyrMap& map, CLayerTable* panel, int imageLayer);

class CPanelBlock;

// An image's settings as its panel block keeps them, or a working copy of them that the panel
// set-up works on and hands back to the block.
class CPanelImage {
public:
    std::string FileName;
    std::string Created = "?";
    CImageLayout Layout;
    CImageLyrMap LayerMap;
    int32_t Anchor = ANCHOR_ORIGIN;
    TRct<int> Extents = TRct<int>(-2540000, -3810000, 2540000, 3810000);
    bool BorderAvailable = false;
    bool UseBorder = false;
    bool BorderEdge = false;
    bool Reserved = false;
    bool Selected = false;    // the image the set-up tabs work on; not saved
    bool FromDesign = false;  // copied from a panel block of the design; not saved
    bool Hidden = false;      // replaced, or its block has no visible instance; not saved
    bool FlipPending = false;
    bool Optimize = false;
    bool ReportExpanded = false;  // the panel report lists its locations; not saved
    int32_t Ratio = 1;
    int32_t ListIndex = -1;  // row in the set-up image list; not saved
    double Area = -1.0;
    CPanelBlock* Block = nullptr;  // not owned; null without design data

    // Every setting but selected, hidden and report expanded (cleared), the list index (-1) and
    // the area (not computed).
    void CopyTo(CPanelImage& target) const;
    // The layout computed with the image's extents and anchor (the field takes the plain name).
    int LayoutCopies(const TRct<int>& area, int mode) { return Layout.Compute(area, Extents, Anchor, mode); }
    void ApplyFlipToLocations() { Layout.SetMirrorFlags(LayerMap.IsFlipped()); }
    // The locations matched with the block's visible instances; set from them on a mismatch.
    void SyncWithBlock();

    // The block's outline extents, else the 2-inch square about the origin.
    void UpdateExtents();
    // The block's outline rebuilt from the outline choices, then the extents.
    void UpdateOutline();
    // The block moves its data so that the anchor point is its origin.
    void SetAnchor(int anchor);
    void ApplyAnchor() { SetAnchor(Anchor); }
    // The block's outline for the image's choices; null without a block.
    std::unique_ptr<CPolygon> GetOutline() const;
    // The outline (else the extents rectangle) moved by the anchor offset and placed by the
    // location's point, angle and mirror; null without a block or location.
    std::unique_ptr<CPolygon> GetPlacedOutline(const tagImageLoc* loc) const;
    std::unique_ptr<CPolygon> GetLocationOutline(int i) const { return GetPlacedOutline(Layout.GetLocation(i)); }
    // All zeros without that outline.
    TRct<int> GetLocationExtents(int i) const;
    // The union over the locations; all zeros without any.
    TRct<int> GetPlacedExtents() const;
    // The first location whose placed outline holds the point (boundary included).
    const tagImageLoc* HitLocation(const TPt<int>& p) const;
    // For Manual: the manual location of the hit computed one.
    const tagImageLoc* HitManualLocation(const TPt<int>& p) const;
    // Square database units, cached until the outline choices change (-1.0).
    double GetArea();

    // The lines after "$Image" through its "$End"; false for a value that does not scan, a failed
    // sub-record or the end of the file.
    bool Read(const BlockLineReader& nextLine, CLayerTable* panel);
    void Write(std::string& out, CLayerTable* panel) const;
};

// The file name without its folders (after the last backslash or slash).
std::string GetImageFileTitle(const CPanelImage& image);
// The target emptied and given a copy of every source image in order (the caller owns them).
void CopyPanelImageList(const std::vector<CPanelImage*>& source, std::vector<std::unique_ptr<CPanelImage>>& target);
const CPanelImage* FindPanelImageByIndex(const std::vector<CPanelImage*>& list, int index);
CPanelImage* GetSelectedPanelImage(const std::vector<CPanelImage*>& list);
void ClearImageSelection(const std::vector<CPanelImage*>& list);
void SelectPanelImage(const std::vector<CPanelImage*>& list, CPanelImage* image);

// One step-and-repeat group of a panel block's instances: the first instance's location and
// angle, the pitches (0 where the count is 1) and the counts (at least 1).
struct CRegPattern {
    CPanelBlock* block = nullptr;
    CTransform transform;
    int32_t pitchX = 0, pitchY = 0;
    int32_t countX = 1, countY = 1;
};

class CPanelBlock : public CBlock {
public:
    explicit CPanelBlock(CLayerTable* owner = nullptr);
    // Frees the loaded design with its layers and aperture list.
    ~CPanelBlock() override;

    int GetKind() const override { return BLOCK_PANEL; }
    // Reads the lines after "$PanelBlock" through its "$End": the image record, then locates and
    // loads the image file, then the Border line, instances and NC tool maps. False (the user
    // told when the image is gone) at the first bad line, the end of the file or a missing image.
    bool Read(const BlockLineReader& nextLine) override;
    // Written only while at least one instance is live.
    void Write(std::string& out) const override;
    // True without an image design; false when the image layer mapped to the panel layer is a
    // layer of the image design that holds items.
    bool IsLayerFree(int panelLayer) const override;
    bool MapsLayer(int panelLayer) const override { return ImageLayerOf(panelLayer) >= 0; }
    // Empty without an image design; else the outline's extents, moved by the anchor offset.
    bool GetExtents(TRct<int>& out) const override;
    // The same, the anchor offset added when asked; empty without a design or an outline.
    TRct<int> GetOutlineExtents(bool addAnchorOffset) const;
    std::unique_ptr<CPolygon> GetOutline() const override;
    void DropCaches() override;
    TPt<int> GetOutlineOffset() const override { return m_anchorOffset; }
    // The image's number in its design, from 1 (the design's block list numbers its panels).
    int GetImageNumber() const override { return m_imageNumber; }
    void SetImageNumber(int n) { m_imageNumber = n; }
    std::vector<std::unique_ptr<CDbInstance>> TakeReadInstances() override;
    std::string GetName() const override { return m_image.FileName; }
    CLayerTable* GetImageDesign() const override { return m_design; }
    bool HasNCItem(int panelLayer, int kind, int group, int tool) const override;
    // The NC items of the image layer under the panel layer, of the kind and tool (-1 all), placed
    // by the anchor offset and the instance; a tool of -1 gives each copy the panel tool the image
    // layer's NC tool map pairs with its own. Nothing without that layer or its NC tool map.
    void CopyNCItems(int panelLayer, CLayer* target, int kind, int tool, const CDbInstance& instance) const override;
    // The image layer's hits added to its own tools once per live instance, when both it and the
    // panel layer have tool tables and the image layer has its tool map.
    void CountToolHits(int panelLayer, int mode) override;
    // Flattened into the design (panelisation does it).
    bool UpdateImages(CLayerTable* design) override;

    const CPanelImage& GetImage() const { return m_image; }
    CPanelImage& GetImage() { return m_image; }
    bool GetUseBorder() const { return m_useBorder; }
    int GetBorderOption() const { return m_borderOption; }
    void SetBorderChoice(bool useBorder, bool option)
    {
        m_useBorder = useBorder;
        m_borderOption = option ? 1 : 0;
    }

    // --- the image design
    // Locates the image file by the embedded image's file name (through the remembered and the
    // current folder, else by asking); the location as the port gives it.
    tagImageLocation LocateImageFile() const;
    // Loads the design file at the path in place of the one loaded; false (nothing loaded) when
    // it cannot be read.
    bool LoadDesign(const std::string& path);
    // Frees the loaded design and loads the image file again by the embedded image's file name,
    // then updates the image's extents; false, with an error log line, when it cannot be read.
    bool ReloadDesign();
    bool HasDesign() const { return m_design != nullptr; }
    // The loaded design came from a CAD import (its extents and flip are the import's).
    bool DesignFromImport() const { return m_loaded && m_loaded->FromImport(); }
    std::string DesignCreated() const { return m_loaded ? m_loaded->Created() : std::string("?"); }

    // The image layer that the layer map puts under a panel layer of the owner, -1 when none.
    int ImageLayerOf(int panelLayer) const;
    // The design's layer the layer map puts under the panel layer; null when none.
    CLayer* FindImageLayer(int panelLayer) const;
    // A layer of the design of the type holds items and is mapped onto some panel layer.
    bool HasMappedLayerOfType(int layerType) const;
    // With -1 the image layer is unmapped, else mapped onto the panel layer.
    void SetLayerMapping(int panelLayer, int imageLayer);
    // The design has a border layer whose items close an outline.
    bool HasBorder() const;

    // --- outline and anchor
    // The image offset for an anchor code, from the outline's extents: the anchor point comes to
    // the instance's location. The cached outline is dropped.
    void SetAnchorOffset(int anchor);
    // The outline for the choices (built again when they differ from the stored pair, which they
    // then become): the design's border outline, else the rectangle outline. A copy, or null.
    std::unique_ptr<CPolygon> MakeOutline(const CPanelImage* image, bool useBorder, bool option);
    // The cached outline built again: from the image's use border and not border edge, without
    // an image from the stored pair (which stays).
    void RebuildOutline(const CPanelImage* image);
    void RebuildOutline() { RebuildOutline(&m_image); }
    // The rectangle outline: the union of the image layers' extents, else the image's extents
    // (the embedded image when none is given); null when both are empty.
    std::unique_ptr<CPolygon> BuildRectOutline(const CPanelImage* image = nullptr) const;
    // The image data brought up to date after its design changed: the image layers take the
    // design layers' extents, the outline is rebuilt and the anchor offset set again.
    void Rebuild();
    // The mapped panel layers must be layers of the design; with fix set, image layers whose
    // panel layer is gone are unmapped. False when one was missing.
    bool CheckLayers(CLayerTable* design, bool fix);

    // --- NC tool maps of the design's NC layers, by image layer number
    const CNCToolMap* GetNCToolMap(int imageLayer) const;
    // The map (for the image layer it names) replaces the layer's old one.
    void SetNCToolMap(const CNCToolMap& map);
    void RemoveNCToolMap(int imageLayer);
    const std::vector<CNCToolMap>& NCToolMaps() const { return m_toolMaps; }

    // Set while an export has the image turned back over (see UnflipForExport in panel).
    bool GetExportFlipPending() const { return m_exportFlipPending; }
    void SetExportFlipPending(bool on) { m_exportFlipPending = on; }

private:
    // The end of a read: border, extents check and the outline.
    void FinishRead();
    // Frees the loaded design and the outline made from it.
    void DropDesign();
    std::unique_ptr<CPolygon> BuildOutline(const CPanelImage* image, bool useBorder, bool option) const;

    CPanelImage m_image;
    bool m_useBorder = false;
    uint8_t m_borderOption = 0;
    bool m_exportFlipPending = false;
    TPt<int> m_anchorOffset{0, 0};
    std::unique_ptr<CImageDesign> m_loaded;
    CLayerTable* m_design = nullptr;  // the loaded design's table
    int m_imageNumber = 0;
    mutable std::unique_ptr<CPolygon> m_outline;
    std::vector<CNCToolMap> m_toolMaps;  // sorted by image layer
    std::vector<std::unique_ptr<CDbInstance>> m_read;
};
