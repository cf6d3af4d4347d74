// Record readers: geometry lines, attributes, texts, artworks, pads, pad stacks and layers.
#include "libs/gencad/GenCADReader.h"

#include <cctype>

#include "core/StringTable.h"
#include "pxdb/Domain.h"

namespace ambery {

namespace {
// Layer name for pad stack entries whose line names no layer. ReadPadstack compares against it to
// keep it out of the used layers.
const char* const kCatchAll = "!CatchAll";
}

// Decides by the first word and reads the current line only, never the next one. A null result
// means the line is no feature; the loops that call this then hand the line back and end their
// record. An attribute comes back as a feature too, but without the layer, track and fill passed
// in.
std::unique_ptr<CGenCADFeature> CGenCADReader::ReadFeature(const std::string& layer, const std::string& track,
                                                           bool filled)
{
    std::string word = GetField(0);
    if (word == "LINE") {
        auto f = std::make_unique<CGenCADLine>(layer, track, filled, false);
        f->x1 = GetCoord(1);
        f->y1 = GetCoord(2);
        f->x2 = GetCoord(3);
        f->y2 = GetCoord(4);
        return f;
    }
    if (word == "ARC") {
        auto f = std::make_unique<CGenCADArc>(layer, track, filled, false);
        f->x1 = GetCoord(1);
        f->y1 = GetCoord(2);
        f->x2 = GetCoord(3);
        f->y2 = GetCoord(4);
        f->xc = GetCoord(5);
        f->yc = GetCoord(6);
        // The keyword and six coordinates make seven fields, so a line of nine carries the extra
        // pair; with any other count hx and hy keep their initial values.
        if (m_fieldCount == 9) {
            f->hx = GetCoord(7);
            f->hy = GetCoord(8);
        }
        return f;
    }
    if (word == "CIRCLE") {
        auto f = std::make_unique<CGenCADCircle>(layer, track, filled, false);
        f->x = GetCoord(1);
        f->y = GetCoord(2);
        f->r_ = GetCoord(3);
        return f;
    }
    if (word == "RECTANGLE") {
        auto f = std::make_unique<CGenCADRectangle>(layer, track, filled, false);
        f->x = GetCoord(1);
        f->y = GetCoord(2);
        f->w = GetCoord(3);
        f->h = GetCoord(4);
        return f;
    }
    CGenCADAttribute attr;
    if (ReadAttribute(attr))
        return std::make_unique<CGenCADAttribute>(attr);
    return nullptr;
}

// The field count includes the keyword. "ATTRIBUTE a b c" has four fields and gives category a,
// name b, value c; "ATTRIBUTE a b" gives category Default, name a, value b. On false the caller's
// object is untouched.
bool CGenCADReader::ReadAttribute(CGenCADAttribute& attr)
{
    if (GetField(0) != "ATTRIBUTE" || m_fieldCount < 3)
        return false;
    attr = CGenCADAttribute();
    if (m_fieldCount == 4) {
        attr.m_category = GetField(1);
        attr.m_name = GetField(2);
        attr.m_value = GetField(3);
    } else {
        attr.m_category = "Default";
        attr.m_name = GetField(1);
        attr.m_value = GetField(2);
    }
    return true;
}

bool CGenCADReader::ReadText(CGenCADText& text)
{
    if (GetField(0) != "TEXT")
        return false;
    // The line is logged, but the false result looks to the caller just like a line with another
    // keyword.
    if (m_fieldCount < 8) {
        Log(Format("Missing field(s) on line %d ('%s')", m_lineNumber, m_lineText.c_str()));
        return false;
    }
    text = CGenCADText();
    text.m_x = GetCoord(1);
    text.m_y = GetCoord(2);
    text.m_size = GetCoord(3);
    text.m_rotation = GetDouble(4);
    text.m_mirror = GetMirror(5);
    text.m_layer = GetLayerField(6);
    text.m_text = GetField(7);
    // The box corners are optional: eight fields for the text itself and four more for the box
    // make twelve.
    if (m_fieldCount == 12) {
        text.m_boxX1 = GetCoord(8);
        text.m_boxY1 = GetCoord(9);
        text.m_boxX2 = GetCoord(10);
        text.m_boxY2 = GetCoord(11);
    }
    return true;
}

// LAYER, TRACK and FILLED lines set a state that holds for the features after them, until the next
// such line. Features that come before the first LAYER line carry an empty layer name. The
// artwork's own m_layer ends as the last LAYER line read.
bool CGenCADReader::ReadArtwork(CGenCADArtwork& artwork)
{
    if (GetField(0) != "ARTWORK")
        return false;
    artwork = CGenCADArtwork();
    artwork.m_name = GetField(1);
    std::string layer, track;
    bool filled = false;
    while (ReadLine()) {
        std::string word = GetField(0);
        if (word == "LAYER") {
            layer = GetLayerField(1);
            artwork.m_layer = layer;
            continue;
        }
        if (word == "TRACK") {
            track = GetField(1);
            continue;
        }
        if (word == "FILLED") {
            filled = GetField(1) == "YES";
            continue;
        }
        // Skipped by name, since ReadFeature would return null for it and so end the artwork
        // early.
        if (word == "TYPE")
            continue;
        CGenCADText text;
        if (ReadText(text)) {
            artwork.m_texts.push_back(text);
            continue;
        }
        if (auto f = ReadFeature(layer, track, filled)) {
            artwork.m_features.Add(std::move(f));
            continue;
        }
        // The loop has read one line too far, and the line belongs to whoever called. Handing it
        // back lets the caller's next ReadLine see it. At the end of the input there is nothing to
        // hand back and the loop just ends.
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadArtworkRef(CGenCADArtworkReference& ref, bool readFlip)
{
    if (GetField(0) != "ARTWORK")
        return false;
    ref = CGenCADArtworkReference();
    ref.m_name = GetField(1);
    ref.m_x = GetCoord(2);
    ref.m_y = GetCoord(3);
    ref.m_rotation = GetDouble(4);
    ref.m_mirror = GetMirror(5);
    // With readFlip false the seventh field is ignored and m_flip stays false, as it does on a
    // line too short to have one.
    ref.m_flip = readFlip && m_fieldCount > 6 && GetField(6) == "FLIP";
    while (ReadLine()) {
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            ref.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadPad(CGenCADPad& pad)
{
    if (GetField(0) != "PAD")
        return false;
    pad = CGenCADPad();
    pad.m_name = GetField(1);
    pad.m_shape = GetField(2);
    pad.m_drill = GetCoord(3);
    AddDrillSize(pad.m_drill);
    while (ReadLine()) {
        // Only this line is stepped over; ending the loop here would leave the rest of the pad's
        // lines to the caller.
        if (GetField(0) == "CUTOUT") {
            Log(Format("Unrecognized keyword '%s' on line %d ('%s') in %s section", "CUTOUT", m_lineNumber,
                       m_lineText.c_str(), m_sectionText.c_str()));
            continue;
        }
        // A pad names no layer or track, so its features get empty ones; layers are given per
        // entry in ReadPadstack.
        if (auto f = ReadFeature(std::string(), std::string(), false)) {
            pad.m_features.Add(std::move(f));
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadPadstack(CGenCADPadstack& padstack)
{
    if (GetField(0) != "PADSTACK")
        return false;
    padstack = CGenCADPadstack();
    padstack.m_name = GetField(1);
    padstack.m_drill = GetCoord(2);
    AddDrillSize(padstack.m_drill);
    while (ReadLine()) {
        std::string word = GetField(0);
        // Attributes of a pad stack are passed over, not stored, and must not end the record.
        if (word == "ATTRIBUTE")
            continue;
        if (word != "PAD") {
            ReRead();
            break;
        }
        CGenCADPadstackEntry entry;
        entry.m_pad = GetField(1);
        if (m_fieldCount >= 5) {
            entry.m_layer = GetField(2);
            entry.m_rotation = GetDouble(3);
            entry.m_mirror = GetMirror(4);
        } else {
            std::string layerField = GetField(2);
            // On a four-field line a leading digit is taken as the rotation, moved up because the
            // layer is absent. "PAD p 90 0" therefore gets the default layer, while "PAD p TOP 0"
            // keeps TOP. In both cases rotation and mirror keep their initial values. The cast is
            // needed because isdigit is undefined for negative char values.
            bool layerMissing = m_fieldCount < 3 ||
                (m_fieldCount == 4 && !layerField.empty() && std::isdigit((unsigned char)layerField[0]));
            if (layerMissing) {
                entry.m_layer = kCatchAll;
                Log(Format("Missing layer field on line %d ('%s') - Defaulting to '%s'.", m_lineNumber,
                           m_lineText.c_str(), kCatchAll));
            } else {
                entry.m_layer = layerField;
                Log(Format("Missing field(s) on line %d ('%s')", m_lineNumber, m_lineText.c_str()));
            }
        }
        // The default name is no layer of the board, so it is not recorded as a used one.
        if (entry.m_layer != kCatchAll)
            AddUsedLayer(entry.m_layer);
        padstack.m_entries.push_back(entry);
    }
    return true;
}

bool CGenCADReader::ReadLayerDefine(CGenCADLayer& layer)
{
    if (GetField(0) != "DEFINE")
        return false;
    layer = CGenCADLayer();
    layer.m_name = GetField(1);
    layer.m_type = GetField(2);
    m_layersDefined = true;
    return true;
}

bool CGenCADReader::ReadLayerSet(CGenCADLayerSet& set)
{
    if (GetField(0) != "LAYERSET")
        return false;
    set = CGenCADLayerSet();
    set.m_name = GetField(1);
    while (ReadLine()) {
        if (GetField(0) != "LAYER") {
            ReRead();
            break;
        }
        std::string name = GetLayerField(1);
        // A LAYER line without a name adds nothing, yet the set goes on with the next line.
        if (m_fieldCount > 1)
            set.m_layers.Add(name);
    }
    return true;
}

}  // namespace ambery
