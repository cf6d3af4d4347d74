// Fixture of the drawn-text tests: a design with its layers, the custom-aperture explode of the
// edit commands installed as the character sets' exploder, and helpers that draw characters of
// round strokes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "commands/edit/CustomExplode.h"
#include "fab/drawn/CharData.h"
#include "fab/drawn/CharDefs.h"
#include "layers/LayerFixture.h"
#include "model/DbItem.h"
#include "support/UndoFrameRecorder.h"

// Gives the drawn-text tests one layer, a round pen and small stroke glyphs to draw with it. Char
// looks up a character's strokes in Glyph and passes them to Strokes, which adds them to the
// chosen layer as draws and returns the new items in stroke order. SetUp has to run first, because
// until then the layer pointer is null and the pen is -1. It also installs the undo recorder and
// the character exploder, and TearDown takes the exploder out again.
class DrawnTextTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        // The lambda captures nothing, so it does not depend on the lifetime of this fixture
        // object.
        SetCharGraphicExploder([](CLayer& layer, const CCustomAp& def) {
            return AddCustomGraphic(layer, def, TPt<int>(0, 0), 0, false, false);
        });
        table = NewTable();
        layer = table->GetLayer(0);
        pen = Apertures().FindOrAddRound(1000, true);
        // Units and view are set here so that a test does not depend on what the design
        // environment held before.
        GetDesignEnv().Units = kInch;
        GetDesignEnv().ViewMetric = 0;
    }
    void TearDown() override
    {
        SetCharGraphicExploder(nullptr);
        LayerTest::TearDown();
    }
    static constexpr int kInch = 0;
    // Strokes as (x1, y1, x2, y2) in units of u from (x, y); the items added are returned.
    std::vector<CDbItem*> Strokes(CLayer& on, const std::vector<std::array<int, 4>>& s, int x, int y, int u = 1000)
    {
        std::vector<CDbItem*> out;
        // The last item is read straight after each draw, so entry i of the result belongs to
        // stroke i. A failed add is reported with EXPECT_TRUE, since gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        for (const auto& d : s) {
            EXPECT_TRUE(on.AddDraw(TPt<int>(x + d[0] * u, y + d[1] * u), TPt<int>(x + d[2] * u, y + d[3] * u), pen, 0,
                                   0, 0, false));
            out.push_back(on.GetLastItem());
        }
        return out;
    }
    // Glyphs on a 4 x 6 grid.
    static std::vector<std::array<int, 4>> Glyph(char c)
    {
        // Coordinates are grid steps that Strokes multiplies by u. With u = 1000, an L at (5000,
        // 0) becomes the draws (5000, 0)-(5000, 6000) and (5000, 0)-(9000, 0).
        switch (c) {
        case 'L': return {{0, 0, 0, 6}, {0, 0, 4, 0}};
        case 'E': return {{0, 0, 0, 6}, {0, 0, 4, 0}, {0, 3, 3, 3}, {0, 6, 4, 6}};
        case 'P': return {{0, 0, 0, 6}, {0, 6, 4, 6}, {4, 6, 4, 3}, {4, 3, 0, 3}};
        case 'F': return {{0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}};
        case 'T': return {{2, 0, 2, 6}, {0, 6, 4, 6}};
        case 'A': return {{0, 0, 2, 6}, {2, 6, 4, 0}, {1, 3, 3, 3}};
        case 'B': return {{0, 0, 0, 6}, {0, 6, 3, 6}, {3, 6, 3, 3}, {0, 3, 4, 3}, {4, 3, 4, 0}, {4, 0, 0, 0}};
        case 'C': return {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}};
        case 'R': return {{0, 0, 0, 6}, {0, 6, 4, 6}, {4, 6, 4, 3}, {4, 3, 0, 3}, {1, 3, 4, 0}};
        case '1': return {{2, 0, 2, 6}, {1, 5, 2, 6}};
        case '2': return {{0, 6, 4, 6}, {4, 6, 4, 3}, {4, 3, 0, 3}, {0, 3, 0, 0}, {0, 0, 4, 0}};
        case '4': return {{0, 6, 0, 3}, {0, 3, 4, 3}, {3, 6, 3, 0}};
        case '6': return {{4, 6, 0, 6}, {0, 6, 0, 0}, {0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 3}};
        case '9': return {{0, 0, 4, 0}, {4, 0, 4, 6}, {4, 6, 0, 6}, {0, 6, 0, 3}, {0, 3, 4, 3}};
        case 'O': return {{0, 0, 4, 0}, {4, 0, 4, 6}, {4, 6, 0, 6}, {0, 6, 0, 0}};
        case '-': return {{0, 3, 4, 3}};
        // A character without a glyph has no strokes, so Char adds nothing for it and returns an
        // empty vector.
        default: return {};
        }
    }
    std::vector<CDbItem*> Char(CLayer& on, char c, int x, int y) { return Strokes(on, Glyph(c), x, y); }

    pxtest::CUndoFrameRecorder undo;
    CLayerTable* table = nullptr;
    CLayer* layer = nullptr;
    int pen = -1;
};
