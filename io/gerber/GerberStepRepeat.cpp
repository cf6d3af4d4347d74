// Step-and-repeat (flattened into copies or custom apertures, or kept as virtual panels) and
// knock-outs of the reader.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "model/ItemStore.h"
#include "apertures/CustomFromLayer.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/ReaderNumbers.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "panel/VirtualPanels.h"

// The value after a letter in the format's units, in database units; the pointer moves past it.
int CGerberReader::ParseUnits(const char*& p) const
{
    double v = 0;
    const char* end = p;
    if (!rdnum::ParseDouble(p, v, &end))
        return 0;
    p = end;
    return rdnum::ToDatabaseUnits(m_format->metric ? v : v * 25.4);
}

// Reads the statement letter by letter, in whatever order the letters come; characters it does not
// know are skipped. The block must hold at least its two leading letters, since reading starts
// behind them. X3Y2I5J4 gives 3 columns, 2 rows, an x step of 5 and a y step of 4 in file units.
CGerberReader::tagSR CGerberReader::ParseStepRepeat(const char* block) const
{
    tagSR sr;
    const char* p = block + 2;
    while (*p) {
        const char c = *p++;
        switch (c) {
        case 'X':
        case 'Y': {
            long long v = 0;
            bool neg = false;
            if (*p == '-' || *p == '+')
                neg = *p++ == '-';
            while (std::isdigit(static_cast<unsigned char>(*p))) {
                // Further digits are passed over once the value has nine, so it cannot exceed
                // 999999999 and the cast to int below holds, with either sign.
                if (v < 100000000)
                    v = v * 10 + (*p - '0');
                ++p;
            }
            const int n = static_cast<int>(neg ? -v : v);
            (c == 'X' ? sr.columns : sr.rows) = n;
            break;
        }
        case 'I':
            sr.xStep = ParseUnits(p);
            break;
        case 'J':
            sr.yStep = ParseUnits(p);
            break;
        default:
            break;
        }
    }
    return sr;
}

// Closes the block that was open and opens the one described by the statement. The old block has
// to be flattened first, because that step still needs the previous m_sr and srBlockStart, both of
// which are overwritten here.
void CGerberReader::BeginStepRepeat(const char* block)
{
    if (!FlushHeldRegions())
        m_stop = true;
    FlattenStepRepeat(false);
    tagSR sr = ParseStepRepeat(block);
    // Zero, negative and missing counts all become 1, so the products below are at least 1.
    if (sr.columns < 2)
        sr.columns = 1;
    if (sr.rows < 2)
        sr.rows = 1;
    // The product is taken in 64 bits: 100000 x 100000 would not fit an int.
    const long long copies = static_cast<long long>(sr.columns) * sr.rows;
    if (copies > kMaxStepRepeatCopies) {
        ReaderLog("Step and repeat of " + std::to_string(sr.columns) + " x " + std::to_string(sr.rows) +
                      " refused (more than " + std::to_string(kMaxStepRepeatCopies) + " copies).",
                  1);
        sr.columns = sr.rows = 1;
    }
    m_sr = sr;
    // copies still holds the product from before a refusal, so the last test, on the counts as
    // they now stand, is what keeps a refused block inactive. A block whose steps are both 0 is
    // inactive too, as its copies would all lie on each other.
    m_srActive = !m_preview && copies >= 2 && (sr.xStep != 0 || sr.yStep != 0) && sr.columns * sr.rows >= 2;
    // Without customs the block's items lie on the layer itself, and its present slot count marks
    // where they begin. With customs they are gathered on a scratch layer, which is made once and
    // emptied after each block.
    if (!(m_format->formatFlags & kFmtSRToCustoms)) {
        CLayer* l = CurrentReadLayer();
        m_state->srBlockStart = static_cast<int>(l->GetSlotCount());
    } else if (m_srActive && !m_scratch) {
        m_scratch = std::make_unique<CLayer>(LF_TEMPORARY, m_table, 0);
        m_scratch->Init(false);
    }
    // A preview makes no scratch layer, so it needs the start mark in customs mode as well.
    if (m_preview) {
        m_state->srBlockStart = static_cast<int>(CurrentReadLayer()->GetSlotCount());
    }
}

// Ends the open block by producing its copies, or by only counting them in a preview. It does
// nothing when the format does not ask for flattening or the block is a single copy. The block is
// forgotten before the copies are made, so a second call finds m_sr back at its defaults and does
// not multiply the items again.
bool CGerberReader::FlattenStepRepeat(bool finalCall)
{
    if (!FlushHeldRegions())
        return false;
    (void)finalCall;
    if (!(m_format->formatFlags & kFmtFlattenSR) || (m_sr.rows <= 1 && m_sr.columns <= 1))
        return true;
    const bool customs = (m_format->formatFlags & kFmtSRToCustoms) != 0;
    const long long copies = static_cast<long long>(m_sr.columns) * m_sr.rows;
    if (m_preview) {
        ++m_state->srSeen;
        if (customs) {
            m_state->srToProduce += copies;
        } else {
            // Slots, not live items, are counted for the estimate. With a start of 10, 14 slots
            // and a 3 x 2 block, 4 items times 6 copies add 24.
            const long long items = static_cast<long long>(m_layer->GetSlotCount()) - m_state->srBlockStart;
            if (items > 0)
                m_state->srToProduce += items * copies;
        }
        m_sr = tagSR();
        return true;
    }
    ++m_state->srFlattened;
    if (!m_srActive) {
        m_sr = tagSR();
        return false;
    }
    const tagSR sr = m_sr;
    m_sr = tagSR();
    m_srActive = false;
    if (customs) {
        if (m_scratch && !m_scratch->IsEmpty(true)) {
            // The running number of flattened blocks keeps the names within one read apart: the
            // second block under the prefix A is called AN2.
            const std::string name = m_state->customPrefix + "N" + std::to_string(m_state->srFlattened);
            const uint32_t saved = m_apertures->GetOptions();
            // The metric option is off only while this custom is built; the saved options go back
            // right after the call.
            m_apertures->SetOptions(saved & ~APLIST_METRIC);
            TPt<int> origin;
            CLayerShapes shapes(*m_scratch);
            const int d = CreateCustomApFromLayer(shapes, *m_apertures, name, -1, &origin, true);
            m_apertures->SetOptions(saved);
            if (d >= 0) {
                // The items exist only on the scratch layer, so the first position gets a flash as
                // well: a 3 x 2 block places 6. Steps count from the origin that the custom's
                // creation handed back.
                for (int i = 0; i < sr.rows; ++i)
                    for (int j = 0; j < sr.columns; ++j) {
                        // The offset is worked out in 64 bits before it is brought into range:
                        // column 299 at a step of 10000000 lies at 2990000000, beyond the largest
                        // int.
                        const TPt<int> at(rdnum::ClampToInt(origin.x + static_cast<long long>(j) * sr.xStep),
                                          rdnum::ClampToInt(origin.y + static_cast<long long>(i) * sr.yStep));
                        if (!m_layer->AddFlash(at, d, 0, 0, 0, false))
                            throw CMallocException();
                        ++m_state->srPlaced;
                    }
            }
            // Emptied even when no custom could be made, or the next block would begin with this
            // one's items.
            m_scratch->Clear(false);
        }
        return true;
    }
    CLayer* target = m_layer;
    if (target->IsEmpty(true))
        return true;
    const int slots = static_cast<int>(target->GetSlotCount());
    // srBlockEnd is inclusive, hence the + 1. The end is fixed before any copy is added; were it
    // read again in the loop, the copies would be copied in turn. Start 10, end -1 and 14 slots
    // give items 10 to 13.
    const int end = m_state->srBlockEnd >= 0 ? std::min(m_state->srBlockEnd + 1, slots) : slots;
    for (int i = 0; i < sr.rows; ++i)
        for (int j = 0; j < sr.columns; ++j) {
            // The original items already stand at this position, so a 3 x 2 block of 4 items adds
            // 5 x 4 = 20.
            if (i == 0 && j == 0)
                continue;
            const TPt<int> step(rdnum::ClampToInt(static_cast<long long>(j) * sr.xStep),
                                rdnum::ClampToInt(static_cast<long long>(i) * sr.yStep));
            for (int k = m_state->srBlockStart; k < end; ++k) {
                CDbItem* item = target->GetItem(k);
                if (!item)
                    continue;
                // The clone is shifted before it is added, so the layer receives it at its final
                // place. The unique_ptr keeps ownership throughout, also when an exception leaves
                // the loop.
                std::unique_ptr<CDbItem> copy(item->Clone());
                if (!copy)
                    throw CMallocException();
                copy->Offset(step);
                if (!target->AddItem(copy.get(), SLOT_INDEXED, false, false))
                    throw CMallocException();
                ++m_state->srPlaced;
            }
        }
    return true;
}

// Keeps a step-and-repeat as a virtual panel instead of copying items. A statement with a single
// copy or no step selects panel 0, meaning none, and thereby ends the panel before it. The same
// goes for a panel that finds no free number.
void CGerberReader::DefineVirtualPanel(const char* block)
{
    const tagSR sr = ParseStepRepeat(block);
    int panel = 0;
    if (static_cast<long long>(sr.columns) * sr.rows >= 2 && (sr.xStep != 0 || sr.yStep != 0)) {
        GetDesignEnv().ViewVirtualPanels = 1;
        ReaderLog("Virtual Panel enabled.", 0);
        panel = FindOrAddVirtualPanel(*m_table, sr.columns, sr.rows, sr.xStep, sr.yStep, true);
        if (panel == 0)
            ReaderLog("More than " + std::to_string(kMaxVirtualPanels) + " virtual panels: step and repeat \"" +
                          std::string(block).substr(0, 40) + "\" ignored.",
                      1);
    }
    // A layer belongs to one panel, so a change of panel starts a new layer with the polarity of
    // the old one. A repeated statement for the same panel carries on with the layer it has.
    if (panel != m_state->currentPanel) {
        m_state->currentPanel = panel;
        StartGerberLayer(nullptr, m_layer ? m_layer->Polarity : 1, true);
    }
    // Fetched after the possible layer change, so that the panel number goes to the new layer and
    // not to the one just left.
    CLayer* l = CurrentReadLayer();
    l->Virtual = m_state->currentPanel;
    if (m_state->currentPanel != 0) {
        AddLayerToVirtualPanel(*m_table, m_state->currentPanel, l->GetNumber());
        GetDesignEnv().Panels[static_cast<size_t>(m_state->currentPanel)].InUse = 1;
        GetDesignEnv().CurrentPanel = m_state->currentPanel;
    }
}

// The preview's search for a panel, made on the read's own copy of the definitions. An entry
// matches only when both counts and both steps are exactly equal; otherwise a new one is appended.
// Returns its number from 1 up, or 0 when the limit is reached.
int CGerberReader::FindPanelEntry(const tagSR& sr)
{
    GerberReaderState& st = *m_state;
    // Number 0 stands for no panel, so entries start at 1 and the highest index is one less than
    // the array's size. The clamp also turns a negative count into 0.
    const int count = std::clamp(st.panelCount, 0, std::min(kMaxVirtualPanels, static_cast<int>(st.panels.size()) - 1));
    for (int i = 1; i <= count; ++i) {
        const tagPANEL& p = st.panels[static_cast<size_t>(i)];
        if (p.Rows == sr.rows && p.Columns == sr.columns && p.ImageOffsetX == sr.xStep && p.ImageOffsetY == sr.yStep)
            return i;
    }
    if (count >= kMaxVirtualPanels)
        return 0;
    tagPANEL& p = st.panels[static_cast<size_t>(count + 1)];
    p = tagPANEL();
    p.Rows = sr.rows;
    p.Columns = sr.columns;
    p.ImageOffsetX = sr.xStep;
    p.ImageOffsetY = sr.yStep;
    st.panelCount = count + 1;
    return st.panelCount;
}

// The counterpart of DefineVirtualPanel that counts layer changes without making layers.
void CGerberReader::CountStepRepeat(const char* block)
{
    const tagSR sr = ParseStepRepeat(block);
    int index = 0;
    if (static_cast<long long>(sr.columns) * sr.rows >= 2 && (sr.xStep != 0 || sr.yStep != 0)) {
        ++m_state->srSeen;
        index = FindPanelEntry(sr);
    }
    if (index != m_state->currentPanel) {
        m_state->currentPanel = index;
        const int last = static_cast<int>(CurrentReadLayer()->GetSlotCount());
        // A change counts only if something was read since the last one. With the start at 0 and
        // 12 slots, one change is counted and the start moves to 12; another statement straight
        // after it finds nothing new and adds none.
        if (last > m_state->srBlockStart) {
            ++m_state->srLayerChanges;
            m_state->srBlockStart = last;
        }
    }
}

// Reads one knock-out and decides when it is drawn. The third character gives the polarity, C for
// clear and anything else for dark; a block too short to have one is ignored.
void CGerberReader::ParseKnockout(const char* block)
{
    if (std::strlen(block) < 3)
        return;
    tagKNOCKOUT ko;
    ko.polarity = block[2] == 'C' ? 0 : 1;
    const char* p = block + 3;
    while (*p) {
        const char c = *p++;
        switch (c) {
        case 'I':
            ko.width = ParseUnits(p);
            break;
        case 'J':
            ko.height = ParseUnits(p);
            break;
        case 'K':
            ko.border = ParseUnits(p);
            break;
        case 'X':
            ko.x = ParseUnits(p);
            break;
        case 'Y':
            ko.y = ParseUnits(p);
            break;
        default:
            break;
        }
    }
    if (!m_koLogged) {
        m_koLogged = true;
        ReaderLog("Converting \"KO\" (knock-out) commands to filled polygons.\n", 0);
    }
    // A knock-out with a border is measured from the layer's extents, so it waits in m_koBorder
    // until DrawBorderKnockouts is called for the layer. The others have their own rectangle and
    // need no waiting.
    if (ko.border != 0) {
        m_koBorder.push_back(ko);
    } else if (!m_firstItem && !m_preview) {
        // Declared after the first item: drawn now rather than never.
        if (!AddKnockoutPolygon(ko, CurrentReadLayer(), m_cur.dcode))
            m_stop = true;
    } else {
        m_koImmediate.push_back(ko);
    }
}

// Adds one filled rectangle to the layer. Returns false when the flush or the adding fails; a
// border around an empty layer has nothing to enclose and counts as success.
bool CGerberReader::AddKnockoutPolygon(const tagKNOCKOUT& ko, CLayer* layer, int dcode)
{
    if (!FlushHeldRegions())
        return false;
    if (ko.polarity == 0)
        GetDesignEnv().ViewComposites = 1;
    long long x1, y1, x2, y2;
    if (ko.border != 0) {
        const TRct<int> e = layer->GetExtents(true);
        if (e.IsEmpty())
            return true;
        // The border widens the extents on all four sides: 0 to 100 with a border of 10 becomes
        // -10 to 110. The 64-bit sums cannot overflow before they are clamped.
        x1 = static_cast<long long>(e.x1) - ko.border;
        y1 = static_cast<long long>(e.y1) - ko.border;
        x2 = static_cast<long long>(e.x2) + ko.border;
        y2 = static_cast<long long>(e.y2) + ko.border;
    } else {
        const tagFILMBOX& film = GetDesignEnv().FilmBox;
        x1 = ko.x;
        y1 = ko.y;
        // A size of 0 runs to the film box's edge. With x at 100, a width of 300 ends at 400,
        // while a width of 0 ends at film.Width itself, not at 100 plus that.
        x2 = ko.width != 0 ? x1 + ko.width : film.Width;
        y2 = ko.height != 0 ? y1 + ko.height : film.Height;
    }
    auto poly = std::make_unique<CPolygon>();
    const int ix1 = rdnum::ClampToInt(x1), iy1 = rdnum::ClampToInt(y1);
    const int ix2 = rdnum::ClampToInt(x2), iy2 = rdnum::ClampToInt(y2);
    poly->AddCrn(TPt<int>(ix1, iy1));
    poly->AddCrn(TPt<int>(ix1, iy2));
    poly->AddCrn(TPt<int>(ix2, iy2));
    poly->AddCrn(TPt<int>(ix2, iy1));
    // The first corner is repeated to bring the outline back to its start.
    poly->AddCrn(TPt<int>(ix1, iy1));
    poly->Close(true);
    CDbPoly item(std::move(poly));
    item.SetDCode(dcode);
    item.SetFlags(ko.polarity ? 0u : static_cast<uint32_t>(IF_CLEAR));
    item.SetRaster(true);
    return layer->AddItem(&item, SLOT_INDEXED, false, false);
}

bool CGerberReader::DrawBorderKnockouts(CLayer* layer)
{
    bool ok = true;
    // The call stands before the && so that the remaining knock-outs are still tried after one has
    // failed.
    for (const tagKNOCKOUT& ko : m_koBorder)
        ok = AddKnockoutPolygon(ko, layer, m_cur.dcode) && ok;
    m_koBorder.clear();
    return ok;
}
