// The advanced panel record of a design (its "$PanelData" section): the panel's size, which point
// is its origin and where that lies, the tooling origin, the border choice, the optimiser's
// parameters and the panel layer sets. Panel images live in their panel blocks; a working copy
// of the record gathers them from the blocks (LoadFrom).
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "layers/LayerTable.h"

class CApertureList;
class CPanelImage;
class CPanelLyrSetList;
class CPolygon;
struct tagCam350PanelRecord;

// Origin codes as the section names them.
enum PanelOrigin : int { kPanelCenter = 0, kPanelLowerLeft = 1, kPanelLowerRight = 2, kPanelUpperLeft = 3, kPanelUpperRight = 4 };
// 0 "Center", 2 "LowerRight", 3 "UpperLeft", 4 "UpperRight", any other "LowerLeft".
const char* PanelOriginName(int code);
// Exact names; empty or any other text LowerLeft.
int PanelOriginFromName(std::string_view text);

// What an importer gives a panel record: the panel's size and the places of its image.
class IPanelImportSource {
public:
    virtual ~IPanelImportSource();
    virtual TPt<int> PanelSize() const = 0;
    struct Place {
        TPt<int> at{0, 0};
        int angle = 0;  // thousandths of a degree
        bool mirror = false;
    };
    virtual std::vector<Place> ImagePlaces() const = 0;
    // The panel's step and repeat, margins and placements as the image's layout takes them.
    virtual tagCam350PanelRecord PanelRecord() const = 0;
};

using CPanelImageList = std::vector<std::unique_ptr<CPanelImage>>;

// The panel optimiser's parameters; written only once set.
struct tagPANELOPTPARMS {
    bool set = false;
    bool symmetric = true;
    int32_t symmetricSpacing = 1905000;  // 0.75 inch
    int32_t topMargin = 1524000;         // 0.6 inch
    int32_t bottomMargin = 1524000;
    int32_t leftMargin = 1016000;  // 0.4 inch
    int32_t rightMargin = 1016000;
    int32_t imageSpacing = 1270000;  // 0.5 inch
    int32_t minUtilization = 25;
    int32_t maxUtilization = 90;

    bool operator==(const tagPANELOPTPARMS&) const = default;

    // From the layout of the largest visible image, else the defaults; set becomes true.
    void InitFromImages(const CPanelImageList* images);
    // The lines after "$PanelOptParms" through its "$End": all of it or nothing (set stays false
    // at the first line missing or not matching).
    bool Read(const DesignLineReader& nextLine);
    void Write(std::string& out) const;
};

class CPanelData {
public:
    // 18 by 24 inches, origin lower left, offsets 0; the design's border outline is used when it
    // has one, else a border is made.
    explicit CPanelData(CLayerTable* design = nullptr);
    // An imported panel: the source's size and one image of that name at the source's places;
    // with a panel design, the image file's block is built in it from the source's panel record
    // and the panel rectangle (the image stays without a block when the file does not read).
    CPanelData(const IPanelImportSource& source, const std::string& name, CLayerTable* design = nullptr);
    ~CPanelData();
    CPanelData(const CPanelData&) = delete;
    CPanelData& operator=(const CPanelData&) = delete;

    // Origin, size, offsets and border flags; then the layer sets and the images when this
    // record has lists of them. The target's optimiser parameters stay.
    void CopyTo(CPanelData& target) const;
    // A working copy of the design's own record (other): its panel values, the border flags
    // kept true to the design's outline, its layer sets, and one image per panel block of the
    // design, hidden when the block has no live instance.
    void LoadFrom(const CPanelData& other, CLayerTable& design);

    // Appends an image of the file at the importer's places with count parallel layer names and
    // numbers (a count beyond either list is cut to it), and gives the panel design (table) the
    // image's block: image layers mapped onto the panel layers of their numbers, an instance at
    // each place.
    void AddImportedImage(const IPanelImportSource& importer, const std::string& path, CLayerTable& table,
                          const std::vector<std::string>& layerNames, const std::vector<int>& layerNumbers, int count);
    // The same with a block that loads the image file: its layers are mapped as the design's
    // layer types say, then each listed image layer onto the panel layer of its number. Null
    // (the user told, nothing appended) when the file does not read.
    CPanelImage* AddImageFile(const std::string& path, CLayerTable& table, const std::vector<std::string>& layerNames,
                              const std::vector<int>& layerNumbers, int count);
    // Placements of a symbol design file (a coupon, title block, tooling pin or fiducial of an
    // imported panel): an image of the file anchored at its origin, placed at each location with
    // the angle of the same index (thousandths of a degree; a count beyond either list is cut to
    // it), never moved by the optimiser, each of its layers on the panel layer of its number (the
    // symbol design has the panel design's layers). Null (the user told, nothing appended) when
    // the file does not read.
    CPanelImage* AddSymbolPlacements(const std::string& path, CLayerTable& table, const std::vector<TPt<int>>& locations,
                                     const std::vector<int32_t>& angles);

    // The panel rectangle by the origin and the border offset.
    TRct<int> GetPanelRect() const;
    // The design's border outline when it is used and there is one; else the rectangle (a use
    // border without an outline is turned into create border first). Owned by the caller.
    std::unique_ptr<CPolygon> GetPanelOutline(CLayerTable* design);
    // The area as a percentage of the panel's.
    double GetUtilization(double area) const;
    // Over the visible images: area times locations.
    double GetImagesArea() const;
    // The smallest distance from the image's placed copies to every other visible placed copy;
    // 0 when there is none.
    int GetMinImageSpacing(const CPanelImage& image) const;
    const char* GetOriginName() const { return PanelOriginName(origin); }

    // The section body after "$PanelData" through its "$End". False for a pair that does not
    // scan, a layer-set block the file ends in, or the end of the file; what was read stays (a
    // layer-set record that does not read is logged and left out). The apertures name the custom shapes of dot patterns; the
    // layer sets' rows wait for the design's layers (CPanelLyrSetList::ResolveSavedLayers).
    bool Read(const DesignLineReader& nextLine, const CApertureList* apertures = nullptr);
    // The table gives the layer rows their present types (rows never resolved are written as read).
    bool Write(std::string& out, const CLayerTable* table = nullptr) const;
    // What an empty section reads as: the default values, an empty layer-set list, no optimiser
    // parameters. The design file writes such a record as the empty section, so that a design
    // saved without a record and opened again saves the same file.
    bool IsEmptyForm() const;

    CPanelImageList* Images() { return images.get(); }
    const CPanelImageList* Images() const { return images.get(); }

    std::unique_ptr<CPanelImageList> images;
    // The panel layer sets; null: the record has no layer-set list.
    std::unique_ptr<CPanelLyrSetList> layerSets;
    int32_t origin = kPanelLowerLeft;
    int32_t sizeX = 45720000;
    int32_t sizeY = 60960000;
    TPt<int> toolingOffset{0, 0};
    TPt<int> borderOffset{0, 0};
    bool createBorder = true;
    bool useBorder = false;
    tagPANELOPTPARMS optParms;
};

// The design's record (null when it has none); a new one replaces the old, which is freed.
CPanelData* GetPanelData(const CLayerTable& design);
CPanelData& SetPanelData(CLayerTable& design, std::unique_ptr<CPanelData> record);

// The design can build a board outline from its Border layer.
bool HasBorderOutline(CLayerTable* design);
// The rectangle as a closed four-corner polygon, min x/min y first; null for the empty one.
std::unique_ptr<CPolygon> RectToPolygon(const TRct<int>& rect);
// Smallest distance between two polygons; INT_MAX when either is null or empty.
int PolygonDistance(const CPolygon* a, const CPolygon* b);

// Leading tabs and blanks dropped, the key up to the first tab or blank and the one character
// after it taken off, and leading tabs and blanks dropped again: the rest is the value.
void SplitKeyWord(std::string& line, std::string& key);
// The next line, its leading tabs and blanks dropped, as the keyword followed by a word: the
// flag is that word being "Yes". False when the line is missing or does not scan.
bool ReadYesNo(const DesignLineReader& nextLine, std::string_view keyword, bool& flag);
// The file name with its extension, the folders (after "/" or "\\") dropped.
std::string GetPathFileName(std::string_view path);
// Panel layer to gets, in every image of the design's panel, the image layer that panel layer
// from gets (a substitute layer then shows the same image data).
void CopyPanelLayerMapping(CLayerTable& design, int fromLayer, int toLayer);
void CopyImageLayerMapping(CLayerTable& design, const CPanelImage& image, int fromLayer, int toLayer);
