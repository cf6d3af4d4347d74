// RS-274-X parameters of the reader and the polarity layers they start.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apertures/ApMacro.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/ReaderNumbers.h"
#include "io/gerber/eie/EieStatements.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"
#include "apertures/Aperture.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

bool IsParamAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The number after the first occurrence of the letter, or false.
bool NumberAfter(const char* block, char letter, double& out)
{
    const char* p = std::strchr(block, letter);
    if (!p)
        return false;
    return rdnum::ParseDouble(p + 1, out);
}

}  // namespace

// Sorts a block into the class number that DispatchParameter switches on. The answer can depend on
// the class of the block before it (m_paramClass), so blocks must be classified in file order.
int CGerberReader::ClassifyParameter(const char* block) const
{
    const char c0 = block[0];
    // A digit or '$' makes a macro statement only straight after AM or another such statement:
    // "1,1,0.5,0,0" after "AMDOT" gives 12.
    if ((std::isdigit(static_cast<unsigned char>(c0)) || c0 == '$') && (m_paramClass == 11 || m_paramClass == 12))
        return 12;
    if (!IsParamAlpha(c0))
        return m_paramClass;
    const char c1 = block[1];
    struct Code {
        char a, b;
        int cls;
    };
    static constexpr Code kCodes[] = {
        {'A', 'D', 10},  {'A', 'M', 11},  {'A', 'S', 13},  {'F', 'S', 14}, {'I', 'F', 15}, {'K', 'O', 16},
        {'L', 'N', 17},  {'L', 'P', 18},  {'M', 'O', 19},  {'S', 'R', 20}, {'O', 'F', 21}, {'M', 'I', 22},
        {'S', 'F', 23},  {'I', 'R', 24},  {'I', 'O', 25},  {'I', 'P', 26}, {'D', 'F', 90}, {'F', 'O', 95},
        {'L', 'A', 100}, {'L', 'M', 110}, {'N', 'E', 120}, {'I', 'J', 27}, {'R', 'O', 28}, {'A', 'B', 29},
        {'L', 'R', 30},  {'L', 'S', 31},
    };
    for (const Code& k : kCodes)
        if (k.a == c0 && k.b == c1) {
            // Dialect 104 uses SR for the EIE step-and-repeat, which has a parser of its own.
            if (k.cls == 20 && m_format->dialect == 104)
                return 85;
            return k.cls;
        }
    // -1 matches no case in DispatchParameter, so an unknown code does nothing there except end a
    // macro body.
    return -1;
}

// Reads letter by letter into m_format and passes over letters it does not know; what the
// statement leaves out keeps its value. FSLAX24Y24 gives zeroSuppression 1, mode 1, 2 integer and
// 4 decimal digits.
void CGerberReader::ParseFormatStatement(const char* block)
{
    const size_t n = std::strlen(block);
    for (size_t i = 0; i < n; ++i) {
        switch (block[i]) {
        case 'A':
            m_format->mode = 1;
            break;
        case 'I':
            m_format->mode = 2;
            break;
        case 'L':
            m_format->zeroSuppression = 1;
            break;
        case 'T':
            m_format->zeroSuppression = 2;
            break;
        case 'X':
        case 'Y':
            // The first axis decides; digits outside 0-6 are refused.
            if (i + 2 < n + 1 && i + 1 < n && std::isdigit(static_cast<unsigned char>(block[i + 1])) && i + 2 < n &&
                std::isdigit(static_cast<unsigned char>(block[i + 2]))) {
                const int m = block[i + 1] - '0', d = block[i + 2] - '0';
                // X27 has d = 7, so it is logged and the earlier digits stay in force. Y's digits
                // count only when the block holds no X.
                if (m > 6 || d > 6) {
                    ReaderLog(
                        "Format statement digits out of range (0-6): \"" + std::string(block).substr(0, 40) + "\"", 1);
                } else if (block[i] == 'X' || std::strchr(block, 'X') == nullptr) {
                    m_format->integerDigits = m;
                    m_format->decimalDigits = d;
                }
            }
            i = std::min(n, i + 3);
            break;
        default:
            break;
        }
    }
}

// Builds the name from the reader's present state, so m_layer, its Polarity and m_polarityLayers
// must be set first. With m_firstLayerNumber 0, a dark first level is DARK1_1 and a clear second
// one CLEAR1_2.
std::string CGerberReader::CompositeLayerName() const
{
    const bool dark = m_layer && m_layer->Polarity != 0;
    return std::string(dark ? "DARK" : "CLEAR") + std::to_string(m_firstLayerNumber + 1) + "_" +
        std::to_string(m_polarityLayers + 1);
}

// Closes a level: sets its flags and visibility and draws its border knockouts. An empty level is
// reset instead. A failed knockout sets m_stop rather than returning an error, so callers have to
// look there.
void CGerberReader::FinishPolarityLayer(CLayer* layer, int type)
{
    if (!layer)
        return;
    if (type == LT_COMPOSITE) {
        layer->Key = m_firstLayerNumber;
        GetDesignEnv().ViewComposites = 1;
    }
    if (layer->IsEmpty(true)) {
        layer->Reset(false);
        return;
    }
    if (m_scaleInUse)
        layer->importFlags |= kLayerTransformed;
    else
        layer->importFlags &= ~kLayerTransformed;
    layer->SetVisible(1, false);
    if (!DrawBorderKnockouts(layer))
        m_stop = true;
    // Outside a composite the layer is stored as dark; within one, Polarity tells dark levels from
    // clear ones and must survive.
    if (type != LT_COMPOSITE)
        layer->Polarity = 1;
}

// Gives the items that follow a polarity, and a level of their own where one is needed. True is
// also returned when the current layer is just relabelled; false means the held regions could not
// be flushed. A full layer table throws CCommandAbortException.
bool CGerberReader::StartGerberLayer(const char* name, int polarity, bool forced)
{
    // Held regions belong to the level that is ending. Flushed after the test for items, they
    // could leave this level looking empty or land in the next one.
    if (!FlushHeldRegions()) {
        m_stop = true;
        return false;
    }
    CLayer* cur = CurrentReadLayer();
    const bool hasItems = cur && !cur->IsEmpty(true);
    // A new level needs items in the current layer, no preview, and either createComposites or
    // forced. Otherwise, or when CurrentReadLayer is not m_layer, polarity and name go onto
    // m_layer as it is.
    if (!(hasItems && !m_preview && (m_format->createComposites || forced)) || cur != m_layer) {
        if (m_layer) {
            m_layer->Polarity = polarity;
            if (name)
                m_layer->SetLyrName(name);
        }
        return true;
    }
    // The dialect is about to change, so a descriptor the reader does not own is cloned first and
    // its other users keep theirs. With 102 already in force nothing changes and no clone is
    // needed.
    if (m_format->dialect != 102 && !OwnsFormat()) {
        CloneReaderFormat();
        m_layer->importFormat = m_ownedFormat;
    }
    m_format->dialect = 102;
    if (!forced) {
        m_layer->SetType(LT_COMPOSITE, false);
        m_layer->Key = m_firstLayerNumber;
    }
    m_layer->importFlags |= kLayerComplete;
    FinishPolarityLayer(m_layer, m_layer->Type);
    // Named after FinishPolarityLayer, since that call can still change the Polarity the name is
    // built from.
    if (m_layer->LyrName.empty())
        m_layer->SetLyrName(CompositeLayerName().c_str());

    const int next = m_layerNumber + 1;
    if (next >= m_table->GetCount() + m_table->CountExtraSlots() && !m_table->Grow(next + 1))
        throw CCommandAbortException("Layer Table is full.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    CLayer* target = m_table->GetLayer(next);
    if (!target)
        throw CCommandAbortException("Layer Table is full.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    // A following layer that holds another file is not overwritten; a new layer is inserted for
    // the level instead.
    if (!target->File.empty() && target->File != m_layer->File) {
        target = m_table->InsertLayer(next, false);
        if (!target)
            throw CCommandAbortException("Layer Table is full.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    }
    CLayer* current = m_table->GetLayer(m_layerNumber);
    if (!current)
        current = m_layer;
    const bool ownFormat = current->importFormat && OwnsFormat();
    // The new level takes the current layer's attributes; it keeps its own id, colours and
    // item storage (two records never share a store).
    target->File = current->File;
    target->SetType(current->Type, false);
    target->Function = current->Function;
    target->Side = current->Side;
    target->Key = current->Key;
    target->Virtual = current->Virtual;
    target->Ftype = current->Ftype;
    target->importFlags = current->importFlags;
    target->NetID = current->NetID;
    target->Visibility = current->Visibility;
    if (!target->HasStorage())
        target->Init(false);
    target->LyrName.clear();
    if (ownFormat) {
        // Each layer keeps a descriptor of its own; the reader reads through the newest.
        CloneReaderFormat();
        target->importFormat = m_ownedFormat;
    }
    target->Polarity = polarity;
    // The flag came over with importFlags from the finished level, but this one is still being
    // read.
    target->importFlags &= ~kLayerComplete;
    // The count, Polarity and m_layer are all set before the name, because CompositeLayerName
    // reads them.
    ++m_polarityLayers;
    m_layer = target;
    m_layerNumber = next;
    m_currentHasItems = false;
    m_layer->SetLyrName(name ? name : CompositeLayerName().c_str());
    return true;
}

// An axis whose number is missing or unreadable keeps its offset. In inches, A0.5 becomes 12.7 mm,
// or 1,270,000 database units.
void CGerberReader::ParseOffset(const char* block, bool image)
{
    const bool metric = m_format->metric != 0;
    int* a = image ? &m_imageOffsetA : &m_offsetA;
    int* b = image ? &m_imageOffsetB : &m_offsetB;
    for (int axis = 0; axis < 2; ++axis) {
        double v = 0;
        if (!NumberAfter(block + 2, axis == 0 ? 'A' : 'B', v))
            continue;
        const int db = rdnum::ToDatabaseUnits(metric ? v : v * 25.4);
        int* field = axis == 0 ? a : b;
        if (!image) {
            // The current point already carries the old offset, so it moves by the difference:
            // from 100 to 250 it moves by 150, and the same offset given twice moves nothing. The
            // sum is taken in long long and clamped, as it could leave the int range.
            const long long moved = static_cast<long long>(axis == 0 ? m_cur.pt.x : m_cur.pt.y) + db - *field;
            const int c = rdnum::ClampToInt(moved);
            if (axis == 0)
                m_cur.pt.x = m_prev.pt.x = c;
            else
                m_cur.pt.y = m_prev.pt.y = c;
        }
        *field = db;
    }
    if (*a != 0 || *b != 0)
        ReaderLog(image ? "X/Y image offset enabled." : "X/Y offset enabled.", 0);
}

// Records the justification for JustifyImage, which needs the extents of the items read. IJAC
// centres A and leaves B lower left; IJA0.5 in inches gives A an offset of 1,270,000.
void CGerberReader::ParseImageJustify(const char* block)
{
    // An axis the statement leaves out is justified lower left.
    m_justifySet = true;
    const bool metric = m_format->metric != 0;
    for (int axis = 0; axis < 2; ++axis) {
        tagJUSTIFY& j = m_justify[axis];
        j = tagJUSTIFY{};
        const char* p = std::strchr(block + 2, axis == 0 ? 'A' : 'B');
        if (!p)
            continue;
        if (p[1] == 'C') {
            j.centre = true;
        } else if (p[1] != 'L') {
            double v = 0;
            if (rdnum::ParseDouble(p + 1, v))
                j.offset = rdnum::ToDatabaseUnits(metric ? v : v * 25.4);
        }
    }
}

// Moves the layers from m_firstLayerNumber to m_layerNumber by one common vector, so the levels of
// a composite stay in register. It has to run once the items are in, and an image without extents
// stays where it is.
void CGerberReader::JustifyImage()
{
    // The image's extents with the apertures of this read's own list, whatever list the items
    // would find through their layers.
    TRct<int> box = TRct<int>::Empty();
    const bool sized = GetTrueSizeExtents();
    // The loop adds the aperture sizes itself, so the items must not. This switch is shared state,
    // restored after the loop: an early return added in between would leave it off.
    SetTrueSizeExtents(false);
    for (int n = m_firstLayerNumber; n <= m_layerNumber; ++n) {
        CLayer* l = m_table->GetLayer(n);
        if (!l || !l->HasStorage())
            continue;
        for (int64_t k = 0, count = l->GetSlotCount(); k < count; ++k) {
            const CDbItem* item = l->GetItem(static_cast<int>(k));
            if (!item)
                continue;
            TRct<int> e = item->GetExtents();
            if (e.IsEmpty())
                continue;
            const int type = item->GetType();
            // Half the aperture goes on each side: one 100 wide and 60 high adds 50 and 30. A
            // D-code not in the list leaves the bare extents.
            if (type == ITEM_FLASH || type == ITEM_DRAW || type == ITEM_ARC)
                if (const CAperture* ap = m_apertures->GetAt(item->GetDCodeValue()))
                    e.Inflate(ap->GetWidth() / 2, ap->GetHeight() / 2);
            box.Union(e);
        }
    }
    SetTrueSizeExtents(sized);
    if (box.IsEmpty())
        return;
    // Lower left (L or an offset): the image's near edge lies on the offset from the axis.
    // Centred (C): the image is centred on a platen twice its size that begins where it does,
    // so it moves by half its size.
    long long by[2];
    const int lo[2] = {box.x1, box.y1}, hi[2] = {box.x2, box.y2};
    // For an extent of 200 to 1200, C moves by 500: the platen runs from 200 to 2200, and its
    // middle, 1200, becomes the image's. An offset of 50 moves by 50 - 200 = -150.
    for (int axis = 0; axis < 2; ++axis) {
        const tagJUSTIFY& j = m_justify[axis];
        by[axis] =
            j.centre ? (static_cast<long long>(hi[axis]) - lo[axis]) / 2 : static_cast<long long>(j.offset) - lo[axis];
        // Moved no further than the coordinates can go.
        by[axis] = std::clamp<long long>(by[axis], static_cast<long long>(INT_MIN) + 1 - lo[axis],
                                         static_cast<long long>(INT_MAX) - 1 - hi[axis]);
    }
    const TPt<int> move(rdnum::ClampToInt(by[0]), rdnum::ClampToInt(by[1]));
    if (move.x == 0 && move.y == 0)
        return;
    for (int n = m_firstLayerNumber; n <= m_layerNumber; ++n)
        if (CLayer* l = m_table->GetLayer(n); l && l->HasStorage()) {
            l->OffsetItems(move);
            l->RecalcExtents();
        }
}

// Rewrites the collected statements as one body, then adds them as primitives. m_macro stays set,
// so the body is cleared to keep the next call from adding the same statements again.
void CGerberReader::FinishMacro()
{
    if (m_macro)
        for (const std::string& statement : RewriteMacroBody(m_macroBody, m_macro->name))
            m_macro->AddPrimitive(statement);
    m_macroBody.clear();
}

// Chooses the macro that the statements after AM belong to. m_macro is null until the last line,
// so a refused name or a discarded duplicate leaves it null and DispatchParameter drops the body
// that follows.
void CGerberReader::DefineMacroStart(const char* name)
{
    const size_t len = std::strlen(name);
    m_macro = nullptr;
    if (len == 0 || len > kMacroNameMax) {
        ReaderLog("Aperture macro name refused (1 to 255 characters): \"" +
                      std::string(name, std::min<size_t>(len, 40)) + (len > 40 ? "...\"" : "\""),
                  1);
        return;
    }
    tagAPMACRO* m = m_apertures->FindOrAddMacro(std::string_view(name, len), 1);
    if (!m)
        return;
    // A macro without primitives is no duplicate. kCfgFirstMacroWins keeps the first body;
    // otherwise the old primitives are cleared, or the new body would be appended to them.
    if (!m->prims.empty()) {
        if (m_config & kCfgFirstMacroWins) {
            ReaderLog(
                "Duplicate Aperture Macro name: \"" + std::string(name) + "\". Secondary definition(s) discarded.", 1);
            return;
        }
        ReaderLog(
            "Duplicate Aperture Macro name: \"" + std::string(name) + "\". Previous definition(s) not accessible.", 1);
        m->ClearPrimitives();
    }
    m_macro = m;
}

// Carries out one parameter block. Units, transforms and polarity set here hold for the blocks
// after it, so blocks have to arrive in file order.
void CGerberReader::DispatchParameter(const char* block)
{
    CLayer* cur = CurrentReadLayer();
    m_currentHasItems = cur && !cur->IsEmpty(true);
    const int cls = ClassifyParameter(block);
    // A macro body is complete when anything but its statements follows.
    if (cls != 12)
        FinishMacro();
    // Stored only after ClassifyParameter has used the previous class. FinishMacro has also run by
    // now, so an AD straight after a macro body finds the primitives in place.
    m_paramClass = cls;
    const size_t len = std::strlen(block);
    switch (cls) {
    case 10:  // AD
        if (len > 2) {
            // The units in force now: a file may switch them between definitions.
            if (m_format->metric)
                m_apertures->SetOptions(m_apertures->GetOptions() | APLIST_METRIC);
            else
                m_apertures->SetOptions(m_apertures->GetOptions() & ~APLIST_METRIC);
            // Angles are in thousandths of a degree: a total of 45000 is no quarter turn, so the
            // aperture takes m_rotation, the IR angle, alone.
            tagGERBERFORMAT gf;
            // Apertures turn with the image by quarter turns; a layer turned by another angle
            // turns only their places (circles look the same at any angle).
            gf.rotation = TotalRotation() % 90000 == 0 ? TotalRotation() : m_rotation;
            gf.scaleX = m_scaleA;
            gf.scaleY = m_scaleB;
            gf.mirrorA = m_mirrorA;
            gf.mirrorB = m_mirrorB;
            gf.quiet = !m_messages;
            const bool transforms = (m_config & kCfgNoApTransforms) == 0;
            // Merged: a D-code another layer holds is given a free one (logged), not overwritten.
            m_apertures->DefineGerberAperture(block, true, true, nullptr, transforms ? &gf : nullptr);
            // A D-code defined again is the aperture from now on, no longer a block.
            if (block[2] == 'D')
                if (const auto it = m_apertureBlocks.find(std::atoi(block + 3)); it != m_apertureBlocks.end()) {
                    // ADD10C,0.5 looks up 10. The comparison comes before the erase, which
                    // invalidates the iterator.
                    if (m_curBlock == it->first)
                        m_curBlock = -1;
                    m_apertureBlocks.erase(it);
                }
        }
        break;
    case 29:  // AB
        if (len == 2)
            EndApertureBlock();
        else
            BeginApertureBlock(block);
        break;
    case 11:  // AM
        DefineMacroStart(block + 2);
        break;
    case 12:
        if (m_macro)
            m_macroBody.emplace_back(block);
        break;
    case 13: {  // AS
        // The letter before X or Y names the output axis: ASAYBX has X behind B, so the axes are
        // swapped; ASAXBY has both in place.
        const char* x = std::strchr(block + 2, 'X');
        const char* y = std::strchr(block + 2, 'Y');
        if (x && x[-1] != 'A')
            m_swapXY = true;
        else if (y && y[-1] != 'B')
            m_swapXY = true;
        else if (m_swapXY)
            ReaderLog("X/Y axis swap enabled.", 0);
        break;
    }
    case 14:  // FS
        ParseFormatStatement(block);
        break;
    case 15:  // IF
        OpenIncludeFile(block);
        break;
    case 16:  // KO
        // A level is asked for before the knockout is parsed, with the polarity unchanged, so that
        // items already read can stay in a level of their own.
        StartGerberLayer(nullptr, m_layer ? m_layer->Polarity : 1, false);
        ParseKnockout(block);
        break;
    case 17:  // LN
    {
        // Names are written escaped (io/gerber/GerberOutput.h); older files read as they are.
        const std::string name = UnescapeGerberText(block + 2);
        // LN starts a new level under one configuration bit and renames the current layer under
        // the other; with neither set, the layer's name is left alone.
        if (m_config & kCfgLnNewLayer)
            StartGerberLayer(name.c_str(), m_layer ? m_layer->Polarity : 1, false);
        else if ((m_config & kCfgLnNamesLayer) && cur)
            cur->SetLyrName(name.c_str());
    }
        if (m_config & kCfgFirstMacroWins)
            m_state->layerNameSeen = true;
        break;
    case 18: {  // LP
        if (len < 3) {
            ReaderLog("RS-274X 'LP' parameter missing polarity value.", 1);
            break;
        }
        if (!m_blockFrames.empty()) {
            // Inside a block the polarity is the block's own; a clear flash swaps it later.
            m_blockFrames.back().clear = block[2] == 'C';
            if (block[2] == 'C')
                m_state->clearSeen = true;
            break;
        }
        // On a negative image dark features clear it and clear ones draw.
        const int polarity = (block[2] == 'C') == m_negativeImage ? 1 : 0;
        if (block[2] == 'C')
            m_state->clearSeen = true;
        // Only a change of polarity starts a level. LPC gives 0 on a normal image and 1 on a
        // negative one, LPD the reverse; a letter other than C counts as dark.
        if (m_layer && polarity != m_layer->Polarity)
            StartGerberLayer(nullptr, polarity, false);
        break;
    }
    case 19:  // MO
        // MOMM gives 1; other text after MO, or none, gives 0 for inches.
        m_format->metric = (len > 2 && block[2] == 'M') ? 1 : 0;
        break;
    case 20:  // SR
        // kFmtFlattenSR is tested first, so it holds for a preview too. Without it a preview just
        // counts the repeats and a full read defines a virtual panel.
        if (m_format->formatFlags & kFmtFlattenSR)
            BeginStepRepeat(block);
        else if (m_preview)
            CountStepRepeat(block);
        else
            DefineVirtualPanel(block);
        break;
    case 85: {
        // The EIE step-and-repeat fills virtual panel 1.
        tagEIESTEPREPEAT sr;
        // A preview parses the statement but leaves the design environment, which outlasts this
        // block, as it is.
        if (ParseEIEStepRepeat(block, sr) && !m_preview) {
            tagDESIGNENV& env = GetDesignEnv();
            tagPANEL& p = env.Panels[1];
            p.Columns = sr.xCount;
            p.Rows = sr.yCount;
            p.ImageOffsetX = sr.xStep;
            p.ImageOffsetY = sr.yStep;
            p.InUse = 1;
            env.PanelCount = std::max(env.PanelCount, 1);
            env.ViewVirtualPanels = 1;
            if (cur)
                cur->Virtual = 1;
        }
        break;
    }
    case 90:  // DF
        ParseEIEFormat(block, *m_format);
        break;
    case 95:  // FO
        ParseEIEFormatOptions(block, *m_format);
        break;
    case 100:  // LA
        // The table is made at the first LA and kept, so later LA statements work on the same one.
        if (!m_eie)
            m_eie = NewEIEDcodeTable();
        ParseEIEAperture(block, *m_apertures, *m_eie);
        break;
    case 21:  // OF
        ParseOffset(block, false);
        break;
    case 22: {  // MI
        const char* a = std::strchr(block + 2, 'A');
        const char* b = std::strchr(block + 2, 'B');
        // An axis the statement does not name keeps its mirroring: MIA1 leaves B alone, and MIA0
        // switches A off.
        if (a)
            m_mirrorA = a[1] == '1';
        if (b)
            m_mirrorB = b[1] == '1';
        if (m_mirrorA || m_mirrorB)
            ReaderLog("Image mirror enabled.", 0);
        break;
    }
    case 23: {  // SF
        // Both start from the factors in force, so an axis left out is compared with its old
        // value: with 1.0 in force, SFA2.0 gives a = 2 and b = 1 and scaling is disabled, while
        // SFA2.0B2.0 is accepted.
        double a = m_scaleA, b = m_scaleB;
        bool okA = true, okB = true;
        if (const char* p = std::strchr(block + 2, 'A'))
            okA = rdnum::ParseDouble(p + 1, a);
        if (const char* p = std::strchr(block + 2, 'B'))
            okB = rdnum::ParseDouble(p + 1, b);
        if (!okA || !okB || a != b) {
            m_scaleA = m_scaleB = 1.0;
            ReaderLog("Independent X/Y scaling not supported. Scaling disabled.", 1);
        } else if (a <= 0.0) {
            m_scaleA = m_scaleB = 1.0;
            ReaderLog("Scaling factor of <= 0.0 not supported. Scaling disabled.", 1);
        } else {
            m_scaleA = a;
            m_scaleB = b;
            if (a != 1.0)
                ReaderLog("Scaling enabled.", 0);
        }
        break;
    }
    case 24: {  // IR
        const long v = std::strtol(block + 2, nullptr, 10);
        // Whole quarter turns in thousandths of a degree: 270 gives 270000, 45 gives 0, and -90
        // gives -90000, which the next step brings to 270000.
        m_rotation = static_cast<int>(((v / 90) % 4) * 90000);
        if (m_rotation < 0)
            m_rotation += 360000;
        if (m_rotation != 0)
            ReaderLog("Image rotataion enabled.", 0);
        break;
    }
    case 27:  // IJ
        ParseImageJustify(block);
        break;
    case 28: {  // RO
        // The layer turned counter-clockwise about the origin, by any angle.
        double deg = 0;
        if (!rdnum::ParseDouble(block + 2, deg) || !std::isfinite(deg))
            deg = 0;
        // fmod comes first so that a huge angle stays within llround's range. -90 ends as 270000;
        // 359.9996 rounds up to 360000, which the modulo below makes 0.
        long long t = std::llround(std::fmod(deg, 360.0) * 1000.0);
        if (t < 0)
            t += 360000;
        m_layerRotation = static_cast<int>(t % 360000);
        if (m_layerRotation != 0)
            ReaderLog("Layer rotation enabled.", 0);
        if (m_layerRotation % 90000 != 0 && !m_roApertureLogged) {
            m_roApertureLogged = true;
            ReaderLog("Layer rotation by " + std::string(block + 2).substr(0, 20) +
                          " degrees: apertures keep their orientation, only their places turn.",
                      1);
        }
        break;
    }
    case 25:  // IO
        ParseOffset(block, true);
        break;
    case 26:  // IP
        StartGerberLayer(nullptr, 1, false);
        // negativeImageSeen keeps a second IPNEG from adding another polygon. The polygon is added
        // without points; m_state and m_negativeLayer record where to find it.
        if (std::strstr(block, "NEG") && !m_preview && !m_state->negativeImageSeen) {
            m_state->negativeImageSeen = true;
            CLayer* l = CurrentReadLayer();
            auto placeholder = std::make_unique<CDbPoly>();
            placeholder->SetDCode(m_cur.dcode);
            if (l->AddItem(placeholder.get(), 0, false, false)) {
                m_state->negativePolygon = l->GetLastItem();
                m_negativeLayer = l->GetNumber();
            }
            l->Polarity = 0;
            ReaderLog("Negative image polarity encountered(IPNEG) and converted to a raster polygon.", 0);
        }
        // IPPOS turns this off again while negativeImageSeen stays set. The LP case reads it to
        // swap dark and clear.
        m_negativeImage = m_state->negativeImageSeen && std::strstr(block, "NEG") != nullptr;
        break;
    case 110:  // LM
        m_blocks->SetParameterMode(0);
        // LMX, LMY, LMXY: mirroring of the objects that follow, not read.
        if (len > 2 && block[2] != 'N' && (block[2] == 'X' || block[2] == 'Y'))
            LoadTransformNotApplied(block);
        break;
    case 30: {  // LR
        double deg = 0;
        // LR0 asks for no rotation and passes silently, as LS1 does below; an unreadable number is
        // reported like a real transform.
        if (!rdnum::ParseDouble(block + 2, deg) || deg != 0)
            LoadTransformNotApplied(block);
        break;
    }
    case 31: {  // LS
        double factor = 1;
        if (!rdnum::ParseDouble(block + 2, factor) || factor != 1)
            LoadTransformNotApplied(block);
        break;
    }
    case 120:  // NE
        if (cur)
            cur->Polarity = 0;
        break;
    default:
        break;
    }
}

// The flag limits the message to the first such statement; reading goes on with the objects
// untransformed.
void CGerberReader::LoadTransformNotApplied(const char* block)
{
    if (m_loadTransformLogged)
        return;
    m_loadTransformLogged = true;
    ReaderLog("Object mirroring, rotation and scaling (LM, LR, LS) are not applied: \"" +
                  std::string(block).substr(0, 20) + "\" and those after it are ignored.",
              1);
}

// Switches reading to a second file. A refusal is logged and returns normally, without stopping
// the read. Includes go one level deep, since a statement met while an include is open is refused.
void CGerberReader::OpenIncludeFile(const char* block)
{
    const std::string name = block + 2;
    ReaderLog("Including file \"" + std::string(block).substr(0, 300) + "\".", 0);
    // Only a bare name, opened beside the including file: a path from the file never leaves
    // its folder.
    const bool bare = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
        std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (!bare) {
        ReaderLog("Include file refused (not a plain file name): \"" + name.substr(0, 200) + "\".", 1);
        return;
    }
    const std::string path = m_includeFolder + "/" + name;
    const size_t slash = m_fileName.find_last_of('/');
    // The last part of m_fileName is compared: "in/top.gbr" gives "top.gbr", and a name without a
    // slash is taken whole.
    const std::string self = slash == std::string::npos ? m_fileName : m_fileName.substr(slash + 1);
    if (name == self) {
        ReaderLog("Include file refused (the file includes itself): \"" + name + "\".", 1);
        return;
    }
    if (m_blocks->IncludeOpen()) {
        ReaderLog("Include file refused (inside an include file): \"" + name + "\".", 1);
        return;
    }
    std::unique_ptr<CFileByteSource> file = CFileByteSource::Open(path);
    if (!file) {
        if (m_messages)
            ReportError("Can't open " + path, -3);
        return;
    }
    m_blocks->OpenInclude(std::move(file));
}
