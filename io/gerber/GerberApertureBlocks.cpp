// Aperture blocks of the reader: the objects between %ABDnn*% and %AB*% are recorded on a layer
// of their own, and each flash of Dnn copies them to the flash point (a clear flash with their
// polarities swapped). Blocks may hold flashes of other blocks.
#include <cstdlib>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "model/ItemStore.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/ReaderNumbers.h"
#include "layers/Layer.h"
#include "model/DbItem.h"

// Aperture blocks are recorded and replayed through a stack of frames. Starting a block pushes a
// frame with a layer of its own, ending it pops the frame and files the layer under its D-code,
// and a flash clones the filed objects, shifted, into the layer being read. The selected block,
// the frame stack and the running count of placed objects are shared by these steps. Pending runs,
// regions and polygons are flushed before the target changes, so each object lands where it was
// read.
bool CGerberReader::ClearInForce() const
{
    if (!m_blockFrames.empty())
        return m_blockFrames.back().clear;
    return !m_format->createComposites && m_layer && m_layer->Polarity == 0;
}

// Both axes are computed before the rotation, which mixes them; scale and mirror come last. An
// offset of 0.5 gives 50000, and with an import offset of 200 and a design offset of 1000 the axis
// starts at 49200.
TPt<int> CGerberReader::PlacedOrigin() const
{
    // As ApplyCoordinateSteps places a coordinate of 0 on both axes.
    const tagDESIGNENV& env = GetDesignEnv();
    double at[2];
    for (int axis = 0; axis < 2; ++axis) {
        const int offsetOF = axis == 0 ? m_offsetA : m_offsetB;
        const int offsetIO = axis == 0 ? m_imageOffsetA : m_imageOffsetB;
        const int importOffset = axis == 0 ? m_import.offset.x : m_import.offset.y;
        at[axis] = rdnum::RoundWhole(m_state->offset[axis] * 100000.0) + importOffset -
            static_cast<double>(env.DesignOffset[axis]) + offsetOF + offsetIO;
    }
    if (TotalRotation() != 0)
        RotateImage(at[0], at[1]);
    return TPt<int>(rdnum::ScaleUnits(at[0], m_scaleA, m_mirrorA), rdnum::ScaleUnits(at[1], m_scaleB, m_mirrorB));
}

void CGerberReader::BeginApertureBlock(const char* block)
{
    if (!FlushItemRun() || !FlushRegionMerge() || !EndPolygonFill()) {
        m_stop = true;
        return;
    }
    // Tested before the push, so the stack never holds more than the limit.
    if (static_cast<int>(m_blockFrames.size()) >= kMaxApertureBlockDepth) {
        // Deeper nesting than any real file has: refused, and so is the rest of the read.
        ReaderLog("Aperture blocks nested deeper than " + std::to_string(kMaxApertureBlockDepth) + " levels refused.",
                  3);
        m_stop = true;
        return;
    }
    tagBLOCKFRAME frame;
    char* end = nullptr;
    // The number starts after three characters: "ABD12" gives 12, while "ABD12X" stops at the X
    // and is refused.
    const long code = std::strtol(block + 3, &end, 10);
    if (end != block + 3 && *end == '\0' && code >= kFirstUserDCode && code < kDCodeCount)
        frame.code = static_cast<int>(code);
    else
        ReaderLog("Aperture block \"" + std::string(block).substr(0, 40) +
                      "\" refused (a D-code from D10 is needed): its objects are not drawn.",
                  1);
    frame.layer = std::make_unique<CLayer>(LF_TEMPORARY, m_table, 0);
    frame.layer->Init(false);
    // Taken at the block's start, because later offsets or scaling may differ by the time it is
    // flashed.
    frame.origin = PlacedOrigin();
    frame.savedDCode = m_cur.dcode;
    frame.savedBlock = m_curBlock;
    m_blockFrames.push_back(std::move(frame));
    m_curBlock = -1;
}

void CGerberReader::EndApertureBlock()
{
    if (m_blockFrames.empty()) {
        ReaderLog("Aperture block end (%AB*%) without its start ignored.", 1);
        return;
    }
    if (!FlushItemRun() || !FlushRegionMerge() || !EndPolygonFill()) {
        m_stop = true;
        return;
    }
    tagBLOCKFRAME frame = std::move(m_blockFrames.back());
    m_blockFrames.pop_back();
    m_cur.dcode = frame.savedDCode;
    m_curBlock = frame.savedBlock;
    // A refused block still had its frame, which kept starts and ends paired; its objects go with
    // the frame here.
    if (frame.code < 0)
        return;
    tagAPERTUREBLOCK& kept = m_apertureBlocks[frame.code];
    kept.layer = std::move(frame.layer);
    kept.origin = frame.origin;
    if (m_curBlock == frame.code)
        m_curBlock = -1;
}

bool CGerberReader::FlashApertureBlock(const TPt<int>& at)
{
    // A block is filed only at its end, so a flash of a D-code inside its own definition finds the
    // earlier definition or nothing, never the layer being recorded.
    const auto found = m_apertureBlocks.find(m_curBlock);
    if (found == m_apertureBlocks.end())
        return true;
    if (!FlushItemRun() || !FlushRegionMerge())
        return false;
    const tagAPERTUREBLOCK& block = found->second;
    // Blocks of blocks multiply: what a file may place through them is bounded.
    const long long objects = block.layer->GetSlotCount();
    // Empty slots count too. Ten objects flashed 100 times into a second block count 1000, and 100
    // flashes of that one add 100000 more.
    if (m_blockObjectsPlaced + objects > kMaxApertureBlockObjects) {
        ReaderLog("Flashes of aperture blocks refused beyond " + std::to_string(kMaxApertureBlockObjects) +
                      " objects; the read stops.",
                  3);
        // The refusal travels through the stop flag; false is returned only when a flush fails.
        m_stop = true;
        return true;
    }
    m_blockObjectsPlaced += objects;
    // Subtracted in 64 bits, as two int coordinates can differ by more than an int holds. Origin
    // (100, 0) flashed at (5100, 200) shifts by (5000, 200).
    const TPt<int> by(rdnum::ClampToInt(static_cast<long long>(at.x) - block.origin.x),
                      rdnum::ClampToInt(static_cast<long long>(at.y) - block.origin.y));
    const bool recording = !m_blockFrames.empty();
    // The flash's polarity: 1 dark, 0 clear (a negative image's already turned round).
    const int flash = recording ? (m_blockFrames.back().clear ? 0 : 1) : (m_layer ? m_layer->Polarity : 1);
    const int before = flash;
    CLayer& from = *block.layer;
    for (int64_t k = 0, count = from.GetSlotCount(); k < count; ++k) {
        const CDbItem* item = from.GetItem(static_cast<int>(k));
        if (!item)
            continue;
        const bool dark = (item->GetFlags() & IF_CLEAR) == 0;
        // Equal polarities give dark: a clear object in a clear flash comes out dark, a dark one
        // clear.
        const int polarity = dark == (flash != 0) ? 1 : 0;
        std::unique_ptr<CDbItem> copy(item->Clone());
        if (!copy)
            throw CMallocException();
        copy->Offset(by);
        uint32_t flags = copy->GetFlags() & ~static_cast<uint32_t>(IF_CLEAR);
        if (!recording) {
            if (m_layer && polarity != m_layer->Polarity)
                StartGerberLayer(nullptr, polarity, false);
            if (polarity == 0)
                GetDesignEnv().ViewComposites = 1;
        }
        // Polarity stays in the item's flag while recording, since one layer holds both kinds, and
        // also when no composites are made.
        if (polarity == 0 && (recording || !m_format->createComposites))
            flags |= IF_CLEAR;
        copy->SetFlags(flags);
        if (!CurrentReadLayer()->AddItem(copy.get(), SLOT_INDEXED, false, false))
            throw CMallocException();
    }
    // The loop may have ended on the opposite polarity; objects read after the flash need the
    // earlier one back.
    if (!recording && m_layer && m_layer->Polarity != before)
        StartGerberLayer(nullptr, before, false);
    m_state->itemsAdded = true;
    return true;
}
