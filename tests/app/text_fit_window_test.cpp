// Texts that fit: the simulation page's buttons and watch grid, the find results and the
// build-error grid show every caption and column whole, in both languages.

#include "TextFit.h"
#include "WindowFixture.h"
#include "app/MainFrame.h"
#include "compiler/BuildErrorGrid.h"
#include "ladder/Find.h"
#include "plc/TDM3.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

class TextFitWindowTest : public testsupport::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        prompts.expectSaveFile(home.file(QStringLiteral("fit.vrp")));
        form->ActYeniProjeExecute();
    }
    void language(int id)
    {
        dm->language.select(dm->lng, id);
        form->formLngInit();
        QCoreApplication::processEvents();
    }
};

TEST_F(TextFitWindowTest, SimulationPageButtonsAndWatchGrid)
{
    form->frame().AdvOfficePager1->setCurrentIndex(MainFrame::SimulationPage);
    plc::TDM3& page = form->dm3();
    page.enterPage();
    page.SimSatrEkle();
    ASSERT_EQ(page.DBGrid_Simulasyon->rowCount(), 1);
    page.DBGrid_Simulasyon->item(0, 1)->setText(QStringLiteral("QP"));
    page.SimSatrEkle();
    ASSERT_EQ(page.DBGrid_Simulasyon->rowCount(), 2);
    page.DBGrid_Simulasyon->item(1, 1)->setText(QStringLiteral("MW"));
    page.DBGrid_Simulasyon->item(1, 2)->setText(QStringLiteral("511"));
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        language(id);
        page.etiketupdate();
        QCoreApplication::processEvents();
        for (QToolButton* b : {page.AdvGlowButton24, page.AdvGlowButton9, page.AdvGlowButton18, page.AdvGlowButton30,
                               page.AdvGlowButton28, page.AdvGlowButton29}) {
            ASSERT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
            testsupport::expectButtonFits(b);
        }
        testsupport::expectColumnsFit(page.DBGrid_Simulasyon);
    }
}

TEST_F(TextFitWindowTest, FindResultsAndBuildErrorGrids)
{
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        language(id);
        ladder::FindResultsGrid* found = form->AdvMesajlar;
        found->MesajInit(dm->language);
        found->MesajEkle(QStringLiteral("Ana program / Conveyor control"), QStringLiteral("125"), text(2072),
                         QStringLiteral("F"), QStringLiteral("104"), QStringLiteral("12750"), QStringLiteral("0"));
        found->MesajEkle(QStringLiteral("Sub"), QStringLiteral("4999"), text(2002), QStringLiteral("F"), QStringLiteral("32"),
                         QStringLiteral("18"), QStringLiteral("1"));
        testsupport::expectColumnsFit(found);

        compiler::BuildErrorGrid* errors = form->frame().AdvStringGrid1;
        errors->compilemesajinit(dm->language);
        compiler::BuildErrorRow row;
        row.number = QStringLiteral("604");
        row.subprogram = QStringLiteral("Conveyor control");
        row.row = QStringLiteral("4999");
        row.instruction = text(2080);
        row.message = text(604);
        errors->setErrorRows({row, row});
        testsupport::expectColumnsFit(errors);
    }
}

} // namespace
