// The remote-service menu of the main window against the web-service stand-in: Connect shows
// the picker, a PLC button asks for its info and its run state.
#include "WindowFixture.h"

#include "fakeremx/FakeRemx.h"
#include "plc/PlcActions.h"
#include "plc/RemxFlows.h"
#include "plc/TREMXPLC.h"
#include "plc/Tfrm_REMXPLCler.h"
#include "plc/Tfrm_REMXPLCListe.h"
#include "core/Texts.h"
#include "platform/settings/SettingKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

// Runs the remote-service menu against a fake web service inside the test process. Each window
// test calls start() first, which stores the settings and then builds the window. Triggering a
// menu action hands the dialog to the showRemxModal hook, where the test clicks in it before the
// action returns. Requests are then checked at the fake and answers at the window. The last test
// needs no window and checks the cell rules directly.
const QString kMac = QStringLiteral("02:5A:3C:12:34:56");

class RemoteWindowTest : public testsupport::WindowTest {
protected:
    // Stores the service address and the 2000 ms timeout before WindowTest::SetUp runs, so the
    // window finds them from the beginning. Without the service the fake still listens but its
    // address is left out of the settings, so an empty request list shows that nothing was sent.
    void start(bool withService)
    {
        fakeremx::Options o;
        o.devices.append({kMac, "9052"});
        server = std::make_unique<fakeremx::FakeRemx>(o);
        ASSERT_TRUE(server->start());
        settings.setValue(platform::keys::kRemoteServiceUrl,
                          withService ? QString("http://127.0.0.1:%1").arg(server->port()) : QString());
        settings.setValue(platform::keys::kRemoteTimeoutMs, 2000);
        WindowTest::SetUp();
    }
    // Empty on purpose: the base SetUp has to wait for start(). A test that skips start() has a
    // null server.
    void SetUp() override {}
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
    // Handles events in slices of up to 10 ms until n requests have arrived or 5 seconds have
    // passed. Sleeping instead would hold up the event loop through which Qt delivers network
    // activity.
    bool waitRequests(int n)
    {
        QElapsedTimer t;
        t.start();
        while (server->requests().size() < n && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return server->requests().size() >= n;
    }
    std::unique_ptr<fakeremx::FakeRemx> server;
};

TEST_F(RemoteWindowTest, ConnectAsksInfoThenRunState)
{
    start(true);
    form->PLCPWKaydet(kMac, "9052");
    QStringList keys;
    QObject::connect(&form->remx(), &plc::TREMXPLC::answered, [&keys](const QString& k) { keys << k; });
    auto* button = form->findChild<QToolButton*>("remoteServiceButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), text(686));
    int shown = 0;
    // Takes the place of the modal run of the dialog. An ASSERT that fails in this lambda leaves
    // the lambda and not the test, so the outer body checks the shown counter as well.
    form->showRemxModal = [&](QDialog& d) {
        auto& picker = static_cast<plc::Tfrm_REMXPLCler&>(d);
        d.show();
        ++shown;
        ASSERT_EQ(picker.entryCount(), 1);
        EXPECT_TRUE(picker.button(0)->text().contains(kMac));
        QTest::mouseClick(picker.button(0), Qt::LeftButton);
    };
    QAction* connect = button->menu()->findChild<QAction*>("MenuItem20");
    ASSERT_TRUE(connect);
    connect->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(waitRequests(2));
    EXPECT_TRUE(server->requests()[0].target.endsWith("/9052/info"));
    EXPECT_TRUE(server->requests()[1].target.endsWith("/read/raw/11914"));
    QElapsedTimer t;
    // Two requests at the server do not mean that two answers are back in the window, so the
    // signals get a wait of their own.
    t.start();
    while (keys.size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(keys, QStringList({"PLCinfoOK", "PLCRUNStatusOK"}));
    EXPECT_EQ(state.connectionTarget, plc::PlcActions::kRemote);
    EXPECT_EQ(form->remx().InfoRevision, "550");
}

TEST_F(RemoteWindowTest, NoServiceSaysSoAndSendsNothing)
{
    start(false);
    form->PLCPWKaydet(kMac, "9052");
    form->showRemxModal = [](QDialog&) { ADD_FAILURE() << "no picker without a service"; };
    prompts.expectMessage(text(4200));
    form->MenuItem20Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(RemoteWindowTest, ListItemOpensTheEditorOverThePlcList)
{
    start(false);
    form->PLCPWKaydet(kMac, "9052");
    auto* button = form->findChild<QToolButton*>("remoteServiceButton");
    ASSERT_TRUE(button);
    QAction* item = button->menu()->findChild<QAction*>("MenuItem22");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), text(683));
    int shown = 0;
    // The cast comes before ++shown, so a dialog of another type leaves shown at 0 and the check
    // after trigger() fails too.
    form->showRemxModal = [&](QDialog& d) {
        auto* editor = qobject_cast<plc::Tfrm_REMXPLCListe*>(&d);
        ASSERT_TRUE(editor);
        d.show();
        ++shown;
        EXPECT_EQ(editor->windowTitle(), text(707));
        ASSERT_EQ(editor->model().rowCount(), 1);
        EXPECT_EQ(editor->model().data(editor->model().index(0, plc::RemxListModel::Mac), Qt::DisplayRole).toString(), kMac);
        QTest::mouseClick(editor->AddButton, Qt::LeftButton);
        EXPECT_EQ(editor->model().rowCount(), 2);
        QTest::mouseClick(editor->CloseButton, Qt::LeftButton);
    };
    item->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST(RemxListChecks, Cells)
{
    using plc::RemxColumn;
    // The first three addresses have 16, 17 and 18 characters, and 17 is the accepted length. The
    // fourth has the right length but 5B instead of 5A in its second pair, so the leading pairs
    // count as well.
    const std::vector<std::tuple<RemxColumn, QString, bool>> cases = {
        {RemxColumn::Mac, "02:5A:3C:12:34:5", false},
        {RemxColumn::Mac, "02:5A:3C:12:34:56", true},
        {RemxColumn::Mac, "02:5A:3C:12:34:567", false},
        {RemxColumn::Mac, "02:5B:3C:12:34:56", false},
        {RemxColumn::Mac, plc::kRemxDefaultMac, true},
        {RemxColumn::Name, "", false},
        {RemxColumn::Name, "PLC 3", true},
        {RemxColumn::Password, "", false},
        {RemxColumn::Password, "9052", true},
    };
    for (const auto& [column, value, accepted] : cases)
        EXPECT_EQ(plc::remxCellAccepted(column, value), accepted) << value.toStdString();

    plc::Tfrm_REMXPLCler picker;
    // An empty list is valid input: the picker opens with no PLC buttons.
    picker.FormShow({}, "Close");
    EXPECT_EQ(picker.entryCount(), 0);
}

} // namespace
