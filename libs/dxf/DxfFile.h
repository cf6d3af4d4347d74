// The DXF file module: plain records and functions that write and read release 11/12 DXF files,
// ASCII or binary, driven by one template per entity kind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Open modes.
enum : int { DXF_ASCII = 1, DXF_BINARY = 2, DXF_READ = 4, DXF_WRITE = 8 };
// Error bits.
enum : int { DXF_ERR_KIND = 1, DXF_ERR_MEMORY = 4 };
// Section state bits (write side; on the read side 1, 2, 4, 8 mean the position is known).
enum : int {
    DXF_HEADER_OPEN = 0x001,
    DXF_TABLES_OPEN = 0x002,
    DXF_BLOCKS_OPEN = 0x004,
    DXF_ENTITIES_OPEN = 0x008,
    DXF_HEADER_CLOSED = 0x010,
    DXF_TABLES_CLOSED = 0x020,
    DXF_BLOCKS_CLOSED = 0x040,
    DXF_ENTITIES_CLOSED = 0x080,
    DXF_WRITE_HANDLES = 0x200,
    DXF_SEQEND_DUE = 0x1000,
};
// Entity kinds.
enum : int {
    DXF_POINT = 1,
    DXF_VERTEX = 2,
    DXF_LINE = 4,
    DXF_CIRCLE = 8,
    DXF_ARC = 16,
    DXF_TRACE = 32,
    DXF_SOLID = 64,
    DXF_POLYLINE = 128,
    DXF_3DLINE = 256,
    DXF_3DFACE = 512,
    DXF_TEXT = 1024,
    DXF_SHAPE = 2048,
    DXF_INSERT = 4096,
    DXF_ATTDEF = 8192,
    DXF_ATTRIB = 16384,
    DXF_DIMENSION = 32768,
    DXF_VIEWPORT = 65536,
    DXF_BLOCK_HEADER = 1 << 20,  // read side only
};
// The record reader's end of stream or read error.
inline constexpr int DXF_END = -1001;

// Template entries: group codes (0 and up) and mode markers (negative).
enum : int {
    DXF_M_ALWAYS = -1,
    DXF_M_OMIT0 = -2,
    DXF_M_OMIT1 = -3,
    DXF_M_OMITM1 = -4,
    DXF_M_LAYER = -5,
    DXF_M_STYLE = -6,
    DXF_M_LIST = -7,
    DXF_M_REPEAT = -8,
    DXF_M_RESERVED = -9,  // the reserved value (initial -1) before a child list; never written
};

enum class DxfType { String, LongString, Real, Integer, Unknown };
DxfType DxfCodeType(int code);

struct tagDXFTEMPLATE {
    int kind = 0;
    std::vector<int> entries;
};

struct tagDXFFIELD {
    int code = 0;
    int mode = DXF_M_ALWAYS;
    DxfType type = DxfType::String;
    std::string text;  // cut to 31 (string) or 511 (long string) characters
    double real = 0;
    std::int32_t integer = 0;
    std::vector<std::string> list;  // the list mode's texts
};

struct tagDXFRECORD {
    const tagDXFTEMPLATE* tmpl = nullptr;
    std::vector<tagDXFFIELD> fields;
};

struct tagDXFLISTNODE {
    tagDXFLISTNODE* previous = nullptr;
    tagDXFLISTNODE* next = nullptr;
    void* value = nullptr;
};
struct tagDXFLIST {
    tagDXFLISTNODE* head = nullptr;
    tagDXFLISTNODE* tail = nullptr;
    int count = 0;
};

struct tagDXFENTITY {
    int identifier = -1;
    int kind = 0;
    bool lineTypeByLayer = true;
    bool colourByLayer = true;
    std::vector<tagDXFRECORD> extra;  // written behind the entity's own groups
    tagDXFRECORD fields;
    std::vector<tagDXFENTITY*> children;  // a POLYLINE's vertices, an INSERT's attributes (owned)
};

struct tagDXFBLOCKHEADER {
    int identifier = -1;
    tagDXFRECORD fields;
};

struct tagDXFBLOCKENTRY {
    char name[32] = {};
    long position = 0;
};

struct tagDXFFILE;
using DxfGroupHookFn = void (*)(tagDXFFILE* file, int before, int code, const char* text, void* context);

struct tagDXFFILE {
    std::FILE* stream = nullptr;
    int mode = 0;
    int precision = 6;
    int version = 11;
    int errors = 0;
    long headerPos = 0, tablesPos = 0, blocksPos = 0, entitiesPos = 0;
    tagDXFLIST* blocks = nullptr;  // of tagDXFBLOCKENTRY
    bool blockIndexBuilt = false;
    int state = 0;
    char lastLayer[32] = {};
    DxfGroupHookFn hook = nullptr;
    void* hookContext = nullptr;
};

// Files.
tagDXFFILE* DxfOpen(const char* path, int mode);
// A stream the caller opened (a memory stream, say) taken for writing (DXF_ASCII or DXF_BINARY);
// DxfClose closes it. Null, with the stream left open, for a null stream or any other mode.
tagDXFFILE* DxfOpenStream(std::FILE* stream, int mode);
bool DxfClose(tagDXFFILE* file);

// Sections (write side).
bool DxfOpenHeader(tagDXFFILE* file);
bool DxfCloseHeader(tagDXFFILE* file);
bool DxfOpenTables(tagDXFFILE* file);
bool DxfCloseTables(tagDXFFILE* file);
bool DxfOpenBlocks(tagDXFFILE* file);
bool DxfBeginBlock(tagDXFFILE* file, const char* name, const char* layer, int flags, const double* base);
bool DxfEndBlock(tagDXFFILE* file);
bool DxfCloseBlocks(tagDXFFILE* file);
bool DxfOpenEntities(tagDXFFILE* file);
bool DxfCloseEntities(tagDXFFILE* file);

// Groups.
bool DxfWriteGroupString(tagDXFFILE* file, int code, const char* text);
bool DxfWriteGroupInt(tagDXFFILE* file, int code, long value);
bool DxfWriteGroupReal(tagDXFFILE* file, int code, double value);
// The ASCII text of a real as the module writes it with at most `precision` decimals.
std::string DxfRealText(double value, int precision);
// Called before (before = 1) and after (0) every string group of the file; may write further
// groups. The hook and its context belong to the file, so two files never share one.
void DxfSetGroupHook(tagDXFFILE* file, DxfGroupHookFn hook, void* context);

// Entities.
tagDXFENTITY* DxfNewEntity(int kind, tagDXFFILE* file);
tagDXFENTITY* DxfNewCircle(tagDXFFILE* file, const double* centre, double radius);
tagDXFENTITY* DxfNewLine(tagDXFFILE* file, const double* start, const double* end);
tagDXFENTITY* DxfNewPolyline(tagDXFFILE* file, int flags70, int type75);
tagDXFENTITY* DxfNewSolid(tagDXFFILE* file, const double* p1, const double* p2, const double* p3, const double* p4);
tagDXFENTITY* DxfNewInsert(tagDXFFILE* file, const char* block, const double* point, double scale, double rotation,
                           int columns, int rows, double columnSpacing, double rowSpacing);
tagDXFENTITY* DxfAddVertex(tagDXFFILE* file, tagDXFENTITY* polyline, const double* point, double bulge, int flags);
bool DxfWriteEntity(tagDXFFILE* file, tagDXFENTITY* entity);
bool DxfWriteSolid(tagDXFFILE* file, const double* p1, const double* p2, const double* p3, const double* p4);
void DxfFreeEntity(tagDXFENTITY* entity);

// Field access by group code (the n-th field of that code); null when the record lacks it.
tagDXFFIELD* DxfField(tagDXFRECORD& record, int code, int occurrence = 0);
const tagDXFFIELD* DxfField(const tagDXFRECORD& record, int code, int occurrence = 0);
bool DxfSetString(tagDXFRECORD& record, int code, const char* text, int occurrence = 0);
bool DxfSetReal(tagDXFRECORD& record, int code, double value, int occurrence = 0);
bool DxfSetInt(tagDXFRECORD& record, int code, long value, int occurrence = 0);
// A record with the template's initial values.
void DxfInitRecord(tagDXFRECORD& record, const tagDXFTEMPLATE* tmpl);

// Lists and memory.
tagDXFLIST* DxfListNew();
bool DxfListAppend(tagDXFLIST* list, void* value);
tagDXFLISTNODE* DxfListFirst(const tagDXFLIST* list);
void* DxfListFirstValue(const tagDXFLIST* list);
tagDXFLISTNODE* DxfListNext(const tagDXFLISTNODE* node);
int DxfListCount(const tagDXFLIST* list);
void DxfListFree(tagDXFLIST* list);
void DxfListFreeAll(tagDXFLIST* list, void (*freeValue)(void*));
void* DxfAlloc(std::size_t size);
void DxfFree(void* block);
const char* DxfKindName(int kind);
const tagDXFTEMPLATE* DxfKindTemplate(int kind, int version);
int DxfGetVersion(const tagDXFFILE* file);
void DxfSetError(tagDXFFILE* file, int bits);

// Read side.
struct tagDXFGROUP {
    int code = DXF_END;
    std::string text;
    double real = 0;
    long integer = 0;
};
// One group at the current position; DXF_END as code at the end or on a read error.
bool DxfReadGroup(tagDXFFILE* file, tagDXFGROUP& group);
bool DxfSeek(tagDXFFILE* file, const char* name, int what, long position = 0);
tagDXFBLOCKHEADER* DxfReadBlockHeader(tagDXFFILE* file, const char* name);
void DxfFreeBlockHeader(tagDXFBLOCKHEADER* header);
bool DxfFindGroup(tagDXFFILE* file, int code, const char* text, long* position);
bool DxfFindGroupPair(tagDXFFILE* file, int code1, const char* text1, int code2, const char* text2, long* position);
// Reads groups into the record up to a group 0, 9 or a foreign or second 1001, which it leaves
// unread and returns; DXF_END at the end of the stream. sawLineType and sawColour may be null.
int DxfReadRecord(tagDXFFILE* file, tagDXFRECORD& record, const tagDXFTEMPLATE* tmpl, bool* sawLineType = nullptr,
                  bool* sawColour = nullptr);
