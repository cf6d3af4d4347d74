#pragma once
// A layer's (or profile's, or user symbol's) features file: pads, lines, arcs, surfaces and texts
// with their symbols, in file order.
#include <memory>
#include <vector>

#include "core/TList.h"
#include "libs/odb/OdbFileParser.h"
#include "libs/odb/OdbTools.h"

namespace pxdb {
class CAperture;
class CPolygon;
class CText;
}  // namespace pxdb

namespace quenby {

enum FeatureKind : int { FK_PAD = 1, FK_LINE = 2, FK_ARC = 3, FK_SURFACE = 4, FK_TEXT = 5 };

class CFeature : public CoreBase {
public:
    const char* GetClassName() const override { return "CFeature"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    virtual int GetKind() const;
    bool IsPositive() const { return (flags & 1) != 0; }

    pxdb::CAperture* symbol = nullptr;
    unsigned dcode : 29 = 0;
    std::uint8_t flags = 0;
    STRID name = 0;
    int index = -1;
};

class CPadFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CPadFeature"; }
    int GetKind() const override { return FK_PAD; }
    TPt<int> loc;
    unsigned rotation : 30 = 0;
    unsigned mirror : 1 = 0;
    int padUsage = -1;
    int drill = -1;
};

class CLineFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CLineFeature"; }
    int GetKind() const override { return FK_LINE; }
    TPt<int> start, end;
};

class CArcFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CArcFeature"; }
    int GetKind() const override { return FK_ARC; }
    TPt<int> start, end, center;
    std::uint8_t cw = 0;
};

class CSurfaceFeature : public CFeature {
public:
    ~CSurfaceFeature() override;
    const char* GetClassName() const override { return "CSurfaceFeature"; }
    int GetKind() const override { return FK_SURFACE; }
    // True when the polygon-order callback was needed.
    bool OrderPolygons(bool force);
    // Owned, with their corners.
    TList<pxdb::CPolygon*> polygons;
};

class CTextFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CTextFeature"; }
    int GetKind() const override { return FK_TEXT; }
    TPt<int> loc;
    unsigned rotation : 30 = 0;
    unsigned mirror : 1 = 0;
    int height = 0;  // ysize
    int width = 0;  // xsize
    int strokeWidth = 0;
    STRID text = 0;
};

// Frees a polygon with its corners.
void DeletePolygon(pxdb::CPolygon* polygon);

// A text's character cell and stroke from its feature. A text keeps its sizes in fields of its
// own, not in the width and height of primitives.
void SetTextSizes(pxdb::CText& text, const CTextFeature& feature);

class CLayerFeaturesFile : public CoreBase {
public:
    explicit CLayerFeaturesFile(COdbManager* manager);
    ~CLayerFeaturesFile() override;
    const char* GetClassName() const override { return "CLayerFeaturesFile"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    void SetLayerName(STRID name);
    void SetMatrixRow(int row);
    void SetLayerType(int type) { m_type = type; }
    void SetRout(bool rout) { m_rout = rout; }
    void SetDrillTools(CDrillTools* tools);
    void AddFeature(CFeature* feature);
    CFeature* GetFeature(int index) const;
    int GetFeatureCount() const { return (int)m_features.size(); }

    COdbManager* GetManager() const { return m_manager; }
    STRID GetLayerName() const { return m_name; }
    int GetMatrixRow() const { return m_row; }
    int GetLayerType() const { return m_type; }
    bool IsDrillLayer() const { return m_type == 10; }
    // A drill layer that the matrix calls a rout layer: its lines are paths, not slots.
    bool IsRoutLayer() const { return m_type == 10 && m_rout; }
    CDrillTools* GetDrillTools() const { return m_tools.get(); }
    int toolOffset = 0;

private:
    COdbManager* m_manager;
    STRID m_name = 0;
    int m_row = 0;
    int m_type = 0;
    bool m_rout = false;
    std::unique_ptr<CDrillTools> m_tools;
    std::vector<std::unique_ptr<CFeature>> m_features;
    int m_counter = 0;
};

class COdbFeatureParser : public COdbFileParser {
public:
    // Highest symbol serial number of a file.
    static constexpr int MAX_SYMBOLS = 1000000;

    COdbFeatureParser(COdbManager* manager, CLayerFeaturesFile* file);
    const char* GetClassName() const override { return "COdbFeatureParser"; }
    // False only when reading stopped on the error limit.
    bool ReadFeatures();

    // The tool number of a drill feature's d-code.
    int DrillToolForFeature(int dcode, pxdb::CAperture* symbol);
    int FindOrAddToolBySize(int size);

private:
    void ReadSymbolDefinition(const char* word);
    void ReadAttributeName(const char* word);
    bool ReadSymbolNumber(CFeature& f);
    bool ReadPolarity(CFeature& f);
    bool ReadDCode(CFeature& f, bool required);
    bool ReadOrientation(unsigned& rotation, bool& mirror, const char* missingAngle);
    void ReadLineRecord();
    void ReadPad();
    void ReadArc();
    void ReadText();
    // False when the file ended inside the surface.
    bool ReadSurface();
    bool ReadPolygon(CSurfaceFeature& s, bool& stop);
    void ReadPadAttributes(CPadFeature& pad);
    // Quiet reads of the next token: the record reports what is missing.
    bool QInt(int& out);
    bool QDouble(double& out);
    bool QWord(STRID& out);
    bool QScaled(double raw, int& out);
    bool QPoint(TPt<double>& raw, TPt<int>& scaled);
    bool QAngle(int& out);

    // The record keywords, interned once per file: keyword tests are id comparisons.
    struct Keywords {
        Keywords();
        STRID F, U, UNITS, ID, L, P, A, T, S, OB, OS, OC, OE, SE;
    } m_kw;
    CLayerFeaturesFile* m_file;
    std::vector<pxdb::CAperture*> m_symbols;
    int m_padUsageAttr = -1;
    int m_drillAttr = -1;
};

}  // namespace quenby
