// The remote-service menu of the main window against the web-service stand-in: Connect shows
// the picker, a PLC button asks for its info and its run state.
#include "WindowFixture.h"

#include "app/PlcToolBar.h"
#include "fakeremx/FakeRemx.h"
#include "plc/PlcActions.h"
#include "plc/RemxFlows.h"
#include "plc/TREMXPLC.h"
#include "plc/Tfrm_REMXPLCler.h"
#include "plc/Tfrm_REMXPLCListe.h"
#include "core/Texts.h"
#include "platform/settings/SettingKeys.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QStandardPaths>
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

// Picks the PLC in the picker of the Connect item and waits for the answer to the check.
void connectThroughThePicker(TForm1& form, const std::function<bool()>& answered)
{
    form.showRemxModal = [](QDialog& d) {
        d.show();
        QTest::mouseClick(static_cast<plc::Tfrm_REMXPLCler&>(d).button(0), Qt::LeftButton);
    };
    form.MenuItem20Click();
    QElapsedTimer t;
    t.start();
    while (!answered() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class RemoteWindowTest : public testsupport::WindowTest {
protected:
    void start(bool withService, fakeremx::Options o = {})
    {
        o.devices.append({kMac, "9052"});
        server = std::make_unique<fakeremx::FakeRemx>(o);
        ASSERT_TRUE(server->start());
        settings.setValue(platform::keys::kRemoteServiceUrl,
                          withService ? QString("http://127.0.0.1:%1").arg(server->port()) : QString());
        settings.setValue(platform::keys::kRemoteTimeoutMs, 2000);
        WindowTest::SetUp();
    }
    void SetUp() override {}
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
    bool waitRequests(int n)
    {
        QElapsedTimer t;
        t.start();
        while (server->requests().size() < n && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return server->requests().size() >= n;
    }
    // A new project, with the password of the controller behind the service stored.
    void newProject()
    {
        form->PLCPWKaydet(kMac, "9052");
        prompts.expectSaveFile(home.file(QStringLiteral("remote.vrp")));
        form->ActYeniProjeExecute();
    }
    // Connects through the picker until the service link answers `key`; every answer of the
    // link goes into `keys`.
    void connectUntil(QStringList& keys, const QString& key)
    {
        QObject::connect(&form->remx(), &plc::TREMXPLC::answered, [&keys](const QString& k) { keys << k; });
        connectThroughThePicker(*form, [&] { return keys.contains(key); });
        ASSERT_TRUE(keys.contains(key)) << keys.join(',').toStdString();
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

QList<QObject*> sevenButtons(PlcToolBar& b)
{
    return {b.ActStop, b.ActPLCStart, b.ActDownload, b.AdvGlowButton32, b.AdvGlowButton34, b.AdvGlowButton15,
            b.AdvGlowButton26};
}

bool enabled(QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isEnabled();
    return static_cast<QWidget*>(o)->isEnabled();
}

// Each of the seven PLC buttons is on (or off).
void expectSevenButtons(PlcToolBar& b, bool on)
{
    for (QObject* button : sevenButtons(b))
        EXPECT_EQ(enabled(button), on) << button->objectName().toStdString();
}

bool haveCrossCompiler() { return !QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty(); }

// A controller of the newer family behind the service: the connect takes its revision and
// firmware number, the download's firmware gate and its build use them.
TEST_F(RemoteWindowTest, ConnectThenDownloadBuildsForTheReportedRevision)
{
    fakeremx::Options o;
    o.revision = 550;
    o.firmware = 2;   // below the shipped newer firmware: the gate offers it
    start(true, o);
    newProject();
    state.firmwareRevision = 777;   // left by a simulation
    QStringList keys;
    ASSERT_NO_FATAL_FAILURE(connectUntil(keys, "PLCinfoOK"));
    EXPECT_EQ(state.firmwareRevision, 550);
    EXPECT_EQ(form->plc().PLCFirmwareNo, 2);
    expectSevenButtons(form->plcBar(), true);

    if (!haveCrossCompiler())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    prompts.expectQuestion(text(795), platform::Prompts::Answer::No);
    form->ActDownloadExecute();
    QElapsedTimer t;
    t.start();
    while (!keys.contains("DownloadOK") && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(keys.contains("DownloadOK")) << keys.join(',').toStdString();
    const QByteArray image = server->lastImage(kMac);
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(image, form->lastBuild.programImage);
    const QString log = form->frame().Memo1->toPlainText();
    EXPECT_TRUE(log.contains(text(672))) << log.toStdString();   // the newer family's size line
    EXPECT_FALSE(log.contains(text(249) + "-")) << log.toStdString();
}

TEST_F(RemoteWindowTest, AFailedConnectLeavesTheSearchButton)
{
    fakeremx::Options o;
    o.faults.append({fakeremx::FaultKind::Error, "info", 0});
    start(true, o);
    newProject();
    PlcToolBar& b = form->plcBar();
    ASSERT_TRUE(b.AdvGlowButton27->isEnabled());
    int answers = 0;
    QObject::connect(&form->remx(), &plc::TREMXPLC::answered, [&answers] { ++answers; });
    prompts.expectMessage(text(4210).arg("8"));
    connectThroughThePicker(*form, [&] { return answers > 0; });
    EXPECT_EQ(answers, 1);
    expectSevenButtons(b, false);
    EXPECT_TRUE(b.AdvGlowButton27->isEnabled());
}

// Through the service there is no direct channel to set the buttons from: releasing Link and
// the end of a simulation leave them as the connect made them.
TEST_F(RemoteWindowTest, LinkReleaseAndSimulationEndKeepTheButtons)
{
    start(true);
    newProject();
    QStringList keys;
    ASSERT_NO_FATAL_FAILURE(connectUntil(keys, "PLCinfoOK"));
    PlcToolBar& b = form->plcBar();
    b.AdvGlowButton15->setChecked(true);
    form->Act_LinkExecute();
    ASSERT_TRUE(state.onlineLink);
    b.AdvGlowButton15->setChecked(false);
    form->Act_LinkExecute();
    EXPECT_FALSE(state.onlineLink);
    expectSevenButtons(b, true);
    ASSERT_TRUE(form->hooks.stopSimulation);
    form->hooks.stopSimulation();
    expectSevenButtons(b, true);
    EXPECT_TRUE(b.AdvGlowButton27->isEnabled());
}

// The service carries no checksum read: the compare says so and never dials the service's
// pseudo-address as a controller, so the buttons stay as the connect left them.
TEST_F(RemoteWindowTest, TheCompareThroughTheServiceSaysItNeedsADirectConnection)
{
    start(true);
    newProject();
    QStringList keys;
    ASSERT_NO_FATAL_FAILURE(connectUntil(keys, "PLCinfoOK"));
    prompts.expectMessage(text(4219));
    form->AdvGlowButton32Click();
    EXPECT_FALSE(form->plc().channel().hasSocket());
    expectSevenButtons(form->plcBar(), true);
}

// A failed read of the link through the service says what happened and gives the buttons back.
TEST_F(RemoteWindowTest, AFailedLinkReadGivesTheButtonsBack)
{
    fakeremx::Options o;
    o.faults.append({fakeremx::FaultKind::Empty, "read", 1});   // the connect's run-state read passes
    start(true, o);
    newProject();
    QStringList keys;
    ASSERT_NO_FATAL_FAILURE(connectUntil(keys, "PLCRUNStatusOK"));
    PlcToolBar& b = form->plcBar();
    prompts.expectMessage(text(4211) + "\n100");
    b.AdvGlowButton15->setChecked(true);
    form->Act_LinkExecute();
    QElapsedTimer t;
    t.start();
    while (state.onlineLink && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(state.onlineLink);
    EXPECT_FALSE(b.AdvGlowButton15->isChecked());
    expectSevenButtons(b, true);
    EXPECT_TRUE(b.AdvGlowButton27->isEnabled());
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
