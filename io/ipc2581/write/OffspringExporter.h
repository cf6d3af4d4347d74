#pragma once
// The IPC-2581 writer: one design with the boards and sub-panels stepped into it as one
// document. The design is changed only while the document is written (export D-codes, pad
// D-codes, net-point hole D-codes) and is as before afterwards, on every path. The file replaces
// its target only when the whole document was written; a failed or aborted export leaves the old
// file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/ipc2581/write/Ipc2581Context.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "libs/xmlwriter/XmlWriter.h"

class CLayerTable;

class COffspringExporter {
public:
    // The options as the dialog or the macro language give them; the primitive transform switch
    // and the source format are read here.
    explicit COffspringExporter(CIpc2581Options options);
    COffspringExporter(bool metric, const char* formatVersion, const char* functionMode, int level,
                       const uint8_t* sectionFlags, const std::string& comment);
    ~COffspringExporter();
    COffspringExporter(const COffspringExporter&) = delete;
    COffspringExporter& operator=(const COffspringExporter&) = delete;

    // The current design to the path. Throws COffspringExportException, CCommandAbortException
    // (the file could not be made, a user abort) or CMallocException; the target is then as
    // before.
    void Run(const std::string& path, bool writeNets, bool compact);
    // The same of the given design (named as the current one).
    void Run(const std::string& path, const CLayerTable& design, bool writeNets, bool compact);
    // Another design (a coupon design): not compact, no net attributes, the step named after the
    // path.
    void RunForDesign(const std::string& path, const CLayerTable* design);

    CIpc2581Context& Context() { return m_cx; }

private:
    void WriteFile(const std::string& path, const std::string& designName, const CLayerTable* design, bool writeNets,
                   bool compact);
    void WriteDocument(const std::string& designName, const CLayerTable* design);
    void BuildStepList(const std::string& designName, const CLayerTable* design);
    void AddPanelSteps(const CLayerTable* design);
    void WriteContent();

    CXmlWriter m_xml;
    CIpc2581Context m_cx;
    std::vector<CPanelBlock*> m_walk;
};

// The XML Schema instance namespace and the one the standard publishes for every revision.
inline constexpr const char* kIpc2581Namespace = "http://webstds.ipc.org/2581";
inline constexpr const char* kXmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
// "A", "B", "B1" for codes 1-3, "C" for any other.
const char* RevisionText(int revision);
