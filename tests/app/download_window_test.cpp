// The download from the main window with real controller builds against the stand-in: the
// program goes down (the stand-in checks its size and CRC), comes back by upload into a new
// project with the same rows, and the checksum compare tells an edit.
#include "StandInLink.h"
#include "WindowFixture.h"
#include "plc/Download.h"
#include "plc/PlcActions.h"
#include "plc/TfrmDownloadProses.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

class DownloadWindowTest : public testsupport::WindowTest {
protected:
    int mainKey = 0;

    void SetUp() override
    {
        WindowTest::SetUp();
        prompts.expectSaveFile(home.file(QStringLiteral("download.vrp")));
        form->ActYeniProjeExecute();
        mainKey = dm->D1.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE Layerindex = 0")).toInt();
        dm->D1.exec(QStringLiteral("UPDATE ProjeData SET PassWord = 'abc'"));
    }
    void element(int kid, int c, int row, const char* area, int oprid, const char* address)
    {
        const int KId = dm->YeniKyt(mainKey, 0, kid, 32 + 72 * c, 18 + 102 * row);
        if (!area)
            return;
        const int pid = dm->D1.scalar(QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ?"), {KId}).toInt();
        dm->DBParUpdate(KId, pid, QString::fromUtf8(address), QString::fromUtf8(area), oprid);
    }
    void connectTo(int revision)
    {
        ASSERT_TRUE(fake.start({QStringLiteral("--revision"), QString::number(revision)}));
        testsupport::downloadToStandIn(*form, fake);
        testsupport::linkToStandIn(*form, state, fake);
    }
    // The checksum compare with the program on the controller says text `id`.
    void compareSays(int id)
    {
        prompts.expectMessage(text(id));
        form->AdvGlowButton32Click();
    }
    QStringList rows(const QString& sql)
    {
        QStringList out;
        db::Query q(dm->D1, sql);
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.row().size(); ++i)
                cells << q.row().value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    void downloadAndUploadBack()
    {
        element(2, 0, 0, "IP", 4, "1");    // normally open contact
        element(26, 1, 0, "QP", 3, "1");   // coil
        element(2, 0, 1, "MB", 5, "7");
        element(26, 1, 1, "QP", 3, "2");
        const QString layoutSql = QStringLiteral("SELECT KId, KTipID, Kx, Ky FROM KontakLayout ORDER BY KId");
        const QString paramSql = QStringLiteral("SELECT KeyKontId, KeyprmtId, AdresStr, Oprid, Opr FROM KontakParList "
                                                "WHERE KeyKontId IN (SELECT KId FROM KontakLayout) ORDER BY KeyKontId, KeyprmtId");
        const QStringList layout = rows(layoutSql);
        const QStringList params = rows(paramSql);

        form->ActDownloadExecute();
        EXPECT_TRUE(form->plc().Programlandi) << form->frame().Memo1->toPlainText().toStdString();
        EXPECT_FALSE(form->frmDownloadProses().isVisible());
        const QString got = fake.waitForLine(QStringLiteral("download "));
        ASSERT_FALSE(got.isEmpty());
        EXPECT_TRUE(fake.saw(QStringLiteral("cmd program disable")));

        // Back: Cancel at the save question keeps everything; No makes the new project.
        state.projectModified = true;
        prompts.expectInput(text(358), QStringLiteral("abc"));
        prompts.expectQuestion(text(443), platform::Prompts::Answer::Cancel);
        form->prgupload();
        EXPECT_EQ(rows(layoutSql), layout);
        EXPECT_EQ(state.projectPath, home.file(QStringLiteral("download.vrp")));

        prompts.expectInput(text(358), QStringLiteral("abc"));
        prompts.expectQuestion(text(443), platform::Prompts::Answer::No);
        prompts.expectSaveFile(home.file(QStringLiteral("uploaded.vrp")));
        prompts.expectMessage(text(4131));
        form->prgupload();
        EXPECT_EQ(state.projectPath, home.file(QStringLiteral("uploaded.vrp")));
        EXPECT_TRUE(dm->D1.isOpen());
        EXPECT_EQ(rows(layoutSql), layout);
        EXPECT_EQ(rows(paramSql), params);
        EXPECT_TRUE(state.projectModified);
        EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT PassWord FROM ProjeData")).toString(), QStringLiteral("abc"));
        EXPECT_TRUE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    }

    // Googletest builds a new fixture object for each test, so tests do not share a controller
    // process.
    testsupport::FakePlcProcess fake;
};

// Looks for the compiler on the search path; tests that need a real controller build are skipped
// without it.
bool haveCrossCompiler() { return !QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty(); }

TEST_F(DownloadWindowTest, OlderFamilyDownloadUploadAndCompare)
{
    if (!haveCrossCompiler())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    connectTo(280);
    prompts.expectQuestion(text(795), platform::Prompts::Answer::No);   // 280 is below FirmwareNo
    downloadAndUploadBack();
    if (HasFatalFailure())
        return;

    // The uploaded project builds to what the PLC holds; an edit differs.
    compareSays(605);
    element(2, 0, 2, "IP", 4, "3");
    element(26, 1, 2, "QP", 3, "3");
    compareSays(606);
    // A failed build shows its failure, never a compare.
    element(2, 0, 3, nullptr, 0, nullptr);   // "??"
    element(26, 1, 3, "QP", 3, "4");
    compareSays(435);
}

TEST_F(DownloadWindowTest, NewerFamilyDownloadAndUpload)
{
    if (!haveCrossCompiler())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    // Unlike revision 280, this one has no firmware question registered before the download.
    // Nothing follows the helper, so no check for fatal failures is needed.
    connectTo(550);
    downloadAndUploadBack();
}

// With upload off the newer image ends with the same short marker for every program: the
// compare still tells the program on the controller from an edited one.
TEST_F(DownloadWindowTest, NewerFamilyCompareTellsAnEditWithUploadOff)
{
    if (!haveCrossCompiler())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    connectTo(550);
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET UploadEnable = 0"));
    element(2, 0, 0, "IP", 4, "1");
    element(26, 1, 0, "QP", 3, "1");
    form->ActDownloadExecute();
    ASSERT_TRUE(form->plc().Programlandi) << form->frame().Memo1->toPlainText().toStdString();
    compareSays(605);

    element(2, 0, 1, "MB", 5, "7");
    element(26, 1, 1, "QP", 3, "2");
    compareSays(606);

    form->ActDownloadExecute();
    ASSERT_TRUE(form->plc().Programlandi);
    compareSays(605);
}

// A branch that stops early leaves the window open with its caption until the button.
TEST_F(DownloadWindowTest, RefusedRevisionLeavesTheWindowOpen)
{
    // No compiler check is needed, because the revision is refused with a message.
    connectTo(601);
    prompts.expectMessage(text(568));
    form->plcBar().ActDownload->trigger();
    plc::TfrmDownloadProses& w = form->frmDownloadProses();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.panel->text(), text(568));
    EXPECT_EQ(w.AdvGlowButton2->text(), text(210));
    // The window is still open at this point, yet the application must no longer count as busy.
    EXPECT_FALSE(state.busy);
    w.AdvGlowButton2->click();
    EXPECT_FALSE(w.isVisible());
    // Checked after the click: the window is hidden and the cancel flag is set.
    EXPECT_TRUE(form->plc().IndirmeIptal);
}

TEST_F(DownloadWindowTest, DownloadActionWithoutAConnectionDoesNothing)
{
    // connectTo() is left out on purpose, so the action must neither show the window nor set the
    // download flag.
    form->ActDownloadExecute();
    EXPECT_FALSE(form->frmDownloadProses().isVisible());
    EXPECT_FALSE(form->downloader().ProgramIndir);
}

} // namespace
