// Record readers: shapes, pins, fiducials, devices, components and mechanical parts.
#include "libs/gencad/GenCADReader.h"

#include "core/StringTable.h"

namespace ambery {

// Reads part records from line-based input into model structs. A reader first tests the keyword of
// the current line and returns false, with its argument untouched, if the record is not its own;
// that lets callers try readers one after another on the same line. The block readers then take
// lines until one fits nothing, and ReRead hands that line back so that the caller can treat it as
// the start of the next record. Fields are counted from 0, the keyword itself. Single values are
// overwritten by a repeated line, while lists grow.
bool CGenCADReader::ReadShape(CGenCADShape& shape)
{
    if (GetField(0) != "SHAPE")
        return false;
    shape = CGenCADShape();
    shape.m_name = GetField(1);
    while (ReadLine()) {
        if (std::unique_ptr<CGenCADFeature> f = ReadFeature(std::string(), std::string(), false)) {
            shape.m_features.Add(std::move(f));
            continue;
        }
        std::string word = GetField(0);
        // Here FIDUCIAL is one line with a position; in ReadMechFiducial the same word opens a
        // block with PLACE and LAYER lines. The comparison is exact, so FID is not caught here and
        // reaches ReadFid.
        if (word == "FIDUCIAL") {
            shape.m_fidX = GetCoord(1);
            shape.m_fidY = GetCoord(2);
            continue;
        }
        if (word == "INSERT") {
            shape.m_insert = GetField(1);
            continue;
        }
        if (word == "HEIGHT") {
            shape.m_height = GetCoord(1);
            continue;
        }
        CGenCADArtworkReference ref;
        if (ReadArtworkRef(ref, false)) {
            shape.m_artworks.push_back(ref);
            continue;
        }
        CGenCADFiducial fid;
        if (ReadFid(fid)) {
            shape.m_fids.push_back(fid);
            continue;
        }
        CGenCADPin pin;
        if (ReadPin(pin)) {
            shape.m_pins.push_back(pin);
            continue;
        }
        // Text inside a shape is logged and skipped. Without this case the line would end the
        // shape, and its remaining lines would be left to the caller.
        if (word == "TEXT") {
            Log(UnrecognizedKeyword());
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

// Reads the one-line use of SHAPE inside a component or mechanical record, not the definition that
// ReadShape takes. The fields are name, mirror and side: SHAPE R0603 0 FLIP sets m_flip, and any
// other word in field 3 leaves it false. CreateFootprint later builds the bottom version for a
// flipped reference.
bool CGenCADReader::ReadShapeRef(CGenCADShapeReference& ref)
{
    if (GetField(0) != "SHAPE")
        return false;
    ref = CGenCADShapeReference();
    ref.m_name = GetField(1);
    ref.m_mirror = GetMirror(2);
    ref.m_flip = GetField(3) == "FLIP";
    return true;
}

// m_padstack may hold the name of a padstack or of a pad; GetPinPadStack settles which. The
// attribute lines that follow belong to the pin and are read here, so the caller's loop goes on
// after them.
bool CGenCADReader::ReadPin(CGenCADPin& pin)
{
    if (GetField(0) != "PIN")
        return false;
    pin = CGenCADPin();
    pin.m_name = GetField(1);
    pin.m_padstack = GetField(2);
    pin.m_x = GetCoord(3);
    pin.m_y = GetCoord(4);
    pin.m_layer = GetLayerField(5);
    pin.m_rotation = GetDouble(6);
    pin.m_mirror = GetMirror(7);
    ReadAttributeLines(pin.m_attributes);
    return true;
}

bool CGenCADReader::ReadFid(CGenCADFiducial& fid)
{
    if (GetField(0) != "FID")
        return false;
    fid = CGenCADFiducial();
    fid.m_name = GetField(1);
    fid.m_pad = GetField(2);
    fid.m_x = GetCoord(3);
    fid.m_y = GetCoord(4);
    fid.m_layer = GetLayerField(5);
    fid.m_rotation = GetDouble(6);
    fid.m_mirror = GetMirror(7);
    ReadAttributeLines(fid.m_attributes);
    return true;
}

bool CGenCADReader::ReadMechFiducial(CGenCADFiducialReference& fiducial)
{
    if (GetField(0) != "FIDUCIAL")
        return false;
    fiducial = CGenCADFiducialReference();
    fiducial.m_name = GetField(1);
    while (ReadLine()) {
        std::string word = GetField(0);
        if (word == "PLACE") {
            fiducial.m_x = GetCoord(1);
            fiducial.m_y = GetCoord(2);
            continue;
        }
        if (word == "LAYER") {
            fiducial.m_layer = GetLayerField(1);
            continue;
        }
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            fiducial.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadDevice(CGenCADDevice& device)
{
    if (GetField(0) != "DEVICE")
        return false;
    device = CGenCADDevice();
    device.m_name = GetField(1);
    struct Text {
        const char* keyword;
        std::string CGenCADDevice::*member;
    };
    // Keywords with one text field are matched through this table, so a new one needs just a row
    // here and a member. VALUE 10K finds the m_value row and stores 10K there. PINCOUNT is handled
    // apart because it is read as a number.
    static const Text texts[] = {
        {"PART", &CGenCADDevice::m_part},         {"TYPE", &CGenCADDevice::m_type},
        {"PACKAGE", &CGenCADDevice::m_package},   {"STYLE", &CGenCADDevice::m_style},
        {"VALUE", &CGenCADDevice::m_value},       {"TOL", &CGenCADDevice::m_tolerance},
        {"NTOL", &CGenCADDevice::m_negTolerance}, {"PTOL", &CGenCADDevice::m_posTolerance},
        {"VOLTS", &CGenCADDevice::m_volts},       {"DESC", &CGenCADDevice::m_description},
    };
    while (ReadLine()) {
        std::string word = GetField(0);
        if (word == "PINCOUNT") {
            device.m_pinCount = GetInt(1);
            continue;
        }
        const Text* text = nullptr;
        for (const Text& t : texts)
            if (word == t.keyword) {
                text = &t;
                break;
            }
        if (text) {
            device.*(text->member) = GetField(1);
            continue;
        }
        CGenCADPinFunction funct;
        if (ReadPinFunct(funct)) {
            device.m_pinFunctions.push_back(funct);
            continue;
        }
        CGenCADPinDescription desc;
        if (ReadPinDesc(desc)) {
            device.m_pinDescriptions.push_back(desc);
            continue;
        }
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            device.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadPinDesc(CGenCADPinDescription& desc)
{
    if (GetField(0) != "PINDESC")
        return false;
    // The braces fill the struct in the order of its members, so what fields 1 and 2 mean depends
    // on that order; ReadPinFunct does the same.
    desc = CGenCADPinDescription{GetField(1), GetField(2)};
    return true;
}

bool CGenCADReader::ReadPinFunct(CGenCADPinFunction& funct)
{
    if (GetField(0) != "PINFUNCT")
        return false;
    funct = CGenCADPinFunction{GetField(1), GetField(2)};
    return true;
}

bool CGenCADReader::ReadComponent(std::unique_ptr<CGenCADComponent>& component)
{
    if (GetField(0) != "COMPONENT")
        return false;
    // The new object is made after the keyword has matched, so a component the caller still holds
    // survives a failed match but is freed by a successful one.
    component = std::make_unique<CGenCADComponent>();
    CGenCADComponent& c = *component;
    c.m_name = GetField(1);
    while (ReadLine()) {
        std::string word = GetField(0);
        if (word == "DEVICE") {
            c.m_device = GetField(1);
            continue;
        }
        if (word == "PLACE") {
            c.m_x = GetCoord(1);
            c.m_y = GetCoord(2);
            continue;
        }
        if (word == "LAYER") {
            c.m_layer = GetLayerField(1);
            continue;
        }
        if (word == "ROTATION") {
            c.m_rotation = GetDouble(1);
            continue;
        }
        // ReadShapeRef resets the reference it fills, so a second SHAPE line replaces the first
        // entirely.
        if (ReadShapeRef(c.m_shape))
            continue;
        CGenCADArtworkReference ref;
        if (ReadArtworkRef(ref, true)) {
            c.m_artworks.push_back(ref);
            continue;
        }
        CGenCADFiducial fid;
        if (ReadFid(fid)) {
            c.m_fids.push_back(fid);
            continue;
        }
        CGenCADText text;
        if (ReadText(text)) {
            c.m_texts.push_back(text);
            continue;
        }
        if (word == "SHEET") {
            c.m_sheet = GetField(1);
            continue;
        }
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            c.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

bool CGenCADReader::ReadMechanical(CGenCADMechanicalDevice& mech)
{
    if (GetField(0) != "MECHANICAL")
        return false;
    mech = CGenCADMechanicalDevice();
    mech.m_name = GetField(1);
    // The count includes the keyword: MECHANICAL H1 M3 has three fields and sets m_name2 to M3,
    // while MECHANICAL H1 leaves it at its default.
    if (m_fieldCount >= 3)
        mech.m_name2 = GetField(2);
    while (ReadLine()) {
        std::string word = GetField(0);
        if (word == "PLACE") {
            mech.m_x = GetCoord(1);
            mech.m_y = GetCoord(2);
            continue;
        }
        if (word == "LAYER") {
            mech.m_layer = GetLayerField(1);
            continue;
        }
        if (word == "ROTATION") {
            mech.m_rotation = GetDouble(1);
            continue;
        }
        // If no SHAPE line comes, the shape name stays empty and CreateMechanicalItems passes the
        // device over.
        if (ReadShapeRef(mech.m_shape))
            continue;
        CGenCADAttribute attr;
        if (ReadAttribute(attr)) {
            mech.m_attributes.push_back(attr);
            continue;
        }
        ReRead();
        break;
    }
    return true;
}

}  // namespace ambery
