// The reader's item step, the polygon fill of G36/G37 contours and the polygon step.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "apertures/Aperture.h"
#include "model/ItemStore.h"
#include "apertures/ApertureList.h"
#include "fab/PolyItemConvert.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/RegionMerge.h"
#include "io/gerber/RunStore.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"

namespace {

// Depth of the graph in which two regions are merged.
constexpr int kRegionMergeDepth = 3;
// Items a run holds before it is handed on to the store's thread: each hand-off may wake a thread,
// which costs about as much as storing a thousand items on a busy machine.
constexpr size_t kHandOnItems = 8192;
// Regions held at most before they are stored, the fewest whose clean-ups are made side by side
// (fewer are made one by one as they are stored), and the regions a thread takes at a time.
constexpr size_t kHeldRegions = 1024;
constexpr size_t kHeldRegionsSideBySide = 16;
constexpr size_t kHeldRegionsAPiece = 4;

uint32_t ItemFlagsOf(const tagREADERITEM& rec)
{
    uint32_t f = rec.itemFlags & ~kReaderContourStart;
    if (rec.state & RDR_CLEAR)
        f |= IF_CLEAR;
    else
        f &= ~static_cast<uint32_t>(IF_CLEAR);
    return f;
}

}  // namespace

void CGerberReader::NoteApertureDraw(int dcode)
{
    if (dcode < 0 || dcode >= static_cast<int>(m_state->dcodeWarned.size()) || m_state->dcodeWarned[static_cast<size_t>(dcode)])
        return;
    CAperture* ap = m_apertures ? m_apertures->GetAt(dcode) : nullptr;
    if (!ap || ap->CanDraw())
        return;
    m_state->dcodeWarned[static_cast<size_t>(dcode)] = 1;
    ReaderLog("D" + std::to_string(dcode) + " not valid for draws. Should use only Round/Sq/Rect.", 1);
}

bool CGerberReader::StoreReaderItem(CLayer* layer, const tagRUNITEM& item)
{
    // A run holds items of one layer whose aperture exists: storing them later changes nothing
    // (a missing aperture is made by the store, and the draw warning looks for it).
    const bool held = m_runs && m_apertures && m_apertures->GetAt(item.dcode);
    if (!held || layer != m_runLayer) {
        if (!FlushItemRun())
            return false;
    }
    if (held) {
        m_runLayer = layer;
        m_run.push_back(item);
        return true;
    }
    if (item.type == ITEM_FLASH)
        return layer->AddFlash(item.end, item.dcode, item.itemFlags, item.net, item.userData, false);
    if (item.type == ITEM_DRAW)
        return layer->AddDraw(item.start, item.end, item.dcode, item.itemFlags, item.net, item.userData, false);
    return layer->AddArc(item.start, item.centre, item.end, item.cw, item.dcode, item.itemFlags, item.net,
                         item.userData, false);
}

void CGerberReader::KeepArcCentre(tagRUNITEM& item)
{
    // Ends at different distances from the centre: the arc keeps the centre the file gives and
    // runs on the start's radius to the end's angle, as the standard and other viewers draw it
    // (an arc item whose radii differ would move its centre). The next block still starts at
    // the end the file gives.
    if (item.start == item.end)
        return;
    const int d1 = PointDistanceTrunc(item.start, item.centre);
    const int d2 = PointDistanceTrunc(item.end, item.centre);
    if (std::llabs(static_cast<long long>(d1) - d2) <= 1 || d2 == 0)
        return;
    TPt<int> moved = item.end;
    if (ExtendLine(item.centre, item.end, d1 - d2, moved))
        item.end = moved;
}

bool CGerberReader::FlushItemRun(bool heldRegionsToo)
{
    // The held regions come before the run's items.
    if ((heldRegionsToo || !m_run.empty()) && !FlushHeldRegions())
        return false;
    if (m_runStore)
        return m_runStore->HandOn(m_runLayer, m_run) && m_runStore->Wait();
    if (m_run.empty())
        return true;
    CLayer* layer = m_runLayer;
    const bool ok = layer->AddRun(m_run.data(), m_run.size());
    m_run.clear();
    return ok;
}

bool CGerberReader::HandOnItemRun()
{
    if (!m_runStore)
        return FlushItemRun();
    // Small runs are held on: handing each on would cost more than storing it.
    if (m_run.size() < kHandOnItems)
        return true;
    return FlushHeldRegions() && m_runStore->HandOn(m_runLayer, m_run);
}

bool CGerberReader::WaitStored() { return !m_runStore || m_runStore->Wait(); }

bool CGerberReader::AddReaderItem(tagREADERITEM& rec, bool expose, const tagREADERARC* arc)
{
    CLayer* layer = CurrentReadLayer();
    bool ok = true;
    if (expose && (rec.state & (RDR_FLASH | RDR_DRAW | RDR_OTHER_EXPOSURE))) {
        if (!FlushRegionMerge())
            return false;
        tagRUNITEM item;
        item.dcode = rec.dcode;
        item.itemFlags = ItemFlagsOf(rec);
        item.net = rec.net;
        item.userData = rec.userData;
        item.start = m_lastPoint;
        item.end = rec.pt;
        bool stroke = false;
        if (rec.state & RDR_LINEAR) {
            if (rec.state & RDR_DRAW) {
                if (m_lastPoint != rec.pt) {
                    item.type = ITEM_DRAW;
                    stroke = true;
                } else if (m_convertZeroDraws) {
                    if (!m_zeroDrawLogged) {
                        m_zeroDrawLogged = true;
                        ReaderLog("One or more zero length draws converted to flashes.", 1);
                    }
                    item.type = ITEM_FLASH;
                } else {
                    if (!m_zeroDrawLogged) {
                        m_zeroDrawLogged = true;
                        ReaderLog("One or more zero length draws encountered.", 1);
                    }
                    item.type = ITEM_DRAW;
                    stroke = true;
                }
            } else if (rec.state & RDR_FLASH) {
                item.type = ITEM_FLASH;
            }
        } else if (arc) {
            item.type = ITEM_ARC;
            item.centre = arc->centre;
            item.cw = arc->cw;
            KeepArcCentre(item);
            stroke = true;
        }
        if (item.type != 0 && m_curBlock >= 0) {
            // A block is flashed; the standard has nothing to draw or stroke with.
            if (item.type == ITEM_FLASH) {
                ok = FlashApertureBlock(item.end);
            } else if (!m_blockDrawLogged) {
                m_blockDrawLogged = true;
                ReaderLog("Aperture block D" + std::to_string(m_curBlock) +
                              " can only be flashed: draws with it ignored.",
                          1);
            }
            item.type = 0;
            stroke = false;
        }
        if (item.type != 0)
            ok = StoreReaderItem(layer, item);
        if (stroke)
            NoteApertureDraw(rec.dcode);
        m_state->itemsAdded = true;
    }
    m_lastPoint = rec.pt;
    return ok;
}

bool CGerberReader::IsValidContour() const
{
    if (!m_contour)
        return false;
    const std::vector<CPolyCrn>& c = m_contourCrns;
    if (c.size() < 3)
        return false;
    if (c.size() == 3)
        return c[1].IsArc() || c[2].Loc() != c[0].Loc();
    return true;
}

void CGerberReader::CloseContour()
{
    // As the polygon's own closing would, before the corners are moved: they are then stored in
    // one allocation of their number.
    std::vector<CPolyCrn>& c = m_contourCrns;
    if (c.size() > 2 && c.back() != c.front()) {
        const TPt<int> first = c.front().Loc();
        c.emplace_back(first, false, false);
    }
    m_contour->SpliceCrns(c, false);
    m_contour->Close(true);
}

// One coordinate block of fill mode: a corner (and an arc centre before it) on the open contour.
bool CGerberReader::AddPolygonCorner(const tagREADERARC* arc, bool arcBlock)
{
    if (m_contourCorners == 0) {
        m_contour = std::make_unique<CPolygon>();
        m_contourCrns.clear();
        if (!(m_cur.state & RDR_DRAW) || ((m_prev.state & RDR_FILL) && !(m_prev.state & RDR_DRAW))) {
            m_cur.itemFlags |= kReaderContourStart;
            m_contourFirst = m_cur.pt;
        } else {
            m_prev.state = (m_cur.state & (RDR_FILL | RDR_CLEAR)) | 0x44;
            m_prev.itemFlags |= kReaderContourStart;
            m_contourCrns.emplace_back(m_prev.pt, false, false);
            m_contourFirst = m_prev.pt;
        }
    }
    ++m_contourCorners;
    bool closeNow = false;
    if ((m_config & kCfgAutoCloseContour) && m_contourCrns.size() > 1 && m_cur.pt == m_contourFirst) {
        // The contour is valid once this corner is on it.
        closeNow = m_contourCrns.size() + 1 >= 3;
    }
    const bool start = (m_cur.itemFlags & kReaderContourStart) != 0;
    if (start || arcBlock || m_cur.pt != m_prev.pt || closeNow) {
        if (arcBlock && arc && (m_cur.state & RDR_DRAW)) {
            if (std::abs(arc->sweep) >= 360000 && !m_contourCrns.empty() && m_contourCrns.back().Loc() == m_cur.pt) {
                // A full circle goes on the contour as two half circles: an arc whose ends meet
                // would read as no arc at all.
                const auto opposite = [](int c, int p) {
                    return static_cast<int>(std::clamp<long long>(2LL * c - p, INT_MIN + 1, INT_MAX));
                };
                m_contourCrns.emplace_back(arc->centre, true, arc->cw);
                m_contourCrns.emplace_back(
                    TPt<int>(opposite(arc->centre.x, m_cur.pt.x), opposite(arc->centre.y, m_cur.pt.y)), false, false);
                m_contourCorners += 2;
            }
            m_contourCrns.emplace_back(arc->centre, true, arc->cw);
            ++m_contourCorners;
        }
        m_contourCrns.emplace_back(m_cur.pt, false, false);
    }
    if (closeNow && IsValidContour())
        return ClosePolygon();
    m_lastPoint = m_cur.pt;
    return true;
}

bool CGerberReader::ClosePolygon()
{
    CloseContour();
    CDbPoly item(std::move(m_contour));
    item.SetDCode(m_cur.dcode);
    item.SetFlags(ItemFlagsOf(m_cur));
    item.SetNet(m_cur.net);
    if (m_cur.userData)
        item.SetUserData(m_cur.userData);
    item.SetRaster(true);
    m_contourCorners = 0;
    m_lastPoint = m_cur.pt;
    return AddReaderPolygon(CurrentReadLayer(), item);
}

bool CGerberReader::EndPolygonFill()
{
    if (m_contourCorners == 0 || !m_contour) {
        m_contourCorners = 0;
        m_contour.reset();
        return true;
    }
    bool ok = true;
    std::vector<CPolyCrn>& c = m_contourCrns;
    if (!c.empty()) {
        if (IsValidContour()) {
            // Zero-length arcs (an arc corner whose end lies on the corner before it) go.
            for (size_t i = 1; c.size() > 3 && i + 1 < c.size();) {
                if (c[i].IsArc() && c[i + 1].Loc() == c[i - 1].Loc())
                    c.erase(c.begin() + static_cast<std::ptrdiff_t>(i), c.begin() + static_cast<std::ptrdiff_t>(i + 2));
                else
                    ++i;
            }
            CloseContour();
            CDbPoly item(std::move(m_contour));
            item.SetDCode(m_cur.dcode);
            item.SetFlags(ItemFlagsOf(m_cur));
            item.SetNet(m_cur.net);
            if (m_cur.userData)
                item.SetUserData(m_cur.userData);
            item.SetRaster(true);
            ok = AddReaderPolygon(CurrentReadLayer(), item);
        } else if (!m_fewPointsWarned) {
            m_fewPointsWarned = true;
            ReaderLog("Raster filled polygons with less than the minimum of 3 unique points detected. Results will be "
                      "undefined.",
                      1);
        }
    }
    m_contour.reset();
    m_lastPoint = m_prev.pt;
    m_contourCorners = 0;
    return ok;
}

bool CGerberReader::FlushRegionMerge()
{
    if (!m_regionRun || !m_regionRun->Active())
        return true;
    if (!FlushItemRun())
        return false;
    return m_regionRun->Flush();
}

bool CGerberReader::MergeReaderPolygon(CLayer* layer, CDbPoly& item)
{
    if (!m_regionRun)
        m_regionRun = std::make_unique<CRegionMergeRun>();
    CRegionMergeRun& run = *m_regionRun;
    CDbItem* lastItem = layer->GetLastItem();
    if (run.Active() && (run.Layer() != layer || run.Item() != lastItem) && !FlushRegionMerge())
        return false;
    auto* last = lastItem && lastItem->GetType() == ITEM_POLY ? static_cast<CDbPoly*>(lastItem) : nullptr;
    const bool clear = item.IsClear();
    std::unique_ptr<CZandroPolyList> region;
    // A run of regions each joining the last polygon is merged once, when the run ends: merging
    // each into the union of all before grows with the square of the run.
    if (last && last->IsClear() == clear &&
        (run.Active() ? run.Extents() : last->GetExtents()).Intersect(item.GetExtents())) {
        std::unique_ptr<CZandroPolyList> a = run.Active() ? nullptr : MakeRegionPolyList(*last);
        if (a && a->NumPolys() == 1)
            run.Start(layer, last, std::move(a));
        region = MakeRegionPolyList(item);
        if (run.Active()) {
            if (region && run.TryJoin(*region))
                return true;
        } else if (a) {
            // A polygon of several parts joins only through the region that bridges them.
            std::unique_ptr<CZandroPolyList> merged(region ? a->Merge(region.get(), kRegionMergeDepth) : nullptr);
            std::unique_ptr<CDbPoly> shape =
                merged && merged->NumPolys() == 1 ? PolyToPolyItem(merged->GetFirstPoly()) : nullptr;
            if (shape) {
                return ReplacePolygonShape(layer, last, *shape);
            }
        }
    }
    if (run.Active()) {
        if (!FlushRegionMerge())
            return false;
        lastItem = layer->GetLastItem();
        last = lastItem && lastItem->GetType() == ITEM_POLY ? static_cast<CDbPoly*>(lastItem) : nullptr;
    }
    if (clear && !m_state->layerNameSeen && !m_state->itemsAdded && last && !last->IsClear() && item.GetOutline() &&
        item.IsInsidePolygon(*last, false)) {
        CDbPoly holed(*last);
        auto hole = std::make_unique<CPolygon>(*item.GetOutline());
        hole->SetFlagBits(POLY_VOID, true);
        holed.AddVoid(std::move(hole));
        return layer->UpdateItem(last, &holed, false, false, true);
    }
    // On its own: the region resolved and split into separate polygon items.
    std::vector<std::unique_ptr<CDbItem>> pieces;
    if (!region)
        region = MakeRegionPolyList(item);
    PolyListToItems(pieces, region.get());
    for (auto& piece : pieces) {
        auto* poly = static_cast<CDbPoly*>(piece.get());
        poly->SetDCode(item.GetDCode());
        poly->SetOwner(item.GetOwner());
        poly->SetPolarityFrom(clear ? static_cast<uint32_t>(IF_CLEAR) : 0u);
        if (!layer->AddItem(poly, SLOT_INDEXED, false, false))
            return false;
    }
    return true;
}

bool CGerberReader::FlushHeldRegions()
{
    if (m_heldRegions.empty())
        return true;
    std::vector<tagHELDREGION> held = std::move(m_heldRegions);
    m_heldRegions.clear();
    // The runs handed on before them are stored first.
    if (!WaitStored())
        return false;
    // Each clean-up reads its own polygon alone. One that would log, fail or throw is left to be
    // made again on this thread as the region is stored, where it logs and throws in its turn.
    struct Cleaned {
        std::vector<std::unique_ptr<CDbItem>> results;
        bool made = false;
    };
    std::vector<Cleaned> cleaned(held.size());
    const size_t pieces = (held.size() + kHeldRegionsAPiece - 1) / kHeldRegionsAPiece;
    if (held.size() >= kHeldRegionsSideBySide) {
        ZandroParallelFor(pieces, [&](size_t piece) {
            for (size_t i = piece * kHeldRegionsAPiece, end = std::min(held.size(), i + kHeldRegionsAPiece); i < end; ++i) {
                bool malformed = false;
                try {
                    cleaned[i].made = held[i].poly->CleanedUp(cleaned[i].results, &malformed) && !malformed;
                } catch (...) {
                    cleaned[i].made = false;
                }
                if (!cleaned[i].made)
                    cleaned[i].results.clear();
            }
        });
    }
    for (size_t i = 0; i < held.size(); ++i) {
        CLayer* layer = held[i].layer;
        if (!layer->AddItem(held[i].poly.get(), SLOT_INDEXED, false, false))
            return false;
        // The layer's last item is the polygon just moved in: its class is known, mostly.
        CDbItem* last = layer->GetLastItem();
        auto* added = last && typeid(*last) == typeid(CDbPoly) ? static_cast<CDbPoly*>(last) : dynamic_cast<CDbPoly*>(last);
        if (!added)
            continue;
        if (cleaned[i].made)
            added->TakeCleanedUp(cleaned[i].results, true);
        else
            added->Normalize(true);
    }
    return true;
}

bool CGerberReader::AddReaderPolygon(CLayer* layer, CDbPoly& item)
{
    // Held while the lexed read goes on and regions follow each other: the run before it is
    // stored first (the held regions before that run first of all), the store's thread is waited
    // for when they are stored.
    const bool hold = m_runs && !m_preview && !m_format->mergePolys && layer;
    if ((!hold || !m_run.empty()) && !FlushItemRun())
        return false;
    CAperture* ap = m_apertures ? m_apertures->GetAt(item.GetDCode()) : nullptr;
    if (!ap || !ap->CanDraw()) {
        // The store's thread reads the apertures.
        if (hold && !WaitStored())
            return false;
        if (m_apertures)
            m_apertures->InitDCodeZero();
        item.SetDCode(0);
    }
    bool ok = true;
    if (m_format->mergePolys && !m_preview) {
        ok = MergeReaderPolygon(layer, item);
    } else if (!FlushRegionMerge()) {
        ok = false;
    } else if (hold) {
        m_heldRegions.push_back({layer, std::make_unique<CDbPoly>(std::move(item))});
        if (m_heldRegions.size() >= kHeldRegions)
            ok = FlushHeldRegions();
    } else {
        ok = layer->AddItem(&item, SLOT_INDEXED, false, false);
        if (ok && !m_preview) {
            // The layer's last item is the polygon just moved in: its class is known, mostly.
            CDbItem* last = layer->GetLastItem();
            auto* added = last && typeid(*last) == typeid(CDbPoly) ? static_cast<CDbPoly*>(last)
                                                                   : dynamic_cast<CDbPoly*>(last);
            if (added)
                added->Normalize(true);
        }
    }
    m_state->layerNameSeen = false;
    m_state->itemsAdded = false;
    return ok;
}
