// CDXFReader: a DXF drawing (text form) read into tables, blocks and entities, in drawing units;
// nothing is interpreted geometrically. CDXFScanFile: the record of the import dialog's quick scan.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/StatusServices.h"
#include "io/dxf/read/DxfEntities.h"

class CDXFReader {
public:
    CDXFReader();
    virtual ~CDXFReader();
    CDXFReader(const CDXFReader&) = delete;
    CDXFReader& operator=(const CDXFReader&) = delete;

    // Replaces the model by the file's content; false (and a warning) when it does not open.
    bool Read(const std::string& path, const std::string& title, std::optional<ProgressHandle> progress);
    // Reads from an open stream (the caller keeps it).
    bool ReadStream(std::FILE* stream, std::optional<ProgressHandle> progress);
    void Clear();

    CDXFBlock* FindBlock(const std::string& name) const;
    CDXFLayer* FindLayer(const std::string& name) const;
    CDXFStyleTableEntry* FindStyle(const std::string& name) const;
    CDXFStyleTableEntry& AddStyle(std::unique_ptr<CDXFStyleTableEntry> style);
    void WriteStyleReport(std::FILE* stream) const;
    std::string StyleReport() const;
    const CDXFLineType* FindLineType(const std::string& name) const;

    // Tokeniser.
    bool GetLine(std::string* text = nullptr);
    bool GetPair();
    bool GetInt(int& value);
    bool GetDouble(double& value);
    bool GetHex(int& value);
    bool UngetLine();
    int CurrentCode() const { return m_code; }
    const std::string& CurrentValue() const { return m_value; }

    // Section, table and entity readers.
    bool ReadSection(std::optional<ProgressHandle> progress);
    bool ReadHeader();
    bool ReadTables();
    bool ReadBlocks();
    bool ReadEntities(CDXFBlock& container, std::optional<ProgressHandle> progress, const char* endName);
    bool ReadLineTypeTable();
    bool ReadLineType(CDXFLineType& type, int code);
    bool ReadLineElement(CDXFLineElement& element);
    // The base members; -1 when the value line is missing, 1 when taken, 0 for another code.
    int ReadCommonCode(int code, CDXFEntity& entity);
    bool ReadHatch(CDXFBlock& container);

    const std::vector<std::unique_ptr<CDXFStyleTableEntry>>& Styles() const { return m_styles; }
    const std::vector<std::unique_ptr<CDXFLayer>>& Layers() const { return m_layers; }
    const CDXFBlock& ModelSpace() const { return m_modelSpace; }
    const std::vector<std::unique_ptr<CDXFBlock>>& Blocks() const { return m_blocks; }
    const std::vector<std::unique_ptr<CDXFHeaderVariable>>& HeaderVariables() const { return m_header; }
    const std::vector<std::unique_ptr<CDXFLineType>>& LineTypes() const { return m_lineTypes; }
    const std::string& Title() const { return m_title; }
    long long EntitySectionStart() const { return m_entityStart; }
    long long FileSize() const { return m_fileSize; }
    // How many progress positions the last read set.
    int ProgressUpdates() const { return m_progressUpdates; }
    // The last read used up its input before the drawing's EOF: the file was cut short. The
    // lines it read, and the section it ended in ("" between sections).
    bool EndedEarly() const { return m_inputEnded && !m_eofSeen; }
    int LinesRead() const { return m_lines; }
    // LINE entities (of the drawing and its blocks, each once) whose lineweight (group 370) is
    // above 0: a width the model has no place for, so the import draws them with its line
    // aperture and says how many there were.
    int LinesWithLineweight() const { return m_weightedLines; }
    const std::string& EndedInSection() const { return m_section; }

private:
    bool ReadHeaderVariable(CDXFHeaderVariable& var);
    bool SkipToEndSec();
    bool SkipToEndTab();
    bool ReadLayerTable();
    bool ReadStyleTable();
    bool ReadLayer();
    bool ReadStyle();
    bool ReadUcsTable();
    bool ReadBlock(CDXFBlock& block);
    bool ReadEntity(const std::string& name, CDXFBlock& container);
    bool ReadPolyline(CDXFBlock& container);
    bool ReadLWPolyline(CDXFBlock& container);
    bool ReadVertices(std::vector<CDXFVertex>& vertices);
    bool ReadVertex(CDXFVertex& vertex);
    long long Offset() const;

    std::FILE* m_file = nullptr;
    long long m_entityStart = 0;
    long long m_fileSize = 1;
    std::string m_title;
    std::string m_value;
    int m_code = 0;
    bool m_pushedBack = false;
    int m_progressUpdates = 0;
    int m_lines = 0;
    int m_weightedLines = 0;
    bool m_inputEnded = false;
    bool m_eofSeen = false;
    std::string m_section;
    std::vector<std::unique_ptr<CDXFStyleTableEntry>> m_styles;
    std::vector<std::unique_ptr<CDXFLayer>> m_layers;
    CDXFBlock m_modelSpace;
    std::vector<std::unique_ptr<CDXFBlock>> m_blocks;
    std::vector<std::unique_ptr<CDXFHeaderVariable>> m_header;
    std::vector<std::unique_ptr<CDXFLineType>> m_lineTypes;
};

// The quick scan's record: layer names with colours and the drawing and block extents.
class CDXFScanFile {
public:
    struct LayerNode {
        std::unique_ptr<LayerNode> next;
        std::string name;
        int colour = 0;
    };
    struct Range {
        double minX, maxX, minY, maxY;
        Range();
        void AddX(double x);
        void AddY(double y);
    };

    CDXFScanFile();
    ~CDXFScanFile();
    CDXFScanFile(const CDXFScanFile&) = delete;
    CDXFScanFile& operator=(const CDXFScanFile&) = delete;
    // Appends a layer node (colour made positive).
    void AddLayer(const std::string& name, int colour);

    std::FILE* m_file = nullptr;  // closed at construction, closed again at destruction
    int m_layerCount = 0;
    std::unique_ptr<LayerNode> m_firstLayer;
    LayerNode* m_lastLayer = nullptr;
    Range m_drawing;
    Range m_block;
    bool m_inBlock = false, m_blockX = false, m_blockY = false;
    int m_code = 0;
    std::string m_value;
    int m_kind = 0;
    int m_colour = 0;
    double m_coordinate = 0;
};
