// Tools > Convert > Layer to Polygons through its command number: the dialog's checks and
// answers, the conversion onto the destination, the warning of an empty source, the recorded
// COMPOSITE2LAYER block (method 0) and the macro editor's settings-only run.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "fab/DePolarize.h"
#include "fab/LayerToPolygons.h"
#include "layers/Layer.h"
#include "macro/MacroRecorder.h"
#include "model/PolyItem.h"
#include "shell/Dispatcher.h"
#include "shell/LayerToPolygonsCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Notes the layers the dialog opened with, types in its own and lets Accept() judge them. A failed
// check returns false, which the command sees as a dialog that was not accepted.
struct ToPolysDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowLayerToPolygons(CCompo2LyrDlg& dialog) override
    {
        openedSource = dialog.source;
        openedDestination = dialog.destination;
        dialog.source = source;
        dialog.destination = destination;
        return dialog.Accept();
    }
    // Layer numbers as the user types them, counted from 1: "5" means GetLayer(4).
    std::string source = "1", destination = "5";
    std::string openedSource, openedDestination;
};

class LayerToPolygonsCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetWindowDialogs(&dialogs);
        HeadlessUiPort().Clear();
    }
    // The macro switches are global and would carry over into later tests, also after a failed
    // assertion, so they are reset here. The dialogs pointer is withdrawn while the member still
    // exists.
    void TearDown() override
    {
        SetMacroParametersOnly(false);
        SetMacroRecording(false);
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    ToPolysDialogs dialogs;
};

}  // namespace

TEST_F(LayerToPolygonsCommandTest, TheDialogsLayersAreConverted)
{
    // A raster polygon on the first layer is the data to convert; without it the source would be
    // empty and the conversion would fail.
    CDbPoly poly(0, 0, 1000, 1000);
    poly.SetOwner(m_table.get());
    poly.SetRaster(true);
    ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&poly, 0, false, false));
    DispatchCommand(kCmdLayerToPolygons);
    EXPECT_EQ(dialogs.openedSource, "1");
    EXPECT_FALSE(m_table->GetLayer(4)->IsEmpty(true));
    EXPECT_TRUE(LogHas("Layer To Polygons: converted layer 1 to polygons on layer 5."));
    // The destination now holds items: the question, answered No by the headless port, keeps the dialog.
    DispatchCommand(kCmdLayerToPolygons);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.text, "Destination layer is not empty, convert to this layer anyway?");
}

// Each step mends what the previous one reported, so the checks are met in their order: the
// source, then the destination, then the conversion itself.
TEST_F(LayerToPolygonsCommandTest, BadLayersAndAnEmptySourceAreReported)
{
    dialogs.source = "0";
    DispatchCommand(kCmdLayerToPolygons);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.text, "Composite not specified!");
    dialogs.source = "3";
    dialogs.destination = "x";
    DispatchCommand(kCmdLayerToPolygons);
    EXPECT_EQ(Boxes().back().request.text, "Destination layer not specified or invalid!");
    // Both layers are valid now, so the dialog accepts, but layer 3 holds nothing. The failure
    // must also leave the destination empty.
    dialogs.destination = "5";
    DispatchCommand(kCmdLayerToPolygons);
    EXPECT_EQ(Boxes().back().request.text, "Layer To Polygons: conversion failed.");
    EXPECT_TRUE(m_table->GetLayer(4)->IsEmpty(true));
}

TEST_F(LayerToPolygonsCommandTest, RecordedAsCompositeToLayerWithMethodZero)
{
    CDbPoly poly(0, 0, 1000, 1000);
    poly.SetOwner(m_table.get());
    poly.SetRaster(true);
    ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&poly, 0, false, false));
    // The settings-only case has to come first: it converts nothing, so the destination is still
    // empty when the second case requires it to be.
    const struct {
        bool settingsOnly;
        const char* recorded;
        bool converted;
    } cases[] = {
        {true, "", false},
        {false, "COMPOSITE2LAYER\n\tCompositeLayer\t1\n\tToLayer\t5\n\tMethod\t0\n\tGO\nEND\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settingsOnly);
        SetMacroRecording(true);
        MacroRecorderState().text.clear();
        SetMacroParametersOnly(c.settingsOnly);
        // Reset in each pass, so the values checked below come from this run and not from the one
        // before.
        GetCompositeToLayerParams() = tagCOMPO2LYRPARAMS{};
        ASSERT_TRUE(m_table->GetLayer(4)->IsEmpty(true));
        DispatchCommand(kCmdLayerToPolygons);
        EXPECT_EQ(MacroRecorderState().text, c.recorded);
        EXPECT_EQ(!m_table->GetLayer(4)->IsEmpty(true), c.converted);
        // The parameters count layers from 0 and the recorded text from 1: the typed "1" and "5"
        // are stored as 0 and 4.
        EXPECT_EQ(GetCompositeToLayerParams().sourceLayer, 0);
        EXPECT_EQ(GetCompositeToLayerParams().destinationLayer, 4);
        EXPECT_EQ(GetCompositeToLayerParams().method, 0);
        SetMacroParametersOnly(false);
    }
}
