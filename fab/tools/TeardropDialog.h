// The Teardrops dialog (173): report file, layers, D-codes, the reach at pads, the T junction
// multiples, the minimum spacings and the window and delete switches, with the checks of its OK.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CLayerTable;
struct tagTEARDROP;

class CTearDropDialog {
public:
    static constexpr const char* kCaption = "Teardrops";
    static constexpr int kResource = 173;
    static constexpr std::size_t kTextMax = 260;

    CTearDropDialog(tagTEARDROP& settings, CLayerTable& table);
    // Every field from the settings; "Delete Existing Teardrops" always starts unchecked.
    void Open();
    // The report, percent, multiple and spacing fields are usable only while not deleting.
    bool ValuesEnabled() const { return !deleteExisting; }
    // OK: false with a warning naming the first bad field (the dialog stays open); else the
    // settings take every field (percent divided by 100, spacings in database units), the append
    // flag is cleared and the report path counts as the user's own.
    bool Accept();
    // The layer picker (1082) over the layers typed so far; its choice back as range text.
    std::vector<int> LayerSelection() const;
    void LayersPicked(const std::vector<int>& layers);

    std::string reportFile, layers, dcodes, percent, lengthMultiple, widthMultiple, padToTrace, traceToTrace;
    bool window = false;
    bool deleteExisting = false;

    CLayerTable& Table() const { return m_table; }

private:
    tagTEARDROP& m_settings;
    CLayerTable& m_table;
};

// D-code flags as range text ("All", "None", "10:12, 15") and back; numbers past the table are
// left out.
std::string TeardropDcodeText(const std::vector<bool>& dcodes);
void TeardropDcodesFromText(const std::string& text, std::vector<bool>& dcodes);
