// The design file's "$Redlining" section (and a brace design's ".red" file): every layer's
// redline mark-up as point lines (flags, layer number, D-code, x, y), texts with their record and
// lines, and a "layer" line for a shadow layer's own colour. Coordinates are written with the
// design's origin offset added and read back with it taken off, so that a design saved and
// reopened keeps every point.
#pragma once

#include <memory>
#include <string>

class CDbPoly;
class CLayer;
class CLayerTable;

// The section body for the table's shadow layers, in layer order.
std::string WriteRedlining(CLayerTable& table);

// Reads the section line by line into the table's shadow layers; End completes what is open.
// Lines that do not read are refused and logged, naming the line of the section.
class CRedlineReader {
public:
    explicit CRedlineReader(CLayerTable& table);
    ~CRedlineReader();
    CRedlineReader(const CRedlineReader&) = delete;
    CRedlineReader& operator=(const CRedlineReader&) = delete;
    // One line; next reads a further line of the section (a text's record and lines), false at
    // its end.
    template <typename Next> void Line(const std::string& line, Next next) { ReadLine(line, &next, &CallNext<Next>); }
    void End();
    int Refused() const { return m_refused; }

private:
    template <typename Next> static bool CallNext(void* fn, std::string& out) { return (*static_cast<Next*>(fn))(out); }
    void ReadLine(const std::string& line, void* next, bool (*call)(void*, std::string&));
    void Complete();
    void Refuse(const std::string& why);
    CLayer* Shadow(int layerNumber);

    CLayerTable& m_table;
    std::unique_ptr<CDbPoly> m_open;
    CLayer* m_openLayer = nullptr;
    bool m_havePrevious = false;
    long m_prevX = 0, m_prevY = 0;
    int m_lineNumber = 0;
    int m_refused = 0;
};

// Limits of what a section may hold.
inline constexpr int kMaxRedlineTextLines = 1000;
inline constexpr std::size_t kMaxRedlinePolygonCorners = 1000000;
