/*
 * Reads and writes DXF drawings as text or binary groups, each a code number followed by a value
 * whose type depends on the code. Entities are records of fields laid out from per-kind templates;
 * writing walks a record in template order, and reading fills its fields from the stream. When
 * writing, the file's state bits keep the sections in the order HEADER, TABLES, BLOCKS, ENTITIES
 * and let skipped ones be supplied on demand. When reading, the same open bits mark sections whose
 * position is already remembered. DxfClose adds the sections a written file still lacks and frees
 * the handle.
 */
#include "libs/dxf/DxfFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/RegularFile.h"

namespace {

constexpr char kBinarySentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                      'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0x00};
constexpr double kTiny = 1e-11;


// Shared by the entity templates and the block header. The markers are negative numbers mixed in
// with the codes, and each sets the mode of the codes after it. The closing DXF_M_ALWAYS keeps the
// omit mode from reaching the kind's own codes.
std::vector<int> CommonPart()
{
    return {DXF_M_LAYER, 8, 5, DXF_M_OMIT0, 6, 39, 62, 67, 210, 220, 230, DXF_M_ALWAYS};
}

// The head must come first: DxfInitRecord ends it at the next marker, which is the DXF_M_LAYER
// that opens the common part.
tagDXFTEMPLATE MakeTemplate(int kind, std::vector<int> rest, std::vector<int> head = {})
{
    tagDXFTEMPLATE t;
    t.kind = kind;
    t.entries = std::move(head);
    const std::vector<int> common = CommonPart();
    t.entries.insert(t.entries.end(), common.begin(), common.end());
    t.entries.insert(t.entries.end(), rest.begin(), rest.end());
    return t;
}

std::vector<tagDXFTEMPLATE> BuildTemplates()
{
    const int A = DXF_M_ALWAYS, O0 = DXF_M_OMIT0, O1 = DXF_M_OMIT1, OM = DXF_M_OMITM1, ST = DXF_M_STYLE;
    std::vector<tagDXFTEMPLATE> t;
    t.push_back(MakeTemplate(DXF_POINT, {10, 20, 30, O0, 50}));
    t.push_back(MakeTemplate(DXF_LINE, {10, 20, 30, 11, 21, 31}));
    t.push_back(MakeTemplate(DXF_3DLINE, {10, 20, 30, 11, 21, 31}));
    t.push_back(MakeTemplate(DXF_CIRCLE, {10, 20, 30, 40}));
    t.push_back(MakeTemplate(DXF_ARC, {10, 20, 30, 40, 50, 51}));
    const std::vector<int> corners = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33};
    t.push_back(MakeTemplate(DXF_TRACE, corners));
    t.push_back(MakeTemplate(DXF_SOLID, corners));
    std::vector<int> face = corners;
    face.insert(face.end(), {O0, 70});
    t.push_back(MakeTemplate(DXF_3DFACE, face));
    t.push_back(MakeTemplate(DXF_TEXT, {10, 20, 30, 40, 1, O0, 50, O1, 41, O0, 51, ST, 7, O0, 71, 72, 73, A, 11, 21, 31}));
    t.push_back(MakeTemplate(DXF_SHAPE, {10, 20, 30, 40, 2, O0, 50, O1, 41, O0, 51}));
    t.push_back(MakeTemplate(DXF_ATTDEF, {10, 20, 30, 40, 1, 3, 2, 70, O0, 73, 50, O1, 41, O0, 51, ST, 7, 71, 72, 74,
                                          11, 21, 31}));
    t.push_back(MakeTemplate(DXF_ATTRIB,
                             {10, 20, 30, 40, 1, 2, 70, O0, 73, 50, O1, 41, O0, 51, ST, 7, 71, 72, 74, 11, 21, 31}));
    t.push_back(MakeTemplate(DXF_VERTEX, {10, 20, 30, OM, 40, 41, O0, 42, 70, 71, 72, 73, 74, 50}));
    t.push_back(MakeTemplate(DXF_POLYLINE,
                             {O0, 66, A, 10, 20, 30, 70, OM, 40, 41, O0, 71, 72, 73, 74, 75, DXF_M_RESERVED}));
    t.push_back(MakeTemplate(DXF_INSERT,
                             {O0, 66, A, 2, 10, 20, 30, O1, 41, 42, 43, O0, 50, O1, 70, 71, O0, 44, 45, DXF_M_RESERVED}));
    t.push_back(MakeTemplate(DXF_DIMENSION, {2,  O0, 3,  A,  10, 20, 30, 11, 21, 31, 12, 22, 32, O0, 70, 1,  13, 23,
                                             33, 14, 24, 34, 15, 25, 35, 16, 26, 36, 40, 50, 51, 52, 53}));
    // The viewport repeats codes, so its fields are told apart by occurrence: there are fourteen
    // 1040 fields, and occurrence 7 is the first of the second run of seven. The head passed below
    // names the codes that DxfReadRecord counts while reading; a repeated code missing there would
    // keep overwriting its first field.
    std::vector<int> vp = {10, 20, 30, 40, 41, 69, 68, 1001, 1000, 1002, 1070, 1010, 1020, 1030, 1010, 1020, 1030};
    vp.insert(vp.end(), 7, 1040);
    vp.insert(vp.end(), 8, 1070);
    vp.insert(vp.end(), 7, 1040);
    vp.insert(vp.end(), {1070, 1002, DXF_M_LIST, 1003, A, 1002, 1002});
    t.push_back(MakeTemplate(DXF_VIEWPORT, vp, {DXF_M_REPEAT, 1002, 1010, 1020, 1030, 1040, 1070}));
    t.push_back(MakeTemplate(DXF_BLOCK_HEADER, {2, 70, 3, 10, 20, 30, 1}));
    return t;
}

// Built once on first use and not changed afterwards, so the pointers DxfKindTemplate hands out
// stay valid and DxfReadRecord can compare templates by address.
const std::vector<tagDXFTEMPLATE>& Templates()
{
    static const std::vector<tagDXFTEMPLATE> all = BuildTemplates();
    return all;
}

std::size_t FieldLimit(DxfType type)
{
    return type == DxfType::LongString ? 511 : 31;
}

void SetText(tagDXFFIELD& f, const char* text)
{
    f.text = text ? text : "";
    if (f.text.size() > FieldLimit(f.type))
        f.text.resize(FieldLimit(f.type));
}

bool Put(tagDXFFILE* f, const void* data, std::size_t size)
{
    return std::fwrite(data, 1, size, f->stream) == size;
}

bool PutText(tagDXFFILE* f, const std::string& s)
{
    return Put(f, s.data(), s.size());
}

bool PutLe(tagDXFFILE* f, std::uint64_t v, int bytes)
{
    unsigned char b[8];
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
    return Put(f, b, static_cast<std::size_t>(bytes));
}

// Binary codes below 255 take one byte. Larger ones are written as the byte 255 and then two
// bytes, low byte first: 1001 becomes FF E9 03. Code 255 itself needs the long form, since its
// single byte is the escape. Text codes are right-aligned to three columns.
bool WriteCode(tagDXFFILE* f, int code)
{
    if (f->mode & DXF_BINARY) {
        if (code >= 255 || code < 0)
            return PutLe(f, 255, 1) && PutLe(f, static_cast<std::uint16_t>(code), 2);
        return PutLe(f, static_cast<std::uint64_t>(code), 1);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, code < 10 ? "  %d\n" : code < 100 ? " %d\n" : "%d\n", code);
    return PutText(f, buf);
}

// A group of any value type, no hook.
bool WriteRawString(tagDXFFILE* f, int code, const std::string& text)
{
    if (!WriteCode(f, code))
        return false;
    if (f->mode & DXF_BINARY) {
        // 511 bytes and the closing zero make 512, the most ReadValue accepts for one binary
        // string.
        const std::string cut = text.size() > 511 ? text.substr(0, 511) : text;
        return Put(f, cut.c_str(), cut.size() + 1);
    }
    return PutText(f, text) && PutText(f, "\n");
}

// Ends a run of vertices or attributes, on the layer of the entity written last. The due bit is
// cleared first, so a failed write does not leave a second SEQEND pending.
bool WriteSeqend(tagDXFFILE* f)
{
    f->state &= ~DXF_SEQEND_DUE;
    return DxfWriteGroupString(f, 0, "SEQEND") && DxfWriteGroupString(f, 8, f->lastLayer[0] ? f->lastLayer : "0");
}

// A caller may write a polyline's vertices one by one instead of as children, and then nothing
// marks the last of them. The SEQEND is therefore held back until an entity other than a vertex or
// attribute follows, or the block or section ends.
bool WriteDueSeqend(tagDXFFILE* f)
{
    return !(f->state & DXF_SEQEND_DUE) || WriteSeqend(f);
}

// The bit is set before the write, so a section whose opening failed still counts as open and
// DxfClose does not try it again.
bool WriteSection(tagDXFFILE* f, const char* name, int bit)
{
    f->state |= bit;
    return DxfWriteGroupString(f, 0, "SECTION") && DxfWriteGroupString(f, 2, name);
}

bool WriteEndsec(tagDXFFILE* f, int bit)
{
    f->state |= bit;
    return DxfWriteGroupString(f, 0, "ENDSEC");
}

bool IsRealZero(double v, double ref)
{
    return std::fabs(v - ref) <= kTiny;
}

bool WriteField(tagDXFFILE* f, const tagDXFFIELD& field)
{
    switch (field.type) {
    case DxfType::Real:
        return DxfWriteGroupReal(f, field.code, field.real);
    case DxfType::Integer:
        return DxfWriteGroupInt(f, field.code, field.integer);
    default:
        return DxfWriteGroupString(f, field.code, field.text.c_str());
    }
}

// Whether the field's mode leaves it out.
bool Omitted(const tagDXFFIELD& field)
{
    double ref = 0;
    if (field.mode == DXF_M_OMIT1)
        ref = 1;
    else if (field.mode == DXF_M_OMITM1)
        ref = -1;
    else if (field.mode != DXF_M_OMIT0)
        return false;
    switch (field.type) {
    case DxfType::Real:
        return IsRealZero(field.real, ref);
    case DxfType::Integer:
        return field.integer == static_cast<std::int32_t>(ref);
    default:
        // Text has no numeric default, so only DXF_M_OMIT0 drops it, and only when it is empty.
        return field.mode == DXF_M_OMIT0 && field.text.empty();
    }
}

bool WriteRecord(tagDXFFILE* f, const tagDXFRECORD& rec, bool lineTypeByLayer, bool colourByLayer)
{
    const std::vector<tagDXFFIELD>& fields = rec.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const tagDXFFIELD& field = fields[i];
        if (field.mode == DXF_M_RESERVED || field.mode == DXF_M_REPEAT)
            continue;
        const int code = field.code;
        if ((code == 5 || code == 1005) && !(f->state & DXF_WRITE_HANDLES))
            continue;
        // 15 is what DxfInitRecord puts into an unset colour, so a field still holding 15 counts
        // as unset and is left out.
        if (code == 62 && (colourByLayer || field.integer == 15))
            continue;
        if (code == 6 && lineTypeByLayer)
            continue;
        // The three parts of the direction 210, 220, 230 are written together or not at all.
        // Testing each one alone would drop the zeros of (0, 0, 1) and leave a 230 group by
        // itself; only (0, 0, 0) is left out.
        if (code == 210 && i + 2 < fields.size() && fields[i + 1].code == 220 && fields[i + 2].code == 230) {
            const bool any = std::fabs(field.real) > kTiny || std::fabs(fields[i + 1].real) > kTiny ||
                             std::fabs(fields[i + 2].real) > kTiny;
            if (any && !(WriteField(f, field) && WriteField(f, fields[i + 1]) && WriteField(f, fields[i + 2])))
                return false;
            i += 2;
            continue;
        }
        if (field.mode == DXF_M_LIST) {
            for (const std::string& t : field.list)
                if (!DxfWriteGroupString(f, code, t.c_str()))
                    return false;
            continue;
        }
        if (Omitted(field))
            continue;
        bool ok = true;
        // The type is tested because a mode also covers numeric codes after it: in ATTDEF the
        // style marker stands before 7, 71, 72 and 74, and only the text in 7 may become STANDARD.
        if (field.mode == DXF_M_LAYER && field.type != DxfType::Real && field.type != DxfType::Integer &&
            field.text.empty())
            ok = DxfWriteGroupString(f, code, "0");
        else if (field.mode == DXF_M_STYLE && field.type != DxfType::Real && field.type != DxfType::Integer &&
                 field.text.empty())
            ok = DxfWriteGroupString(f, code, "STANDARD");
        else
            ok = WriteField(f, field);
        if (!ok)
            return false;
    }
    return true;
}

bool BlockKnown(const tagDXFFILE* f, const std::string& name)
{
    for (tagDXFLISTNODE* n = DxfListFirst(f->blocks); n; n = n->next)
        if (name == static_cast<tagDXFBLOCKENTRY*>(n->value)->name)
            return true;
    return false;
}

void AddBlockEntry(tagDXFFILE* f, const char* name, long position)
{
    auto* e = new (std::nothrow) tagDXFBLOCKENTRY;
    if (!e) {
        f->errors |= DXF_ERR_MEMORY;
        return;
    }
    std::strncpy(e->name, name ? name : "", sizeof e->name - 1);
    e->position = position;
    if (!DxfListAppend(f->blocks, e))
        delete e;
}

void FreeBlockEntry(void* v)
{
    delete static_cast<tagDXFBLOCKENTRY*>(v);
}

const double kOrigin[3] = {0, 0, 0};
const double* PointOr0(const double* p)
{
    return p ? p : kOrigin;
}

// The codes of one point are ten apart: code 11 sets 11, 21 and 31. A null point means the origin.
void SetPoint(tagDXFRECORD& r, int code, const double* p)
{
    p = PointOr0(p);
    DxfSetReal(r, code, p[0]);
    DxfSetReal(r, code + 10, p[1]);
    DxfSetReal(r, code + 20, p[2]);
}

// ---- read side

long Tell(tagDXFFILE* f)
{
    return std::ftell(f->stream);
}

void SeekTo(tagDXFFILE* f, long pos)
{
    std::fseek(f->stream, pos, SEEK_SET);
}

long StartOfData(const tagDXFFILE* f)
{
    return (f->mode & DXF_BINARY) ? 22 : 0;
}

// One text line without its CR LF; false at the end of the stream.
bool ReadLine(tagDXFFILE* f, std::string& out, std::size_t limit)
{
    out.clear();
    int c = std::fgetc(f->stream);
    if (c == EOF)
        return false;
    bool cut = false;
    // The line is consumed to its end even past the limit or after a CR; stopping early would make
    // the next read take the remainder for a line of its own. A last line without a newline still
    // counts.
    while (c != EOF && c != '\n') {
        if (c == '\r')
            cut = true;
        if (!cut && out.size() < limit)
            out.push_back(static_cast<char>(c));
        c = std::fgetc(f->stream);
    }
    return true;
}

bool GetLe(tagDXFFILE* f, std::uint64_t& v, int bytes)
{
    unsigned char b[8];
    if (std::fread(b, 1, static_cast<std::size_t>(bytes), f->stream) != static_cast<std::size_t>(bytes))
        return false;
    v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return true;
}

// Reads a code in the form WriteCode gives it. A text line without a leading number, or with one
// beyond 100000 either way, becomes code 0, which ends a record in DxfReadRecord. The end of the
// stream gives DXF_END.
int ReadCode(tagDXFFILE* f)
{
    if (f->mode & DXF_BINARY) {
        std::uint64_t v = 0;
        if (!GetLe(f, v, 1))
            return DXF_END;
        if (v == 255 && !GetLe(f, v, 2))
            return DXF_END;
        return static_cast<int>(v);
    }
    std::string line;
    if (!ReadLine(f, line, 511))
        return DXF_END;
    char* end = nullptr;
    const long v = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str())
        return 0;
    return v < -100000 || v > 100000 ? 0 : static_cast<int>(v);
}

// Reads the value belonging to a code that was just read. A binary value does not tell its own
// type or length, so a code of unknown type fails there; in text its line is still read and kept,
// and reading can go on.
bool ReadValue(tagDXFFILE* f, int code, tagDXFGROUP& g)
{
    g.code = code;
    g.text.clear();
    g.real = 0;
    g.integer = 0;
    const DxfType type = DxfCodeType(code);
    if (f->mode & DXF_BINARY) {
        std::uint64_t v = 0;
        switch (type) {
        case DxfType::Real: {
            if (!GetLe(f, v, 8))
                return false;
            std::memcpy(&g.real, &v, sizeof g.real);
            return true;
        }
        case DxfType::Integer:
            if (code == 1071) {
                if (!GetLe(f, v, 4))
                    return false;
                g.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            } else {
                if (!GetLe(f, v, 2))
                    return false;
                // Two bytes with their sign: FF FF gives -1, not 65535.
                g.integer = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
            }
            return true;
        case DxfType::Unknown:
            return false;
        default: {
            for (int n = 0; n < 512; ++n) {
                const int c = std::fgetc(f->stream);
                if (c == EOF)
                    return false;
                if (c == 0)
                    return true;
                g.text.push_back(static_cast<char>(c));
            }
            return false;
        }
        }
    }
    if (!ReadLine(f, g.text, 4096))
        return false;
    if (type == DxfType::Real)
        g.real = std::strtod(g.text.c_str(), nullptr);
    else if (type == DxfType::Integer)
        g.integer = std::strtol(g.text.c_str(), nullptr, 10);
    return true;
}

// Compares in the type of the code, so a real 10 matches the text 10.0, and the padding of an
// integer line does not matter. Strings must be equal, case included.
bool ValueEquals(const tagDXFGROUP& g, const char* text)
{
    switch (DxfCodeType(g.code)) {
    case DxfType::Real:
        return g.real == std::strtod(text, nullptr);
    case DxfType::Integer:
        return g.integer == std::strtol(text, nullptr, 10);
    default:
        return g.text == text;
    }
}

bool IsEofGroup(const tagDXFGROUP& g)
{
    return (g.code == 0 || g.code == 9) && g.text == "EOF";
}

// Leaves the stream just after the section's name. A section found before is reached by its
// remembered position; otherwise the search runs from the current place and then once more from
// the start of the data, because the section may lie behind. If both passes fail, the stream
// returns to where it was.
bool FindSection(tagDXFFILE* f, const char* name, int bit, long& remembered)
{
    if (f->state & bit) {
        SeekTo(f, remembered);
        return true;
    }
    const long start = Tell(f);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            SeekTo(f, StartOfData(f));
        const bool found = std::strcmp(name, "HEADER") == 0 ? DxfFindGroup(f, 2, "HEADER", nullptr)
                                                             : DxfFindGroupPair(f, 0, "SECTION", 2, name, nullptr);
        if (found) {
            remembered = Tell(f);
            f->state |= bit;
            return true;
        }
    }
    SeekTo(f, start);
    return false;
}

// Lists the file's blocks for DxfSeek. Each position lies just after the BLOCK group, so
// DxfReadRecord can start there on the block's own fields. The built mark is set first: even a
// failed scan is not repeated, and the entries found up to then stay in use. The stream ends where
// it started.
bool BuildBlockIndex(tagDXFFILE* f)
{
    const long start = Tell(f);
    f->blockIndexBuilt = true;
    bool ok = false;
    if (FindSection(f, "BLOCKS", DXF_BLOCKS_OPEN, f->blocksPos)) {
        tagDXFGROUP g;
        // Without a text to match, the search stops in front of a string code's value, so the
        // value has to be read here before the next group.
        while (DxfFindGroup(f, 0, nullptr, nullptr)) {
            if (!ReadValue(f, 0, g))
                break;
            if (g.text == "ENDSEC" || g.text == "SECTION") {
                ok = true;
                break;
            }
            if (g.text != "BLOCK")
                continue;
            const long pos = Tell(f);
            if (!DxfFindGroup(f, 2, nullptr, nullptr) || !ReadValue(f, 2, g))
                break;
            AddBlockEntry(f, g.text.c_str(), pos);
        }
    }
    SeekTo(f, start);
    return ok;
}

}  // namespace

// The type fixes how many bytes ReadValue takes from a binary stream and how DxfInitRecord lays
// out a field; a wrong range here would put the binary groups that follow out of step. Codes in no
// range, such as 100, are Unknown.
DxfType DxfCodeType(int code)
{
    if (code == 0 || (code >= 2 && code <= 9) || (code >= 999 && code <= 1003) || (code >= 1005 && code <= 1009))
        return DxfType::String;
    if (code == 1 || code == 1004)
        return DxfType::LongString;
    if ((code >= 10 && code <= 59) || (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059))
        return DxfType::Real;
    if ((code >= 60 && code <= 79) || (code >= 1060 && code <= 1079))
        return DxfType::Integer;
    return DxfType::Unknown;
}

// ---- lists and memory

tagDXFLIST* DxfListNew()
{
    return new (std::nothrow) tagDXFLIST;
}

// The list takes the value only when this returns true; on false it is still the caller's to free.
bool DxfListAppend(tagDXFLIST* list, void* value)
{
    if (!list)
        return false;
    auto* n = new (std::nothrow) tagDXFLISTNODE;
    if (!n)
        return false;
    n->value = value;
    n->previous = list->tail;
    if (list->tail)
        list->tail->next = n;
    else
        list->head = n;
    list->tail = n;
    ++list->count;
    return true;
}

tagDXFLISTNODE* DxfListFirst(const tagDXFLIST* list)
{
    return list ? list->head : nullptr;
}

void* DxfListFirstValue(const tagDXFLIST* list)
{
    return list && list->head ? list->head->value : nullptr;
}

tagDXFLISTNODE* DxfListNext(const tagDXFLISTNODE* node)
{
    return node ? node->next : nullptr;
}

int DxfListCount(const tagDXFLIST* list)
{
    return list ? list->count : 0;
}

// Frees the list and its nodes but not the values; DxfListFreeAll frees those first.
void DxfListFree(tagDXFLIST* list)
{
    if (!list)
        return;
    for (tagDXFLISTNODE* n = list->head; n;) {
        tagDXFLISTNODE* next = n->next;
        delete n;
        n = next;
    }
    delete list;
}

void DxfListFreeAll(tagDXFLIST* list, void (*freeValue)(void*))
{
    if (list && freeValue)
        for (tagDXFLISTNODE* n = list->head; n; n = n->next)
            freeValue(n->value);
    DxfListFree(list);
}

void* DxfAlloc(std::size_t size)
{
    return std::calloc(1, size ? size : 32);
}

void DxfFree(void* block)
{
    std::free(block);
}

const char* DxfKindName(int kind)
{
    switch (kind) {
    case DXF_POINT: return "POINT";
    case DXF_VERTEX: return "VERTEX";
    case DXF_LINE: return "LINE";
    case DXF_CIRCLE: return "CIRCLE";
    case DXF_ARC: return "ARC";
    case DXF_TRACE: return "TRACE";
    case DXF_SOLID: return "SOLID";
    case DXF_POLYLINE: return "POLYLINE";
    case DXF_3DLINE: return "3DLINE";
    case DXF_3DFACE: return "3DFACE";
    case DXF_TEXT: return "TEXT";
    case DXF_SHAPE: return "SHAPE";
    case DXF_INSERT: return "INSERT";
    case DXF_ATTDEF: return "ATTDEF";
    case DXF_ATTRIB: return "ATTRIB";
    case DXF_DIMENSION: return "DIMENSION";
    case DXF_VIEWPORT: return "VIEWPORT";
    default: return nullptr;
    }
}

const tagDXFTEMPLATE* DxfKindTemplate(int kind, int version)
{
    (void)version;  // version 11's templates serve every file
    for (const tagDXFTEMPLATE& t : Templates())
        if (t.kind == kind)
            return &t;
    return nullptr;
}

int DxfGetVersion(const tagDXFFILE* file)
{
    return file ? file->version : 11;
}

void DxfSetError(tagDXFFILE* file, int bits)
{
    if (file)
        file->errors |= bits;
}

// Lays out one field per code of the template. A marker holds until the next one, and the omit
// modes also set the starting value, so that an untouched field is left out when written: in
// POLYLINE, DXF_M_OMITM1 starts 40 and 41 at -1 and DXF_M_OMIT0 starts 71 at 0. Earlier fields are
// dropped, so pointers got from DxfField no longer hold.
void DxfInitRecord(tagDXFRECORD& record, const tagDXFTEMPLATE* tmpl)
{
    record.tmpl = tmpl;
    record.fields.clear();
    if (!tmpl)
        return;
    int mode = DXF_M_ALWAYS;
    bool head = false;
    for (const int e : tmpl->entries) {
        if (e < 0) {
            if (e == DXF_M_REPEAT) {
                head = true;
                continue;
            }
            if (head) {
                head = false;
                mode = DXF_M_ALWAYS;
            }
            // A reserved place cannot be found through DxfField and is not written; it does not
            // end the current mode.
            if (e == DXF_M_RESERVED) {
                tagDXFFIELD r;
                r.code = -1;
                r.mode = DXF_M_RESERVED;
                r.type = DxfType::Integer;
                r.integer = -1;
                record.fields.push_back(r);
                continue;
            }
            mode = e;
            continue;
        }
        if (head)
            continue;  // the repeatable codes are named again in the body
        tagDXFFIELD f;
        f.code = e;
        f.mode = mode;
        f.type = DxfCodeType(e);
        if (f.type == DxfType::Unknown)
            f.type = DxfType::String;
        const double init = mode == DXF_M_OMIT1 ? 1 : mode == DXF_M_OMITM1 ? -1 : 0;
        if (f.type == DxfType::Real)
            f.real = init;
        else if (f.type == DxfType::Integer)
            f.integer = e == 62 ? 15 : static_cast<std::int32_t>(init);
        record.fields.push_back(f);
    }
}

// Counts only the fields of this code, from 0, so occurrence 2 is the third one. The pointer goes
// into the record's vector and lasts until the record is laid out again.
tagDXFFIELD* DxfField(tagDXFRECORD& record, int code, int occurrence)
{
    for (tagDXFFIELD& f : record.fields)
        if (f.code == code && f.mode != DXF_M_RESERVED && occurrence-- == 0)
            return &f;
    return nullptr;
}

const tagDXFFIELD* DxfField(const tagDXFRECORD& record, int code, int occurrence)
{
    return DxfField(const_cast<tagDXFRECORD&>(record), code, occurrence);
}

// Refuses numeric fields and codes the record lacks. A list field gains one entry with each call,
// while other fields are overwritten.
bool DxfSetString(tagDXFRECORD& record, int code, const char* text, int occurrence)
{
    tagDXFFIELD* f = DxfField(record, code, occurrence);
    if (!f || f->type == DxfType::Real || f->type == DxfType::Integer)
        return false;
    if (f->mode == DXF_M_LIST) {
        f->list.emplace_back(text ? text : "");
        if (f->list.back().size() > 31)
            f->list.back().resize(31);
    } else {
        SetText(*f, text);
    }
    return true;
}

bool DxfSetReal(tagDXFRECORD& record, int code, double value, int occurrence)
{
    tagDXFFIELD* f = DxfField(record, code, occurrence);
    if (!f || f->type != DxfType::Real)
        return false;
    f->real = value;
    return true;
}

bool DxfSetInt(tagDXFRECORD& record, int code, long value, int occurrence)
{
    tagDXFFIELD* f = DxfField(record, code, occurrence);
    if (!f || f->type != DxfType::Integer)
        return false;
    f->integer = static_cast<std::int32_t>(value);
    return true;
}

// ---- files

tagDXFFILE* DxfOpen(const char* path, int mode)
{
    if (!path)
        return nullptr;
    const bool read = (mode & DXF_READ) != 0;
    const bool write = (mode & DXF_WRITE) != 0;
    // Exactly one direction must be asked for. Writing also needs an encoding, and binary wins
    // when both are given; reading ignores the encoding asked for and finds it from the file's
    // first bytes.
    if (read == write || (write && !(mode & (DXF_ASCII | DXF_BINARY))))
        return nullptr;
    auto* f = new (std::nothrow) tagDXFFILE;
    if (!f)
        return nullptr;
    f->blocks = DxfListNew();
    if (read) {
        // A FIFO or a device would block or never end.
        f->stream = OpenRegularFileAtMost(path, kMaxImportFileBytes);
        if (f->stream) {
            char head[22];
            const std::size_t got = std::fread(head, 1, sizeof head, f->stream);
            // A binary stream stays behind the 22 sentinel bytes, where the first group begins. A
            // text file has no such head, so the bytes used for the test are given back.
            if (got == sizeof head && std::memcmp(head, kBinarySentinel, sizeof head) == 0) {
                f->mode = DXF_READ | DXF_BINARY;
            } else {
                f->mode = DXF_READ | DXF_ASCII;
                std::rewind(f->stream);
            }
        }
    } else {
        const bool binary = (mode & DXF_BINARY) != 0;
        f->stream = std::fopen(path, binary ? "wb" : "w");
        f->mode = DXF_WRITE | (binary ? DXF_BINARY : DXF_ASCII);
        if (f->stream && binary && !Put(f, kBinarySentinel, sizeof kBinarySentinel)) {
            std::fclose(f->stream);
            f->stream = nullptr;
        }
    }
    if (!f->stream) {
        DxfListFree(f->blocks);
        delete f;
        return nullptr;
    }
    return f;
}

// Writes to a stream the caller has opened; reading is refused, and exactly one encoding must be
// given. Once this succeeds the stream belongs to the file and DxfClose closes it. When it returns
// null the stream is still open and remains the caller's.
tagDXFFILE* DxfOpenStream(std::FILE* stream, int mode)
{
    const int encoding = mode & (DXF_ASCII | DXF_BINARY);
    if (!stream || (mode & DXF_READ) || (encoding != DXF_ASCII && encoding != DXF_BINARY))
        return nullptr;
    auto* f = new (std::nothrow) tagDXFFILE;
    if (!f)
        return nullptr;
    f->blocks = DxfListNew();
    f->stream = stream;
    f->mode = DXF_WRITE | encoding;
    if (encoding == DXF_BINARY && !Put(f, kBinarySentinel, sizeof kBinarySentinel)) {
        DxfListFree(f->blocks);
        delete f;
        return nullptr;
    }
    return f;
}

// Without any other call, a written file ends up with four empty sections and EOF. Each step
// stands before the "&& ok" so that it runs even after an earlier failure. The flush and the error
// check catch writes that failed late. The stream is closed and the file freed whatever the
// result, so the pointer must not be used again after false either.
bool DxfClose(tagDXFFILE* file)
{
    if (!file)
        return true;
    bool ok = true;
    if (file->mode & DXF_WRITE) {
        if (!(file->state & DXF_HEADER_OPEN))
            ok = DxfOpenHeader(file) && ok;
        if (!(file->state & DXF_HEADER_CLOSED))
            ok = DxfCloseHeader(file) && ok;
        if (!(file->state & DXF_TABLES_OPEN))
            ok = DxfOpenTables(file) && ok;
        if (!(file->state & DXF_TABLES_CLOSED))
            ok = DxfCloseTables(file) && ok;
        if (!(file->state & DXF_BLOCKS_OPEN))
            ok = DxfOpenBlocks(file) && ok;
        if (!(file->state & DXF_BLOCKS_CLOSED))
            ok = DxfCloseBlocks(file) && ok;
        if (!(file->state & DXF_ENTITIES_OPEN))
            ok = DxfOpenEntities(file) && ok;
        if (!(file->state & DXF_ENTITIES_CLOSED))
            ok = DxfCloseEntities(file) && ok;
        ok = DxfWriteGroupString(file, 0, "EOF") && ok;
        ok = std::fflush(file->stream) == 0 && !std::ferror(file->stream) && ok;
    }
    if (std::fclose(file->stream) != 0)
        ok = false;
    DxfListFreeAll(file->blocks, FreeBlockEntry);
    delete file;
    return ok;
}

// ---- sections

bool DxfOpenHeader(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || (f->state & 0xFF))
        return false;
    return WriteSection(f, "HEADER", DXF_HEADER_OPEN);
}

bool DxfCloseHeader(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || (f->state & 0xFF) != DXF_HEADER_OPEN)
        return false;
    return WriteEndsec(f, DXF_HEADER_CLOSED);
}

bool DxfOpenTables(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || (f->state & 0xEE))
        return false;
    if (!(f->state & DXF_HEADER_OPEN) && !DxfOpenHeader(f))
        return false;
    if (!(f->state & DXF_HEADER_CLOSED) && !DxfCloseHeader(f))
        return false;
    return WriteSection(f, "TABLES", DXF_TABLES_OPEN);
}

bool DxfCloseTables(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || !(f->state & DXF_TABLES_OPEN) || (f->state & 0xEC))
        return false;
    return WriteEndsec(f, DXF_TABLES_CLOSED);
}

// Opens and closes the earlier sections if that has not happened yet, so the chain through
// DxfOpenTables and DxfOpenHeader keeps the file's order even when a caller starts here.
bool DxfOpenBlocks(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || (f->state & 0xCC))
        return false;
    if (!(f->state & DXF_TABLES_OPEN) && !DxfOpenTables(f))
        return false;
    if (!(f->state & DXF_TABLES_CLOSED) && !DxfCloseTables(f))
        return false;
    return WriteSection(f, "BLOCKS", DXF_BLOCKS_OPEN);
}

// Starts a block, opening BLOCKS if needed; once that section is closed the call fails. The name
// is recorded only after the header is written, and DxfWriteEntity accepts an insert in ENTITIES
// only for a recorded name. A null base means the origin, and an empty layer becomes "0".
bool DxfBeginBlock(tagDXFFILE* f, const char* name, const char* layer, int flags, const double* base)
{
    if (!f || !(f->mode & DXF_WRITE) || (f->state & (DXF_BLOCKS_CLOSED | DXF_ENTITIES_OPEN)))
        return false;
    if (!(f->state & DXF_BLOCKS_OPEN) && !DxfOpenBlocks(f))
        return false;
    const long pos = Tell(f);
    base = PointOr0(base);
    if (!(WriteDueSeqend(f) && DxfWriteGroupString(f, 0, "BLOCK") &&
          DxfWriteGroupString(f, 8, layer && *layer ? layer : "0") && DxfWriteGroupString(f, 2, name ? name : "") &&
          DxfWriteGroupInt(f, 70, flags) && DxfWriteGroupReal(f, 10, base[0]) && DxfWriteGroupReal(f, 20, base[1]) &&
          DxfWriteGroupReal(f, 30, base[2])))
        return false;
    AddBlockEntry(f, name, pos);
    return true;
}

// Pairing with DxfBeginBlock is up to the caller; only the section's state is checked here.
bool DxfEndBlock(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || !(f->state & DXF_BLOCKS_OPEN) ||
        (f->state & (DXF_BLOCKS_CLOSED | DXF_ENTITIES_OPEN)))
        return false;
    return WriteDueSeqend(f) && DxfWriteGroupString(f, 0, "ENDBLK");
}

bool DxfCloseBlocks(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || !(f->state & DXF_BLOCKS_OPEN) ||
        (f->state & (DXF_BLOCKS_CLOSED | DXF_ENTITIES_OPEN)))
        return false;
    return WriteDueSeqend(f) && WriteEndsec(f, DXF_BLOCKS_CLOSED);
}

bool DxfOpenEntities(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || (f->state & (DXF_ENTITIES_OPEN | DXF_ENTITIES_CLOSED)))
        return false;
    if (!(f->state & DXF_BLOCKS_OPEN) && !DxfOpenBlocks(f))
        return false;
    if (!(f->state & DXF_BLOCKS_CLOSED) && !DxfCloseBlocks(f))
        return false;
    return WriteSection(f, "ENTITIES", DXF_ENTITIES_OPEN);
}

bool DxfCloseEntities(tagDXFFILE* f)
{
    if (!f || !(f->mode & DXF_WRITE) || !(f->state & DXF_ENTITIES_OPEN) || (f->state & DXF_ENTITIES_CLOSED))
        return false;
    return WriteDueSeqend(f) && WriteEndsec(f, DXF_ENTITIES_CLOSED);
}

// ---- groups

void DxfSetGroupHook(tagDXFFILE* file, DxfGroupHookFn hook, void* context)
{
    if (!file)
        return;
    file->hook = hook;
    file->hookContext = context;
}

// The one place where the hook runs: with 1 before the group and with 0 after it. Integers and
// reals go out without it. A null text writes nothing and counts as success, unlike an empty text,
// which writes a group with an empty value.
bool DxfWriteGroupString(tagDXFFILE* file, int code, const char* text)
{
    if (!text)
        return true;
    if (!file || !file->stream)
        return false;
    if (file->hook)
        file->hook(file, 1, code, text, file->hookContext);
    const bool ok = WriteRawString(file, code, text);
    if (file->hook)
        file->hook(file, 0, code, text, file->hookContext);
    return ok;
}

bool DxfWriteGroupInt(tagDXFFILE* file, int code, long value)
{
    if (!file || !file->stream || !WriteCode(file, code))
        return false;
    if (file->mode & DXF_BINARY)
        return code == 1071 ? PutLe(file, static_cast<std::uint32_t>(value), 4)
                            : PutLe(file, static_cast<std::uint16_t>(value), 2);
    char buf[40];
    std::snprintf(buf, sizeof buf, code == 1071 ? "%6.ld\n" : "%6ld\n", value);
    return PutText(file, buf);
}

// Uses the fewest decimals, at least one, at which the scaled value is whole: with precision 6, 3
// gives 3.0, 0.125 stays 0.125 and a third gives the full 0.333333. Scaled values of 2147483647 or
// more are not tested, so 3000000000 keeps the full precision. From 1e18 either way a fixed 1E+20
// of the same sign is written, and a NaN becomes 0.0.
std::string DxfRealText(double value, int precision)
{
    if (value >= 1e18)
        return "1.000000E+20";
    if (value <= -1e18)
        return "-1.000000E+20";
    if (!std::isfinite(value))
        return "0.0";
    int decimals = precision;
    if (precision >= 2) {
        for (int n = 1; n < precision; ++n) {
            const double scaled = value * std::pow(10.0, n);
            if (std::fabs(scaled) < 2147483647.0 && std::fabs(scaled - std::trunc(scaled)) <= 1e-12) {
                decimals = n;
                break;
            }
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

bool DxfWriteGroupReal(tagDXFFILE* file, int code, double value)
{
    if (!file || !file->stream || !WriteCode(file, code))
        return false;
    // Codes 201 to 999, among them the direction in 210 to 230, get up to 16 decimals whatever the
    // file's precision.
    const int precision = code >= 201 && code <= 999 ? 16 : file->precision;
    if (file->mode & DXF_BINARY) {
        // The same limits as in DxfRealText, so both encodings carry the same value for oversized
        // numbers.
        double v = value >= 1e18 ? 1e20 : value <= -1e18 ? -1e20 : value;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return PutLe(file, bits, 8);
    }
    return PutText(file, DxfRealText(value, precision) + "\n");
}

// ---- entities

tagDXFENTITY* DxfNewEntity(int kind, tagDXFFILE* file)
{
    const tagDXFTEMPLATE* t = DxfKindTemplate(kind, DxfGetVersion(file));
    // A block header has a template but no entity name in DxfKindName, so it is refused like an
    // unknown kind.
    if (!t || kind == DXF_BLOCK_HEADER) {
        DxfSetError(file, DXF_ERR_KIND);
        return nullptr;
    }
    auto* e = new (std::nothrow) tagDXFENTITY;
    if (!e) {
        DxfSetError(file, DXF_ERR_MEMORY);
        return nullptr;
    }
    e->kind = kind;
    DxfInitRecord(e->fields, t);
    // 66 stands under DXF_M_OMIT0 in the template and would be left out at its starting 0; a
    // polyline has to announce that vertices follow.
    if (kind == DXF_POLYLINE)
        DxfSetInt(e->fields, 66, 1);
    return e;
}

tagDXFENTITY* DxfNewCircle(tagDXFFILE* file, const double* centre, double radius)
{
    tagDXFENTITY* e = DxfNewEntity(DXF_CIRCLE, file);
    if (e) {
        SetPoint(e->fields, 10, centre);
        DxfSetReal(e->fields, 40, radius);
    }
    return e;
}

tagDXFENTITY* DxfNewLine(tagDXFFILE* file, const double* start, const double* end)
{
    tagDXFENTITY* e = DxfNewEntity(DXF_LINE, file);
    if (e) {
        SetPoint(e->fields, 10, start);
        SetPoint(e->fields, 11, end);
    }
    return e;
}

tagDXFENTITY* DxfNewPolyline(tagDXFFILE* file, int flags70, int type75)
{
    tagDXFENTITY* e = DxfNewEntity(DXF_POLYLINE, file);
    if (e) {
        DxfSetInt(e->fields, 70, flags70);
        DxfSetInt(e->fields, 75, type75);
    }
    return e;
}

tagDXFENTITY* DxfNewSolid(tagDXFFILE* file, const double* p1, const double* p2, const double* p3, const double* p4)
{
    tagDXFENTITY* e = DxfNewEntity(DXF_SOLID, file);
    if (e) {
        SetPoint(e->fields, 10, p1);
        SetPoint(e->fields, 11, p2);
        SetPoint(e->fields, 12, p3);
        // Three corners make a triangle by repeating the third point.
        SetPoint(e->fields, 13, p4 ? p4 : p3);
    }
    return e;
}

// One scale serves all three axes. A plain insert stays short: scale 1, one column and one row
// equal the defaults of their DXF_M_OMIT1 fields, so 41 to 43, 70 and 71 are not written.
tagDXFENTITY* DxfNewInsert(tagDXFFILE* file, const char* block, const double* point, double scale, double rotation,
                           int columns, int rows, double columnSpacing, double rowSpacing)
{
    tagDXFENTITY* e = DxfNewEntity(DXF_INSERT, file);
    if (e) {
        DxfSetString(e->fields, 2, block);
        SetPoint(e->fields, 10, point);
        DxfSetReal(e->fields, 41, scale);
        DxfSetReal(e->fields, 42, scale);
        DxfSetReal(e->fields, 43, scale);
        DxfSetReal(e->fields, 50, rotation);
        DxfSetInt(e->fields, 70, columns);
        DxfSetInt(e->fields, 71, rows);
        DxfSetReal(e->fields, 44, columnSpacing);
        DxfSetReal(e->fields, 45, rowSpacing);
        DxfSetInt(e->fields, 66, 0);
    }
    return e;
}

// The new vertex joins the polyline's children and is freed with it by DxfFreeEntity, so the
// caller must not free the returned pointer separately.
tagDXFENTITY* DxfAddVertex(tagDXFFILE* file, tagDXFENTITY* polyline, const double* point, double bulge, int flags)
{
    if (!polyline || polyline->kind != DXF_POLYLINE)
        return nullptr;
    tagDXFENTITY* v = DxfNewEntity(DXF_VERTEX, file);
    if (!v)
        return nullptr;
    SetPoint(v->fields, 10, point);
    DxfSetReal(v->fields, 42, bulge);
    DxfSetInt(v->fields, 70, flags);
    polyline->children.push_back(v);
    DxfSetInt(polyline->fields, 66, 1);
    tagDXFFIELD* f70 = DxfField(polyline->fields, 70);
    // The polyline must tell that it holds curve-fit or spline-fit vertices: vertex bit 1 raises
    // polyline bit 2, and vertex bit 8 raises polyline bit 4. A vertex with flags 9 thus adds 6.
    if (f70 && (flags & 1))
        f70->integer |= 2;
    if (f70 && (flags & 8))
        f70->integer |= 4;
    return v;
}

// Writes into BLOCKS while that section is open, otherwise into ENTITIES, which is opened on
// demand if neither has been. The checks come before the first group, so a refused entity writes
// none of its own; a failed write can leave part of it behind. Children of a polyline or insert
// follow through this same function and are closed by one SEQEND.
bool DxfWriteEntity(tagDXFFILE* file, tagDXFENTITY* entity)
{
    if (!file || !entity || !(file->mode & DXF_WRITE))
        return false;
    if (!(file->state & (DXF_BLOCKS_OPEN | DXF_ENTITIES_OPEN)) && !DxfOpenEntities(file))
        return false;
    const int st = file->state;
    // BLOCKS is closed and ENTITIES not yet begun, so no section is open; the caller has to call
    // DxfOpenEntities first.
    if ((st & DXF_BLOCKS_CLOSED) && !(st & DXF_ENTITIES_OPEN))
        return false;
    if (st & DXF_ENTITIES_CLOSED)
        return false;
    const char* name = DxfKindName(entity->kind);
    if (!name || !entity->fields.tmpl)
        return false;
    const bool inBlocks = (st & DXF_BLOCKS_OPEN) && !(st & DXF_BLOCKS_CLOSED);
    // In ENTITIES an insert needs a block begun earlier through DxfBeginBlock. Inside BLOCKS the
    // name is not checked, so a block may refer to one that is written later.
    if (entity->kind == DXF_INSERT && !inBlocks) {
        const tagDXFFIELD* b = DxfField(entity->fields, 2);
        if (!b || !BlockKnown(file, b->text))
            return false;
    }
    if (entity->kind != DXF_VERTEX && entity->kind != DXF_ATTRIB && !WriteDueSeqend(file))
        return false;
    if (!DxfWriteGroupString(file, 0, name) ||
        !WriteRecord(file, entity->fields, entity->lineTypeByLayer, entity->colourByLayer))
        return false;
    for (const tagDXFRECORD& r : entity->extra)
        if (!WriteRecord(file, r, false, false))
            return false;
    const tagDXFFIELD* layer = DxfField(entity->fields, 8);
    std::memset(file->lastLayer, 0, sizeof file->lastLayer);
    if (layer)
        std::strncpy(file->lastLayer, layer->text.c_str(), sizeof file->lastLayer - 1);
    // Set for children too; the WriteSeqend after their loop clears it again.
    if (entity->kind == DXF_VERTEX || entity->kind == DXF_ATTRIB)
        file->state |= DXF_SEQEND_DUE;
    if ((entity->kind == DXF_POLYLINE || entity->kind == DXF_INSERT) && !entity->children.empty()) {
        for (tagDXFENTITY* c : entity->children)
            if (!DxfWriteEntity(file, c))
                return false;
        return WriteSeqend(file);
    }
    return true;
}

bool DxfWriteSolid(tagDXFFILE* file, const double* p1, const double* p2, const double* p3, const double* p4)
{
    tagDXFENTITY* e = DxfNewSolid(file, p1, p2, p3, p4);
    if (!e)
        return false;
    const bool ok = DxfWriteEntity(file, e);
    DxfFreeEntity(e);
    return ok;
}

void DxfFreeEntity(tagDXFENTITY* entity)
{
    if (!entity)
        return;
    for (tagDXFENTITY* c : entity->children)
        DxfFreeEntity(c);
    delete entity;
}

// ---- read side

bool DxfReadGroup(tagDXFFILE* file, tagDXFGROUP& group)
{
    if (!file || !file->stream || !(file->mode & DXF_READ))
        return false;
    const int code = ReadCode(file);
    if (code == DXF_END || !ReadValue(file, code, group)) {
        group.code = DXF_END;
        return false;
    }
    return true;
}

// Leaves the stream after the match, or where it was if nothing matches before EOF. With a null
// text only the code counts: a string code's value is then left unread, while a number's value is
// already consumed. On success position holds the start of the matching group.
bool DxfFindGroup(tagDXFFILE* file, int code, const char* text, long* position)
{
    if (!file || !file->stream || !(file->mode & DXF_READ))
        return false;
    const long start = Tell(file);
    tagDXFGROUP g;
    for (;;) {
        const long at = Tell(file);
        if (position)
            *position = at;
        const int c = ReadCode(file);
        if (c == DXF_END)
            break;
        const DxfType type = DxfCodeType(c);
        if (c == code && !text && (type == DxfType::String || type == DxfType::LongString))
            return true;  // the value is left for the caller
        if (!ReadValue(file, c, g))
            break;
        if (IsEofGroup(g))
            break;
        if (c == code && (!text || ValueEquals(g, text)))
            return true;
    }
    SeekTo(file, start);
    return false;
}

// Finds two neighbouring groups. A first match is forgotten as soon as some other group follows
// it, so SECTION and the section's name must stand directly one after the other. position receives
// the start of the first group, while the stream stands after the second.
bool DxfFindGroupPair(tagDXFFILE* file, int code1, const char* text1, int code2, const char* text2, long* position)
{
    if (!file || !file->stream || !(file->mode & DXF_READ) || !text1 || !text2)
        return false;
    const long start = Tell(file);
    tagDXFGROUP g;
    bool firstMatched = false;
    long firstAt = 0;
    for (;;) {
        const long at = Tell(file);
        if (!DxfReadGroup(file, g) || IsEofGroup(g))
            break;
        if (firstMatched && g.code == code2 && ValueEquals(g, text2)) {
            if (position)
                *position = firstAt;
            return true;
        }
        firstMatched = g.code == code1 && ValueEquals(g, text1);
        firstAt = at;
    }
    SeekTo(file, start);
    return false;
}

// The target is chosen by what: 0 is a named block or, without a name, the entities; 1 is BLOCKS;
// 2 is TABLES or one table in it; 3 is a raw position; 4 is HEADER. Except for 3, a failed search
// leaves the stream where it was.
bool DxfSeek(tagDXFFILE* file, const char* name, int what, long position)
{
    if (!file || !file->stream || !(file->mode & DXF_READ))
        return false;
    switch (what) {
    case 0: {
        if (!name)
            return FindSection(file, "ENTITIES", DXF_ENTITIES_OPEN, file->entitiesPos);
        if (!file->blockIndexBuilt)
            BuildBlockIndex(file);
        for (tagDXFLISTNODE* n = DxfListFirst(file->blocks); n; n = n->next) {
            const auto* e = static_cast<tagDXFBLOCKENTRY*>(n->value);
            if (std::strcmp(e->name, name) == 0) {
                SeekTo(file, e->position);
                return true;
            }
        }
        return false;
    }
    case 1:
        return FindSection(file, "BLOCKS", DXF_BLOCKS_OPEN, file->blocksPos);
    case 2: {
        const long start = Tell(file);
        if (!FindSection(file, "TABLES", DXF_TABLES_OPEN, file->tablesPos))
            return false;
        if (!name)
            return true;
        // 70 is an integer code, so this search consumes its value too, and the stream stands at
        // the group after it.
        if (DxfFindGroupPair(file, 0, "TABLE", 2, name, nullptr) && DxfFindGroup(file, 70, nullptr, nullptr))
            return true;
        SeekTo(file, start);
        return false;
    }
    case 3:
        return std::fseek(file->stream, position, SEEK_SET) == 0;
    case 4:
        return FindSection(file, "HEADER", DXF_HEADER_OPEN, file->headerPos);
    default:
        return false;
    }
}

// Returns the code that ended the record, 0, 9 or 1001, with the stream put back in front of it,
// or DXF_END. A record already laid out for this template is not reset: fields absent from the
// stream keep their values and list fields grow, so reusing a record for new data needs
// DxfInitRecord first. Codes without a field in the record are read and dropped.
int DxfReadRecord(tagDXFFILE* file, tagDXFRECORD& record, const tagDXFTEMPLATE* tmpl, bool* sawLineType,
                  bool* sawColour)
{
    if (sawLineType)
        *sawLineType = false;
    if (sawColour)
        *sawColour = false;
    if (!file || !file->stream || !(file->mode & DXF_READ) || !tmpl)
        return DXF_END;
    if (record.tmpl != tmpl)
        DxfInitRecord(record, tmpl);
    // Repeatable codes fill the next field of their code each time.
    std::vector<std::pair<int, int>> counters;
    bool inHead = false;
    for (const int e : tmpl->entries) {
        if (e == DXF_M_REPEAT) {
            inHead = true;
        } else if (e < 0) {
            if (inHead)
                break;
        } else if (inHead) {
            counters.emplace_back(e, 0);
        }
    }
    const bool holds1001 = DxfField(record, 1001) != nullptr;
    bool seen1001 = false;
    tagDXFGROUP g;
    for (;;) {
        const long at = Tell(file);
        const int code = ReadCode(file);
        if (code == DXF_END)
            return DXF_END;
        if (code == 0 || code == 9) {
            SeekTo(file, at);
            return code;
        }
        // 1001 opens extended data. A template with a 1001 field takes the first such group; a
        // second one, or the first for any other template, ends the record so that the caller can
        // go on from there.
        if (code == 1001) {
            if (!holds1001 || seen1001) {
                SeekTo(file, at);
                return 1001;
            }
            seen1001 = true;
        }
        if (!ReadValue(file, code, g))
            return DXF_END;
        if (code == 6 && sawLineType)
            *sawLineType = true;
        if (code == 62 && sawColour)
            *sawColour = true;
        // Without a counter the occurrence stays 0, so a repeated code overwrites its first field.
        // In a viewport the third 1040 gets occurrence 2 and lands in the third such field.
        int occurrence = 0;
        for (auto& c : counters)
            if (c.first == code)
                occurrence = c.second++;
        tagDXFFIELD* f = DxfField(record, code, occurrence);
        if (!f)
            continue;
        switch (f->type) {
        case DxfType::Real:
            f->real = g.real;
            break;
        case DxfType::Integer:
            f->integer = static_cast<std::int32_t>(g.integer);
            break;
        default:
            if (f->mode == DXF_M_LIST) {
                f->list.push_back(g.text.substr(0, 31));
            } else {
                SetText(*f, g.text.c_str());
            }
        }
    }
}

// Reads the named block's header, or that of the next BLOCK from the current place when name is
// null. Either way the stream then stands just after the BLOCK group, where the header's fields
// begin. The result is freed with DxfFreeBlockHeader; a stream that ends inside the header gives
// null.
tagDXFBLOCKHEADER* DxfReadBlockHeader(tagDXFFILE* file, const char* name)
{
    if (!file || !file->stream || !(file->mode & DXF_READ))
        return nullptr;
    if (name) {
        if (!DxfSeek(file, name, 0))
            return nullptr;
    } else if (!DxfFindGroup(file, 0, "BLOCK", nullptr)) {
        return nullptr;
    }
    auto* h = new (std::nothrow) tagDXFBLOCKHEADER;
    if (!h)
        return nullptr;
    const tagDXFTEMPLATE* t = DxfKindTemplate(DXF_BLOCK_HEADER, DxfGetVersion(file));
    DxfInitRecord(h->fields, t);
    if (DxfReadRecord(file, h->fields, t) == DXF_END) {
        delete h;
        return nullptr;
    }
    return h;
}

void DxfFreeBlockHeader(tagDXFBLOCKHEADER* header)
{
    delete header;
}
