// The bitmap export's plan: the image size at a resolution, its horizontal bands (each rendered
// and written on its own, so the whole image never exists in memory), the files of a batch run,
// and the model of the "Export Bitmap" dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"

class CLayerTable;

constexpr const char* kExportBitmapSection = "Export Bitmap";
constexpr int kBitmapMinDpi = 10;
constexpr int kBitmapMaxDpi = 20000;
// JPEG holds at most this many pixels a side.
constexpr int kJpegMaxSide = 65535;

// The stored settings of section "Export Bitmap".
struct tagBITMAPSETTINGS {
    std::string fileName = "untitled.bmp";
    std::string format = "BMP:Windows Bitmap";
    int dpi = 100;
    bool blackWhite = true;
    int background = 1;  // 0 black, 1 white
    bool batch = true;
    int useExtentsFrom = 0;  // 0 the view's window, 1 the data of the visible layers
    // Bytes a band may take (the setting "Band Memory MB", 256 by default).
    int64_t bandMemory = int64_t(256) << 20;

    static tagBITMAPSETTINGS Load();
    void Save() const;
    // The text before ":" of the format entry.
    std::string FormatName() const;
};

// The image in pixels and its bands in database units, bottom band first.
struct tagBITMAPLAYOUT {
    int width = 0;
    int bandHeight = 0;
    int bandCount = 0;
    int margin = 0;  // database units: the widest draw, so draws starting outside a band reach into it
    TRct<int> extents;
    std::vector<TRct<int>> bands;
    // Two bands fit the budget: one is drawn while the one before is written.
    bool drawAhead = false;
    // Three bands fit: one is drawn while the two before are written.
    bool drawTwoAhead = false;
    int64_t Height() const { return static_cast<int64_t>(bandHeight) * bandCount; }
    // The uncompressed 24-bit pixel data.
    int64_t EstimatedBytes() const { return static_cast<int64_t>(width) * Height() * 3; }
};

// Bytes the user may still write in the folder's file system; nothing when unknown.
std::optional<int64_t> FreeDiskSpace(const std::string& folder);

// The layout over the window (useWindow) or the data of the visible layers; false when there is
// nothing to show or no memory for one row of pixels. The band budget is the smaller of the band
// memory setting and the available memory (none known: the setting); no band is more than half
// an inch high.
bool ComputeBitmapLayout(CLayerTable& design, bool useWindow, const TRct<int>& window, int resolution,
                         int64_t bandMemory, int64_t availableMemory, tagBITMAPLAYOUT& layout);
// The estimate the dialog shows and checks: 0 when the extents are empty.
int64_t EstimateBitmapSize(CLayerTable& design, bool useWindow, const TRct<int>& window, int resolution);

// One output image: the file and the layer shown alone (-1: every visible layer).
struct tagLAYERFILE {
    std::string file;
    int layer = -1;
};
// The batch files: folder of the file setting (the current folder when none), base name of the
// setting or else of the layer's name, "_L" and the layer number plus one, the format name as
// the extension ("jpg" for JPEG).
std::vector<tagLAYERFILE> MakeBatchFileList(CLayerTable& design, const tagBITMAPSETTINGS& settings);

// The dialog's model.
class CExportBitmapModel {
public:
    static constexpr const char* kFormats[4] = {"BMP:Windows Bitmap", "PNG:Portable Network Graphic",
                                                "JPEG:Joint Photographic Experts Group",
                                                "TIFF:Tagged Image File Format"};

    explicit CExportBitmapModel(tagBITMAPSETTINGS settings);

    tagBITMAPSETTINGS values;
    bool askBeforeReplacing = true;
    std::string sizeText;

    // The entry of the format list the stored format begins with (0 when none).
    int FormatIndex() const;
    // A new format: the output file takes its extension (lower case, "jpg" for JPEG).
    void ChooseFormat(int index);
    // A path chosen in the Save dialog: its extension selects the format it names.
    void ChooseFile(const std::string& path);
    void EditFile(const std::string& path);
    // The estimate and its size text ("12,345 KB") are offered for BMP only.
    bool EstimateEnabled() const;
    void ShowEstimate(int64_t bytes);

    // OK: true when the dialog may close (the settings are then stored); otherwise the box that
    // said why has been shown. The free space is that of the output's folder (nothing: unknown).
    bool OnOK(int64_t estimate, std::optional<int64_t> freeSpace, bool fileExists);
};

// "12,345 KB": the byte count divided by 1,024, with a comma every three digits.
std::string FormatKilobytes(int64_t bytes);
