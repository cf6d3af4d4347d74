// The two text sections of the design's requirement sets and stack-up ("$ReqSet2581" and
// "$Stackup"): their key codes, the writer, and what reading one key does to the model.
// A design file holds them among its sections; alone in a text file they make a stack-up file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pxdb/stackup/StackupModel.h"

// Key codes of the two sections.
enum StackupKey : int {
    kKeyReqSet2581 = 1100,
    kKeyReqSet = 1105,
    kKeyReqSetName = 1110,
    kKeyBackdrill = 1120,
    kKeyCompliance = 1130,
    kKeyConductor = 1140,
    kKeyDielectric = 1150,
    kKeyGeneral = 1160,
    kKeyImpedance = 1170,
    kKeyTechnology = 1180,
    kKeyTemperature = 1190,
    kKeyTool = 1200,
    kKeyVCut = 1210,
    kKeyEntryType = 1220,
    kKeyTransmission = 1222,
    kKeyStructure = 1224,
    kKeyToolProperty = 1226,
    kKeyColor = 1227,
    kKeyEntryComment = 1230,
    kKeyProperty = 1240,
    kKeyPropName = 1245,
    kKeyPropValue = 1250,
    kKeyPropText = 1260,
    kKeyPropUnit = 1270,
    kKeyPropTolPlus = 1280,
    kKeyPropTolMinus = 1290,
    kKeyPropTolPercent = 1300,
    kKeyPropRefUnit = 1310,
    kKeyPropRefValue = 1320,
    kKeyPropRefText = 1330,
    kKeyPropLayerOrGroupRef = 1340,
    kKeyPropComment = 1350,
    kKeyStackup = 1400,
    kKeyOverallThickness = 1410,
    kKeyWhereMeasured = 1420,
    kKeyElemName = 1430,
    kKeyElemThickness = 1440,
    kKeyElemTolPlus = 1450,
    kKeyElemTolMinus = 1460,
    kKeyElemComment = 1470,
    kKeyElemMatDes = 1480,
    kKeyReqSetRef = 1490,
    kKeyStackupGroup = 1500,
    kKeyCadDataLayerRef = 1510,
    kKeyStackupLayer = 1520,
    kKeyLayerOrGroupRef = 1530,
    kKeySequence = 1540,
};

// Appends both sections for the design's model (nothing for an empty model).
void WriteStackupSections(std::string& out);
std::string StackupSectionsText();
// Writes a stack-up file (through a temporary file; the old file stays on failure). False after
// the box "Can't open %s".
bool SaveStackupFile(const std::string& path);

// "%g" of a length in inches, and the database units of an inch text.
std::string StackupLengthText(int dbUnits);
int StackupLengthValue(std::string_view text);

// A stack-up and requirement sets apart from the design's, which own what they hold: a stack-up
// file read to take parts of it over.
struct CStackupLoadModel {
    CStackupLoadModel() = default;
    CStackupLoadModel(const CStackupLoadModel&) = delete;
    CStackupLoadModel& operator=(const CStackupLoadModel&) = delete;
    ~CStackupLoadModel() { Clear(); }
    void Clear()
    {
        stackup.reset();
        reqSets.DeleteAllObjects();
    }
    std::unique_ptr<pxdb::CStackup> stackup;
    TList<pxdb::CReqSet*> reqSets;
};

// What reading one key does: the current requirement set, entry and property, and the current
// stack-up element and group, kept from one key to the next within one read. The keys go into
// the model when there is one, else into the design's.
struct CStackupReadState {
    pxdb::CReqSet* reqSet = nullptr;
    pxdb::CReqSetEntry* entry = nullptr;
    pxdb::CReqSetProperty* property = nullptr;
    pxdb::CStackupBase* element = nullptr;
    pxdb::CStackupGroup* group = nullptr;
    CStackupLoadModel* model = nullptr;

    pxdb::CStackup* Stackup() const;
    TList<pxdb::CReqSet*>& ReqSets() const;
};
// Applies one key of the two sections to the state's model; false for a code it does not know
// or a key whose block is missing (a broken file).
bool ApplyStackupKey(CStackupReadState& state, int code, std::string_view value);
