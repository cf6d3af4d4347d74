// A shape page on the offscreen platform: the thermal page shows the model's fields, follows a
// shape choice with its end styles, and hands an edited field to the hosting dialog's preview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "apertures/ApShapePages.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "commands/edit/ui/ApShapePageView.h"
#include "core/Session.h"
#include "editui/OffscreenApplication.h"

namespace {

// Runs aperture shape pages through their Qt view and checks both directions: model values reach
// the labelled fields, and choices or edits in the widgets reach the model and then the page's
// owner. This owner plays the hosting dialog and keeps the latest preview handed to it, dropping
// the one before. Widgets are looked up by label, and by group where a label such as "Width:"
// occurs twice.
struct PreviewOwner final : IApShapePageOwner {
    bool AutoApply() const override { return false; }
    void ApplyPage() override {}
    void SetPreview(std::unique_ptr<CAperture> aperture) override { preview = std::move(aperture); }
    std::unique_ptr<CAperture> preview;
};

TEST(ApShapePageViewTest, ThermalPageFollowsItsModel)
{
    EnsureOffscreenApplication();
    ResetSession();
    GetDesignEnv().Units = 3;
    GetDesignEnv().ViewMetric = 1;
    CApertureList list(false);
    CShpThermalPropPage page(list);
    page.LoadAperture(CApRound(200000));
    // Page and owner are declared before the view built on them, so they are destroyed after it.
    PreviewOwner owner;
    CApShapePageView view(page, owner);
    ASSERT_NE(view.Combo("Shape:"), nullptr);
    EXPECT_EQ(view.Combo("Shape:")->currentText(), QStringLiteral("Rectangle"));
    ASSERT_NE(view.Field("Width:", "Air Gap"), nullptr);
    EXPECT_EQ(view.Field("Width:", "Air Gap")->text().toStdString(), FormatCoord(30000));
    EXPECT_TRUE(view.Field("Height:", "Size")->isEnabled());
    EXPECT_EQ(view.Spin("Count:")->maximum(), 8);

    view.Combo("Shape:")->setCurrentText(QStringLiteral("Oblong"));
    EXPECT_EQ(page.shape, "Oblong");
    QComboBox* ends = view.Combo("End Style:");
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(ends->count(), 1);
    EXPECT_FALSE(ends->isEnabled());
    ASSERT_NE(owner.preview, nullptr);

    view.Combo("Shape:")->setCurrentText(QStringLiteral("Round"));
    EXPECT_FALSE(view.Field("Height:", "Size")->isEnabled());
    QLineEdit* width = view.Field("Width:", "Size");
    // QLineEdit::setText does not emit editingFinished, so the test emits it to complete the edit.
    width->setText(QStringLiteral("3"));
    emit width->editingFinished();
    ASSERT_NE(owner.preview, nullptr);
    // A preview already existed from the shape choice, so the width is what proves the edit
    // arrived: 3 typed in these units is 300000, against the 200000 loaded.
    EXPECT_EQ(owner.preview->GetWidth(), 300000);
    ResetSession();
}

TEST(ApShapePageViewTest, EveryShapesPageShowsItsFields)
{
    EnsureOffscreenApplication();
    ResetSession();
    CApertureList list(false);
    PreviewOwner owner;
    for (int shape = ApShapeRound; shape <= ApShapeCustom; ++shape) {
        auto page = MakeShapePage(shape, list);
        ASSERT_NE(page, nullptr) << shape;
        page->LoadAperture(CApRound(100000));
        CApShapePageView view(*page, owner);
        // Pages label their main size differently, so finding a field under one of the three
        // labels is enough.
        const bool hasWidth = view.Field("Width:") || view.Field("Diameter:") || view.Field("Outer:");
        EXPECT_TRUE(hasWidth) << shape;
    }
    ResetSession();
}

}  // namespace
