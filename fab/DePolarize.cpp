/*
 * Turns data of dark and clear polarity into dark items and adds them to a destination layer. A
 * layer or composite is first split into runs of one polarity, beginning with a dark one; Analyze
 * weighs the runs and picks a method, and ConvertRuns fills m_result by merging and subtracting
 * polygons, by cutting item by item, or by a mix of both. The runs hold plain pointers to items
 * they do not own, so building, analysing and converting belong to one call, which ends in Clear.
 * The destination is touched after the conversion has succeeded, inside one undo frame.
 */
#include "fab/DePolarize.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/LocationTree.h"
#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

constexpr int kDplDepth = 6;
constexpr int kDplOk = 1;

std::string DplFormat(const char* format, const char* name, int a, int b = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, name, a, b);
    return text;
}

std::unique_ptr<CZandroPolyList> DplOwned(CZandroPolyList* list) { return std::unique_ptr<CZandroPolyList>(list); }

std::unique_ptr<CZandroPolyList> RunPolygons(const CPolarizedData& run)
{
    return ItemListToPolyList(run.items, true);
}

int DplDcode(const CDbItem* item)
{
    const auto* g = dynamic_cast<const CDbGerber*>(item);
    return g ? g->GetDCode() : -1;
}

CLayer* DplLayer(const CLayerTable& design, int n) { return n >= 0 && n < design.GetCount() ? design.GetLayer(n) : nullptr; }

bool DplUserDcode(int d) { return d >= kFirstUserDCode && d <= kLastUserDCode; }

// The frame of a conversion or analysis: abort check, busy state and the prompt, ended on every
// exit.
class CDplFrame {
public:
    explicit CDplFrame(const char* title)
    {
        BeginAbortCheck(true);
        SetBusy(true, false);
        SetPrompt(title, "Building Data Lists");
    }
    ~CDplFrame()
    {
        EndAbortCheck();
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    CDplFrame(const CDplFrame&) = delete;
    CDplFrame& operator=(const CDplFrame&) = delete;
};

// Closing in the destructor ends the undo frame even when adding an item throws, so the items
// added until then undo in one step.
class CDplUndoFrame {
public:
    CDplUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CDplUndoFrame() { UndoRecorder().EndUndoFrame("Composite To Layer"); }
    CDplUndoFrame(const CDplUndoFrame&) = delete;
    CDplUndoFrame& operator=(const CDplUndoFrame&) = delete;
};

// The items of the minimum-modification scheme, each with its polygons and their box; a clear
// polygon replaces every item it touches by what remains of it. The boxes sit in the cells of a
// grid, its side the median box side of the items there at the first cut, so that a clear polygon
// reads only the items near it; a box over very many cells is kept apart and read by every cut.
class CDplCutSet {
public:
    // Takes the item over; false, with the item dropped, when it makes no polygon list. Before the
    // first cut m_cell is 0 and the entry is not filed, since MakeGrid files what is there; later
    // entries, such as the pieces of a cut, go into the grid at once.
    bool Add(std::unique_ptr<CDbItem> item)
    {
        Entry e;
        std::vector<CDbItem*> one{item.get()};
        e.polys = ItemListToPolyList(one, false);
        if (!e.polys)
            return false;
        e.item = std::move(item);
        const std::uint32_t at = static_cast<std::uint32_t>(m_entries.size());
        if (m_cell > 0 && !e.polys->IsEmpty())
            File(e.polys->BBox(), at);
        m_entries.push_back(std::move(e));
        return true;
    }
    // Works on a copied list of entry indexes, so the pieces that Add files into the same cells
    // during the loop cannot disturb it. They need no second look: they are what this clear
    // polygon left.
    void Cut(const CZandroPoly& clear)
    {
        const CZandroRect cb = clear.BBox();
        const size_t n = m_entries.size();
        if (n == 0)
            return;
        if (m_cell == 0)
            MakeGrid();
        // The items as they stood before this cut, in their order: the pieces it makes stay.
        std::vector<std::uint32_t> near;
        if (!Cells(cb, [&](std::uint64_t key) {
                if (auto it = m_cells.find(key); it != m_cells.end())
                    near.insert(near.end(), it->second.begin(), it->second.end());
            })) {
            near.resize(n);
            for (size_t i = 0; i < n; ++i)
                near[i] = static_cast<std::uint32_t>(i);
        } else {
            // A box is listed in each cell it covers, so its index can turn up several times;
            // sorting and removing repeats cuts each item once and keeps the order of entry.
            near.insert(near.end(), m_wide.begin(), m_wide.end());
            std::sort(near.begin(), near.end());
            near.erase(std::unique(near.begin(), near.end()), near.end());
        }
        for (const std::uint32_t i : near) {
            if (i >= n)
                break;
            Entry& e = m_entries[i];
            if (!e.item || e.polys->IsEmpty())
                continue;
            const CZandroRect& b = e.polys->BBox();
            if (b.MaxX() < cb.MinX() || cb.MaxX() < b.MinX() || b.MaxY() < cb.MinY() || cb.MaxY() < b.MinY())
                continue;
            auto rest = DplOwned(e.polys->Subtract(&clear, kDplDepth));
            if (!rest)
                throw CMallocException();
            const double before = e.polys->Area();
            const double after = rest->Area();
            // The limit scales with the item: an area of 50,000,000 must lose more than 50, one
            // below 1 more than 0.000001. Less than that counts as rounding, and a flash or draw
            // keeps its form instead of turning into polygon pieces.
            if (after >= before - 1e-6 * std::max(1.0, before))
                continue;  // untouched: the item stays as it is
            std::vector<std::unique_ptr<CDbItem>> pieces;
            PolyListToItems(pieces, rest.get());
            // The entry stays as an empty slot, because the grid refers to entries by index. It is
            // emptied before the pieces go in: Add can move m_entries in memory, after which e no
            // longer refers to the entry.
            e.item.reset();
            for (auto& piece : pieces)
                Add(std::move(piece));
        }
    }
    // Hands over the surviving items in order of entry, leaving out emptied slots, and returns the
    // set to its state before the first cut.
    std::vector<std::unique_ptr<CDbItem>> Take()
    {
        std::vector<std::unique_ptr<CDbItem>> out;
        for (Entry& e : m_entries)
            if (e.item)
                out.push_back(std::move(e.item));
        m_entries.clear();
        m_cells.clear();
        m_cell = 0;
        m_wide.clear();
        return out;
    }

private:
    struct Entry {
        std::unique_ptr<CDbItem> item;
        std::unique_ptr<CZandroPolyList> polys;
    };
    // More cells than this for one box: the box is kept apart, or a cut reads every item.
    static constexpr long long kWideCells = 1024;

    // The cell side is the middle one of the longer box sides: 10, 20 and 1000 give 20, so one
    // huge item does not coarsen the grid. It is at least 1, because CellOf divides by it and 0
    // means that no grid exists.
    void MakeGrid()
    {
        std::vector<long long> sides;
        for (const Entry& e : m_entries)
            if (e.item && !e.polys->IsEmpty()) {
                const CZandroRect& b = e.polys->BBox();
                sides.push_back(std::max(static_cast<long long>(b.MaxX()) - b.MinX(),
                                         static_cast<long long>(b.MaxY()) - b.MinY()));
            }
        m_cell = 1;
        if (!sides.empty()) {
            const auto mid = sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2);
            std::nth_element(sides.begin(), mid, sides.end());
            m_cell = std::max(1LL, *mid);
        }
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].item && !m_entries[i].polys->IsEmpty())
                File(m_entries[i].polys->BBox(), static_cast<std::uint32_t>(i));
    }
    // Rounds down, also below zero, where C++ division rounds toward zero: with a cell side of
    // 100, 250 lies in cell 2, -200 in -2 and -250 in -3. Otherwise cell 0 would be almost twice
    // as wide as the others.
    long long CellOf(int v) const
    {
        const long long q = static_cast<long long>(v) / m_cell;
        return v < 0 && q * m_cell != v ? q - 1 : q;
    }
    // Visits the keys of the cells the box covers; false (nothing visited) over too many.
    template <class Visit>
    bool Cells(const CZandroRect& b, Visit&& visit) const
    {
        const long long x0 = CellOf(b.MinX()), x1 = CellOf(b.MaxX());
        const long long y0 = CellOf(b.MinY()), y1 = CellOf(b.MaxY());
        // Each span is checked before the product, which could otherwise overflow. 32 by 32 cells
        // are 1024 and pass; 40 by 30 are 1200 and do not.
        if (x1 < x0 || y1 < y0 || x1 - x0 >= kWideCells || y1 - y0 >= kWideCells ||
            (x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells)
            return false;
        // The key holds x in the upper 32 bits and y in the lower; the cast to 32 bits keeps the
        // sign bits of a negative y out of the x half.
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y)
                visit((static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y));
        return true;
    }
    void File(const CZandroRect& b, std::uint32_t at)
    {
        if (!Cells(b, [&](std::uint64_t key) { m_cells[key].push_back(at); }))
            m_wide.push_back(at);
    }

    long long m_cell = 0;  // 0 until the first cut
    std::vector<Entry> m_entries;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_wide;
};

}  // namespace

const char* DePolarizeMethodName(int method)
{
    switch (method) {
    case kDePolarizePaintScratch:
        return "Paint & Scratch";
    case kDePolarizeMinimal:
        return "Minimal";
    case kDePolarizeMixed:
        return "Mixed";
    default:
        return "Unknown";
    }
}

// Stores the pointer without owning the item. The counts feed PaintTest and ConnectivityTest. The
// first item sets the box outright, as a merge with the initial one could pull in a point where no
// item lies.
void CPolarizedData::Add(CDbItem* item)
{
    items.push_back(item);
    if (item->GetType() == ITEM_FLASH)
        ++flashCount;
    else
        ++otherCount;
    const TRct<int> r = item->GetExtents();
    if (!hasExtents) {
        extents = r;
        hasExtents = true;
    } else {
        extents.x1 = std::min(extents.x1, r.x1);
        extents.y1 = std::min(extents.y1, r.y1);
        extents.x2 = std::max(extents.x2, r.x2);
        extents.y2 = std::max(extents.y2, r.y2);
    }
}

tagCOMPO2LYRPARAMS& GetCompositeToLayerParams()
{
    static CSessionValue<tagCOMPO2LYRPARAMS> params(SessionTier::Domain, "fab.compositeToLayer");
    return *params;
}

int& RememberedCompositeMethod()
{
    static CSessionValue<int> method(SessionTier::Domain, "fab.compositeToLayerMethod", 1);
    return *method;
}

CDePolarize::CDePolarize(CLayerTable& design) : m_design(design) {}

CDePolarize::~CDePolarize() { Clear(); }

void CDePolarize::Clear()
{
    m_runs.clear();
    m_result.clear();
    m_work.clear();
}

// A run ends where the polarity changes: dark, dark, clear, clear, dark make runs of 2, 2 and 1
// items, so run 0 and each even one are dark. False for a missing layer, or when no clear item
// follows a dark one.
bool CDePolarize::BuildLayerRuns(int sourceLayer)
{
    m_runs.clear();
    m_isComposite = false;
    m_source = sourceLayer;
    CLayer* layer = DplLayer(m_design, sourceLayer);
    if (!layer)
        return false;
    CPolarizedData* run = nullptr;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        const unsigned char polarity = item->IsClear() ? 1 : 0;
        if (!run && polarity == 1)
            continue;  // clear before the first dark item clears nothing
        if (!run || run->polarity != polarity) {
            m_runs.push_back(std::make_unique<CPolarizedData>());
            run = m_runs.back().get();
            run->polarity = polarity;
        }
        run->Add(item);
    }
    return m_runs.size() >= 2;
}

// Each member layer makes one run, in table order, with the polarity of the layer rather than of
// its items; a layer Polarity of 1 becomes run polarity 0, dark. Clear layers ahead of the first
// dark one are skipped.
bool CDePolarize::BuildCompositeRuns(int composite)
{
    m_runs.clear();
    m_isComposite = true;
    m_source = composite;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!layer || layer->Type != LT_COMPOSITE || layer->Key != composite || layer->IsEmpty(true))
            continue;
        const unsigned char polarity = layer->Polarity == 1 ? 0 : 1;
        if (m_runs.empty() && polarity == 1)
            continue;
        auto run = std::make_unique<CPolarizedData>();
        run->polarity = polarity;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
            if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem())
                run->Add(slot->item);
        if (run->items.empty())
            return false;
        m_runs.push_back(std::move(run));
    }
    return m_runs.size() >= 2;
}

// Asks whether the draws and arcs of a run cover its flashes. Their end points go into a tree;
// each flash must then find an entry at its location with an item whose aperture can stand in for
// its own. One flash without such a partner fails the run, and a run without flashes passes at
// once.
bool CDePolarize::ConnectivityTest(const CPolarizedData& run)
{
    if (run.flashCount == 0)
        return true;
    CApertureList* list = m_design.GetApertureList();
    TRct<int> box = run.extents;
    box.x1 -= 5;
    box.y1 -= 5;
    box.x2 += 5;
    box.y2 += 5;
    CLocationTree tree(box, nullptr, kDplDepth);
    for (CDbItem* item : run.items) {
        const int type = item->GetType();
        if (type != ITEM_DRAW && type != ITEM_ARC)
            continue;
        if (const CBaseLine* line = GetBaseLine(item)) {
            tree.AddItemAt(line->GetStart(), item);
            tree.AddItemAt(line->GetEnd(), item);
        }
    }
    for (CDbItem* flash : run.items) {
        if (flash->GetType() != ITEM_FLASH)
            continue;
        tagLOCATIONENTRY* entry = tree.FindEntry(flash->GetLocation());
        if (!entry)
            return false;
        const int fd = DplDcode(flash);
        CAperture* fa = list ? list->GetAt(fd) : nullptr;
        bool ok = false;
        std::vector<int> candidates;
        for (CDbItem* item : entry->items) {
            const int id = DplDcode(item);
            if (!DplUserDcode(id) || !DplUserDcode(fd))
                continue;
            if (id == fd) {
                ok = true;
                break;
            }
            CAperture* ia = list ? list->GetAt(id) : nullptr;
            if (!ia || !fa)
                continue;
            // A stroke is ruled out when it is smaller both ways: for a flash of 20 by 5, a 10 by
            // 10 stroke stays a candidate, a 10 by 4 one does not.
            if (ia->GetWidth() < fa->GetWidth() && ia->GetHeight() < fa->GetHeight())
                continue;
            if (ia->GetShapeType() == fa->GetShapeType()) {
                ok = true;
                break;
            }
            candidates.push_back(id);
        }
        // Reached with ok unset when neither the D-code nor the shape type settled it. A candidate
        // was recorded with both apertures found, so list, ia and fa are not null here.
        for (size_t i = 0; !ok && i < candidates.size(); ++i) {
            CAperture* ia = list->GetAt(candidates[i]);
            const int is = ia->GetShapeType();
            const int fs = fa->GetShapeType();
            if (is == ApShapeRound) {
                ok = fs == ApShapeRound || fs == ApShapeOblong || fs == ApShapeDiamond || fs == ApShapeHexagon ||
                     fs == ApShapeEllipse;
            } else if (is == ApShapeSquare || is == ApShapeRectangle) {
                ok = true;
            } else {
                CZandroPolyList* fo = fa->GetOutline();
                CZandroPolyList* io = ia->GetOutline();
                if (fo && io) {
                    auto rest = DplOwned(fo->Subtract(io, kDplDepth));
                    ok = !rest || rest->IsEmpty();
                }
            }
        }
        if (!ok)
            return false;
    }
    return true;
}

// paintState caches the verdict: 1 failed for both roles, 2 too little coverage for the first role
// with no verdict kept for the second, 3 connected but coverage not yet weighed, 4 passed for
// both. The first role, that of run 0, asks for coverage as well as connected flashes.
bool CDePolarize::PaintTest(CPolarizedData& run, bool firstRole)
{
    if (run.paintState == 1)
        return false;
    if (run.paintState == 4)
        return true;
    if (!firstRole && run.paintState == 3)
        return true;
    if (firstRole && run.paintState == 2)
        return false;
    // Adds up item areas without removing overlaps, so the ratio can exceed 1. In a box of 100 by
    // 100, items of 6500 together give 0.65 and pass; a box without width or height fails.
    const auto coverage = [&run] {
        const double w = static_cast<double>(run.extents.x2) - run.extents.x1;
        const double h = static_cast<double>(run.extents.y2) - run.extents.y1;
        double area = 0.0;
        for (const CDbItem* item : run.items)
            area += item->GetArea();
        return w * h > 0.0 && area / (w * h) >= 0.6;
    };
    if (firstRole && run.paintState == 3) {
        // known to connect: the coverage decides
        run.paintState = coverage() ? 4 : 2;
        return run.paintState == 4;
    }
    // The limit is 2 flashes per 100 other items: 2 to 100 pass, 3 to 100 fail, and a run made of
    // flashes alone fails.
    const bool fewFlashes = run.flashCount == 0 ||
                            (run.otherCount != 0 && static_cast<double>(run.flashCount) / run.otherCount <= 0.02);
    if (!fewFlashes) {
        run.paintState = 1;
        return false;
    }
    // Failing here leaves the connection untested, hence 2 and not 1, and the run can still pass
    // in the second role.
    if (firstRole && !coverage()) {
        run.paintState = 2;
        return false;
    }
    if (!ConnectivityTest(run)) {
        run.paintState = 1;
        return false;
    }
    run.paintState = firstRole ? 4 : 3;
    return true;
}

// Paint and scratch needs an odd number of runs, since its last run is kept as it is and the rest
// go in pairs. With 5 runs, the dark ones among 0 to 3 are tested and run 4 is not. If that fails,
// a good run 0 alone gives the mixed method. Fewer than two runs return kDePolarizeAnalyze,
// meaning no choice.
int CDePolarize::Analyze()
{
    if (m_runs.size() < 2)
        return kDePolarizeAnalyze;
    SetPromptText("Analyzing Data");
    bool paint = m_runs.size() % 2 == 1;
    for (size_t i = 0; paint && i + 1 < m_runs.size(); ++i) {
        CheckAbort(true);
        if (m_runs[i]->polarity == 0)
            paint = PaintTest(*m_runs[i], i == 0);
    }
    if (paint)
        return kDePolarizePaintScratch;
    if (PaintTest(*m_runs[0], true))
        return kDePolarizeMixed;
    return kDePolarizeMinimal;
}

// Takes the runs in pairs, adding the first of each to acc and then subtracting the second, so
// later dark data can refill what an earlier clear run removed. With 5 runs and the last one kept,
// 0 to 3 become polygons and run 4 is cloned item by item, keeping its flashes and draws. m_result
// is unchanged when false is returned.
bool CDePolarize::PaintAndScratch(size_t first, size_t count, bool lastRunKept)
{
    std::unique_ptr<CZandroPolyList> acc = std::make_unique<CZandroPolyList>();
    size_t i = first;
    const size_t end = first + count;
    while (end - i >= 2) {
        CheckAbort(true);
        auto dark = RunPolygons(*m_runs[i]);
        auto clear = RunPolygons(*m_runs[i + 1]);
        if (!dark || dark->IsEmpty() || !clear || clear->IsEmpty())
            return false;
        auto merged = acc->IsEmpty() ? std::move(dark) : DplOwned(acc->Merge(dark.get(), kDplDepth));
        if (!merged)
            throw CMallocException();
        acc = DplOwned(merged->Subtract(clear.get(), kDplDepth));
        if (!acc)
            throw CMallocException();
        i += 2;
    }
    if (!lastRunKept) {
        PolyListToItems(m_result, acc.get());
        return true;
    }
    if (end - i != 1)
        return false;
    PolyListToItems(m_result, acc.get());
    for (CDbItem* item : m_runs[i]->items)
        m_result.emplace_back(item->Clone());
    return true;
}

bool CDePolarize::MinimumModification(size_t first)
{
    SetPromptText("Converting using by item scheme");
    CDplCutSet cuts;
    long long total = 0;
    for (size_t i = first; i < m_runs.size(); ++i)
        if (m_runs[i]->polarity == 1)
            total += static_cast<long long>(m_runs[i]->items.size());
    ProgressHandle progress = BeginProgress("Processing Negative Data");
    int lastSent = -1;
    const auto Send = [&](double done) {
        const int pos = total > 0 ? static_cast<int>(done * 100.0 / static_cast<double>(total)) : 100;
        if (pos > lastSent) {
            lastSent = pos;
            SetProgressPos(progress, pos);
        }
    };
    long long done = 0;
    bool ok = true;
    // The order of the runs carries the meaning: a clear run cuts the items added before it, and
    // dark items added later are not touched by it.
    for (size_t i = first; ok && i < m_runs.size(); ++i) {
        CPolarizedData& run = *m_runs[i];
        if (run.polarity == 0) {
            for (CDbItem* item : run.items) {
                std::unique_ptr<CDbItem> clone(item->Clone());
                clone->SetFlags(clone->GetFlags() & ~static_cast<uint32_t>(IF_CLEAR));
                if (!cuts.Add(std::move(clone))) {
                    ok = false;
                    break;
                }
            }
            continue;
        }
        auto polys = RunPolygons(run);
        const double c = static_cast<double>(run.items.size());
        const int d = polys ? polys->NumPolys() : 0;
        int k = 0;
        for (auto* n = polys ? polys->GetFirst() : nullptr; n; n = polys->GetNext(n)) {
            CheckAbort(true);
            cuts.Cut(*n->Obj());
            ++k;
            // A clear run of 30 items that melts into 6 polygons advances by 5 items per polygon,
            // so progress stays in the unit of total.
            Send(k * (c / d) + static_cast<double>(done));
        }
        done += static_cast<long long>(run.items.size());
        Send(static_cast<double>(done));
    }
    EndProgress(progress);
    if (!ok)
        return false;
    for (auto& item : cuts.Take())
        m_result.push_back(std::move(item));
    return true;
}

bool CDePolarize::ConvertRuns(int method)
{
    m_result.clear();
    switch (method) {
    case kDePolarizePaintScratch:
        SetPromptText("Converting using paint and scratch scheme");
        return PaintAndScratch(0, m_runs.size(), true);
    case kDePolarizeMinimal:
        return MinimumModification(0);
    case kDePolarizeMixed: {
        SetPromptText("Converting using mixed scheme");
        if (m_runs.size() == 2)
            return PaintAndScratch(0, 2, false);
        std::vector<std::unique_ptr<CDbItem>> firstPair;
        m_result.swap(firstPair);
        if (!PaintAndScratch(0, 2, false))
            return false;
        // m_work takes ownership because run 2 gets plain pointers to these pieces, which must
        // live until MinimumModification has read them. Joined to run 2, they are cut by the clear
        // runs that follow, like the items drawn there.
        m_work = std::move(m_result);
        m_result.clear();
        CPolarizedData& next = *m_runs[2];
        for (auto& item : m_work)
            next.Add(item.get());
        return MinimumModification(2);
    }
    default:
        return false;
    }
}

// The runs are dropped on both paths, as their item pointers must not outlive the analysis. A
// failure returns kDePolarizeAnalyze, the same value as a source with nothing to convert.
int CDePolarize::AnalyzeSource(bool composite, int source)
{
    int method = kDePolarizeAnalyze;
    CDplFrame frame("Composite To Layer Analysis");
    try {
        if (composite ? BuildCompositeRuns(source) : BuildLayerRuns(source))
            method = Analyze();
    } catch (...) {
        method = kDePolarizeAnalyze;
        Clear();
        ReportOperationException("Composite To Layer analysis");
    }
    Clear();
    return method;
}

int CDePolarize::AnalyzeLayer(int sourceLayer) { return AnalyzeSource(false, sourceLayer); }
int CDePolarize::AnalyzeComposite(int composite) { return AnalyzeSource(true, composite); }

// The flags built and ok keep two outcomes apart: a source with fewer than two runs returns false
// without an outcome in the log, while a failure after that is logged as a warning. The inner
// block ends the frame, and with it the prompt and busy state, before the outcome is logged.
bool CDePolarize::Convert(bool composite, int source, int destinationLayer, int method)
{
    m_method = method;
    bool ok = false;
    bool built = false;
    {
        CDplFrame frame("Composite To Layer");
        const bool done = RunWithStandardCatch("Composite To Layer", [&] {
            built = composite ? BuildCompositeRuns(source) : BuildLayerRuns(source);
            if (!built)
                return;
            if (m_method == kDePolarizeAnalyze)
                m_method = Analyze();
            if (m_method == kDePolarizePaintScratch && (m_runs.empty() || m_runs[0]->polarity != 0)) {
                if (GetDesignEnv().MacroRunning) {
                    char line[200];
                    std::snprintf(line, sizeof line,
                                  composite ? "Composite To Layer: Composite_%d invalid for paint and scratch "
                                              "conversion, converted using Minimum Modification method."
                                            : "Composite To Layer: Layer %d invalid for paint and scratch conversion, "
                                              "converted using Minimum Modification method.",
                                  source + 1);
                    AddLogLine(line, LOG_WARNING);
                    m_method = kDePolarizeMinimal;
                } else if (ShowMessage(49, "Warning",
                                       "Conversion cannot be done using paint and scratch method, convert using "
                                       "Minimum Modification method?") == kDplOk) {
                    m_method = kDePolarizeMinimal;
                } else {
                    return;
                }
            }
            // The destination is looked up after the conversion, so a refusal or exception in
            // ConvertRuns leaves it as it was.
            if (!ConvertRuns(m_method))
                return;
            CLayer* dest = DplLayer(m_design, destinationLayer);
            if (!dest)
                return;
            SetPromptText("Adding converted data to destination layer");
            CDplUndoFrame undo;
            for (auto& item : m_result) {
                // The clones PaintAndScratch makes of a kept run have not had the clear flag
                // removed, so it is taken off here.
                item->SetFlags(item->GetFlags() & ~static_cast<uint32_t>(IF_CLEAR));
                dest->AddItem(item.get(), SLOT_INDEXED, true, false);
            }
            m_result.clear();
            ok = true;
        });
        if (!done)
            ok = false;
    }
    if (built) {
        const char* name = DePolarizeMethodName(m_method);
        if (ok)
            AddLogLine(composite ? DplFormat("Composite To Layer (%s) from composite %d, result on layer %d.", name,
                                             source + 1, destinationLayer + 1)
                                 : DplFormat("Composite To Layer removed polarity (%s) from layer %d, result on "
                                             "layer %d.",
                                             name, source + 1, destinationLayer + 1),
                       LOG_INFORMATION);
        else
            AddLogLine(composite ? DplFormat("Composite To Layer (%s) from composite %d failed", name, source + 1)
                                 : DplFormat("Composite To Layer (%s) from layer %d failed", name, source + 1),
                       LOG_WARNING);
    }
    Clear();
    return ok;
}

bool CDePolarize::ConvertLayer(int sourceLayer, int destinationLayer, int method)
{
    return Convert(false, sourceLayer, destinationLayer, method);
}

bool CDePolarize::ConvertComposite(int composite, int destinationLayer, int method)
{
    return Convert(true, composite, destinationLayer, method);
}

// Prefers the lowest empty layer. In a table of 4 layers with none empty, one is inserted at index
// 4, behind the others, so existing layer numbers hold; -1 when the insertion fails.
int FirstEmptyLayerOrNew(CLayerTable& design)
{
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* layer = design.GetLayer(n); layer && layer->IsEmpty(true))
            return n;
    const int n = design.GetCount();
    return design.InsertLayer(n, false) ? n : -1;
}

// Writes the chosen destination back into the record, so the caller sees it. A destination inside
// the table is kept, whether or not it has data. The session remembers the record after both
// layers are settled, so a refused one leaves the old values.
bool SettleCompositeToLayerRecord(CLayerTable& design, tagCOMPO2LYRPARAMS& record)
{
    if (!DplLayer(design, record.sourceLayer))
        return false;
    if (!DplLayer(design, record.destinationLayer)) {
        record.destinationLayer = FirstEmptyLayerOrNew(design);
        if (record.destinationLayer < 0)
            return false;
    }
    GetCompositeToLayerParams() = record;
    return true;
}

bool ConvertCompositeToLayerRecord(CLayerTable& design, const tagCOMPO2LYRPARAMS& record)
{
    CLayer* source = DplLayer(design, record.sourceLayer);
    if (!source)
        return false;
    CDePolarize converter(design);
    // One member stands for its whole composite: Key, not the layer number, selects the members in
    // BuildCompositeRuns.
    if (source->Type == LT_COMPOSITE)
        return converter.ConvertComposite(source->Key, record.destinationLayer, record.method);
    return converter.ConvertLayer(record.sourceLayer, record.destinationLayer, record.method);
}

bool CompositeToLayerFromRecord(CLayerTable& design, tagCOMPO2LYRPARAMS& record)
{
    return SettleCompositeToLayerRecord(design, record) && ConvertCompositeToLayerRecord(design, record);
}
