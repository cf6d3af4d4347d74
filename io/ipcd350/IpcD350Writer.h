// The IPC-D-350 file of a design: fixed 80-column records of the board's features layer by layer,
// every aperture that is neither round nor square defined once as a numbered subroutine.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"

class CAperture;
class CLayerTable;
class IFormatWriter;
class IPlotSink;
struct tagADPRIM;

// Database units to ten-thousandths of an inch, rounded.
int IpcD350Units(int value);
// "X+00015000": the letter and nine characters, a leading "0" turned into "+".
std::string FormatIpcCoordinate(char letter, int value);

class CIpcD350Writer {
public:
    // The path names the file in the failure message; the clock gives the header's date.
    CIpcD350Writer(IPlotSink& sink, std::string path, std::time_t now);

    // The whole file.
    void WriteFile(const CLayerTable& design);

    // --- the record being built (coordinates already in ten-thousandths of an inch)
    struct Record {
        int code = 0;
        int d = 0;
        int layer = -1;
        std::string net;
        int g = -1;
        std::vector<TPt<int>> pairs;  // up to three pairs
        std::vector<TPt<int>> points;  // point list (polygons)
        bool hasList = false;
    };
    void WriteRecord(const Record& record);
    void WriteComment(std::string_view text);
    // A parameter record (cut at column 80).
    void WriteParameter(std::string_view text);
    void WriteImageRecord();
    void WriteHeader(const CLayerTable& design);
    void WriteDimension();
    void WriteApertureSubroutines(const CLayerTable& design);
    int WriteApertureSubroutine(CAperture& aperture);
    void WriteGraphicFeatures(const tagADPRIM* primitives);
    void WriteLayers(const CLayerTable& design);
    void WriteEndRecord();

    int polarity = 1;  // 1 positive, 0 negative
    int conductive = 1;

private:
    void ClearImage();
    void WriteImage();
    void Put(int column, std::string_view text);

    IPlotSink& m_sink;
    std::string m_path;
    std::time_t m_now;
    char m_image[80];
    int m_nextSubroutine = 1499;
    int64_t m_lastImage = -1;
    std::vector<int> m_subroutines;  // by D-code: the subroutine number, 0 none
};

// Export IPC-D-350: writes the file atomically (an old file survives a failure) and reports its
// own failures. True when the file was written.
bool WriteIpcD350File(const CLayerTable& design, const std::string& path);

// The writer "IPC-D-350", registered in the program's format registry by the composition root.
std::unique_ptr<IFormatWriter> MakeIpcD350FormatWriter();
