// The HPGL import: an HPGL or HP-GL/2 plot file drawn onto one layer, pen moves as draws, arcs
// and circles as arcs, points as flashes, rectangles, wedges and polygons as polygon items, labels
// as texts, one round aperture per pen. The plotter's state belongs to one import object.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "core/TPt.h"
#include "geom/Polygon.h"
#include "io/hpgl/HpglReader.h"

class CLayer;
class CLayerTable;
class CPolylineDecoder;
class IFormatReader;

constexpr const char* kHpglUnableToProcess = "Unable to process the selected HPGL file.";

struct HpglPoint {
    double x = 0.0, y = 0.0;
    bool operator==(const HpglPoint&) const = default;
};

class CHpglImport {
public:
    CHpglImport(CLayerTable& design, CLayer& layer, const tagHPGLIN& settings);
    ~CHpglImport();
    CHpglImport(const CHpglImport&) = delete;
    CHpglImport& operator=(const CHpglImport&) = delete;

    // Reads the whole file. False when reading stopped at an error (shown in a box titled "Error").
    bool Run(const std::string& path);
    // The pen D-codes this import made (-1 for a pen that got none).
    const std::array<int, 8>& PenDcodes() const { return m_set.PenDcodes; }

    // One instruction, commas already blanks (the tests and the fuzz target drive these).
    void Execute(const std::string& text);

    // Coordinate chain.
    TPt<int> HpglToDesign(const HpglPoint& p) const;
    HpglPoint DesignToHpgl(const TPt<int>& p) const;
    HpglPoint ScaleUserToPlotter(const HpglPoint& p) const;
    HpglPoint ScalePlotterToUser(const HpglPoint& p) const;
    HpglPoint RotateHpglPoint(const HpglPoint& p) const;
    TPt<int> PlotterToDesign(const HpglPoint& p) const;
    HpglPoint DesignToPlotter(const TPt<int>& p) const;
    int PlotterValueToDesign(double value, bool isX) const;

    const HpglPoint& Position() const { return m_pos; }
    int CurrentDcode() const { return m_dcode; }
    int Rotation() const { return m_rotation; }
    int DefaultScType() const { return m_defaultScType; }

    // The most items one file may add; beyond it the import stops.
    static constexpr long long kMaxItems = 50000000;

private:
    using Handler = void (CHpglImport::*)();
    struct Row {
        const char* mnemonic;
        Handler handler;
    };
    static const Row* FindRow(const std::string& text);

    bool NextInstruction(std::string& text);
    void AssignPenDcodes();
    void Begin();

    // Parameters of the current instruction after its mnemonic.
    std::vector<double> Numbers(std::size_t from = 2) const;
    std::vector<long> Integers(std::size_t from = 2) const;
    bool NoParameters() const;

    // Items.
    bool CanDraw() const { return m_dcode > 9; }
    void Draw(const HpglPoint& a, const HpglPoint& b);
    void AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);
    void AddRectangle(const HpglPoint& a, const HpglPoint& b, bool filled);
    void AddFillCorner(const TPt<int>& from, const TPt<int>& to);
    // An arc of the fill from start about centre, sweep degrees (negative clockwise), ending at end.
    void AddFillArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, double sweep);
    void CloseFillPolygon();
    // The open sub-polygon is back at its first point.
    bool FillComplete() const;
    // A closed shape (a fill's sub-polygon, or a circle, rectangle or wedge of polygon mode) as a
    // polygon item of its own, filled by the fill flag.
    void AddFilledShape(std::vector<CPolyCrn> corners);
    // While polygon mode replays: true when the shape goes in as a sub-polygon.
    bool InPolygonReplay() const { return m_depth > 0; }
    void AddCount();
    void MoveTo(const HpglPoint& to);
    void MovePairs(const std::vector<double>& v, bool relative);
    int PenWidth() const;

    // Handlers.
    void DoAA();
    void DoAR();
    void DoAT();
    void DoCI();
    void DoCO() {}
    void DoDF();
    void DoDI();
    void DoDR();
    void DoDT();
    void DoDV();
    void DoEA();
    void DoEP();
    void DoER();
    void DoEW();
    void DoFP();
    void DoGP();
    void DoIN();
    void DoIP();
    void DoIR();
    void DoLB();
    void DoPA();
    void DoPD();
    void DoPE();
    void DoPM();
    void DoPR();
    void DoPU();
    void DoPW();
    void DoRA();
    void DoRO();
    void DoRR();
    void DoRT();
    void DoSC();
    void DoSG();
    void DoSI();
    void DoSP();
    void DoWU();

    void ArcAbout(const HpglPoint& centre, double sweep);
    void ArcThrough(const HpglPoint& middle, const HpglPoint& end);
    void PenDown(bool down);
    void SelectPen(long n);
    void Replay(bool fill);
    double LabelDirectionAngle() const;

    CLayerTable& m_design;
    CLayer& m_layer;
    tagHPGLIN m_set;
    std::unique_ptr<CHpglReader> m_reader;
    std::string m_text;
    int m_dcode = -1;
    HpglPoint m_pos, m_last;
    bool m_penDown = false;
    bool m_relative = false;
    int m_rotation = 0;
    HpglPoint m_p1, m_p2, m_defP1, m_defP2;
    bool m_scaling = false;
    HpglPoint m_userMin;
    double m_factorX = 1.0, m_factorY = 1.0;
    double m_isoX = 0.0, m_isoY = 0.0;
    double m_run = 1.0, m_rise = 0.0;
    bool m_relativeDirection = false;
    int m_textPath = 0, m_lineFeed = 0;
    char m_terminator = 0x03;
    int m_defaultScType = 0;
    std::vector<std::string> m_polygonBuffer;
    std::size_t m_replay = 0;
    std::vector<CPolyCrn> m_fill;
    bool m_fillOpen = false;
    bool m_fillFlag = false;
    bool m_fillMode = false;
    int m_widthUnit = 0;
    std::array<int, 9> m_penGroups{};
    int m_textWidth = 0, m_textHeight = 0;
    long long m_items = 0;
    int64_t m_charsRead = 0;
    int m_progress = 0;
    std::intptr_t m_progressBar = 0;
    bool m_failed = false;
    int m_depth = 0;
};

// Imports one file onto the layer with the settings; false when reading stopped at an error.
bool ImportHpgl(const std::string& path, CLayerTable& design, CLayer& layer, const tagHPGLIN& settings);

// The reader "HPGL" (onto a layer of the open design): the request's layer (none: the active one)
// with the settings of TFormatOptions<tagHPGLIN> (none: the design's).
std::unique_ptr<IFormatReader> MakeHpglFormatReader();
