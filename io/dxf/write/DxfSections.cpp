// The fixed sections of a DXF export file: HEADER, CLASSES, TABLES and OBJECTS. Apart from the
// drawing extents and the LAYER and BLOCK_RECORD tables their content is the same for every design;
// the literal handles below follow one plan (the generated ones start at 8A).
#include "io/dxf/write/DxfExport.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "appsvc/Color.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/dxf/DxfColour.h"
#include "libs/dxf/DxfFile.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kDxfSectionsCaption = "Export DXF";

// One DXF group: its code and its value as text. The pointer is not owned, so the text must
// outlive the call that writes it, as literals and the handles in blockRecordHandles do.
struct tagDXFFIXEDGROUP {
    int code;
    const char* value;
};

// The empty list is a marker, not an empty value: $EXTMIN and $EXTMAX have no groups and are
// computed in WriteHeaderSection, while $DIMBLK has one group with an empty text and is written as
// it stands.
struct tagDXFHEADERVAR {
    const char* name;
    std::vector<tagDXFFIXEDGROUP> groups;  // none: the computed extents
};

// Integers of the fixed content stand right-aligned in six columns (code 90 in nine); reals and
// texts are written as they stand.
std::string DxfFixedValue(int code, const char* value)
{
    // The group code alone decides the layout. Code 70 with "0" becomes five spaces and the digit,
    // code 370 with "-1" four spaces and the number; code 5 or 40 falls through to the plain
    // return. A new integer code outside these ranges would be written without padding.
    const bool integer = (code >= 60 && code <= 79) || (code >= 170 && code <= 179) ||
        (code >= 270 && code <= 299) || (code >= 370 && code <= 389);
    char buffer[32];
    if (integer) {
        // The width is a minimum, so a longer number is not shortened to six columns.
        std::snprintf(buffer, sizeof buffer, "%6s", value);
        return buffer;
    }
    if (code >= 90 && code <= 99) {
        std::snprintf(buffer, sizeof buffer, "%9s", value);
        return buffer;
    }
    return value;
}

// Serves the lists written in braces at the call. The groups go out in list order, and that order
// is part of the format, because a reader takes a group's meaning from what stands before it.
void PutFixedGroups(CDXFExport& dxf, std::initializer_list<tagDXFFIXEDGROUP> groups)
{
    for (const tagDXFFIXEDGROUP& g : groups)
        dxf.WriteString(g.code, DxfFixedValue(g.code, g.value));
}

// The same for stored lists, namely the header variables and the dictionary entries. An empty list
// writes nothing.
void PutFixedGroups(CDXFExport& dxf, const std::vector<tagDXFFIXEDGROUP>& groups)
{
    for (const tagDXFFIXEDGROUP& g : groups)
        dxf.WriteString(g.code, DxfFixedValue(g.code, g.value));
}

// Built on the first call and kept until the program ends. WriteHeaderSection writes the variables
// in this order. $HANDSEED is a constant because the header goes out before WriteLayerTable draws
// its handles from NextHandle, so the last handle in use is not known yet. Names used here, such
// as layer "0", line type ByLayer and style Standard, must exist in the tables written later.
const std::vector<tagDXFHEADERVAR>& DxfHeaderVariables()
{
    static const std::vector<tagDXFHEADERVAR> vars = {
        {"$ACADVER", {{1, "AC1015"}}},
        {"$ACADMAINTVER", {{70, "10"}}},
        {"$DWGCODEPAGE", {{3, "ANSI_1252"}}},
        {"$INSBASE", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$EXTMIN", {}},
        {"$EXTMAX", {}},
        {"$LIMMIN", {{10, "0.0"}, {20, "0.0"}}},
        {"$LIMMAX", {{10, "12.0"}, {20, "9.0"}}},
        {"$ORTHOMODE", {{70, "0"}}},
        {"$REGENMODE", {{70, "1"}}},
        {"$FILLMODE", {{70, "1"}}},
        {"$QTEXTMODE", {{70, "0"}}},
        {"$MIRRTEXT", {{70, "1"}}},
        {"$LTSCALE", {{40, "1.0"}}},
        {"$ATTMODE", {{70, "1"}}},
        {"$TEXTSIZE", {{40, "0.2"}}},
        {"$TRACEWID", {{40, "0.05"}}},
        {"$TEXTSTYLE", {{7, "Standard"}}},
        {"$CLAYER", {{8, "0"}}},
        {"$CELTYPE", {{6, "ByLayer"}}},
        {"$CECOLOR", {{62, "256"}}},
        {"$CELTSCALE", {{40, "1.0"}}},
        {"$DISPSILH", {{70, "0"}}},
        {"$DIMSCALE", {{40, "1.0"}}},
        {"$DIMASZ", {{40, "0.18"}}},
        {"$DIMEXO", {{40, "0.0625"}}},
        {"$DIMDLI", {{40, "0.38"}}},
        {"$DIMRND", {{40, "0.0"}}},
        {"$DIMDLE", {{40, "0.0"}}},
        {"$DIMEXE", {{40, "0.18"}}},
        {"$DIMTP", {{40, "0.0"}}},
        {"$DIMTM", {{40, "0.0"}}},
        {"$DIMTXT", {{40, "0.18"}}},
        {"$DIMCEN", {{40, "0.09"}}},
        {"$DIMTSZ", {{40, "0.0"}}},
        {"$DIMTOL", {{70, "0"}}},
        {"$DIMLIM", {{70, "0"}}},
        {"$DIMTIH", {{70, "1"}}},
        {"$DIMTOH", {{70, "1"}}},
        {"$DIMSE1", {{70, "0"}}},
        {"$DIMSE2", {{70, "0"}}},
        {"$DIMTAD", {{70, "0"}}},
        {"$DIMZIN", {{70, "0"}}},
        {"$DIMBLK", {{1, ""}}},
        {"$DIMASO", {{70, "1"}}},
        {"$DIMSHO", {{70, "1"}}},
        {"$DIMPOST", {{1, ""}}},
        {"$DIMAPOST", {{1, ""}}},
        {"$DIMALT", {{70, "0"}}},
        {"$DIMALTD", {{70, "2"}}},
        {"$DIMALTF", {{40, "25.4"}}},
        {"$DIMLFAC", {{40, "1.0"}}},
        {"$DIMTOFL", {{70, "0"}}},
        {"$DIMTVP", {{40, "0.0"}}},
        {"$DIMTIX", {{70, "0"}}},
        {"$DIMSOXD", {{70, "0"}}},
        {"$DIMSAH", {{70, "0"}}},
        {"$DIMBLK1", {{1, ""}}},
        {"$DIMBLK2", {{1, ""}}},
        {"$DIMSTYLE", {{2, "Standard"}}},
        {"$DIMCLRD", {{70, "0"}}},
        {"$DIMCLRE", {{70, "0"}}},
        {"$DIMCLRT", {{70, "0"}}},
        {"$DIMTFAC", {{40, "1.0"}}},
        {"$DIMGAP", {{40, "0.09"}}},
        {"$DIMJUST", {{70, "0"}}},
        {"$DIMSD1", {{70, "0"}}},
        {"$DIMSD2", {{70, "0"}}},
        {"$DIMTOLJ", {{70, "1"}}},
        {"$DIMTZIN", {{70, "0"}}},
        {"$DIMALTZ", {{70, "0"}}},
        {"$DIMALTTZ", {{70, "0"}}},
        {"$DIMUPT", {{70, "0"}}},
        {"$DIMDEC", {{70, "4"}}},
        {"$DIMTDEC", {{70, "4"}}},
        {"$DIMALTU", {{70, "2"}}},
        {"$DIMALTTD", {{70, "2"}}},
        {"$DIMTXSTY", {{7, "Standard"}}},
        {"$DIMAUNIT", {{70, "0"}}},
        {"$DIMADEC", {{70, "0"}}},
        {"$DIMALTRND", {{40, "0.0"}}},
        {"$DIMAZIN", {{70, "0"}}},
        {"$DIMDSEP", {{70, "46"}}},
        {"$DIMATFIT", {{70, "3"}}},
        {"$DIMFRAC", {{70, "0"}}},
        {"$DIMLDRBLK", {{1, ""}}},
        {"$DIMLUNIT", {{70, "2"}}},
        {"$DIMLWD", {{70, "-2"}}},
        {"$DIMLWE", {{70, "-2"}}},
        {"$DIMTMOVE", {{70, "0"}}},
        {"$LUNITS", {{70, "2"}}},
        {"$LUPREC", {{70, "4"}}},
        {"$SKETCHINC", {{40, "0.1"}}},
        {"$FILLETRAD", {{40, "0.5"}}},
        {"$AUNITS", {{70, "0"}}},
        {"$AUPREC", {{70, "0"}}},
        {"$MENU", {{1, "."}}},
        {"$ELEVATION", {{40, "0.0"}}},
        {"$PELEVATION", {{40, "0.0"}}},
        {"$THICKNESS", {{40, "0.0"}}},
        {"$LIMCHECK", {{70, "0"}}},
        {"$CHAMFERA", {{40, "0.5"}}},
        {"$CHAMFERB", {{40, "0.5"}}},
        {"$CHAMFERC", {{40, "1.0"}}},
        {"$CHAMFERD", {{40, "0.0"}}},
        {"$SKPOLY", {{70, "0"}}},
        {"$TDCREATE", {{40, "2453927.358320671"}}},
        {"$TDUCREATE", {{40, "2453927.649987338"}}},
        {"$TDUPDATE", {{40, "2453927.358821608"}}},
        {"$TDUUPDATE", {{40, "2453927.650488275"}}},
        {"$TDINDWG", {{40, "0.0005222801"}}},
        {"$TDUSRTIMER", {{40, "0.0005031134"}}},
        {"$USRTIMER", {{70, "1"}}},
        {"$ANGBASE", {{50, "0.0"}}},
        {"$ANGDIR", {{70, "0"}}},
        {"$PDMODE", {{70, "0"}}},
        {"$PDSIZE", {{40, "0.0"}}},
        {"$PLINEWID", {{40, "0.0"}}},
        {"$SPLFRAME", {{70, "0"}}},
        {"$SPLINETYPE", {{70, "6"}}},
        {"$SPLINESEGS", {{70, "8"}}},
        {"$HANDSEED", {{5, "FFFFFFFF"}}},
        {"$SURFTAB1", {{70, "6"}}},
        {"$SURFTAB2", {{70, "6"}}},
        {"$SURFTYPE", {{70, "6"}}},
        {"$SURFU", {{70, "6"}}},
        {"$SURFV", {{70, "6"}}},
        {"$UCSBASE", {{2, ""}}},
        {"$UCSNAME", {{2, ""}}},
        {"$UCSORG", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$UCSXDIR", {{10, "1.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$UCSYDIR", {{10, "0.0"}, {20, "1.0"}, {30, "0.0"}}},
        {"$UCSORTHOREF", {{2, ""}}},
        {"$UCSORTHOVIEW", {{70, "0"}}},
        {"$UCSORGTOP", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$UCSORGBOTTOM", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$UCSORGLEFT", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$UCSORGRIGHT", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$UCSORGFRONT", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$UCSORGBACK", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSBASE", {{2, ""}}},
        {"$PUCSNAME", {{2, ""}}},
        {"$PUCSORG", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSXDIR", {{10, "1.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSYDIR", {{10, "0.0"}, {20, "1.0"}, {30, "0.0"}}},
        {"$PUCSORTHOREF", {{2, ""}}},
        {"$PUCSORTHOVIEW", {{70, "0"}}},
        {"$PUCSORGTOP", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSORGBOTTOM", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSORGLEFT", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSORGRIGHT", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSORGFRONT", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PUCSORGBACK", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$USERI1", {{70, "0"}}},
        {"$USERI2", {{70, "0"}}},
        {"$USERI3", {{70, "0"}}},
        {"$USERI4", {{70, "0"}}},
        {"$USERI5", {{70, "0"}}},
        {"$USERR1", {{40, "0.0"}}},
        {"$USERR2", {{40, "0.0"}}},
        {"$USERR3", {{40, "0.0"}}},
        {"$USERR4", {{40, "0.0"}}},
        {"$USERR5", {{40, "0.0"}}},
        {"$WORLDVIEW", {{70, "1"}}},
        {"$SHADEDGE", {{70, "3"}}},
        {"$SHADEDIF", {{70, "70"}}},
        {"$TILEMODE", {{70, "1"}}},
        {"$MAXACTVP", {{70, "64"}}},
        {"$PINSBASE", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
        {"$PLIMCHECK", {{70, "0"}}},
        {"$PEXTMIN", {{10, "1.000000000000000E+20"}, {20, "1.000000000000000E+20"}, {30, "1.000000000000000E+20"}}},
        {"$PEXTMAX", {{10, "-1.000000000000000E+20"}, {20, "-1.000000000000000E+20"}, {30, "-1.000000000000000E+20"}}},
        {"$PLIMMIN", {{10, "0.0"}, {20, "0.0"}}},
        {"$PLIMMAX", {{10, "12.0"}, {20, "9.0"}}},
        {"$UNITMODE", {{70, "0"}}},
        {"$VISRETAIN", {{70, "1"}}},
        {"$PLINEGEN", {{70, "0"}}},
        {"$PSLTSCALE", {{70, "1"}}},
        {"$TREEDEPTH", {{70, "3020"}}},
        {"$CMLSTYLE", {{2, "Standard"}}},
        {"$CMLJUST", {{70, "0"}}},
        {"$CMLSCALE", {{40, "1.0"}}},
        {"$PROXYGRAPHICS", {{70, "1"}}},
        {"$MEASUREMENT", {{70, "0"}}},
        {"$CELWEIGHT", {{370, "-1"}}},
        {"$ENDCAPS", {{280, "0"}}},
        {"$JOINSTYLE", {{280, "0"}}},
        {"$LWDISPLAY", {{290, "0"}}},
        {"$INSUNITS", {{70, "1"}}},
        {"$HYPERLINKBASE", {{1, ""}}},
        {"$STYLESHEET", {{1, ""}}},
        {"$XEDIT", {{290, "1"}}},
        {"$CEPSNTYPE", {{380, "0"}}},
        {"$PSTYLEMODE", {{290, "1"}}},
        {"$FINGERPRINTGUID", {{2, "{3B53C90D-F056-4871-8C19-9133EF7DEBE9}"}}},
        {"$VERSIONGUID", {{2, "{89590054-8F1F-43B5-A722-44CD088176DE}"}}},
        {"$EXTNAMES", {{290, "1"}}},
        {"$PSVPSCALE", {{40, "0.0"}}},
        {"$OLESTARTUP", {{290, "0"}}},
    };
    return vars;
}

// The exclamation box of a section the file module refused to begin.
void DxfSectionRefused(const char* text) { ShowMessage(MsgOk | MsgIconWarning, kDxfSectionsCaption, text); }

// One record of a fixed symbol table: its frame groups, then its own.
void PutTableFrame(CDXFExport& dxf, const char* name, const char* handle, const char* count)
{
    // A table's own owner is 0, while its records name the table's handle as theirs. The count is
    // written as given, ahead of the records, so a caller that adds records has to look after it.
    // The table stays open until PutEndTab.
    PutFixedGroups(dxf, {{0, "TABLE"}, {2, name}, {5, handle}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, count}});
}

// Writes the part that symbol table records share, up to the second class marker; the caller adds
// the name and the rest. The table argument must repeat the handle given to PutTableFrame, as "8"
// does for VPORT. DIMSTYLE can't use this, since its record carries the handle under code 105
// instead of 5.
void PutRecordStart(CDXFExport& dxf, const char* type, const char* handle, const char* table, const char* cls)
{
    PutFixedGroups(dxf,
                   {{0, type}, {5, handle}, {330, table}, {100, "AcDbSymbolTableRecord"}, {100, cls}});
}

// Needed after an empty table as well, as VIEW and UCS show.
void PutEndTab(CDXFExport& dxf) { dxf.WriteString(0, "ENDTAB"); }

// Reactors and owner of an object below the root dictionary.
void PutReactors(CDXFExport& dxf, const char* owner)
{
    // The owner goes out twice: inside the braces as the object to be notified, then after them as
    // the owner itself. Callers place this directly after the object's handle and before its first
    // class marker.
    PutFixedGroups(dxf, {{102, "{ACAD_REACTORS"}, {330, owner}, {102, "}"}, {330, owner}});
}

}  // namespace

// ---- HEADER

namespace {

// The stored extents of the file's exported layers; the origin is not added.
TRct<int> DxfFileExtents(const CDXFExport& dxf)
{
    // The extents worker may be rewriting them.
    while (dxf.design.IsBusy())
        std::this_thread::yield();
    // Without an exported layer that adds to it, the box stays zero, which WriteHeaderSection
    // recognises with IsZero.
    TRct<int> box(0, 0, 0, 0);
    for (int n = dxf.firstLayer; n <= dxf.lastLayer; ++n) {
        CLayer* layer = dxf.design.GetLayer(n);
        // The same choice of layers as in WriteLayerTable, so a hidden layer that is left out of
        // the file doesn't widen its extents. In per-layer mode the range is a single layer.
        if (!layer || !dxf.IsLayerExported(n))
            continue;
        box.Union(layer->GetExtents(false));
    }
    return box;
}

}  // namespace

// Writes the variables in table order, fixed ones from their groups and the two extents from the
// layers. If the file module refuses the section, a message is shown and no variable is written.
bool CDXFExport::WriteHeaderSection()
{
    SetPrompt(kDxfSectionsCaption, "Writing header...");
    if (!DxfOpenHeader(file)) {
        DxfSectionRefused("Could not open DXF header section");
        return false;
    }
    // Taken once before the loop, so that both corners come from the same box.
    const TRct<int> box = DxfFileExtents(*this);
    constexpr double kZ = 2540;  // a thousandth of an inch below and above the drawing
    for (const tagDXFHEADERVAR& var : DxfHeaderVariables()) {
        WriteString(9, var.name);
        if (!var.groups.empty()) {
            PutFixedGroups(*this, var.groups);
            continue;
        }
        // The entities carry the design's origin offset, so the extents do too; no extents are 0.
        const bool min = var.name[4] == 'M' && var.name[5] == 'I';
        const bool none = box.IsZero();
        // The minimum takes x1 and y1, the maximum x2 and y2. The heights are written even for an
        // empty box, so the two corners still differ in z.
        WritePoint(10, none ? 0.0 : X(min ? box.x1 : box.x2), 20, none ? 0.0 : Y(min ? box.y1 : box.y2), 30,
                   ToDxfUnits(min ? -kZ : kZ));
    }
    DxfCloseHeader(file);
    return true;
}

// ---- CLASSES and OBJECTS

void CDXFExport::WriteClassesSection()
{
    // This section is framed by hand, so its SECTION and ENDSEC groups have to stay paired here;
    // the file module's open and close calls serve HEADER and TABLES.
    SetPrompt(kDxfSectionsCaption, "Writing classes...");
    PutFixedGroups(*this, {{0, "SECTION"}, {2, "CLASSES"}});
    // Declares the object types that WriteObjectsSection uses beyond the built-in DICTIONARY and
    // MLINESTYLE. The first name is the one written under code 0 there, the second the class
    // behind it. A further type of this kind in OBJECTS needs its entry here.
    static const tagDXFFIXEDGROUP kClasses[][2] = {
        {{1, "ACDBDICTIONARYWDFLT"}, {2, "AcDbDictionaryWithDefault"}},
        {{1, "ACDBPLACEHOLDER"}, {2, "AcDbPlaceHolder"}},
        {{1, "LAYOUT"}, {2, "AcDbLayout"}},
    };
    // The two names go between the CLASS group and the values that the three classes share.
    for (const auto& names : kClasses)
        PutFixedGroups(*this, {{0, "CLASS"},
                               names[0],
                               names[1],
                               {3, "AutoCAD 2000"},
                               {90, "0"},
                               {280, "0"},
                               {281, "0"}});
    WriteString(0, "ENDSEC");
}

// Writes a tree of objects tied together by literal handles: the root dictionary, its child
// dictionaries, then the layouts, the line style and the plot style they name. It must run after
// WriteTablesSection, because WriteLayerTable sets the plotStyleHandle used at the end.
bool CDXFExport::WriteObjectsSection()
{
    SetPrompt(kDxfSectionsCaption, "Writing objects...");
    PutFixedGroups(*this, {{0, "SECTION"}, {2, "OBJECTS"}});
    // The root dictionary, handle C. A name under code 3 belongs to the handle under code 350 that
    // follows it, and each of those handles must turn up again as an object below: D, 1A, 17, 19
    // and E.
    PutFixedGroups(*this, {{0, "DICTIONARY"},
                           {5, "C"},
                           {330, "0"},
                           {100, "AcDbDictionary"},
                           {281, "1"},
                           {3, "ACAD_GROUP"},
                           {350, "D"},
                           {3, "ACAD_LAYOUT"},
                           {350, "1A"},
                           {3, "ACAD_MLINESTYLE"},
                           {350, "17"},
                           {3, "ACAD_PLOTSETTINGS"},
                           {350, "19"},
                           {3, "ACAD_PLOTSTYLENAME"},
                           {350, "E"}});
    // A child of the root: its handle and its pairs of name and object handle.
    struct tagDXFDICT {
        const char* handle;
        std::vector<tagDXFFIXEDGROUP> entries;
    };
    // D and 19 have no entries but are still written, since the root refers to them. The handles
    // under 1A must match those in kLayouts, and 18 is the handle of the MLINESTYLE object.
    static const tagDXFDICT kDictionaries[] = {
        {"D", {}},
        {"1A", {{3, "Layout1"}, {350, "1E"}, {3, "Layout2"}, {350, "26"}, {3, "Model"}, {350, "22"}}},
        {"17", {{3, "Standard"}, {350, "18"}}},
        {"19", {}},
    };
    // The entries must come after the AcDbDictionary marker, so a dictionary is written in three
    // steps: handle, reactors, contents.
    for (const tagDXFDICT& d : kDictionaries) {
        PutFixedGroups(*this, {{0, "DICTIONARY"}, {5, d.handle}});
        PutReactors(*this, "C");
        PutFixedGroups(*this, {{100, "AcDbDictionary"}, {281, "1"}});
        PutFixedGroups(*this, d.entries);
    }
    // The dictionary of plot style names. Its one entry, Normal, and its default both point to F,
    // the placeholder object written at the end of this section.
    PutFixedGroups(*this, {{0, "ACDBDICTIONARYWDFLT"}, {5, "E"}});
    PutReactors(*this, "C");
    PutFixedGroups(*this, {{100, "AcDbDictionary"},
                           {281, "1"},
                           {3, "Normal"},
                           {350, "F"},
                           {100, "AcDbDictionaryWithDefault"},
                           {340, "F"}});
    // The values in which the three layouts differ; the rest is shared in the loop below. One
    // minimum text fills x, y and z (codes 14, 24 and 34), and one maximum text fills 15, 25 and
    // 35. The record is the handle of the layout's block record.
    struct tagDXFLAYOUT {
        const char* name;
        const char* handle;
        const char* flags;
        const char* plotType;
        const char* scale;
        const char* tab;
        const char* minimum;
        const char* maximum;
        const char* record;
    };
    // Handle and record must agree with kSpaces in WriteBlockRecordTable, which holds the same
    // links the other way round: layout 1E names record 1B, and record 1B names layout 1E. Layout1
    // has a minimum of 1E+20 above its maximum of -1E+20, an inverted box that encloses nothing,
    // as in $PEXTMIN and $PEXTMAX.
    static const tagDXFLAYOUT kLayouts[] = {
        {"Layout1", "1E", "688", "5", "16", "1", "1.000000000000000E+20", "-1.000000000000000E+20", "1B"},
        {"Layout2", "26", "688", "5", "16", "2", "0.0", "0.0", "23"},
        {"Model", "22", "1712", "0", "0", "0", "0.0", "0.0", "1F"},
    };
    for (const tagDXFLAYOUT& l : kLayouts) {
        PutFixedGroups(*this, {{0, "LAYOUT"}, {5, l.handle}});
        PutReactors(*this, "1A");
        // Codes 1 and 70 occur twice, and the class marker before them gives them their meaning.
        // After AcDbPlotSettings, 70 holds the plot flags; after AcDbLayout, 1 is the layout's
        // name and 70 its own flags. Moving a group across the second marker would change what it
        // says.
        PutFixedGroups(*this, {{100, "AcDbPlotSettings"},
                               {1, ""},
                               {2, "C:\\Program Files\\AutoCAD 2000i\\plotters\\DWF Classic.pc3"},
                               {4, ""},
                               {6, ""},
                               {40, "0.0"},
                               {41, "0.0"},
                               {42, "0.0"},
                               {43, "0.0"},
                               {44, "0.0"},
                               {45, "0.0"},
                               {46, "0.0"},
                               {47, "0.0"},
                               {48, "0.0"},
                               {49, "0.0"},
                               {140, "0.0"},
                               {141, "0.0"},
                               {142, "1.0"},
                               {143, "1.0"},
                               {70, l.flags},
                               {72, "0"},
                               {73, "0"},
                               {74, l.plotType},
                               {7, ""},
                               {75, l.scale},
                               {147, "1.0"},
                               {148, "0.0"},
                               {149, "0.0"},
                               {100, "AcDbLayout"},
                               {1, l.name},
                               {70, "1"},
                               {71, l.tab},
                               {10, "0.0"},
                               {20, "0.0"},
                               {11, "12.0"},
                               {21, "9.0"},
                               {12, "0.0"},
                               {22, "0.0"},
                               {32, "0.0"},
                               {14, l.minimum},
                               {24, l.minimum},
                               {34, l.minimum},
                               {15, l.maximum},
                               {25, l.maximum},
                               {35, l.maximum},
                               {146, "0.0"},
                               {13, "0.0"},
                               {23, "0.0"},
                               {33, "0.0"},
                               {16, "1.0"},
                               {26, "0.0"},
                               {36, "0.0"},
                               {17, "0.0"},
                               {27, "1.0"},
                               {37, "0.0"},
                               {76, "0"},
                               {330, l.record}});
    }
    // Code 71 gives the number of line elements. Each element is a run of offset, colour and line
    // type (49, 62, 6), here at 0.5 and -0.5, so a third run would need a count of 3.
    PutFixedGroups(*this, {{0, "MLINESTYLE"}, {5, "18"}});
    PutReactors(*this, "17");
    PutFixedGroups(*this, {{100, "AcDbMlineStyle"},
                           {2, "STANDARD"},
                           {70, "0"},
                           {3, ""},
                           {62, "256"},
                           {51, "90.0"},
                           {52, "90.0"},
                           {71, "2"},
                           {49, "0.5"},
                           {62, "256"},
                           {6, "BYLAYER"},
                           {49, "-0.5"},
                           {62, "256"},
                           {6, "BYLAYER"}});
    // The handle comes from plotStyleHandle, which WriteLayerTable sets to F and writes into its
    // layer records. It has to equal the F that dictionary E names above.
    WriteString(0, "ACDBPLACEHOLDER");
    WriteString(5, plotStyleHandle);
    PutReactors(*this, "E");
    WriteString(0, "ENDSEC");
    return true;
}

// ---- TABLES

bool CDXFExport::WriteTablesSection()
{
    // The order is fixed. The LAYER table draws generated handles and sets plotStyleHandle for the
    // OBJECTS section; the BLOCK_RECORD table sets modelSpaceOwner before WriteFile goes on to
    // blocks and entities. If the file module refuses the section, a message is shown and none of
    // the tables is written.
    SetPrompt(kDxfSectionsCaption, "Writing tables...");
    if (!DxfOpenTables(file)) {
        DxfSectionRefused("Could not open DXF tables section");
        return false;
    }
    WriteVportTable();
    WriteLtypeTable();
    WriteLayerTable();
    WriteStyleTable();
    WriteViewTable();
    WriteUcsTable();
    WriteAppidTable();
    WriteDimstyleTable();
    WriteBlockRecordTable();
    DxfCloseTables(file);
    return true;
}

// Writes the active viewport with a fixed view that doesn't follow the drawing's extents. Its
// numbers depend on each other: height 9.0 (code 40) times aspect 1.718 (code 41) is a width of
// about 15.46, and half of each gives the centre 7.731, 4.5 (codes 12 and 22). The view's lower
// left corner is therefore the origin.
void CDXFExport::WriteVportTable()
{
    PutTableFrame(*this, "VPORT", "8", "3");
    PutRecordStart(*this, "VPORT", "2B", "8", "AcDbViewportTableRecord");
    PutFixedGroups(*this, {{2, "*Active"},  {70, "0"},    {10, "0.0"},    {20, "0.0"},
                           {11, "1.0"},     {21, "1.0"},  {12, "7.731147540983606"},
                           {22, "4.5"},     {13, "0.0"},  {23, "0.0"},    {14, "0.5"},
                           {24, "0.5"},     {15, "0.5"},  {25, "0.5"},    {16, "0.0"},
                           {26, "0.0"},     {36, "1.0"},  {17, "0.0"},    {27, "0.0"},
                           {37, "0.0"},     {40, "9.0"},  {41, "1.718032786885245"},
                           {42, "50.0"},    {43, "0.0"},  {44, "0.0"},    {50, "0.0"},
                           {51, "0.0"},     {71, "0"},    {72, "100"},    {73, "1"},
                           {74, "3"},       {75, "0"},    {76, "0"},      {77, "0"},
                           {78, "0"},       {281, "0"},   {65, "1"},      {110, "0.0"},
                           {120, "0.0"},    {130, "0.0"}, {111, "1.0"},   {121, "0.0"},
                           {131, "0.0"},    {112, "0.0"}, {122, "1.0"},   {132, "0.0"},
                           {79, "0"},       {146, "0.0"}});
    PutEndTab(*this);
}

// Writes the three line types that a DXF drawing is expected to define. None has a dash pattern:
// the element count (73) and the pattern length (40) are 0.
bool CDXFExport::WriteLtypeTable()
{
    PutTableFrame(*this, "LTYPE", "5", "1");
    // Handle, name and description of a type, in that order; the loop picks them by position.
    static const tagDXFFIXEDGROUP kTypes[][3] = {
        {{5, "14"}, {2, "ByBlock"}, {3, ""}},
        {{5, "15"}, {2, "ByLayer"}, {3, ""}},
        {{5, "16"}, {2, "Continuous"}, {3, "Solid line"}},
    };
    for (const auto& t : kTypes) {
        PutRecordStart(*this, "LTYPE", t[0].value, "5", "AcDbLinetypeTableRecord");
        // The flags go between name and description, which is why the two are passed one by one.
        // The handle t[0] has already been written by PutRecordStart.
        PutFixedGroups(*this, {t[1], {70, "0"}, t[2], {72, "65"}, {73, "0"}, {40, "0.0"}});
    }
    PutEndTab(*this);
    return true;
}

// Writes one layer with values known only at run time, so it doesn't go through PutFixedGroups. It
// draws a new handle at each call and reads plotStyleHandle, which must be set before the first
// call.
void CDXFExport::WriteLayerRecord(const std::string& tableHandle, const std::string& name, int colour)
{
    WriteString(0, "LAYER");
    WriteString(5, NextHandle());
    WriteString(330, tableHandle);
    WriteString(100, "AcDbSymbolTableRecord");
    WriteString(100, "AcDbLayerTableRecord");
    WriteString(2, name);
    WriteInt(70, 0);
    WriteInt(62, colour);
    WriteString(6, lineTypeName);
    WriteInt(370, -3);
    WriteString(390, plotStyleHandle);
}

// Lists layer "0" and the exported layers of this file, so in per-layer mode there are at most two
// records. Unlike the other tables, this one has a generated handle, and its records receive it as
// their owner.
bool CDXFExport::WriteLayerTable()
{
    const std::string table = NextHandle();
    // Set before the first record, since WriteLayerRecord writes it under code 390;
    // WriteObjectsSection uses it again for the placeholder object.
    plotStyleHandle = "F";
    int count = 0;
    // The number of records stands before the records, so the layers are counted in a pass of
    // their own. Both loops must use the same test, or the count would not match.
    for (int n = firstLayer; n <= lastLayer; ++n)
        if (IsLayerExported(n))
            ++count;
    WriteString(0, "TABLE");
    WriteString(2, "LAYER");
    WriteString(5, table);
    WriteInt(330, 0);
    WriteString(100, "AcDbSymbolTable");
    // The extra one is layer "0": with five layers of which two are not exported, the count is 3
    // and the table says 4.
    WriteInt(70, count + 1);
    // Written whatever the design holds, because DXF expects a layer "0" and the header's $CLAYER
    // makes it the current one.
    WriteLayerRecord(table, "0", 1);
    for (int n = firstLayer; n <= lastLayer; ++n) {
        if (!IsLayerExported(n))
            continue;
        const CLayer* layer = design.GetLayer(n);
        // Code 62 takes an index into the DXF colour table, not an RGB value, so the layer's flash
        // colour is first looked up as RGB and then converted.
        const int colour = RgbToAci(ColorFromIndex(static_cast<int>(layer->FlashColor)));
        WriteLayerRecord(table, LayerExportName(n, layer->LyrName), colour);
    }
    PutEndTab(*this);
    return true;
}

// Defines the one text style, Standard, which the header names in $TEXTSTYLE and $DIMTXSTY. The
// dimension style refers to it by its handle 11, so a new handle here must be carried over to
// WriteDimstyleTable. A height of 0.0 (code 40) means that the style sets no fixed text height.
void CDXFExport::WriteStyleTable()
{
    PutTableFrame(*this, "STYLE", "3", "1");
    PutRecordStart(*this, "STYLE", "11", "3", "AcDbTextStyleTableRecord");
    PutFixedGroups(*this, {{2, "Standard"},
                           {70, "0"},
                           {40, "0.0"},
                           {41, "1.0"},
                           {50, "0.0"},
                           {71, "0"},
                           {42, "0.2"},
                           {3, "txt"},
                           {4, ""}});
    PutEndTab(*this);
}

// There are no named views, but the table is still written, with a count of 0 and no records.
void CDXFExport::WriteViewTable()
{
    PutTableFrame(*this, "VIEW", "6", "0");
    PutEndTab(*this);
}

// Empty in the same way: the file defines no coordinate systems of its own, matching the empty
// $UCSNAME in the header.
void CDXFExport::WriteUcsTable()
{
    PutTableFrame(*this, "UCS", "7", "0");
    PutEndTab(*this);
}

// Registers the application name ACAD, which DXF requires before extended data may be attached
// under it.
void CDXFExport::WriteAppidTable()
{
    PutTableFrame(*this, "APPID", "9", "1");
    PutRecordStart(*this, "APPID", "12", "9", "AcDbRegAppTableRecord");
    PutFixedGroups(*this, {{2, "ACAD"}, {70, "0"}});
    PutEndTab(*this);
}

void CDXFExport::WriteDimstyleTable()
{
    PutTableFrame(*this, "DIMSTYLE", "A", "1");
    // This table has a class marker of its own after the common frame, so it can't be left to
    // PutTableFrame alone.
    PutFixedGroups(*this, {{100, "AcDbDimStyleTable"}, {71, "0"}});
    // The record is spelled out because its handle stands under code 105. Code 340 points to text
    // style 11 from WriteStyleTable, and the name is the one that $DIMSTYLE gives.
    PutFixedGroups(*this, {{0, "DIMSTYLE"},
                           {105, "27"},
                           {330, "A"},
                           {100, "AcDbSymbolTableRecord"},
                           {100, "AcDbDimStyleTableRecord"},
                           {2, "Standard"},
                           {70, "0"},
                           {340, "11"}});
    PutEndTab(*this);
}

// Lists the drawing's three spaces, then the blocks collected for this file. It needs blockNames
// and blockRecordHandles filled beforehand, which WriteFile does ahead of the first section.
void CDXFExport::WriteBlockRecordTable()
{
    // The same handle as the *Model_Space record below; the two must change together.
    modelSpaceOwner = "1F";
    PutTableFrame(*this, "BLOCK_RECORD", "1", "1");
    // Handle, name and layout of a space. Code 340 names the layout that in turn names this
    // record: 1F with 22, 1B with 1E, 23 with 26, as in kLayouts.
    static const tagDXFFIXEDGROUP kSpaces[][3] = {
        {{5, "1F"}, {2, "*Model_Space"}, {340, "22"}},
        {{5, "1B"}, {2, "*Paper_Space"}, {340, "1E"}},
        {{5, "23"}, {2, "*Paper_Space0"}, {340, "26"}},
    };
    for (const auto& s : kSpaces) {
        PutRecordStart(*this, "BLOCK_RECORD", s[0].value, "1", "AcDbBlockTableRecord");
        PutFixedGroups(*this, {s[1], s[2]});
    }
    // Names and handles are parallel lists, and the loop is bounded by the names alone, so there
    // must be a handle for every name. These records belong to no layout, so their code 340 is 0.
    for (size_t i = 0; i < blockNames.size(); ++i) {
        PutRecordStart(*this, "BLOCK_RECORD", blockRecordHandles[i].c_str(), "1", "AcDbBlockTableRecord");
        WriteString(2, blockNames[i].c_str());
        WriteInt(340, 0);
    }
    PutEndTab(*this);
}
