// The Query Part window on the offscreen platform, opened by Query > Part through the dispatcher
// and the program's window ports: the key's menu refills the values, a value found highlights its
// parts, Clear Highlights and Close take them away and Close ends the command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/ExportNcWindow.h"
#include "app/QueryPartWindow.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "parts/PartHighlight.h"
#include "parts/QueryPartDialog.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

constexpr int kCmdQueryPart = 3170;

// Device 1 is "RES", device 2 "CAP"; neither has a part number or a footprint.
class DeviceNames : public CNullPartCatalog {
public:
    bool GetDevice(const CPartBlock& part, std::string& name, std::string& number) override
    {
        number.clear();
        name = part.DeviceId == 1 ? "RES" : "CAP";
        return part.DeviceId == 1 || part.DeviceId == 2;
    }
};

class QueryPartWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        GetDesignEnv().DesignLoaded = 1;
        m_saveCatalog = &PartCatalog();
        SetPartCatalog(&m_catalog);
        m_ports.commandDialogs = &m_dialogs;
        InstallWindowPorts(m_ports);
        m_keys.SetKey(PartSearchKey::RefDes);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        // The posted deletes of closed windows run before the session goes.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallWindowPorts({});
        SetPartCatalog(m_saveCatalog);
        // The key and the zoom flag last for the run: put back for the tests that follow.
        m_keys.SetKey(PartSearchKey::RefDes);
        m_keys.SetZoom(true);
        HeadlessUiPort().Clear();
        ResetSession();
    }
    // An unassociated top-side part of the device at x, placed with one instance.
    CPartBlock* Add(int id, const std::string& refDes, uint32_t device, int x)
    {
        CLayerTable* table = GetLayerTable();
        auto part = std::make_unique<CPartBlock>(table);
        const std::string text = "\tId\t" + std::to_string(id) + "\n\tDeviceId\t" + std::to_string(device) +
                                 "\n\tTop\tY\n\tLocation\t" + Hex(x) + " 7d00\n\tUnassociated\tY\n$End\n";
        size_t at = 0;
        const bool read = part->Read([&](std::string& line) {
            if (at >= text.size())
                return false;
            const size_t end = text.find('\n', at);
            line = text.substr(at, end - at);
            at = end + 1;
            return true;
        });
        EXPECT_TRUE(read);
        CPartBlock* kept = part.release();
        kept->RefDes = refDes;
        table->RegisterBlock(kept);
        CDbInstance instance(kept);
        table->AddInstanceItem(kept, instance);
        return kept;
    }
    static std::string Hex(int v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(v));
        return text;
    }
    // The open window; null when none is shown.
    static CQueryPartView* OpenWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<CQueryPartView*>(w); view && view->isVisible())
                return view;
        return nullptr;
    }
    static std::vector<std::string> Items(const QComboBox& box)
    {
        std::vector<std::string> items;
        for (int i = 0; i < box.count(); ++i)
            items.push_back(box.itemText(i).toStdString());
        return items;
    }

    pxtest::TempFolder m_folder{"query-part-window"};
    DeviceNames m_catalog;
    IPartCatalog* m_saveCatalog = nullptr;
    CQtWindowDialogs m_dialogs{nullptr};
    CWindowPorts m_ports;
    CQueryPartDialog m_keys;
};

TEST_F(QueryPartWindowTest, QueryPartOpensTheWindowThatFindsAndClears)
{
    CPartBlock* r2 = Add(1, "R2", 1, 0x7d00);
    CPartBlock* c1 = Add(2, "C1", 2, 0x9c40);
    CPartBlock* r1 = Add(3, "R1", 1, 0xbb80);

    ASSERT_EQ(DispatchCommand(kCmdQueryPart), 1);
    CQueryPartView* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle().toStdString(), "Query Part");
    EXPECT_EQ(window->KeyButton()->text().toStdString(), "Ref Des");
    EXPECT_EQ(window->ZoomBox()->text().toStdString(), "Zoom to Part");
    EXPECT_EQ(window->ClearButton()->text().toStdString(), "C&lear Highlights");
    EXPECT_EQ(window->CloseButton()->text().toStdString(), "&Close");
    EXPECT_EQ(Items(*window->Entries()), (std::vector<std::string>{"R2", "C1", "R1"}));

    // The key's menu: the four keys, the current one checked.
    const struct {
        PartSearchKey key;
        const char* menu;
    } keys[] = {{PartSearchKey::RefDes, "&Ref Des"},
                {PartSearchKey::PartNumber, "&Part Number"},
                {PartSearchKey::Footprint, "&Footprint"},
                {PartSearchKey::Device, "&Device"}};
    for (const auto& k : keys) {
        ASSERT_NE(window->KeyAction(k.key), nullptr);
        EXPECT_EQ(window->KeyAction(k.key)->text().toStdString(), k.menu);
        EXPECT_EQ(window->KeyAction(k.key)->isChecked(), k.key == PartSearchKey::RefDes) << k.menu;
    }

    // A designator typed and Enter: that part alone, without zooming.
    window->ZoomBox()->setChecked(false);
    EXPECT_FALSE(CQueryPartDialog::Zoom());
    window->Entries()->setEditText(QStringLiteral("C1"));
    QTest::keyClick(window->Entries()->lineEdit(), Qt::Key_Return);
    EXPECT_GE(PartHighlights().SlotOf(c1->Id), 0);
    EXPECT_EQ(PartHighlights().SlotOf(r2->Id), -1);
    // A text that names no part changes nothing.
    window->Entries()->setEditText(QStringLiteral("C"));
    EXPECT_EQ(window->Find(), 0);
    EXPECT_GE(PartHighlights().SlotOf(c1->Id), 0);

    // Device: the values refill, and finding one highlights each of its parts.
    window->KeyAction(PartSearchKey::Device)->trigger();
    EXPECT_EQ(CQueryPartDialog::Key(), PartSearchKey::Device);
    EXPECT_EQ(window->KeyButton()->text().toStdString(), "Device");
    EXPECT_EQ(Items(*window->Entries()), (std::vector<std::string>{"RES", "CAP"}));
    window->Entries()->setEditText(QStringLiteral("RES"));
    window->FindButton()->click();
    EXPECT_GE(PartHighlights().SlotOf(r2->Id), 0);
    EXPECT_GE(PartHighlights().SlotOf(r1->Id), 0);

    window->ClearButton()->click();
    EXPECT_EQ(PartHighlights().SlotOf(r2->Id), -1);
    EXPECT_EQ(PartHighlights().SlotOf(r1->Id), -1);
    EXPECT_EQ(PartHighlights().SlotOf(c1->Id), -1);

    // Close: the highlights go, the command ends, the window goes and its place is kept.
    window->Entries()->setEditText(QStringLiteral("CAP"));
    window->FindButton()->click();
    EXPECT_GE(PartHighlights().SlotOf(c1->Id), 0);
    window->move(120, 90);
    window->CloseButton()->click();
    EXPECT_EQ(PartHighlights().SlotOf(c1->Id), -1);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(QueryPartDialog(), nullptr);
    EXPECT_EQ(GetPromptCommand(), "");
    EXPECT_EQ(OpenWindow(), nullptr);

    // Opened again: at the kept place, with the key of the run.
    ASSERT_EQ(DispatchCommand(kCmdQueryPart), 1);
    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), QPoint(120, 90));
    EXPECT_EQ(window->KeyButton()->text().toStdString(), "Device");
    EXPECT_FALSE(window->ZoomBox()->isChecked());
    // Ending the command closes the window.
    EndActiveCommand();
    EXPECT_EQ(OpenWindow(), nullptr);
}

}  // namespace
