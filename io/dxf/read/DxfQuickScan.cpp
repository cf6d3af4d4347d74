/*
 * Reads ASCII DXF pairs once to collect the layer table and rough extents, then derives a scale
 * and origin offsets from such extents. ScanDXFLayers calls DxfQuickScanFile, which opens the file
 * and passes the stream to DxfQuickScan; that loop draws pairs from ScanPairs and sorts the code 0
 * words. Inside the loop the extents of blocks and of the drawing are kept apart until an INSERT
 * joins them. The scan stops early once a layer table has ended and the header has given usable
 * limits.
 */
#include "io/dxf/read/DxfQuickScan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <memory>
#include <optional>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "platform/RegularFile.h"

// The first finite value sets both ends, so the zero defaults never enter the range: 5 and then 2
// give 2 to 5, not 0 to 5. Infinite and NaN values are dropped.
void DxfExtents::WidenX(double x)
{
    if (!std::isfinite(x))
        return;
    if (!haveX)
        minX = maxX = x;
    haveX = valid = true;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
}

void DxfExtents::WidenY(double y)
{
    if (!std::isfinite(y))
        return;
    if (!haveY)
        minY = maxY = y;
    haveY = valid = true;
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

void DxfExtents::Widen(double x, double y)
{
    WidenX(x);
    WidenY(y);
}

// An axis without values counts as 0, so x from 2 to 10 with no y gives 8.
double DxfExtents::Largest() const
{
    if (!valid)
        return 0.0;
    return std::max(haveX ? maxX - minX : 0.0, haveY ? maxY - minY : 0.0);
}

namespace {

enum ScanClass { kScanBlock, kScanEndBlk, kScanLayer, kScanEndTab, kScanInsert, kScanCounted, kScanOther };

ScanClass ClassifyScanWord(const std::string& w)
{
    if (w == "BLOCK")
        return kScanBlock;
    if (w == "ENDBLK")
        return kScanEndBlk;
    if (w == "LAYER")
        return kScanLayer;
    if (w == "ENDTAB")
        return kScanEndTab;
    if (w == "INSERT")
        return kScanInsert;
    if (w == "VERTEX" || w == "SOLID" || w == "CIRCLE")
        return kScanCounted;
    return kScanOther;
}

// One group pair of the scan: the code, the first blank-delimited word of the value, and the value
// as a number where the code carries one.
struct ScanPair {
    int code = 0;
    std::string word;
    double real = 0;
    bool realOk = false;
    int integer = 0;
};

// Splits the stream into pairs and can take back one pair, which lets the layer loop return the
// code 0 that ended it.
class ScanPairs {
public:
    explicit ScanPairs(std::istream& in) : m_in(in) {}

    // A code line without a value line after it is the end of input, not a pair.
    bool Next(ScanPair& p)
    {
        if (m_back) {
            p = *m_back;
            m_back.reset();
            return true;
        }
        std::string codeLine, valueLine;
        if (!ReadLine(codeLine) || !ReadLine(valueLine))
            return false;
        // The code line as "%d": a line that holds no number gives code 0 with no classifying word
        // that matters, as a blank line would.
        p = ScanPair{};
        p.code = static_cast<int>(std::strtol(codeLine.c_str(), nullptr, 10));
        const size_t b = valueLine.find_first_not_of(" \t");
        if (b != std::string::npos) {
            const size_t e = valueLine.find_first_of(" \t", b);
            p.word = valueLine.substr(b, e == std::string::npos ? std::string::npos : e - b);
        }
        if (p.code == 10 || p.code == 11 || p.code == 20 || p.code == 21) {
            // The end pointer moves only when a number was converted, so text leaves realOk false;
            // so does an overflow such as 1e999, which converts to infinity.
            char* end = nullptr;
            p.real = std::strtod(valueLine.c_str(), &end);
            p.realOk = end != valueLine.c_str() && std::isfinite(p.real);
        } else if (p.code == 62) {
            const long v = std::strtol(valueLine.c_str(), nullptr, 10);
            // Clamped before narrowing, which also keeps the later std::abs in range: -32768
            // becomes 32768.
            p.integer = static_cast<int>(std::clamp<long>(v, -32768, 32767));
        } else if (p.code != 0 && p.code != 2 && p.code != 9) {
            p.word = valueLine;
        }
        return true;
    }
    // There is one slot, so a second push before Next would replace the first.
    void PushBack(const ScanPair& p) { m_back = p; }

private:
    // A line of any length, CR and LF removed; a last line without LF counts.
    bool ReadLine(std::string& line)
    {
        line.clear();
        if (!std::getline(m_in, line) && line.empty())
            return false;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        return true;
    }

    std::istream& m_in;
    std::optional<ScanPair> m_back;
};

// The next pair with the code given, or false at end of file.
bool NextWithCode(ScanPairs& pairs, int code, ScanPair& p)
{
    while (pairs.Next(p))
        if (p.code == code)
            return true;
    return false;
}

}  // namespace

DxfQuickScanResult DxfQuickScan(std::istream& in)
{
    DxfQuickScanResult r;
    r.opened = true;
    ScanPairs pairs(in);
    DxfExtents drawing, block;
    bool inBlock = false, counted = false, layerRead = false, tableComplete = false;
    bool haveMin = false, haveMax = false, headerValid = false;
    double hMinX = 0, hMinY = 0, hMaxX = 0, hMaxY = 0;
    ScanPair p;
    while (!(tableComplete && headerValid) && pairs.Next(p)) {
        if (p.code == 0) {
            const ScanClass c = ClassifyScanWord(p.word);
            // Reset at every code 0, so coordinates count only while they belong to the VERTEX,
            // SOLID or CIRCLE just named.
            counted = c == kScanCounted;
            switch (c) {
            case kScanBlock:
                inBlock = true;
                break;
            case kScanEndBlk:
                inBlock = false;
                break;
            case kScanLayer: {
                std::optional<std::string> name;
                std::optional<int> colour;
                ScanPair q;
                while (pairs.Next(q)) {
                    if (q.code == 0) {
                        // Handed back so that the outer loop classifies it; otherwise the next
                        // LAYER or the ENDTAB would be lost.
                        pairs.PushBack(q);
                        break;
                    }
                    if (q.code == 2)
                        name = q.word;
                    else if (q.code == 62)
                        colour = q.integer;
                }
                // An entry needs both a name and a colour to be kept. The three lists grow
                // together, so one index describes one layer; a colour of -7 is stored as 7.
                if (name && colour) {
                    r.layers.names.push_back(*name);
                    r.layers.colours.push_back(std::abs(*colour));
                    r.layers.layers.emplace_back();
                    layerRead = true;
                }
                break;
            }
            case kScanEndTab:
                // An ENDTAB before the first stored layer closes some other table and does not
                // complete the scan.
                if (layerRead)
                    tableComplete = true;
                break;
            case kScanInsert: {
                ScanPair x, y;
                if (!NextWithCode(pairs, 10, x) || !NextWithCode(pairs, 20, y))
                    break;
                if (!x.realOk || !y.realOk)
                    break;
                drawing.Widen(x.real, y.real);
                // Block coordinates are relative to the insertion point: a block range of 0 to 10
                // by 0 to 5 inserted at (100, 50) widens the drawing to (110, 55). The insertion
                // point itself has already been counted.
                if (block.valid && block.haveX && block.haveY) {
                    drawing.Widen(x.real + block.minX, y.real + block.minY);
                    drawing.Widen(x.real + block.maxX, y.real + block.maxY);
                }
                break;
            }
            default:
                break;
            }
            continue;
        }
        if (p.code == 9 && (p.word == "$EXTMIN" || p.word == "$EXTMAX")) {
            ScanPair x, y;
            if (!pairs.Next(x) || x.code != 10 || !pairs.Next(y) || y.code != 20) {
                continue;
            }
            if (!x.realOk || !y.realOk)
                continue;
            if (p.word == "$EXTMIN") {
                hMinX = x.real, hMinY = y.real, haveMin = true;
            } else {
                hMaxX = x.real, hMaxY = y.real, haveMax = true;
            }
            // Both axes need a strictly positive size, so inverted limits such as 1e20 to -1e20
            // are ignored and the entity extents stand. Usable limits replace what the entities
            // had given so far.
            if (haveMin && haveMax && hMinX < hMaxX && hMinY < hMaxY) {
                drawing = DxfExtents{};
                drawing.Widen(hMinX, hMinY);
                drawing.Widen(hMaxX, hMaxY);
                headerValid = true;
            }
            continue;
        }
        if (!counted || !p.realOk)
            continue;
        DxfExtents& range = inBlock ? block : drawing;
        if (p.code == 10 || p.code == 11)
            range.WidenX(p.real);
        else if (p.code == 20 || p.code == 21)
            range.WidenY(p.real);
    }
    // Success depends on the layer table alone; the extents are returned either way.
    r.ok = tableComplete;
    r.extents = drawing;
    return r;
}

DxfQuickScanResult DxfQuickScanFile(const std::string& path)
{
    FileRefusal why = FileRefusal::None;
    const std::unique_ptr<std::istream> in = OpenRegularFileStream(path, kMaxImportFileBytes, &why);
    if (!in) {
        DxfQuickScanResult refused;
        refused.refusal = why;
        return refused;
    }
    return DxfQuickScan(*in);
}

// The map is replaced only by a complete table. The extents are handed out before that check, so a
// caller can receive them together with a false result.
bool ScanDXFLayers(const std::string& path, tagDXFLAYERMAP& map, bool messages, DxfExtents* extents)
{
    DxfQuickScanResult r = DxfQuickScanFile(path);
    if (!r.opened) {
        if (messages) {
            char text[600];
            if (r.refusal == FileRefusal::TooLarge)
                std::snprintf(text, sizeof text, "%s", FileRefusalMessage(path, r.refusal).c_str());
            else
                std::snprintf(text, sizeof text, "Can't open \"%s\". File not found or is in use.", path.c_str());
            AddLogLine(text, LOG_WARNING);
            ShowMessage(48, "Import DXF", text);
        }
        return false;
    }
    if (extents)
        *extents = r.extents;
    if (!r.ok)
        return false;
    map = std::move(r.layers);
    return true;
}

// For 200 inches c is 25 / 200 = 0.125, and the loop stops at m = 10, so s is 0.1. The larger
// candidate, 1, leaves 200, which is over 50; the next, 0.1, gives 20, which lies between 1 and 50
// and is returned.
double DxfAutoScale(double largestExtent, bool metric)
{
    const double lo = metric ? 25.4 : 1.0;
    const double hi = metric ? 1270.0 : 50.0;
    const double e = largestExtent;
    // Written as a negation so that NaN also ends in 1.0.
    if (!(e > hi) || !std::isfinite(e))
        return 1.0;
    const double c = hi * 0.5 / e;
    double s = 1.0;
    if (c > 1) {
        for (int i = 0; i < 400 && c / s > 1; ++i)
            s *= 10;
    } else if (c < 1) {
        double m = 1.0;
        for (int i = 0; i < 400 && c * m < 1; ++i)
            m *= 10;
        s = 1.0 / m;
        if (s == 0.0 || !std::isfinite(s))
            return 1.0;
    }
    const double first = c >= s ? 10 * s : s;
    const double second = c >= s ? s : s / 10;
    for (double d : {first, second})
        if (lo < d * e && d * e < hi)
            return d;
    return first * 0.254;
}

// Picks the corner that is moved to the origin. At scale 1, a range of 10 to 60 by 0 to 20 passes
// the 25 limit and gives its minimum corner, (10, 0). A drawing that only reaches below -25 gives
// its maximum corner, and a small unscaled one adds nothing to the design origin. The upper limit
// is tested first, so it decides for a drawing that passes both.
std::pair<double, double> DxfOriginOffsets(bool placeAtOrigin, double scale, const DxfExtents& e,
                                           double originX, double originY)
{
    if (!placeAtOrigin)
        return {0.0, 0.0};
    double x = 0, y = 0;
    if (e.valid) {
        const double s = scale;
        if (s * e.maxX > 25 || s * e.maxY > 25) {
            x = s * e.minX, y = s * e.minY;
        } else if (s * e.minX < -25 || s * e.minY < -25) {
            x = s * e.maxX, y = s * e.maxY;
        } else if (s != 1.0) {
            x = s * e.minX, y = s * e.minY;
        }
    }
    return {x + originX, y + originY};
}
