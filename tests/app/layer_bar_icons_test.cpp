// The Layer Bar's row icons on the offscreen platform: every index of every set paints a 16 by 16
// icon, an index outside a set gives that set's first, and the unused-layer icon is its own.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "QtWidgetsApp.h"
#include "app/LayerBarIcons.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

QImage IconPicture(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

}  // namespace

TEST(LayerBarIconsView, EverySetPaintsItsIcons)
{
    pxtest::EnsureQtWidgetsApplication();
    using Set = tagLAYERBARLIST::IconSet;
    const struct {
        Set set;
        int count;
    } sets[] = {{Set::Layers, kLayerTypeIconCount + 1},
                {Set::Dcodes, kDcodeIconCount},
                {Set::Tools, kNcToolIconCount},
                {Set::MillTabs, kMillTabIconCount},
                {Set::Steps, 1}};
    for (const auto& s : sets)
        for (int i = 0; i < s.count; ++i) {
            const QIcon icon = LayerBarIcon(s.set, i);
            ASSERT_FALSE(icon.isNull()) << static_cast<int>(s.set) << " " << i;
            EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
        }
    EXPECT_EQ(IconPicture(LayerBarIcon(Set::Dcodes, 99)), IconPicture(LayerBarIcon(Set::Dcodes, 0)));
    EXPECT_NE(IconPicture(LayerBarIcon(Set::Dcodes, 2)), IconPicture(LayerBarIcon(Set::Dcodes, 16)));
    EXPECT_NE(IconPicture(LayerBarIcon(Set::Layers, kUnusedLayerIcon)), IconPicture(LayerTypeIcon(kCompositeIcon)));
    EXPECT_EQ(IconPicture(LayerBarIcon(Set::Layers, 0)), IconPicture(LayerTypeIcon(0)));
}
