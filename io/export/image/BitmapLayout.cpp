/*
 * Plans a bitmap export before anything is drawn: which layers count, how many pixels the image
 * has, how it is cut into bands and which files a batch run writes. The dialog model edits a copy
 * of the stored settings, keeps file name and format in step, and stores the copy only when OnOK
 * has passed its checks. The size estimate comes from the same layout computation as the bands.
 */
#include "io/export/image/BitmapLayout.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "platform/Heap.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

std::string BitmapUpper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative char values,
    // as bytes above 127 can be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string BitmapLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Layout and batch list share this test, so the extents cover the same layers that get a file.
bool BitmapShown(CLayer* layer) { return layer && layer->Visibility != 0 && !layer->IsEmpty(true); }

}  // namespace

tagBITMAPSETTINGS tagBITMAPSETTINGS::Load()
{
    CSettingsFile& s = AppSettings();
    tagBITMAPSETTINGS b;
    b.fileName = s.GetString(kExportBitmapSection, "Filename", "untitled.bmp");
    b.format = s.GetString(kExportBitmapSection, "Format", "BMP:Windows Bitmap");
    b.dpi = std::clamp(s.GetInt(kExportBitmapSection, "DPI", 100), kBitmapMinDpi, kBitmapMaxDpi);
    b.blackWhite = s.GetInt(kExportBitmapSection, "BW", 1) != 0;
    b.background = s.GetInt(kExportBitmapSection, "Bg Color", 1) != 0 ? 1 : 0;
    b.batch = s.GetInt(kExportBitmapSection, "BatchMode", 1) != 0;
    b.useExtentsFrom = s.GetInt(kExportBitmapSection, "UseExtentsFrom", 0) != 0 ? 1 : 0;
    // Megabytes become bytes by the shift by 20. Widening to 64 bits comes first, since 2,048 MB
    // would already overflow an int.
    b.bandMemory = int64_t(std::clamp(s.GetInt(kExportBitmapSection, "Band Memory MB", 256), 1, 1 << 20)) << 20;
    return b;
}

// The band memory is read by Load but not written here, so a value changed in memory does not
// reach the settings file.
void tagBITMAPSETTINGS::Save() const
{
    CSettingsFile& s = AppSettings();
    CSettingsBatch batchWrite(s);
    s.PutInt(kExportBitmapSection, "DPI", dpi);
    s.PutInt(kExportBitmapSection, "BW", blackWhite ? 1 : 0);
    s.PutInt(kExportBitmapSection, "BatchMode", batch ? 1 : 0);
    s.PutInt(kExportBitmapSection, "Bg Color", background);
    s.PutString(kExportBitmapSection, "Filename", fileName);
    s.PutString(kExportBitmapSection, "Format", format);
    s.PutInt(kExportBitmapSection, "UseExtentsFrom", useExtentsFrom);
}

// Without a ":" find gives npos and the whole text is the name.
std::string tagBITMAPSETTINGS::FormatName() const { return format.substr(0, format.find(':')); }

std::optional<int64_t> FreeDiskSpace(const std::string& folder)
{
    struct statvfs info {};
    if (statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0)
        return std::nullopt;
    // f_bavail counts blocks of f_frsize bytes that an unprivileged user may take; both are
    // widened before the product.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

// Works in three steps: extents and margin from the layers, pixel size from the extents, then the
// number of bands from the memory budget and the half-inch limit. The layout is reset first, and
// the size and bands are filled in only once every check has passed.
bool ComputeBitmapLayout(CLayerTable& design, bool useWindow, const TRct<int>& window, int resolution,
                         int64_t bandMemory, int64_t availableMemory, tagBITMAPLAYOUT& layout)
{
    layout = tagBITMAPLAYOUT();
    if (resolution < 1)
        return false;
    TRct<int> e = window;
    bool any = useWindow && !window.IsEmpty();
    CApertureList* apertures = design.GetApertureList();
    // The loop runs for a given window too, because the margin still has to be collected; only the
    // extents step is skipped then.
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!BitmapShown(layer))
            continue;
        if (!useWindow) {
            const TRct<int> r = layer->GetExtents(false);
            if (!r.IsEmpty()) {
                e = any
                    ? TRct<int>(std::min(e.x1, r.x1), std::min(e.y1, r.y1), std::max(e.x2, r.x2), std::max(e.y2, r.y2))
                    : r;
                any = true;
            }
        }
        if (!layer->HasStorage() || !apertures)
            continue;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CDbItem* item = LiveLayerItem(*layer, k);
            // Only draws, arcs and polygons widen the margin, each by the larger side of its
            // aperture.
            if (!item || (item->GetType() != ITEM_DRAW && item->GetType() != ITEM_ARC && item->GetType() != ITEM_POLY))
                continue;
            if (CAperture* ap = apertures->GetAperture(item->GetDCodeValue()))
                layout.margin = std::max({layout.margin, ap->GetWidth(), ap->GetHeight()});
        }
    }
    if (!any)
        return false;
    // Extents are divided by 2,540,000 units per inch, so 5,080,000 units at 100 dpi span 200
    // pixels before the 0.5 is added. The subtraction is done in double because the difference of
    // two ints can overflow.
    const double widthPixels = (static_cast<double>(e.x2) - e.x1) / 2540000.0 * resolution + 0.5;
    const double heightPixels = (static_cast<double>(e.y2) - e.y1) / 2540000.0 * resolution + 0.5;
    if (widthPixels >= INT32_MAX || heightPixels >= INT32_MAX)
        return false;
    const int width = RoundHalfAway(widthPixels), height = RoundHalfAway(heightPixels);
    if (width <= 0 || height <= 0)
        return false;
    // A band memory of 0 or less falls back to 256 MB, and an available memory of 0 means unknown
    // and does not limit the budget.
    int64_t budget = bandMemory > 0 ? bandMemory : int64_t(256) << 20;
    if (availableMemory > 0)
        budget = std::min(budget, availableMemory);
    // Rendering takes 4 bytes a pixel, unlike the 3 bytes of the size estimate.
    const int64_t rowBytes = static_cast<int64_t>(width) * 4;
    if (budget < rowBytes)
        return false;
    const int64_t need = rowBytes * height;
    int64_t count = (need + budget - 1) / budget;
    // Half an inch in pixel rows, kept at 1 or more so that the division below cannot be by zero.
    const int64_t halfInch = std::max(resolution / 2, 1);
    count = std::max(count, (height + halfInch - 1) / halfInch);
    count = std::clamp<int64_t>(count, 1, height);
    // Rounded up, so all bands are equally high and together may exceed the image. At 100 dpi,
    // 1,101 rows with ample memory need 23 bands of 48 rows, 1,104 in all; Height() reports that
    // larger figure.
    const int64_t bandHeight = (height + count - 1) / count;
    layout.width = width;
    layout.bandCount = static_cast<int>(count);
    layout.bandHeight = static_cast<int>(bandHeight);
    layout.drawAhead = rowBytes * bandHeight <= budget / 2;
    layout.drawTwoAhead = rowBytes * bandHeight <= budget / 3;
    layout.extents = e;
    const int bandUnits = RoundHalfAway(static_cast<double>(bandHeight) / resolution * 2540000.0);
    // Bands stack upwards from the lower edge, each starting where the last ended. The sum is
    // 64-bit and capped, since a band near the top of the coordinate range could pass the largest
    // int.
    int64_t y = e.y1;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t top = std::min<int64_t>(y + bandUnits, INT32_MAX);
        layout.bands.emplace_back(e.x1, static_cast<int>(y), e.x2, static_cast<int>(top));
        y = top;
    }
    return true;
}

int64_t EstimateBitmapSize(CLayerTable& design, bool useWindow, const TRct<int>& window, int resolution)
{
    tagBITMAPLAYOUT layout;
    // The fixed 256 MB budget keeps the estimate independent of the memory setting. Every refusal
    // of the layout, not only empty extents, gives 0.
    if (!ComputeBitmapLayout(design, useWindow, window, resolution, int64_t(256) << 20, 0, layout))
        return 0;
    return layout.EstimatedBytes();
}

std::vector<tagLAYERFILE> MakeBatchFileList(CLayerTable& design, const tagBITMAPSETTINGS& settings)
{
    std::string folder, base, extension;
    SplitFilePath(settings.fileName, &folder, &base, &extension);
    if (folder.empty())
        folder = ".";
    const std::string format = settings.FormatName();
    const std::string ext = BitmapUpper(format) == "JPEG" ? "jpg" : format;
    std::vector<tagLAYERFILE> files;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!BitmapShown(layer))
            continue;
        std::string name = base;
        if (settings.fileName.empty()) {
            std::string ignoredFolder, ignoredExt;
            SplitFilePath(layer->GetName(), &ignoredFolder, &name, &ignoredExt);
        }
        std::string file = folder;
        if (file.back() != '/' && file.back() != '\\')
            file += '/';
        // The layer number keeps names apart when all files share one base: "out/top.bmp" in PNG
        // format gives "out/top_L3.PNG" for layer index 2.
        files.push_back({file + name + "_L" + std::to_string(n + 1) + "." + ext, n});
    }
    return files;
}

CExportBitmapModel::CExportBitmapModel(tagBITMAPSETTINGS settings) : values(std::move(settings)) {}

int CExportBitmapModel::FormatIndex() const
{
    for (int i = 0; i < 4; ++i)
        if (!values.format.empty() && std::string_view(kFormats[i]).rfind(values.format, 0) == 0)
            return i;
    return 0;
}

void CExportBitmapModel::ChooseFormat(int index)
{
    values.format = kFormats[std::clamp(index, 0, 3)];
    std::string folder, base, extension;
    SplitFilePath(values.fileName, &folder, &base, &extension);
    const std::string name = values.FormatName();
    const std::string ext = BitmapLower(name == "JPEG" ? "JPG" : name);
    values.fileName = folder.empty() ? base + "." + ext : folder + "/" + base + "." + ext;
    // The name has changed without passing through the Save dialog, so OnOK must ask again before
    // replacing a file.
    askBeforeReplacing = true;
    if (!EstimateEnabled())
        sizeText.clear();
}

void CExportBitmapModel::ChooseFile(const std::string& path)
{
    values.fileName = path;
    std::string folder, base, extension;
    SplitFilePath(path, &folder, &base, &extension);
    if (!extension.empty()) {
        std::string upper = BitmapUpper(extension);
        // The list entry begins with "JPEG", so "JPG" has to be mapped. "TIF" needs no mapping,
        // being a prefix of "TIFF". An extension that matches no entry leaves the format as it
        // was.
        if (upper == "JPG")
            upper = "JPEG";
        for (const char* f : kFormats)
            if (std::string_view(f).rfind(upper, 0) == 0) {
                values.format = f;
                break;
            }
    }
    if (!EstimateEnabled())
        sizeText.clear();
    // Drops the replace question in OnOK until the name is edited or another format is chosen.
    askBeforeReplacing = false;
}

void CExportBitmapModel::EditFile(const std::string& path)
{
    values.fileName = path;
    askBeforeReplacing = true;
}

bool CExportBitmapModel::EstimateEnabled() const { return BitmapUpper(values.FormatName()) == "BMP"; }

void CExportBitmapModel::ShowEstimate(int64_t bytes) { sizeText = FormatKilobytes(bytes); }

std::string FormatKilobytes(int64_t bytes)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0lf", static_cast<double>(bytes) / 1024.0);
    std::string text = digits, out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 12,641,280 bytes are
        // 12345 KB, and at i = 2 three digits remain, giving "12,345 KB".
        if (i > 0 && (text.size() - i) % 3 == 0)
            out += ',';
        out += text[i];
    }
    return out + " KB";
}

// The checks run in order and the first refusal returns without storing anything.
bool CExportBitmapModel::OnOK(int64_t estimate, std::optional<int64_t> freeSpace, bool fileExists)
{
    if (values.dpi < kBitmapMinDpi || values.dpi > kBitmapMaxDpi) {
        ShowMessage(MsgOk | MsgIconWarning, "Export Bitmap", "Please enter an integer between 10 and 20000.");
        return false;
    }
    // Batch mode may go without a name, because MakeBatchFileList then takes the layers' names.
    if (values.fileName.empty() && !values.batch) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "No output filename specified.");
        return false;
    }
    if (askBeforeReplacing && fileExists &&
        ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", "File already exists.\nDo you want to replace it?") != IdYes)
        return false;
    // An estimate equal to the free space is refused too; with the space unknown the check is
    // skipped.
    if (freeSpace && estimate >= *freeSpace) {
        ShowMessage(MsgOk | MsgIconWarning, "Confirm",
                    "Bitmap file is to large for drive specified.\nIncrease available space or reduce DPI.");
        return false;
    }
    // Asked from 1 GiB (1,073,741,824 bytes) upwards, unless the setting is nonzero.
    if (estimate > 1073741823 && AppSettings().GetInt(kExportBitmapSection, "LargeWarningShiftOnly", 0) == 0 &&
        ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", "Bitmap file will be very large.\nContinue?") != IdYes)
        return false;
    values.Save();
    return true;
}
