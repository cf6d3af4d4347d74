// The "Automatic Drawn Pad Conversion" dialog as a model, and the layer rules of the automatic
// conversion: which layers may control it and which it converts.
#pragma once

#include <string>
#include <vector>

class CLayerTable;
struct tagAUTODPC;

// A valid layer with data of a solder-mask, paste-mask or "other" type.
bool IsAutoDrawControlLayer(const CLayerTable& table, int layer);
// The list is kept when it is not empty and every entry is a valid layer with data that is not
// NC nor external-net; otherwise it becomes every such layer in layer order.
void ValidateConversionLayers(const CLayerTable& table, tagAUTODPC& settings);
// The control layer offered: the settings' when it is a mask or paste layer with data, the
// current layer when it is one, the first such layer, then the first "other" layer with data;
// -1 when there is none.
int DefaultAutoDrawControlLayer(const CLayerTable& table, const tagAUTODPC& settings, int currentLayer);

class CDrawToFlashAutoDlg {
public:
    static constexpr const char* kCaption = "Automatic Drawn Pad Conversion";
    CDrawToFlashAutoDlg(const CLayerTable& table, tagAUTODPC& settings, int currentLayer);
    // False after the warning when no layer can control the conversion (the dialog closes as
    // cancelled).
    bool Open();
    bool IsPasteExpansionEnabled() const;
    // A control layer picked from the list: shown when valid, else the default one.
    void PickControlLayer(int layer);
    // The conversion layers picked; an empty pick warns and keeps the list.
    bool PickConversionLayers(const std::vector<int>& layers);
    // False after a warning keeps the dialog open; true stores every field.
    bool Ok();

    std::string controlText;  // 1-based layer number
    std::string conversionText;  // range text such as 1,3:5
    std::string pasteExpansionText, maxSizeXText, maxSizeYText, toleranceText;
    bool replaceRotated = true;
    bool useCustom = false;
    bool window = false;

private:
    int ControlFromText() const;
    const CLayerTable& m_table;
    tagAUTODPC& m_settings;
    int m_current;
};

// The dialog's window, installed by the program; Run answers true on OK.
class IAutoDrawToFlashWindow {
public:
    virtual ~IAutoDrawToFlashWindow();
    virtual bool Run(CDrawToFlashAutoDlg& dialog) = 0;
};
void SetAutoDrawToFlashWindow(IAutoDrawToFlashWindow* window);
IAutoDrawToFlashWindow* GetAutoDrawToFlashWindow();
