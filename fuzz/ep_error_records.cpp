// The embedded-passive error records as the design file holds them: the first byte picks the type
// (111-119), the rest is the record after "Error \"<name>\"\t" of one error line in an analysis
// section. The section is read into a setup and results of the target's own over a small design
// (made the current one for the input, so references resolve: copper layer 1 with two bars, the
// passive layer 4 with id 0x40 and a resistor flash linked to them, $$UID 1), written, read again
// and written again; the two texts must agree, and every record's texts and highlight are asked.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "io/native/AnalysisFiles.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"

namespace {

const char* const kNames[] = {"EP Alignment",    "EP TBar Overlap", "EP TBar Over Etch",
                              "EP TBar Extension", "EP TBar Width",   "EP Minimum Size",
                              "EP Maximum Size", "EP To Copper",    "EP To Drill"};

// The design is the current one while it lives.
struct CCurrentDesign {
    explicit CCurrentDesign(CLayerTable* table)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetCurrentLayerTable(table);
    }
    ~CCurrentDesign()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

void MakeDesign(CLayerTable& table, CApertureList& apertures)
{
    apertures.SetShape(20, ApShapeRectangle, 300, 100, 0, -1);
    apertures.SetShape(21, ApShapeRectangle, 50, 200, 0, -1);
    CLayer* copper = table.GetLayer(0);
    CLayer* passive = table.GetLayer(3);
    if (!copper || !passive)
        return;
    copper->Type = LT_TOP;
    passive->ID = 0x40;
    passive->SetType(LT_PASSIVE_SUB, false);
    passive->SetPassiveCondLayerFrom(*copper);
    copper->AddFlash(TPt<int>(-150, 0), 21, 0, 0, 0, false);
    CDbItem* bar1 = copper->GetLastItem();
    copper->AddFlash(TPt<int>(150, 0), 21, 0, 0, 0, false);
    CDbItem* bar2 = copper->GetLastItem();
    // The resistor's $$UID is fixed, so that records can name it.
    CDbFlash flash(TPt<int>(0, 0), 20);
    flash.EnsurePropertyList()->SetInteger(StringId("$$UID"), 1);
    passive->AddItem(&flash, 0, false, false);
    LinkResistor(passive->GetLastItem(), bar1, bar2, "R1");
}

std::string ReadAndWrite(const std::string& text, const CLayerTable& table, bool ask)
{
    CAnalysisSetup setup;
    setup.Reset();
    CAnalysisResults results;
    ReadAnalysisText(text, table, setup, results);
    if (ask)
        for (CAnalysisErrorList* list : results.lists)
            if (list)
                for (CAnalysisError* e : list->Errors()) {
                    e->FormatData(false);
                    e->GetDescription(0);
                    e->GetRuleText();
                    e->IsValid();
                    e->GetLayer(1);
                    e->CreateHighlight();
                    e->ReleaseItems();
                }
    return WriteAnalysisSection(setup, &results, &table, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CCurrentDesign current(&table);
    MakeDesign(table, apertures);
    const std::string text = std::string("$Analysis\r\n\t$ErrorList\r\n\t\tName\t\t\"EP\"\r\n\t\tError \"") +
                             kNames[mode % 9] + "\"\t" + std::string(pxfuzz::AsText(data, size)) +
                             "\r\n\t$End\r\n$End\r\n";
    const std::string first = ReadAndWrite(text, table, true);
    const std::string second = ReadAndWrite(first, table, false);
    pxfuzz::Require(first == second, "embedded-passive records differ after a rewrite", first, second);
    return 0;
}
