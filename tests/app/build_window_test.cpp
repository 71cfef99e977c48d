// The build from the main window: a simulator build of a small project leaves the program
// in comp_sim and the image for the download; an element without operand fills the
// build-error grid.

#include "WindowFixture.h"
#include "compiler/BuildErrorGrid.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

class BuildWindowTest : public testsupport::WindowTest {
protected:
    int mainKey = 0;

    void SetUp() override
    {
        WindowTest::SetUp();
        prompts.expectSaveFile(home.file(QStringLiteral("build.vrp")));
        form->ActYeniProjeExecute();
        mainKey = form->PanEkran->layer(0)->keyId();
    }
    // An element of one box in cell c of row 0, with the operand given (or left "??").
    void element(int kid, int c, const char* area, int oprid, const char* address)
    {
        const int KId = dm->YeniKyt(mainKey, 0, kid, 32 + 72 * c, 18);
        if (!area)
            return;
        const int pid = dm->D1.scalar(QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ?"), {KId}).toInt();
        dm->DBParUpdate(KId, pid, QString::fromUtf8(address), QString::fromUtf8(area), oprid);
    }
};

} // namespace

TEST_F(BuildWindowTest, SimulatorBuildFromTheWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty())
        GTEST_SKIP() << "no gcc";
    element(2, 0, "IP", 4, "1");    // normally open contact
    element(26, 1, "QP", 3, "1");   // coil
    EXPECT_EQ(form->maincompiler(1), 1);
    EXPECT_TRUE(QFile::exists(QDir(product.compSimDir()).filePath(QStringLiteral("demo"))));
    EXPECT_EQ(state.firmwareRevision, 777);
    EXPECT_EQ(form->lastBuild.errorCount, 0);
    EXPECT_FALSE(form->frame().Memo1->toPlainText().isEmpty()) << "the build writes the status log";
}

TEST_F(BuildWindowTest, ElementWithoutOperandIsListedInTheErrorGrid)
{
    element(2, 0, nullptr, 0, nullptr);   // "??"
    element(26, 1, "QP", 3, "1");
    EXPECT_EQ(form->maincompiler(1), 0);
    EXPECT_GT(form->lastBuild.errorCount, 0);
    EXPECT_TRUE(form->lastBuild.abort);
    EXPECT_GT(form->frame().AdvStringGrid1->rowCount(), 0);
    EXPECT_EQ(form->frame().AdvOfficePager2->currentWidget(), form->frame().AdvOfficePage7);
}
