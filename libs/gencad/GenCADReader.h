#pragma once
// The GenCAD reader: lines, fields, sections and records into the record model.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/gencad/GenCADModel.h"

namespace pxdb {
class CPcbDomain;
}

namespace ambery {

// The one exception of the library: malformed or unreadable input.
class CParserException {
public:
    explicit CParserException(std::string text) : m_text(std::move(text)) {}
    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};

// printf-style formatting into a string; file text only ever goes in as an argument.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The leading-number rule: after leading blanks the longest decimal number at the front, else 0.
double LeadingDouble(std::string_view text);
int LeadingInt(std::string_view text);

class CGenCADReader {
public:
    static constexpr int MAX_FIELDS = 25;
    static constexpr std::size_t MAX_LINE = 2047;  // characters of one line read

    CGenCADReader() = default;
    CGenCADReader(const CGenCADReader&) = delete;
    CGenCADReader& operator=(const CGenCADReader&) = delete;
    ~CGenCADReader();

    // Reads the file into the model; false (the message in the domain's log) on a fatal error.
    bool ReadFile(pxdb::CPcbDomain* domain, const std::string& path);
    // The same from bytes in memory (tests and fuzzing); name stands for the path in messages.
    bool ReadBuffer(pxdb::CPcbDomain* domain, std::string_view bytes);
    // Makes the bytes the source of ReadLine, from their first line (the bytes must outlive
    // the reading).
    void SetSource(pxdb::CPcbDomain* domain, std::string_view bytes);

    bool ReadLine();
    void ReRead() { m_reread = true; }
    std::string GetField(int n) const;
    int GetCoord(int n) const;
    double GetDouble(int n) const { return LeadingDouble(GetField(n)); }
    int GetInt(int n) const { return LeadingInt(GetField(n)); }
    int GetMirror(int n) const;
    bool IsField(int n, std::string_view word) const { return GetField(n) == word; }
    int GetFieldCount() const { return m_fieldCount; }
    int GetLineNumber() const { return m_lineNumber; }
    const std::string& GetLineText() const { return m_lineText; }
    double GetUnitFactor() const { return m_unitFactor; }
    bool GetLayersDefined() const { return m_layersDefined; }
    CGenCADModel& GetModel() { return m_model; }
    const CGenCADModel& GetModel() const { return m_model; }

    // Record readers: false (nothing consumed) when field 0 is not their keyword.
    std::unique_ptr<CGenCADFeature> ReadFeature(const std::string& layer, const std::string& track, bool filled);
    bool ReadAttribute(CGenCADAttribute& attr);
    bool ReadText(CGenCADText& text);
    bool ReadArtwork(CGenCADArtwork& artwork);
    bool ReadArtworkRef(CGenCADArtworkReference& ref, bool readFlip);
    bool ReadPad(CGenCADPad& pad);
    bool ReadPadstack(CGenCADPadstack& padstack);
    bool ReadLayerDefine(CGenCADLayer& layer);
    bool ReadLayerSet(CGenCADLayerSet& set);
    bool ReadShape(CGenCADShape& shape);
    bool ReadShapeRef(CGenCADShapeReference& ref);
    bool ReadPin(CGenCADPin& pin);
    bool ReadFid(CGenCADFiducial& fid);
    bool ReadMechFiducial(CGenCADFiducialReference& fiducial);
    bool ReadDevice(CGenCADDevice& device);
    bool ReadPinDesc(CGenCADPinDescription& desc);
    bool ReadPinFunct(CGenCADPinFunction& funct);
    bool ReadComponent(std::unique_ptr<CGenCADComponent>& component);
    bool ReadMechanical(CGenCADMechanicalDevice& mech);
    bool ReadSignal(std::unique_ptr<CGenCADSignal>& signal);
    bool ReadNode(CGenCADSignalNode& node);
    // viaForm: the NAILLOC of a VIA line, else that of a SIGNAL.
    bool ReadNailLoc(CGenCADNailLocation& nail, bool viaForm);
    bool ReadRoute(CGenCADRoute& route);
    bool ReadTestPad(CGenCADTestPad& pad, const std::string& layer);
    bool ReadPlane(CGenCADPlane& plane, const std::string& layer, const std::string& track);
    bool ReadVia(CGenCADVia& via);
    bool ReadTrack(CGenCADTrack& track);
    bool ReadFixturePin(CGenCADFixturePin& pin, bool power);

    // Unknown $BOARD lines logged one by one in a file; those after are counted.
    static constexpr int MAX_BOARD_LOG = 100;

private:
    bool ReadSections();
    // Source of bytes: a file or a memory buffer.
    static constexpr std::size_t FILE_BLOCK = 1 << 16;
    // Makes at least one byte ready; false at the end of the source.
    bool FillBuffer();
    int NextByte();
    int PeekByte();
    void Log(const std::string& text) const;
    void AddUsedLayer(const std::string& name) { m_model.m_usedLayers.Add(name); }
    void AddDrillSize(int size)
    {
        if (size > 0)
            m_model.m_drillSizes.Add(size);
    }
    [[noreturn]] void ThrowUnrecognizedKeyword() const;
    std::string UnrecognizedKeyword() const;
    // A layer name field, entered in the used-layer list unless used is false. A missing one is
    // logged (once per line) and names no layer.
    std::string GetLayerField(int n, bool used = true);
    // Reads the ATTRIBUTE lines that follow a record into its list; the first other line is
    // handed back.
    void ReadAttributeLines(std::vector<CGenCADAttribute>& attributes);
    // CUTOUT and MASK bodies of $BOARD.
    void ReadBoardFeatures(const std::string& layer);
    void LogSkippedBoardLines();

    // The section frame: records the opening line; ReadSectionLine reads the next line, fatal at
    // the end of the file, and is false at the end word.
    void BeginSection();
    bool ReadSectionLine(std::string_view endWord);
    void ReadHeaderSection();
    void ReadBoardSection();
    void ReadPadsSection();
    void ReadPadstacksSection();
    void ReadArtworksSection();
    void ReadShapesSection();
    void ReadComponentsSection();
    void ReadDevicesSection();
    void ReadSignalsSection();
    void ReadTracksSection();
    void ReadLayersSection();
    void ReadRoutesSection();
    void ReadMechSection();
    void ReadTestpinsSection();
    void ReadPowerpinsSection();
    void ReadPseudosSection();
    void ReadChangesSection();
    void CompleteLayers();
    // Hands the components read to the component map; one whose name an earlier one has gets
    // "<name>N<k>" with the first k from 1 that no component of the file has, and a log line.
    void StoreComponents();
    // " of <path>" for messages, empty for bytes in memory.
    std::string OfFile() const;

    std::string m_fields[MAX_FIELDS];
    int m_fieldCount = 0;
    pxdb::CPcbDomain* m_domain = nullptr;
    std::FILE* m_file = nullptr;
    std::vector<char> m_fileBlock;
    std::string_view m_buffer;  // the bytes being read: the caller's, or the file's last block
    std::size_t m_bufferPos = 0;
    bool m_reread = false;
    int m_lineNumber = 0;
    std::string m_lineText;
    int m_sectionLine = 0;
    std::string m_sectionText;
    double m_unitFactor = 1.0;
    bool m_layersDefined = false;
    int m_missingLayerLine = 0;  // the line whose missing layer field was logged last
    int m_boardUnknownLines = 0;
    // The track and the layer in force at the end of the last route read (the layer is known once
    // a LAYER line was read, even an empty one).
    std::string m_routeTrack;
    std::string m_routeLayer;
    bool m_routeLayerKnown = false;
    // Components in file order until the file is read, with their header lines: a name given
    // twice is made unique once every name of the file is known.
    struct CReadComponent {
        std::unique_ptr<CGenCADComponent> component;
        int line = 0;
    };
    std::vector<CReadComponent> m_readComponents;
    std::string m_path;  // the file read, for messages; empty for bytes in memory
    CGenCADModel m_model;
};

}  // namespace ambery
