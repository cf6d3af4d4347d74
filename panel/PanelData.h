// The advanced panel record of a design (its "$PanelData" section): the panel's size, which point
// is its origin and where that lies, the tooling origin, the border choice, and the images an
// import placed in it. Least form: the record, its section text and the imported images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayerTable;

// Origin codes as the section names them.
enum PanelOrigin : int { kPanelCenter = 0, kPanelLowerLeft = 1, kPanelLowerRight = 2, kPanelUpperLeft = 3, kPanelUpperRight = 4 };
// 0 "Center", 2 "LowerRight", 3 "UpperLeft", 4 "UpperRight", any other "LowerLeft".
const char* PanelOriginName(int code);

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
};

// An image file placed in the panel, with the layers of it that feed the panel's.
struct CPanelDataImage {
    std::string path;
    std::string name;
    std::vector<IPanelImportSource::Place> places;
    std::vector<std::string> layerNames;
    std::vector<int> layerNumbers;
};

class CPanelData {
public:
    // 18 by 24 inches, origin lower left, offsets 0; the border is used when the design has a
    // Border layer holding items, else made.
    explicit CPanelData(const CLayerTable* design = nullptr);
    // An imported panel: the source's size and one image of that name at the source's places.
    CPanelData(const IPanelImportSource& source, const std::string& name, const CLayerTable* design = nullptr);

    // Appends an image of the file at the importer's places with count parallel layer names and
    // numbers (a count beyond either list is cut to it), and gives the panel design (table) the
    // image's block: image layers mapped onto the panel layers of their numbers, an instance at
    // each place.
    void AddImportedImage(const IPanelImportSource& importer, const std::string& path, CLayerTable& table,
                          const std::vector<std::string>& layerNames, const std::vector<int>& layerNumbers, int count);

    // The panel rectangle by the origin and the border offset.
    TRct<int> GetPanelRect() const;
    // The whole section, "$PanelData" through its "$End", lines ending in LF.
    std::string SectionText() const;

    int32_t origin = kPanelLowerLeft;
    int32_t sizeX = 45720000;
    int32_t sizeY = 60960000;
    TPt<int> toolingOffset{0, 0};
    TPt<int> borderOffset{0, 0};
    bool createBorder = true;
    bool useBorder = false;
    std::vector<CPanelDataImage> images;
};
