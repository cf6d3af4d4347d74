// Drawing an invalid coupon's message, moving a generated coupon to the origin, and the Gerber and
// NC export of one coupon.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "core/Exceptions.h"
#include "appsvc/LogList.h"
#include "core/Log.h"
#include "geom/Polygon.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "io/ipc2581/write/Ipc2581Context.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "io/nc/NcExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerText.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/Text.h"
#include "model/TextItem.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponDraw.h"
#include "platform/Paths.h"

namespace {

// Room left beside the message inside the outline, and the outline's own stroke.
constexpr int kErrorTextMargin = 200000;
// The stroke is centred on the outline, so 50000 of it falls inside on each side. The text margin
// leaves 100000 per side for a centred message, which clears the stroke.
constexpr int kErrorOutlineWidth = 100000;

// Counts runs of characters other than the space, the one character SplitTextLines breaks at, so
// "a  b" has two words despite the double blank.
int CountWords(std::string_view text)
{
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        const bool blank = c == ' ';
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

// The lower-left of two points when one is it (not greater in either coordinate), else the first.
bool NotGreater(TPt<int> a, TPt<int> b) { return a.x <= b.x && a.y <= b.y; }

// The reference moves only to a point that is not greater in either coordinate, so it is a real
// point of the border and not a corner of its bounding box. After (5,5) the point (0,10) is
// ignored, while (5,3) is taken.
void Consider(TPt<int>& ref, bool& found, TPt<int> p)
{
    if (NotGreater(p, ref)) {
        ref = p;
        found = true;
    }
}

// The text is left at (0,0), which PlaceCentred relies on. Defining the stroke aperture can throw
// when the aperture list is full.
CDbText MakeCouponText(CCouponDesign& design, const std::vector<std::string>& lines, const tagCOUPONTEXT& settings,
                       int rotation, bool mirror)
{
    CDbText text(DefineRoundAperture(design, settings.LineWidth));
    text.SetTextApertureList(&design.Apertures());
    text.SetHeight(settings.Height);
    text.SetTextWidth(settings.Width);
    text.SetCharSpacing(settings.Spacing);
    text.SetRotation(rotation);
    text.SetMirror(mirror ? 1 : 0);
    text.SetFontKind(TEXT_FONT_STROKE);
    for (const std::string& line : lines)
        text.AddLine(line);
    text.SetLocation(TPt<int>(0, 0));
    return text;
}

// Moves a text made at the origin so that the centre of its extents lies on the point.
void PlaceCentred(CDbText& text, TPt<int> centre)
{
    const TRct<int> ext = text.GetExtents();
    if (ext.IsEmpty()) {
        text.SetLocation(centre);
        return;
    }
    // With the text still at the origin, the centre of its extents is the distance to take off.
    // Extents of 0..400 by 0..100 have their centre at (200,50), so a target of (1000,1000) puts
    // the location at (800,950).
    const TPt<int> have = ext.GetCenter();
    text.SetLocation(TPt<int>(centre.x - have.x, centre.y - have.y));
}

}  // namespace

bool AddCouponText(CCouponDesign& design, CLayer* layer, const std::vector<std::string>& lines,
                   const tagCOUPONTEXT& settings, int rotation, bool mirror, TPt<int> centre, TRct<int>* extents)
{
    if (!layer)
        return false;
    CDbText text = MakeCouponText(design, lines, settings, rotation, mirror);
    PlaceCentred(text, centre);
    // Read after the placing, so the caller gets final coordinates, and gets them even when the
    // layer then refuses the item.
    if (extents)
        *extents = text.GetExtents();
    return layer->AddItem(&text, 0, false, false);
}

// Aims at equal steps of length / n and moves each break to the nearest blank, the right one first
// on a tie. "Trace width too small" has 21 characters; for n = 2 the step is 10, the blank at 11
// is found and the lines are "Trace width" and "too small". A step with no blank close by makes no
// break, so fewer than n lines may come back, but at least one does, even for empty text.
std::vector<std::string> SplitTextLines(std::string_view text, int n)
{
    const int length = static_cast<int>(text.size());
    n = std::max(1, n);
    std::vector<int> breaks;
    if (n > 1 && length > 0) {
        // More lines than characters gives a step of 0, which the loop condition turns into no
        // breaks at all.
        const int w = length / n;
        for (int k = 1; k < n && w > 0; ++k) {
            const int at = k * w;
            // Probes at, at+1, at-1, at+2, at-2 ... while the probes span less than w.
            for (int d = 0; 2 * d < w; ++d) {
                const int right = at + d, left = at - d;
                if (right < length && text[static_cast<size_t>(right)] == ' ') {
                    breaks.push_back(right);
                    break;
                }
                if (d > 0 && left >= 0 && text[static_cast<size_t>(left)] == ' ') {
                    breaks.push_back(left);
                    break;
                }
            }
        }
    }
    std::sort(breaks.begin(), breaks.end());
    // The cutting loop needs strictly rising positions: for a repeated one, b - from would wrap
    // round and the line would take the whole rest of the text.
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    std::vector<std::string> lines;
    size_t from = 0;
    for (int b : breaks) {
        lines.push_back(TrimmedText(std::string(text.substr(from, static_cast<size_t>(b) - from))));
        // The blank itself is dropped; any further blanks beside it go with the trimming.
        from = static_cast<size_t>(b) + 1;
    }
    lines.push_back(TrimmedText(std::string(text.substr(std::min(from, text.size())))));
    return lines;
}

// Replaces the layer's contents with the outline and one centred text. The message is tried on one
// line, then on two, and so on until its width fits the room, and the first fit is drawn.
void CCoupon::DrawErrorText(CLayer* layer, const std::string& message, const TRct<int>& outline)
{
    if (!layer || !design)
        return;
    ClearLayer(layer);
    layer->SetVisible(1, false);
    AddRectOutline(layer, outline, DefineRoundAperture(*design, kErrorOutlineWidth));

    tagCOUPONTEXT settings;
    ReadCouponTextSettings(settings, GetTypeName());
    // Computed in 64 bits so that far apart coordinates cannot overflow. An outline narrower than
    // the margin gives a negative room; the message is then drawn at the last try.
    const long long room = static_cast<long long>(outline.x2) - outline.x1 - kErrorTextMargin;
    // Each try breaks the message into one more line; past the word count no break is left to
    // make, so the last try is drawn as it is.
    const int tries = std::max(1, CountWords(message));
    for (int n = 1; n <= tries; ++n) {
        // Built anew for each try, because PlaceCentred needs a text that still lies at the
        // origin.
        CDbText text = MakeCouponText(*design, SplitTextLines(message, n), settings, 0, false);
        // Without a loaded stroke font the text has no extents: nothing to measure, it fits.
        const TRct<int> ext = text.GetExtents();
        const long long width = ext.IsEmpty() ? 0 : static_cast<long long>(ext.x2) - ext.x1;
        if (width > room && n < tries)
            continue;
        PlaceCentred(text, outline.GetCenter());
        layer->AddItem(&text, 0, false, false);
        return;
    }
}

// Takes the lower-left point of the border layer's draws and polygons and shifts every filled
// layer by the same offset, so that copper, mask and drills stay in register. A border from
// (2000,1000) to (5000,3000) moves everything by (-2000,-1000). A second call finds (0,0) and does
// nothing.
void CCoupon::MoveToOrigin()
{
    if (!design)
        return;
    CLayerTable& table = design->Layers();
    CLayer* border = GetLayerIfValid(table, design->borderLayer);
    if (!border)
        return;
    // The largest values let the first point in, whatever it is.
    TPt<int> ref(INT_MAX, INT_MAX);
    bool found = false;
    for (int64_t k = 0, n = border->GetSlotCount(); k < n; ++k) {
        const CItemSlot* s = border->GetSlot(k);
        if (!s || !s->HasLiveItem())
            continue;
        const CDbItem* item = s->item;
        if (item->GetType() == ITEM_DRAW) {
            const CBaseLine* line = GetBaseLine(item);
            // The end replaces the start only when it is not greater in either coordinate; a draw
            // from (0,10) to (10,0) offers its start.
            TPt<int> p = line->GetStart();
            if (NotGreater(line->GetEnd(), p))
                p = line->GetEnd();
            Consider(ref, found, p);
        } else if (item->GetType() == ITEM_POLY) {
            // Arc corners are left out because they need not lie on the outline: MakeCirclePolygon
            // stores the centre as one.
            if (const CPolygon* outline = GetBasePoly(item)->GetOutline())
                for (const CPolyCrn& c : outline->GetCrns())
                    if (!c.IsArc())
                        Consider(ref, found, c.Loc());
        }
    }
    // Without a point the reference still holds its start values, which must not become an offset.
    if (!found || (ref.x == 0 && ref.y == 0))
        return;
    const TPt<int> offset(-ref.x, -ref.y);
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n); l && !l->IsEmpty(true))
            l->OffsetItems(offset);
}

namespace {

// The abort check of a long operation, closed on every way out.
struct CAbortScope {
    CAbortScope() { BeginAbortCheck(true); }
    ~CAbortScope() { EndAbortCheck(); }
    CAbortScope(const CAbortScope&) = delete;
    CAbortScope& operator=(const CAbortScope&) = delete;
};

}  // namespace

// Checks the names and makes the folder first, so a refusal there leaves the design untouched.
// After that the coupon is generated, moved and written as one file per filled layer. A layer that
// fails does not stop the others, an exception does, and files already written stay. The generated
// items remain on the layers for the caller to clear.
bool CCoupon::ExportGerberNC(const std::string& parentFolder, const tagFILEFORMAT& gerberFormat,
                             const tagFILEFORMAT& ncFormat, std::string* error)
{
    std::string why;
    // Logs the reason, hands it to the caller when asked and returns false, so each check can end
    // with it in one statement.
    const auto fail = [&](std::string reason) {
        why = std::move(reason);
        AddLogLine("Unable to export coupon: " + name + " (" + why + ")", LOG_ERROR);
        if (error)
            *error = why;
        return false;
    };
    if (!design)
        return fail("no coupon design");
    // The folder name comes from the design file: only a bare name is joined to the chosen folder.
    const std::string folderName = SafeBareName(exportFolder);
    if (folderName.empty())
        return fail("the export folder name \"" + exportFolder + "\" is not a usable folder name");
    const std::string target = JoinPath(parentFolder, folderName);
    if (!FolderExists(target) && !MakeFolders(target))
        return fail("the folder " + target + " cannot be made");

    bool ok = true;
    std::vector<std::string> failed;
    CAbortScope abortable;
    try {
        // The order matters: MoveToOrigin reads the border that Generate draws, and the files must
        // be written from the moved items.
        Generate();
        MoveToOrigin();
        CLayerTable& table = design->Layers();
        for (int n = 0; n < table.GetCount(); ++n) {
            CLayer* layer = table.GetLayer(n);
            if (!layer || layer->IsEmpty(true))
                continue;
            std::string file = SafeBareName(layer->File);
            if (file.empty()) {
                // The default name is stored in the layer and so outlasts this export.
                SetDefaultFileName(*layer, n);
                file = SafeBareName(layer->File);
            }
            bool written = false;
            if (layer->IsNCLayer()) {
                tagNCEXPORTOPTIONS options;
                options.folder = target;
                // The NC export is given a folder but no file name, so the bare name has to be in
                // the layer before the call.
                layer->File = file;
                written = ExportNCLayer(ncFormat, *layer, options);
            } else {
                // A fresh copy for each layer, so nothing the writer changes in it carries over to
                // the next.
                tagFILEFORMAT format = gerberFormat;
                CGerberWriter writer(format);
                written = writer.WriteGerberLayer(table, n, JoinPath(target, file));
            }
            if (!written) {
                ok = false;
                failed.push_back(file);
            }
        }
    } catch (const CCommandAbortException& e) {
        ok = false;
        // An abort without a reason text is listed as "aborted". The list can thus mix file names
        // with one closing reason, as in "not written: L01.gbr, aborted".
        failed.push_back(*e.GetReason() ? e.GetReason() : "aborted");
    } catch (const CZandroException& e) {
        ok = false;
        failed.push_back(e.GetReason());
    } catch (const CMallocException&) {
        ok = false;
        failed.push_back("out of memory");
    }
    if (!ok) {
        std::string list;
        for (const std::string& f : failed)
            list += (list.empty() ? "" : ", ") + f;
        return fail("not written: " + list);
    }
    return true;
}

// Writes the whole design to a single file directly in the chosen folder, with no folder per
// coupon. The exporter's outcome arrives as an exception, so getting past the try block means
// success.
bool CCoupon::ExportIpc2581(const std::string& parentFolder, const CIpc2581Options& options, std::string* error)
{
    const auto fail = [&](const std::string& why) {
        AddLogLine("Unable to export coupon: " + name + " (" + why + ")", LOG_ERROR);
        if (error)
            *error = why;
        return false;
    };
    if (!design)
        return fail("no coupon design");
    // The file name comes from the design file: only a bare name is joined to the chosen folder.
    const std::string fileName = SafeBareName(exportFileName);
    if (fileName.empty())
        return fail("the export file name \"" + exportFileName + "\" is not a usable file name");
    CAbortScope abortable;
    try {
        Generate();
        MoveToOrigin();
        COffspringExporter exporter(options);
        // The table passed is the coupon design's own, which keeps the board out of the file.
        exporter.RunForDesign(JoinPath(parentFolder, fileName), &design->Layers());
    } catch (const COffspringExportException& e) {
        return fail(e.what());
    } catch (const CCommandAbortException& e) {
        return fail(*e.GetReason() ? e.GetReason() : "aborted");
    } catch (const CZandroException& e) {
        return fail(e.GetReason());
    } catch (const CMallocException&) {
        return fail("out of memory");
    }
    return true;
}
