// Fixture of the footprint preview tests: the view fixture's design (its layer table, aperture list
// and colours), a footprint library of that design, and the fixture itself as the preview's owner,
// showing whatever footprint, device and shape set the test sets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/StrokeFont.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "stencil/dialogs/FootPrintPreview.h"
#include "view/ViewFixture.h"

class PreviewTest : public ViewTest, public IFootPrintPreviewOwner {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetDesignApertureList(m_apertures.get());
        m_apertures->AddMissingIntrinsics();
        m_apertures->InitDCodeZero();
        // Sizes and dimension texts are stroked in the program's own font.
        ASSERT_TRUE(LoadStrokeFont(std::string(PRADELIX_TEST_DATA) + "/../../resources/Stroke-Standard.fnt"));
        m_library = std::make_unique<CFootPrintLibrary>(m_table.get());
    }
    void TearDown() override
    {
        m_preview.reset();
        m_library.reset();
        SetDesignApertureList(nullptr);
        ViewTest::TearDown();
    }

    CFootPrint* GetCurrentFootPrint(int) override { return m_shown; }
    CDevice* GetCurrentDevice(int) override { return m_device; }
    STRID GetCurrentShapeSetName(int) override { return m_set; }
    bool DrawsPasteShapes(int) override { return m_pasteHighlight; }
    void OnPinSelectionChanged(int) override { ++m_selectionChanges; }
    int GetToolMode(int) override { return m_mode; }
    bool IsSelectAllAvailable(int) override { return m_selectAll; }
    void EndToolMode(int) override
    {
        m_mode = 0;
        ++m_toolEnds;
    }

    CFootPrintPreview& Preview()
    {
        if (!m_preview)
            m_preview = std::make_unique<CFootPrintPreview>(*this, *m_library, *m_table);
        return *m_preview;
    }
    // A hidden rectangle pad w x h turned by rotation (thousandths of a degree).
    int Pad(int w, int h, int rotation = 0)
    {
        return m_apertures->FindOrAddHidden(CApRectangle(w, h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, rotation, false),
                                            true, false);
    }
    static CPin PinAt(int x, int y, int dcode)
    {
        CPin p;
        p.location = TPt<int>(x, y);
        p.aperture = dcode;
        p.placedAperture = dcode;
        return p;
    }
    // A footprint of the pins, shown.
    CFootPrint* Show(std::vector<CPin> pins)
    {
        CFootPrint* fp = m_library->NewFootPrint();
        fp->SetPins(std::move(pins));
        fp->UpdateCentroid();
        m_shown = fp;
        return fp;
    }

    std::unique_ptr<CFootPrintLibrary> m_library;
    std::unique_ptr<CFootPrintPreview> m_preview;
    CFootPrint* m_shown = nullptr;
    CDevice* m_device = nullptr;
    STRID m_set = 0;
    bool m_pasteHighlight = false;
    int m_selectionChanges = 0;
    int m_mode = 0;
    bool m_selectAll = false;
    int m_toolEnds = 0;
};
