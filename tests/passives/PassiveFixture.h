// Fixture of the embedded-passive tests: an open design in a real layer table with undo on,
// layer 1 a top copper layer and layer 4 a "Passive Sub" layer linked to it, and helpers that
// place flashes of sized rectangles and squares.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "apertures/ApShapes.h"
#include "commands/UndoFixture.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

class PassiveTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        copper = Layer(0);
        copper->Type = LT_TOP;
        passive = Layer(3);
        passive->SetType(LT_PASSIVE_SUB, false);
        passive->SetPassiveCondLayerFrom(*copper);
        passive->SetPassiveMatConst(100.0);
    }
    // A D-code of a rectangle (a square when both sizes match) turned by `rotation`.
    int DCode(int x, int y, int rotation = 0)
    {
        if (x == y) {
            CApSquare ap(x, ApTypeSMT, rotation);
            return Apertures().FindOrAddAperture(ap, true);
        }
        CApRectangle ap(x, y, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, rotation);
        return Apertures().FindOrAddAperture(ap, true);
    }
    CDbItem* Flash(CLayer* layer, int x, int y, int dcode)
    {
        EXPECT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
        return layer->GetLastItem();
    }
    static std::string Prop(const CDbItem* item, const char* name)
    {
        const CPropertyList* props = item->GetPropertyList();
        const CUserProp* p = props ? props->Find(StringId(name)) : nullptr;
        return p ? StringPtr(p->GetString()) : "<none>";
    }
    static int DCodeOf(const CDbItem* item) { return static_cast<const CDbGerber*>(item)->GetDCode(); }

    CLayer* copper = nullptr;
    CLayer* passive = nullptr;
};
