// The "Define Barcode" dialog as a model: the data, the symbology and its sizes as the user sees
// them, the rules each field applies when it is left, and a live preview. Every preview generates
// a real aperture, so the model keeps a backup of the aperture list from construction and puts
// it back when the preview ends (OK or Cancel): no aperture made by a preview survives.
#pragma once

#include <string>
#include <vector>

#include "apertures/Graphic.h"
#include "apertures/barcode/Barcode.h"

class CApertureList;

namespace barcode {

constexpr const char* kBarcodeSection = "BarCodes";

class CBarCodeDialog {
public:
    explicit CBarCodeDialog(CApertureList& list);
    ~CBarCodeDialog();
    CBarCodeDialog(const CBarCodeDialog&) = delete;
    CBarCodeDialog& operator=(const CBarCodeDialog&) = delete;

    // The type list ("Code 39", "Code 128", "Data Matrix (ECC 200)") and the stored type selected;
    // any other stored type (QR Code among them) opens on Code 39.
    void Open();
    static std::vector<std::string> TypeNames();

    // Field handlers, each after the view wrote the fields; they show their warnings, fill the
    // edits again and refresh the preview.
    void TypeChanged(int index);
    void DataLeft();
    void HeightLeft();
    void WidthLeft();
    void BarWidthLeft();
    void RoundSizeLeft();
    void AnnotationClicked(int mode);
    void InvertedClicked(bool on);
    void DimensionsClicked();
    void SingleBarClicked();
    void RoundClicked(bool on);

    // OK: the settings saved, the preview ended; the chosen member and data stay for Generate.
    void Accept();
    // Cancel: the preview ended, nothing saved.
    void Cancel();
    // Discards every aperture the previews made; runs once.
    void End();

    CBarCode& Current();
    CBarCode* Chosen() const { return m_chosen; }
    const std::string& ChosenData() const { return m_chosenData; }
    const std::string& ActiveData() const { return upperActive ? upperData : mixedData; }

    // Fields as shown (lengths in the design's display units).
    int typeIndex = 0;
    bool upperActive = false;
    std::string upperData, mixedData;
    std::string height, width, barWidth, roundSize;
    bool inverted = false, bySize = true, roundCells = false;
    int annotation = 0;

    // Labels and enabled states.
    std::string heightLabel = "Height:", barLabel = "Single Bar Width:";
    bool annotationEnabled = true, heightEnabled = true, widthEnabled = true, barEnabled = false;
    bool roundEnabled = false, roundSizeEnabled = false;

    // The preview: the symbol's primitives, or the crossed outline of a failed generation, and
    // the message line (empty when the symbol was made).
    CGraphic preview;
    std::string message;
    int previews = 0;

private:
    void ShowMember();
    void Relabel();
    void FillEdits();
    void Refresh();
    void ReadLengths();
    bool ReadLength(const std::string& text, int& out) const;
    void Enlarge();
    static void Warn(const std::string& text);

    CApertureList& m_list;
    CBarCode39 m_code39;
    CBarCode128 m_code128;
    CBarCodeDM m_dm;
    CBarCode* m_members[3];
    CBarCode* m_chosen = nullptr;
    std::string m_chosenData;
    int m_previewDcode = -1;
    bool m_ended = false;
    bool m_filling = false;
};

}  // namespace barcode
