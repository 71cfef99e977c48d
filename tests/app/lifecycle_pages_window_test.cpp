// The commands that close the project and load another one, run from each page of the main
// window: subprogram import, Ctrl+N, Ctrl+O and an upload from the controller stand-in. Each
// completes, its result is there, and the unsaved work is kept or saved first.

#include "StandInLink.h"
#include "WindowFixture.h"
#include "compiler/ProjectImage.h"
#include "core/VerifiedCopy.h"
#include "plc/PlcActions.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QAction>
#include <QFile>
#include <QTabWidget>
#include <QTreeWidget>

#include <tuple>

using platform::Prompts;

namespace {

// Import adds to the open project, while the other three replace it. The closing check of the test
// relies on that split.
enum class Command { Import, New, Open, Upload };

// The result is the second half of a generated test name, so it may hold only letters, digits and
// underscores, the characters Google Test accepts there.
const char* commandName(Command c)
{
    switch (c) {
    case Command::Import: return "Import";
    case Command::New: return "New";
    case Command::Open: return "Open";
    case Command::Upload: return "Upload";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new command lacks its case.
    return "";
}

// The default branch stands for the start page. Another page added to the suite needs its own case
// here, because two pages named "Start" would give duplicate test names, which Google Test
// rejects.
const char* pageName(int page)
{
    switch (page) {
    case MainFrame::EditorPage: return "LadderEditor";
    case MainFrame::OperandPage: return "OperandTable";
    default: return "Start";
    }
}

// Each case is a (page, command) pair. SetUp leaves a project whose file holds one element and
// whose working copy holds two, so an element count tells which project, and which state of it, a
// command left behind.
class CommandFromPageTest : public testsupport::WindowTest,
                            public ::testing::WithParamInterface<std::tuple<int, Command>> {
protected:
    // Calls of the hardware configuration hook: 1 once SetUp has made its project, 2 after the New
    // command.
    int hardware = 0;
    QString work, other, vsr, imageFile;

    void SetUp() override
    {
        WindowTest::SetUp();
        form->hooks.hardwareConfiguration = [this] { ++hardware; };
        // The simulation page's tab is there, as with the PC compiler installed: its entry is
        // the one that read the closed project.
        form->setSimulationAvailable(true);

        // A saved project with one element, its main program exported, its image for the
        // stand-in, a second project file to open.
        work = home.file(QStringLiteral("work.vrp"));
        other = home.file(QStringLiteral("other.vrp"));
        vsr = home.file(QStringLiteral("main.vsr"));
        imageFile = home.file(QStringLiteral("program.img"));
        // Prompt answers are queued before the command that asks for them, here and in every case
        // below.
        prompts.expectSaveFile(work);
        form->ActYeniProjeExecute();
        ASSERT_EQ(hardware, 1);
        // Read after the project is made, since the layer belongs to it. The key is the KPageNo
        // under which the main program's elements are counted.
        mainKey = form->PanEkran->layer(0)->keyId();
        // Set before the image is built from this database, because the Upload case answers the
        // password prompt with the same "abc".
        dm->D1.exec(QStringLiteral("UPDATE ProjeData SET PassWord = 'abc'"));
        // Added before the save, so this element is in the project file, its copy, the export and
        // the image alike.
        dm->YeniKyt(mainKey, 0, 2, 32, 18);
        prompts.expectMessage(text(445));
        form->ActSaveExecute();
        // Copied while the project has one element. After the work is saved again with two, the
        // count tells the two files apart.
        ASSERT_TRUE(QFile::copy(work, other));
        form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
        prompts.expectSaveFile(vsr);
        prompts.expectMessage(text(375));
        form->ACTExportExecute();
        ASSERT_TRUE(QFile::exists(vsr));
        QFile image(imageFile);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(QByteArray("program") + compiler::uploadimajyaz(dm->D1, true));
        image.close();

        // The unsaved work: a second element.
        dm->YeniKyt(mainKey, 0, 2, 104, 18);
        // The cases expect the save question, which depends on this flag.
        ASSERT_TRUE(state.projectModified);
    }

    int mainKey = 0;

    // Opens the file through a connection of its own, so it counts what is on disk and not what
    // the working copy holds.
    int elementsIn(const QString& file)
    {
        db::Database d = db::Database::open(file, dm->projectPassword());
        return d.scalar(QStringLiteral("SELECT count(*) FROM KontakLayout")).toInt();
    }

    // The save question comes first; Yes saves the work into its file.
    void expectSaveFirst()
    {
        prompts.expectQuestion(text(443), Prompts::Answer::Yes);
        prompts.expectMessage(text(445));
    }

    void connectToStandIn()
    {
        ASSERT_TRUE(fake.start({QStringLiteral("--image"), imageFile}));
        testsupport::linkToStandIn(*form, state, fake);
    }

    // Checks what a completed load leaves behind: the three project pages enabled, path and title
    // naming the file, and the working database open again.
    void expectLoaded(const QString& path)
    {
        QTabWidget* pages = form->frame().AdvOfficePager1;
        for (int page : {int(MainFrame::EditorPage), int(MainFrame::OperandPage), int(MainFrame::SimulationPage)})
            EXPECT_TRUE(pages->isTabEnabled(page)) << page;
        EXPECT_EQ(state.projectPath, path);
        EXPECT_EQ(form->windowTitle(), text(217) + path);
        EXPECT_TRUE(dm->D1.isOpen());
    }

    testsupport::FakePlcProcess fake;
};

} // namespace

TEST_P(CommandFromPageTest, CompletesAndKeepsTheUnsavedWork)
{
    const auto [page, command] = GetParam();
    QTabWidget* pages = form->frame().AdvOfficePager1;
    pages->setCurrentIndex(page);
    // The page must really be in front, or the case would pass under the name of a page it did not
    // run from.
    ASSERT_EQ(pages->currentIndex(), page);

    switch (command) {
    case Command::Import: {
        prompts.expectOpenFile(vsr);
        prompts.expectInput(QString(), QStringLiteral("Imported"));
        prompts.expectMessage(text(376));
        form->ACTImport->trigger();
        expectLoaded(work);
        // The name typed at the prompt is the new subprogram's LayerAd. A key of 0 is taken to
        // mean that no such row exists.
        const int key = dm->D1.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE LayerAd = 'Imported'")).toInt();
        ASSERT_NE(key, 0);
        // One element, because the export was written before the second was added. The main
        // program keeps both of its own.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KPageNo = ?"), {key}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KPageNo = ?"), {mainKey}), 2)
            << "the unsaved element is still in the working copy";
        EXPECT_EQ(form->TreeView1->topLevelItemCount(), 2);
        EXPECT_TRUE(state.projectModified);
        // The import is unsaved work too: the next open asks first.
        prompts.expectQuestion(text(443), Prompts::Answer::Cancel);
        form->frame().Projeac1->trigger();
        expectLoaded(work);
        break;
    }
    case Command::New: {
        const QString fresh = home.file(QStringLiteral("fresh.vrp"));
        expectSaveFirst();
        prompts.expectSaveFile(fresh);
        form->frame().Yeniproje1->trigger();
        expectLoaded(fresh);
        // The count goes from 1 to 2, so the command configured the hardware of the new project
        // once.
        EXPECT_EQ(hardware, 2);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), 0);
        break;
    }
    case Command::Open: {
        expectSaveFirst();
        prompts.expectOpenFile(other);
        form->frame().Projeac1->trigger();
        expectLoaded(other);
        // One element is the content of the copied file. The work would show two.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), 1);
        break;
    }
    case Command::Upload: {
        connectToStandIn();
        if (HasFatalFailure())
            return;
        const QString uploaded = home.file(QStringLiteral("uploaded.vrp"));
        // The upload asks in this order: password, save question with its confirmation, file for
        // the new project, closing message.
        prompts.expectInput(text(358), QStringLiteral("abc"));
        expectSaveFirst();
        prompts.expectSaveFile(uploaded);
        prompts.expectMessage(text(4131));
        form->prgupload();
        expectLoaded(uploaded);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout")), 1) << "the element of the image";
        // Save writes the new project's file.
        prompts.expectMessage(text(445));
        form->frame().Kaydet1->trigger();
        // Equal digests show that the save wrote the working copy to the file byte for byte.
        EXPECT_EQ(core::MD5(uploaded), core::MD5(product.workingCopyPath()));
        EXPECT_FALSE(state.projectModified);
        break;
    }
    }
    // Import saves nothing, so its second element is still missing from the file. For the other
    // commands, 2 is the saved element plus the unsaved one.
    if (command != Command::Import)
        EXPECT_EQ(elementsIn(work), 2) << "the work was saved before the project was replaced";
}

// Three pages times four commands give 12 cases, with names ending such as OperandTable_Upload.
INSTANTIATE_TEST_SUITE_P(EveryPage, CommandFromPageTest,
                         ::testing::Combine(::testing::Values(int(MainFrame::EditorPage), int(MainFrame::OperandPage),
                                                              int(MainFrame::StartPage)),
                                            ::testing::Values(Command::Import, Command::New, Command::Open,
                                                              Command::Upload)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Command>>& info) {
                             return std::string(pageName(std::get<0>(info.param))) + "_" +
                                    commandName(std::get<1>(info.param));
                         });
