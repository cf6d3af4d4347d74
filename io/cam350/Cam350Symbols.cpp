// Symbols of a panelised CAM350 database: the symbol library, its variable texts and the placed
// instances, and the symbol design files written for them at the end of the load.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "apertures/ApertureList.h"
#include "geom/Polygon.h"
#include "io/cam350/Cam350Read.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignPartialReads.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/UndoRecorder.h"
#include "panel/PanelData.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace cam350 {

namespace {

// Reads symbols, their variable texts and their instances into m_symbols, writes design files for
// the instances and places those files on the panel. Graphics are shifted to the symbol's anchor
// while they are read and keep a layer selector, which SelectLayers turns into table indexes when
// a file is written. The library has to be read first, since variable texts and instances look for
// symbols already held. Old files must be deleted before writing, because a plain file found at
// the path is kept. Deleting, writing and placing agree on the path through SymbolFileName.
std::unique_ptr<CPolygon> SymbolPolygonOf(const std::vector<TPt<int>>& points, const TPt<int>& anchor)
{
    auto poly = std::make_unique<CPolygon>();
    for (const TPt<int>& p : points)
        poly->AddCrn(TPt<int>(p.x - anchor.x, p.y - anchor.y));
    return poly;
}

TPt<int> FromAnchor(const TPt<int>& p, const TPt<int>& anchor) { return TPt<int>(p.x - anchor.x, p.y - anchor.y); }

// A regular file of that name (a link is never followed, nor removed in its target's place).
bool IsPlainFile(const std::string& path)
{
    struct stat st {};
    // A failing lstat, as for a missing file, gives false.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Returns table indexes in rising order, without repeats. Kind 2 takes the copper layers and kind
// 3 those of the selector's type. Null slots are passed over but still count in the index. An
// empty result is no error: the item then goes on no layer.
std::vector<int> SelectLayers(const CLayerTable& table, const CLayerSelector& selector)
{
    std::vector<int> chosen;
    int before = 0;  // layers of the selector's type met so far (ordinal kinds)
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer)
            continue;
        const int type = layer->Type;
        switch (selector.kind) {
        case 1:
            // These breaks leave the switch and not the loop, so the layer is passed over and the
            // next one is looked at.
            if (type == LT_NC || type == LT_EXTERNAL_NET)
                break;
            // An undefined layer takes part once it holds something, so items added to the table
            // earlier can change the answer.
            if (type == LT_UNDEFINED && layer->IsEmpty(true))
                break;
            chosen.push_back(n);
            break;
        case 2:
            if (IsCopperType(type))
                chosen.push_back(n);
            break;
        case 3:
            if (type == selector.type)
                chosen.push_back(n);
            break;
        default:
            if (type != selector.type)
                break;
            if (before >= selector.ordinal && selector.ordinal != 0)
                return chosen;
            if (before == selector.ordinal) {
                chosen.push_back(n);
                return chosen;
            }
            ++before;
            break;
        }
    }
    return chosen;
}

// Any type outside 1 to 4 is written as sym.
const char* SymbolFileExtension(int type)
{
    switch (type) {
    case 1: return "cpn";
    case 2: return "tbk";
    case 3: return "pin";
    case 4: return "fid";
    default: return "sym";
    }
}

// The characters are replaced before SafeBareName sees the name, so a slash in a symbol's name is
// not taken for a folder separator: R1/2:A goes in as R1fs2cnA. The result can be empty, and
// SymbolFileName then gives no path.
std::string EscapeSymbolName(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        switch (c) {
        case '?': out += "qm"; break;
        case '"': out += "dq"; break;
        case '/': out += "fs"; break;
        case '\\': out += "bs"; break;
        case '<': out += "lt"; break;
        case '>': out += "gt"; break;
        case '*': out += "as"; break;
        case '|': out += "br"; break;
        case ':': out += "cn"; break;
        case '$': out += "ds"; break;
        default: out += c; break;
        }
    }
    out = SafeBareName(out);
    // A leading dot would hide the file; ".." cannot survive the escaping of slashes but is refused too.
    while (!out.empty() && out[0] == '.')
        out.erase(0, 1);
    return out;
}

// Leading dots are stripped from the bare name, after the folders are gone, and the title may come
// back empty.
std::string SafeInputTitle(const std::string& path)
{
    std::string title = SafeBareName(path);
    while (!title.empty() && title[0] == '.')
        title.erase(0, 1);
    return title;
}

// The path is also the key by which instances share a file. Its layer part comes from the first
// drill path alone and is the CAM350 layer number, not a table index. With folder "out", a symbol
// "FID1" of type 4 and a first drill path on layer 3, the result is "out/FID1_L3.fid"; without
// drills it is "out/FID1.fid". An empty path means the name cannot be used, and callers must test
// for it.
std::string SymbolFileName(const std::string& folder, const CSymbol& symbol, const C350Instance& instance)
{
    const std::string name = EscapeSymbolName(symbol.name);
    if (name.empty())
        return {};
    std::string file = folder.empty() ? std::string() : folder + "/";
    file += name;
    if (!instance.drillPaths.empty())
        file += "_L" + std::to_string(instance.drillPaths.front()->head.layer);
    file += '.';
    file += SymbolFileExtension(symbol.type);
    return file;
}

// Exact match, first one found, or null. The pointer stays good when more symbols are read,
// because the vector holds owning pointers and moves only those.
CSymbol* CCam350Reader::FindSymbol(const std::string& name)
{
    for (const auto& s : m_symbols)
        if (s->name == name)
            return s.get();
    return nullptr;
}

int CCam350Reader::ReadSymbolLibrary()
{
    int r = SkipLine();
    if (r != kDone)
        return r;
    return ReadBlockRecords(36, [&](Kw id, const std::string& word) -> RecordStep {
        switch (id) {
        case Kw::ks_SYMBOL: {
            auto symbol = std::make_unique<CSymbol>();
            if (const int res = ReadQuotedText(symbol->name, 256); res != kDone)
                return res;
            // Stored before its records are read, so ReadSymbol fills the symbol in place. If that
            // fails, the partly read symbol stays in m_symbols.
            m_symbols.push_back(std::move(symbol));
            return ReadSymbol(*m_symbols.back());
        }
        case Kw::ks_SYM_LYRS:
            return SeekEndKeyword("*END_LAYERS");
        case Kw::ks_END_SYMBOL_LIBRARY:
            return EndBlockLine();
        default: {
            // a known block skips whole, any other known record its line
            const KeywordEntry* e = FindKeyword(word);
            if (e && e->kind == KeywordKind::SkipBlock)
                return SeekEndKeyword(e->end);
            if (e && e->kind != KeywordKind::SkipLine)
                return SkipLine();
            return RecordStep::Other();
        }
        }
    });
}

// The records work as running state. The layer records set symbol.current and the aperture record
// sets m_dcode; graphics and variable texts copy what is in force when they are met. The anchor
// has to come before the graphics for the same reason, since it is subtracted from their points as
// they are read.
int CCam350Reader::ReadSymbol(CSymbol& symbol)
{
    return ReadBlockRecords(35, [&](Kw id, const std::string& word) -> RecordStep {
        int r = kDone;
        switch (id) {
        case Kw::kTYPE: return ReadInteger(symbol.type);
        case Kw::kANCHOR: return ReadPoint(symbol.anchor);
        case Kw::kSYMBOL_OUTLINE: {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            // The corners may come in any order; min and max put them right. The chain stops at
            // the first field that fails and leaves the outline as it was.
            if ((r = ReadSize(x1)) == kDone && (r = ReadSize(y1)) == kDone && (r = ReadSize(x2)) == kDone &&
                (r = ReadSize(y2)) == kDone)
                symbol.outline = TRct<int>(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
            return r;
        }
        case Kw::kAPERID: return ReadApertureRef(m_dcode);
        case Kw::kSYMBOL_LAYER_DES: return ReadInteger(symbol.current.kind);
        // Sets type and ordinal but leaves the kind, which has a record of its own, so the two
        // records together make up one selector.
        case Kw::kSYM_LAYER:
            if ((r = ReadInteger(symbol.current.type)) == kDone)
                r = ReadInteger(symbol.current.ordinal);
            return r;
        case Kw::ks_GRAPHIC:
            if ((r = SkipLine()) == kDone)
                r = ReadSymbolGraphics(symbol);
            return r;
        case Kw::ks_SYMBOL_PADS: return ReadSymbolPads(symbol);
        case Kw::ks_SYMBOL_DRILL_SEQS: return SeekEndKeyword("*END_SYMBOL_DRILL_SEQS");
        case Kw::ks_SYMBOL_DRILLS: return SeekEndKeyword("*END_SYMBOL_DRILLS");
        case Kw::ks_END_SYMBOL: return EndBlockLine();
        default:
            // a known word, a skip-line one too, leaves the rest of its line to be read on
            return FindKeyword(word) ? RecordStep(kDone) : RecordStep::Other();
        }
    });
}

// A case that makes an item breaks out of the switch to the push at the end, where the item is
// stored with the selector in force. Cases that return have stored their own result or only
// changed state.
int CCam350Reader::ReadSymbolGraphics(CSymbol& symbol)
{
    return ReadBlockRecords(34, [&](Kw id) -> RecordStep {
        int r = kDone;
        int modal = kDone;
        // Tried before the switch: a modal record is used up here, and its result, good or bad, is
        // the result of the step.
        if (ReadModalRecord(id, modal))
            return modal;
        // Taken anew for every record, as a modal record may have changed m_dcode in between. A
        // negative value, no aperture, becomes 0.
        const int dcode = m_dcode < 0 ? 0 : m_dcode;
        std::unique_ptr<CDbItem> item;
        switch (id) {
        case Kw::kLINE: {
            std::vector<TPt<int>> points;
            int trailing = 0;
            if ((r = ReadVertexList(points, trailing)) != kDone)
                return r;
            // Two points make a plain draw. A longer list becomes one polygon item with the
            // positive flag cleared, drawn with the current aperture.
            if (points.size() == 2) {
                item = std::make_unique<CDbDraw>(FromAnchor(points[0], symbol.anchor),
                                                 FromAnchor(points[1], symbol.anchor), dcode);
            } else {
                auto poly = std::make_unique<CDbPoly>(SymbolPolygonOf(points, symbol.anchor));
                poly->GetOutline()->SetFlagBits(POLY_POSITIVE, false);
                poly->SetDCode(dcode);
                item = std::move(poly);
            }
            break;
        }
        case Kw::kPOLYGON: {
            bool ended = false;
            if ((r = ReadSymbolPolygon(symbol, ended)) != kDone)
                return r;
            // When ended is set, ReadSymbolPolygon has already read past *END_GRAPHIC. The block
            // must end here, or the symbol's next records would be read as graphics.
            return ended ? RecordStep::End(kDone) : RecordStep(kDone);
        }
        case Kw::kARC: {
            TPt<int> centre, start, end;
            int size = 0, trailing = 0;
            if ((r = ReadArcFields(centre, start, end, size, trailing)) != kDone)
                return r;
            // The record gives centre, start, end, but the item takes start, centre, end.
            item = std::make_unique<CDbArc>(FromAnchor(start, symbol.anchor), FromAnchor(centre, symbol.anchor),
                                            FromAnchor(end, symbol.anchor), false, dcode);
            break;
        }
        case Kw::kCIRC: {
            TPt<int> centre;
            int radius = 0, trailing = 0;
            if ((r = ReadCircleFields(centre, radius, trailing)) != kDone)
                return r;
            const TPt<int> c = FromAnchor(centre, symbol.anchor);
            // A full circle is an arc that starts and ends at the point right of its centre. With
            // the centre at (500, 300), the anchor at (100, 100) and radius 50, the centre becomes
            // (400, 200) and both ends (450, 200).
            const TPt<int> right(c.x + radius, c.y);
            item = std::make_unique<CDbArc>(right, c, right, false, dcode);
            break;
        }
        case Kw::kTEXT2: {
            std::unique_ptr<CDbText> text;
            int value = 0;
            if ((r = ReadTextItem(text, value)) != kDone)
                return r;
            text->SetLocation(FromAnchor(text->GetLocation(), symbol.anchor));
            // The placed instance orients the symbol: the style's mirror and the slant do not go
            // with its texts.
            text->SetMirror(0);
            text->SetSlant(0);
            item = std::move(text);
            break;
        }
        case Kw::kSYMBOL_LAYER_DES:
            if ((r = ReadInteger(symbol.current.kind)) != kDone)
                return r;
            return kDone;
        case Kw::kSYM_LAYER:
            if ((r = ReadInteger(symbol.current.type)) != kDone || (r = ReadInteger(symbol.current.ordinal)) != kDone)
                return r;
            return kDone;
        case Kw::kVARIABLE_TEXT: {
            CSymVText t;
            // The selector and aperture are copied now because later records change them. A
            // negative aperture is kept here and turned into 0 when the file is written.
            t.selector = symbol.current;
            t.dcode = m_dcode;
            if ((r = ReadInteger(t.style)) != kDone || (r = ReadPoint(t.at)) != kDone ||
                (r = ReadPoint(t.second)) != kDone || (r = ReadQuotedText(t.text, 1024)) != kDone ||
                (r = ReadInteger(t.value)) != kDone)
                return r;
            symbol.texts.push_back(std::move(t));
            return kDone;
        }
        case Kw::ks_END_GRAPHIC: return EndBlockLine();
        default: return RecordStep::Other();
        }
        symbol.graphics.push_back(CSymGraphic{symbol.current, std::move(item)});
        return kDone;
    });
}

// Reads an outline with its optional parameter line and voids, and stores the item itself, so the
// caller must not. The item is stored once its voids are complete; a failure among them drops the
// whole polygon. On success, ended tells the caller that the graphics block has been read to its
// end.
int CCam350Reader::ReadSymbolPolygon(CSymbol& symbol, bool& ended)
{
    std::vector<TPt<int>> points;
    int trailing = 0;
    int r = ReadVertexList(points, trailing);
    // End of input is passed on as it is; any other failure in the vertex list becomes a format
    // error.
    if (r != kDone)
        return r == kEndOfInput ? r : kFormatError;
    std::string word;
    int type = 0;
    if ((r = ReadWord(word, 1024)) != kDone || (r = ReadInteger(type)) != kDone || (r = SkipLine()) != kDone)
        return r;
    // Peeking leaves the word in place, since it may already belong to the next record. A word
    // that is too long fails the load, while any other failed peek is left for the next read to
    // meet.
    if ((r = PeekWord(word)) == kTooLong)
        return r;
    if (r == kDone && (word == "POLYPARMS1" || word == "POLYPARMS2") && (r = SkipLine()) != kDone)
        return r;
    auto outline = SymbolPolygonOf(points, symbol.anchor);
    outline->Close(true);
    auto item = std::make_unique<CDbPoly>(std::move(outline));
    // The aperture comes from the design environment here, not from m_dcode as for the other
    // graphics.
    const int current = GetEnvironment().Design().CurrentDcode;
    item->SetDCode(current < 0 ? 0 : current);
    if (type != 0) {
        // The rest of the graphics cannot be read in this form: the outline is kept alone.
        ReportFailure("Non-raster polygon symbol graphics, skipping remaining graphics.");
        // Skips to the end of the graphics and still returns success, so the load goes on with the
        // rest of the symbol.
        if ((r = SeekEndKeyword("*END_GRAPHIC")) != kDone)
            return r;
        ended = true;
        symbol.graphics.push_back(CSymGraphic{symbol.current, std::move(item)});
        return kDone;
    }
    if (PeekWord(word) == kDone && word == "POLYVOIDS") {
        // Uses up the keyword that was only peeked at, so that the block reader starts on the
        // records inside.
        ReadWord(word, 1024);
        r = ReadBlockRecords(34, [&](Kw id, const std::string& read) -> RecordStep {
            if (id == Kw::kENDPOLYVOIDS)
                return RecordStep::End(kDone);
            if (id != Kw::kPOLYGON) {
                // a known word's line is skipped as well
                if (!FindKeyword(read))
                    LogUnknownRecord(34, read);
                return SkipLine();
            }
            // Inside this block a POLYGON record is a hole in the outline, not a new graphic. It
            // is shifted by the same anchor, or the holes would not line up with the outline.
            std::vector<TPt<int>> voidPoints;
            if (const int got = ReadVertexList(voidPoints, trailing); got != kDone)
                return got;
            auto poly = SymbolPolygonOf(voidPoints, symbol.anchor);
            poly->Close(true);
            poly->SetFlagBits(static_cast<uint8_t>(static_cast<unsigned>(POLY_VOID) | static_cast<unsigned>(POLY_POSITIVE)),
                              true);
            item->AddVoid(std::move(poly));
            return kDone;
        });
        if (r != kDone)
            return r;
    }
    symbol.graphics.push_back(CSymGraphic{symbol.current, std::move(item)});
    return kDone;
}

// The list is a count, that many pads and an end word. Zero pads is valid and goes straight to the
// end word. Every pad carries its own selector and aperture, so symbol.current and m_dcode play no
// part.
int CCam350Reader::ReadSymbolPads(CSymbol& symbol)
{
    int count = 0;
    int r = ReadInteger(count);
    if (r != kDone)
        return r;
    if (count < 0) {
        AddLogLine("A CAM350 symbol pad list has a negative count; unable to load file.", LOG_ERROR);
        return kFormatError;
    }
    // The list grows by pads really read: a count that is too large fails on the missing fields
    // and does not reserve memory beforehand.
    for (int i = 0; i < count; ++i) {
        CSymPad pad;
        if ((r = ReadPoint(pad.at)) != kDone || (r = ReadApertureRef(pad.dcode)) != kDone ||
            (r = ReadInteger(pad.selector.kind)) != kDone || (r = ReadInteger(pad.selector.type)) != kDone ||
            (r = ReadInteger(pad.selector.ordinal)) != kDone)
            return r;
        symbol.pads.push_back(pad);
    }
    std::string word;
    if ((r = ReadWord(word, 1024)) != kDone)
        return r;
    // Checks the count against the list: with too small a count, the next pad's first field stands
    // here and the load stops.
    if (word != "*END_SYMBOLPADS") {
        AddLogLine("A CAM350 symbol pad list does not end with \"*END_SYMBOLPADS\"; unable to load file.", LOG_ERROR);
        return kFormatError;
    }
    return SkipLine();
}

// Gives the variable texts of the symbols their values. A text holds the variable's name as its
// own string, so an entry REV with value B makes every text REV show B. Symbols read after this
// block would not be reached.
int CCam350Reader::ReadVariableTexts()
{
    int r = SkipLine();
    if (r != kDone)
        return r;
    return ReadBlockRecords(37, [&](Kw id, const std::string& word) -> RecordStep {
        if (id == Kw::ks_END_VARIABLETEXT)
            return EndBlockLine();
        if (id == Kw::kVARTEXTENTRY) {
            std::string name, value;
            int res = kDone;
            if ((res = ReadQuotedText(name, 1024)) != kDone || (res = ReadQuotedText(value, 1024)) != kDone)
                return res;
            // An empty value changes nothing, and the text goes on showing its name. For a
            // repeated name the last non-empty value stands. The comparison uses t.text, which is
            // not changed, so a value that equals another variable's name is not replaced in turn.
            if (!value.empty())
                for (const auto& s : m_symbols)
                    for (CSymVText& t : s->texts)
                        if (t.text == name)
                            t.valueText = value;
            return kDone;
        }
        // a known word skips its line as well
        if (!FindKeyword(word))
            LogUnknownRecord(37, word);
        return SkipLine();
    });
}

int CCam350Reader::ReadSymbolInstances()
{
    int r = SkipLine();
    if (r != kDone)
        return r;
    return ReadBlockRecords(42, [&](Kw id, const std::string& word) -> RecordStep {
        if (id == Kw::ks_END_SYMBOLINSTS)
            return EndBlockLine();
        if (id == Kw::ks_SYMBOLINST)
            return ReadSymbolInstance();
        // a known word skips its line as well
        if (!FindKeyword(word))
            LogUnknownRecord(42, word);
        return SkipLine();
    });
}

// Attaches one placement to the symbol it names. The symbol must be in the library by now; an
// unknown name fails the load.
int CCam350Reader::ReadSymbolInstance()
{
    std::string name;
    int r = ReadWord(name, kWordBuffer);
    if (r != kDone)
        return r;
    CSymbol* symbol = FindSymbol(name);
    if (!symbol) {
        AddLogLine("A CAM350 symbol instance names the symbol \"" + name +
                       "\", which the symbol library does not hold; unable to load file.",
                   LOG_ERROR);
        return kFormatError;
    }
    PanelTable();
    // Held by pointer, so the reference below stays good while the nested blocks are read. An
    // instance whose block fails stays in the list partly filled.
    symbol->instances.push_back(std::make_unique<C350Instance>());
    C350Instance& instance = *symbol->instances.back();
    return ReadBlockRecords(41, [&](Kw id, const std::string& word) -> RecordStep {
        switch (id) {
        case Kw::kSYMBOLINST_LOC: return ReadPoint(instance.at);
        case Kw::kSYMBOLINST_ANGLE: {
            double degrees = 0;
            const int read = ReadReal(degrees);
            // Stored in thousandths of a degree, and only after a good read, so a failed one
            // leaves the angle alone.
            if (read == kDone)
                instance.angle = ComponentAngleThousandths(degrees);
            return read;
        }
        case Kw::kSYMBOLINST_CONTEXT: return ReadInteger(instance.context);
        case Kw::ks_NC_PATHS: {
            const int read = SkipLine();
            return read == kDone ? ReadInstanceDrillPaths(instance) : read;
        }
        case Kw::ks_END_SYMBOLINST: return EndBlockLine();
        default:
            // a known word's line is skipped as well
            if (!FindKeyword(word))
                LogUnknownRecord(41, word);
            return SkipLine();
        }
    });
}

// Plated and unplated paths are read alike, and which of the two it was is not kept. A path joins
// the instance once its list of locations has been read to the end.
int CCam350Reader::ReadInstanceDrillPaths(C350Instance& instance)
{
    return ReadBlockRecords(40, [&](Kw id, const std::string& word) -> RecordStep {
        int r = kDone;
        if (id == Kw::ks_END_NC_PATHS)
            return EndBlockLine();
        if (id != Kw::kPLATED_DRILL_PATH1 && id != Kw::kUNPLATED_DRILL_PATH1) {
            // a known word's line is skipped as well
            if (!FindKeyword(word))
                LogUnknownRecord(40, word);
            return SkipLine();
        }
        auto path = std::make_unique<C350InstDrillPath>();
        if ((r = ReadNcHead(path->head, 1)) != kDone)
            return r;
        // The layer's record must have been read before the instances, or a valid path would be
        // refused here.
        if (!m_layers.count(path->head.layer)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "A CAM350 symbol drill path is on layer %d, which has no layer record; unable to load file.",
                          path->head.layer);
            AddLogLine(text, LOG_ERROR);
            return kFormatError;
        }
        path->tool = path->head.toolId;
        // The flag is needed because a break inside the switch does not leave the loop. Kind 0 is
        // a hit, kind 7 is passed over and kind 8 ends the list. A list that ends at once gives a
        // path without hits, which still adds its layer to the file name.
        for (bool more = true; more;) {
            CNcLocation loc;
            if ((r = ReadNCLocation(loc)) != kDone)
                return r;
            switch (loc.kind) {
            case 0: path->hits.push_back(loc.point); break;
            case 7: break;
            case 8: more = false; break;
            default: {
                char text[160];
                std::snprintf(text, sizeof text,
                              "A CAM350 symbol drill path at (%d, %d) holds a location that is not a hit; unable to "
                              "load file.",
                              loc.point.x, loc.point.y);
                AddLogLine(text, LOG_ERROR);
                return kFormatError;
            }
            }
        }
        instance.drillPaths.push_back(std::move(path));
        return kDone;
    });
}

// Calls visit once for each path of a symbol, with the instances that share it. If a symbol's
// instances have first drill layers 3, 5 and 3, there are two calls: the first and third instances
// together, then the second. The done marks live in the instances, so visit must not start another
// walk of this kind.
void CCam350Reader::ForEachSymbolFile(
    const std::string& folder,
    const std::function<void(const CSymbol&, const std::string&, const std::vector<const C350Instance*>&)>& visit)
{
    for (const auto& symbol : m_symbols) {
        // Cleared on every walk, since the marks of an earlier one would hide all the instances.
        for (const auto& i : symbol->instances)
            i->done = false;
        for (const auto& i : symbol->instances) {
            if (i->done)
                continue;
            const std::string path = SymbolFileName(folder, *symbol, *i);
            std::vector<const C350Instance*> sharing;
            // Starts over from the first instance, but those before i are done by now, so sharing
            // begins with i itself and keeps the file's order.
            for (const auto& other : symbol->instances)
                if (!other->done && SymbolFileName(folder, *symbol, *other) == path) {
                    sharing.push_back(other.get());
                    other->done = true;
                }
            // The path may be empty when the symbol has no usable name; visit has to check.
            visit(*symbol, path, sharing);
        }
    }
}

// Goes by the symbols and instances now held, so they must have been read first. Other files in
// the folder are left alone, and a delete that fails is not reported.
void CCam350Reader::DeleteOldSymbolFiles(const std::string& folder)
{
    ForEachSymbolFile(folder, [](const CSymbol&, const std::string& path, const std::vector<const C350Instance*>&) {
        if (!path.empty() && IsPlainFile(path))
            ::unlink(path.c_str());
    });
}

// Files are made per instance, so a symbol that is never placed gets none. The first failed write
// ends the run, and files written before it stay.
bool CCam350Reader::WriteSymbolFiles(const std::string& folder)
{
    std::set<std::string> written;
    for (const auto& symbol : m_symbols)
        for (const auto& i : symbol->instances) {
            const std::string path = SymbolFileName(folder, *symbol, *i);
            if (path.empty()) {
                AddLogLine("The CAM350 symbol \"" + symbol->name + "\" has no usable file name: its file was not written.",
                           LOG_WARNING);
                continue;
            }
            // The first instance with a given path supplies the file's content; later ones with
            // that path are passed over, as is a path where a plain file already stands.
            if (!written.insert(path).second || IsPlainFile(path))
                continue;
            if (!WriteSymbolFile(*symbol, *i, path))
                return false;
        }
    return true;
}

// Places the instances that share a file in one call. It has to follow WriteSymbolFiles, since the
// placements refer to the files by path. Without panel data or a folder it does nothing.
void CCam350Reader::PlaceSymbolInstances(CLayerTable& panel, const std::string& folder)
{
    CPanelData* record = GetPanelData(panel);
    if (!record || folder.empty())
        return;
    ForEachSymbolFile(folder, [&](const CSymbol& symbol, const std::string& path,
                                  const std::vector<const C350Instance*>& sharing) {
        // A name that makes no file was told when the files were written.
        if (path.empty())
            return;
        // Parallel lists: the angle at an index belongs to the place at the same index.
        std::vector<TPt<int>> places;
        std::vector<int32_t> angles;
        for (const C350Instance* i : sharing) {
            places.push_back(i->at);
            angles.push_back(i->angle);
        }
        // A symbol that cannot be placed is logged and the rest are still placed.
        if (!record->AddSymbolPlacements(path, panel, places, angles))
            AddLogLine("The CAM350 symbol \"" + symbol.name + "\" is not on the panel at its " +
                           std::to_string(places.size()) + " place(s): its file \"" + path + "\" does not read.",
                       LOG_ERROR);
    });
}

bool SaveCam350Design(CDesignFileContext& ctx, const std::string& path)
{
    // The text of the header marks the design saved; a side design must leave the mark alone.
    const int wasModified = GetEnvironment().Design().Modified;
    const std::string text = DesignFileText(ctx);
    GetEnvironment().Design().Modified = wasModified;
    CAtomicFile file;
    // The chain stops at the first step that fails. If the text is empty the file is never opened
    // and has no error of its own, which is why the reason below has a fallback.
    if (text.empty() || !file.Open(path) || !file.Write(text) || !file.Commit()) {
        const std::string reason = file.Error().empty() ? std::string("the design text could not be made") : file.Error();
        ReportError("Unable to write \"" + path + "\": " + reason, -3);
        AddLogLine("Unable to write \"" + path + "\": " + reason, LOG_ERROR);
        return false;
    }
    return true;
}

// Builds the symbol in a side copy of the design and saves that copy. The symbol is only read,
// because it may be written again under another path for an instance whose first drill layer
// differs.
bool CCam350Reader::WriteSymbolFile(const CSymbol& symbol, const C350Instance& instance, const std::string& path)
{
    const bool undo = UndoRecorder().SetUndoRecording(false);
    // Puts the old recording state back on every return. It is declared before ctx and so
    // destroyed after it, which keeps recording off while the copy is torn down too.
    struct tagUNDOBACK {
        bool on;
        ~tagUNDOBACK() { UndoRecorder().SetUndoRecording(on); }
    } undoBack{undo};
    std::unique_ptr<CDesignFileContext> ctx = CreateDesignCopyContext();
    if (!ctx) {
        AddLogLine("Unable to write \"" + path + "\": there is no design to copy the layers of.", LOG_ERROR);
        return false;
    }
    CLayerTable& table = ctx->Table();
    // Outline: top edge left to right, then clockwise round.
    if (!symbol.outline.IsEmpty() && table.GetApertureList())
        if (CLayer* border = GetBorderLayer(table)) {
            const int d = table.GetApertureList()->FindOrAddRound(2540, true);
            const TRct<int>& o = symbol.outline;
            // The fifth corner repeats the first to close the ring with four draws. An outline
            // from (0, 0) to (200, 100) runs (0, 100), (200, 100), (200, 0), (0, 0) and back to
            // (0, 100). A negative d, no aperture, draws nothing.
            const TPt<int> corners[5] = {{o.x1, o.y2}, {o.x2, o.y2}, {o.x2, o.y1}, {o.x1, o.y1}, {o.x1, o.y2}};
            for (int k = 0; k < 4 && d >= 0; ++k)
                border->AddDraw(corners[k], corners[k + 1], d, 0, 0, 0, false);
        }
    // Pad positions are used as they were read, without the anchor. An aperture number outside 0
    // to 29999 becomes 0.
    for (const CSymPad& pad : symbol.pads)
        for (const int n : SelectLayers(table, pad.selector))
            table.GetLayer(n)->AddFlash(pad.at, pad.dcode < 0 || pad.dcode > 29999 ? 0 : pad.dcode, 0, 0, 0, false);
    for (const CSymGraphic& g : symbol.graphics)
        for (const int n : SelectLayers(table, g.selector))
            table.GetLayer(n)->AddItem(g.item.get(), SLOT_INDEXED, false, true);
    for (const CSymVText& t : symbol.texts) {
        // Chosen before the text is made, since its length is passed to MakeStyledText.
        const std::string& shown = t.valueText.empty() ? t.text : t.valueText;
        std::unique_ptr<CDbText> text =
            MakeStyledText(t.dcode < 0 ? 0 : t.dcode, t.style, static_cast<int>(shown.size()), t.at.x, t.at.y);
        // A text that cannot be made is left out, and the file is still written.
        if (!text)
            continue;
        text->AddLine(shown);
        for (const int n : SelectLayers(table, t.selector))
            table.GetLayer(n)->AddItem(text.get(), SLOT_INDEXED, false, true);
    }
    // Drill paths go through the layer map: the file's layer number is not a table index.
    for (const auto& p : instance.drillPaths) {
        // A negative index means the map has no such layer. Only this path's drills are dropped
        // then; the other paths and the file go on.
        const int index = MapLayer(p->head.layer);
        CLayer* layer = index >= 0 ? table.GetLayer(index) : nullptr;
        if (!layer) {
            char text[160];
            std::snprintf(text, sizeof text, "CAM350 layer %d is not a layer of the symbol design: its drills are dropped.",
                          p->head.layer);
            AddLogLine(text, LOG_WARNING);
            continue;
        }
        for (const TPt<int>& hit : p->hits)
            layer->AddDrill(hit, p->tool, -1, 0, 0, 0, false);
    }
    // Has to wait until everything is added, or a layer about to be filled would lose its name,
    // and come before the save so that the file carries the new names.
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && layer->IsEmpty(true))
            layer->LyrName = "<unnamed>";
    if (!SaveCam350Design(*ctx, path))
        return false;
    // Recorded after a good save, so the list holds no file that failed to be written.
    m_createdFiles.push_back(path);
    AddLogLine("Created Symbol File: " + path + "\n", LOG_INFORMATION);
    // Runs on the copy's table after the save, so it has no effect on the file just written.
    table.InitAllLayers(false);
    return true;
}

}  // namespace cam350
