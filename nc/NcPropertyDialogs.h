// The NC item property dialogs as models: "Drill Properties", "Mill Circle Properties", "Mill
// Path Properties" and "Sieb & Meyer Properties". Each item dialog is its property record with
// the texts and states of its controls; OK reads the controls back into the record (a refusal
// is shown and keeps the dialog open).
#pragma once

#include <string>
#include <vector>

#include "nc/NcItemProperties.h"

class CDbMillPath;
class CLayer;

class CNCSiebMeyerPropertiesDlg {
public:
    static constexpr const char* kCaption = "Sieb & Meyer Properties";
    // "Pinless Rout" is shown only for mill paths.
    CNCSiebMeyerPropertiesDlg(SiebMeyerItemData& data, bool showPinless);

    struct Plane {
        bool checked = false;
        bool enabled = false;  // the edit
        std::string text;
    };
    Plane z, k, h;
    bool pinlessShown = false;
    bool pinless = false;

    void Open();
    // Z and K exclude each other.
    void CheckZ(bool on);
    void CheckK(bool on);
    void CheckH(bool on);
    bool OnOK();

private:
    SiebMeyerItemData& m_data;
};

// What the three item dialogs share: the tool edit with its list button and the plated buttons.
class CNCItemDialogBase {
public:
    std::string toolText;
    bool platedYes = true;
    bool platedEnabled = true;
    bool siebMeyerEnabled = false;

    CLayer* Layer() const { return m_layer; }
    // The tool list button's choice written into the edit, the plated buttons by its usage.
    void OnToolPicked(int tool);

protected:
    void OpenBase(CLayer* layer, int& tool, bool& plated);
    // The edit's tool number; false (refused) for no whole number.
    bool ReadTool(int& tool) const;

    CLayer* m_layer = nullptr;
    bool m_recordPlated = true;
};

class CNCDrillPropertiesDlg : public NCDrillProperties, public CNCItemDialogBase {
public:
    static constexpr const char* kCaption = "Drill Properties";
    CNCDrillPropertiesDlg(CLayer* layer, const NCDrillProperties& record);
    void Open();
    bool peckChecked = false;
    bool OnOK();
};

class CNCMillCircPropertiesDlg : public NCMillCircleProperties, public CNCItemDialogBase {
public:
    static constexpr const char* kCaption = "Mill Circle Properties";
    CNCMillCircPropertiesDlg(CLayer* layer, const NCMillCircleProperties& record);
    void Open();
    std::string feedText;
    bool cwChecked = false;
    bool insideChecked = false;
    // The "Feed Rate:" edit losing the focus: a rate outside the limits is refused with its
    // message and the previous text comes back.
    bool OnFeedKillFocus();
    bool OnOK();

private:
    std::string m_feedShown;
};

class CNCMillPathPropertiesDlg : public NCMillPathProperties, public CNCItemDialogBase {
public:
    static constexpr const char* kTitle = "Mill Path Properties";
    static constexpr const char* kNoIndexTable =
        "The Compensation Index Table is not defined, compensation is tool's radius.";
    static const std::vector<std::string>& DirectionItems();

    CNCMillPathPropertiesDlg() = default;
    // From a stored path on its layer, opened.
    explicit CNCMillPathPropertiesDlg(const CDbMillPath& path, std::string caption = kTitle);
    // An empty caption keeps the resource's.
    CNCMillPathPropertiesDlg(CLayer* layer, const NCMillPathProperties& record, std::string caption = "");
    // The record onto a path (Combine Paths); the offset path is discarded.
    void ApplyTo(CDbMillPath& path) const;

    std::string caption = kTitle;
    std::string plungeLengthText;
    std::string plungeAngleText;
    std::string overshootText;
    std::string feedText;
    int direction = 0;
    // "Index:" with its combo box, or the note text 2453 in their place.
    bool indexShown = false;
    bool indexEnabled = false;
    bool noteShown = true;
    bool noteEnabled = false;
    std::vector<std::string> indexItems;
    int indexSelection = 0;

    void Open();
    void SetDirection(int index);
    bool OnFeedKillFocus();
    bool OnOK();

private:
    std::string m_feedShown;
};

// The feed-rate check of the two mill dialogs: "Default" (0) passes, else the rate lies within
// the minimum tool rate and the maximum feed rate; false after the message.
bool CheckFeedRateText(const std::string& text);
