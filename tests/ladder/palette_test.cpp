// The picture lists and maps, the palette builder and the palette click, on a small
// catalogue of our own in memory.

#include "core/HelpGate.h"
#include "core/Language.h"
#include "core/ProcessState.h"
#include "ladder/CategoryButtons.h"
#include "ladder/ImageLists.h"
#include "ladder/InstructionPalette.h"
#include "ladder/LadderShapes.h"
#include "ladder/TfrmImageLib.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/db/Database.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ladder;

namespace {

// White with one marked pixel in the middle, which is (35, 50) for a one-cell picture. PNG keeps
// colours exactly, so tests can compare that pixel after loading.
QByteArray png(QSize size, QColor mark = QColor(0, 0, 0))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(size.width() / 2, size.height() / 2, mark.rgb());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// One instruction of the test catalogue; makeCatalogue turns each into a kntks row and its texts.
struct Kind {
    int kid;
    QString ad;
    // 0 gives a two-cell element, 1 a one-cell element and 2 a vertical link; a click on kind 3
    // arms nothing.
    int kboy;
    // Section 999 is left out by the fixture's visible query; other values are the number of the
    // category.
    int section;
    int fbTip;
    bool pictures; // an SLDB row
};

// kid 1 one-cell, kid 2 one-cell without pictures, kid 3 hidden, kid 4 two-cell (FB_tip 0
// in the catalogue), kid 5 vertical link with an icon only, kid 6 withdrawn in a visible
// section, kid 7 KBoy 3, kid 8 two-cell with a long name, kid 9 one-cell.
const std::vector<Kind> kKinds = {
    {1, "NO", 1, 1, 0, true},          {2, "BARE", 1, 1, 0, false},        {3, "HIDDEN", 1, 999, 0, true},
    {4, "ADD", 0, 2, 0, true},         {5, "VLINE", 2, 1, 0, true},        {6, "iptaledildi", 1, 2, 0, true},
    {7, "ODD", 3, 2, 0, true},         {8, "LONGNAMEBOX12", 0, 2, 1, true}, {9, "SET", 1, 2, 0, true},
};

// Builds the whole catalogue in memory, so each test may change its own copy. Texts are tied in by
// id: instruction kid uses 2000 + kid and category s uses 2100 + s, so kid 4 reads its caption
// "Name4" from Lang row 2004.
db::Database makeCatalogue()
{
    db::Database c = db::Database::memory();
    c.exec("CREATE TABLE kntks (kid INTEGER PRIMARY KEY AUTOINCREMENT, Ad TEXT, Hint TEXT, KBoy INTEGER, "
           "KSection INTEGER, Adid INTEGER, OutTip INTEGER, FB_tip INTEGER, AlternatifK TEXT)");
    c.exec("CREATE TABLE KomutSections (KeyID INTEGER PRIMARY KEY AUTOINCREMENT, Ad TEXT, Hint TEXT, CaptionID INTEGER)");
    c.exec("CREATE TABLE SLDB (kid INTEGER, Rsm BLOB, RsmGreen BLOB, RsmRed BLOB, icon BLOB)");
    c.exec("CREATE TABLE Lang (LabelID INTEGER, LangID INTEGER, Caption TEXT, Hint TEXT)");
    for (const Kind& k : kKinds)
        c.exec("INSERT INTO kntks (kid, Ad, Hint, KBoy, KSection, Adid, OutTip, FB_tip) VALUES (?, ?, '', ?, ?, ?, 0, ?)",
               {k.kid, k.ad, k.kboy, k.section, 2000 + k.kid, k.fbTip});
    // SLDB rows in an order of their own: the lists follow kntks by ascending kid.
    for (int kid : {9, 4, 1, 8, 3, 7, 6}) {
        // Looks the kind up by position, so kKinds must stay in kid order without gaps.
        const int kboy = kKinds[size_t(kid - 1)].kboy;
        const QSize size = kboy == 0 ? kTwoCellPictureSize : kOneCellPictureSize;
        c.exec("INSERT INTO SLDB VALUES (?, ?, ?, ?, ?)",
               {kid, png(size), png(size, Qt::green), png(size, Qt::red), png(kIconSize)});
    }
    // The link has only an icon, so it must enter the icon list but neither of the element picture
    // lists.
    c.exec("INSERT INTO SLDB VALUES (5, NULL, NULL, NULL, ?)", {png(kIconSize)});
    for (int s = 1; s <= 3; ++s)
        c.exec("INSERT INTO KomutSections (Ad, Hint, CaptionID) VALUES ('', '', ?)", {2100 + s});
    // Texts are written for language 2, the one SetUp selects; with another number the captions
    // would not be found.
    auto text = [&](int id, const QString& caption, const QString& hint) {
        c.exec("INSERT INTO Lang VALUES (?, 2, ?, ?)", {id, caption, hint});
    };
    for (const Kind& k : kKinds)
        text(2000 + k.kid, "Name" + QString::number(k.kid), "Does " + QString::number(k.kid));
    for (int s = 1; s <= 3; ++s)
        text(2100 + s, "Category" + QString::number(s), {});
    // The message for a click refused while the link or the simulation runs.
    text(515, "Stop the link first", {});
    return c;
}

// Connects the palette to the test catalogue, a scripted prompt, a recording shell and a real
// canvas. Members are built in the order they are declared, so catalogue has to stay above the
// query and the table made from it, and palette, which is given the others, comes last and is
// destroyed first.
class PaletteTest : public ::testing::Test {
protected:
    db::Database catalogue = makeCatalogue();
    // kid is the integer primary key and therefore SQLite's rowid, so this order is by ascending
    // kid.
    db::Query visible{catalogue, "SELECT * FROM kntks WHERE KSection <> 999 ORDER BY rowid"};
    db::Table sections{catalogue, "KomutSections"};
    core::Language texts;
    ImageLists pictures;
    core::ProcessState state;
    platform::ScriptedPrompts prompts;
    platform::RecordingShell shell;
    QTemporaryDir dir;
    std::unique_ptr<core::HelpGate> help;
    canvas::DrawingCanvas view;
    std::unique_ptr<InstructionPalette> palette;

    void SetUp() override
    {
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        // Language and pictures are loaded before Buton_init, which needs them for the captions
        // and icon numbers of the buttons.
        texts.select(catalogue, 2);
        pictures.load(catalogue);
        // Puts a real, empty file at the path handed to HelpGate.
        QFile helpFile(dir.filePath("help.chm"));
        ASSERT_TRUE(helpFile.open(QIODevice::WriteOnly));
        help = std::make_unique<core::HelpGate>(shell, prompts, helpFile.fileName());
        view.resize(800, 500);
        view.addLayer();
        view.setActiveLayer(0);
        view.show();
        // The window has to be on screen before drawnType() sends mouse events to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        palette = std::make_unique<InstructionPalette>(visible, sections, texts, pictures, state, prompts, *help, view);
        // Fills the categories, picker rows and name table that the tests read.
        palette->Buton_init();
    }

    // Fails a test that scripted a message which was never shown.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    // Draws on the canvas and gives the type of the shape new-shape mode made (0: none).
    int drawnType()
    {
        int type = 0;
        view.setCreationHandler([&](canvas::Shape* s) {
            type = s->type();
            return false;
        });
        // Scene points are converted to view positions, so the drag covers the same part of the
        // page wherever the view is scrolled.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(QPointF(100, 100)));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(QPointF(170, 200)));
        return type;
    }

    PaletteButtonData buttonOf(int kid)
    {
        for (const PaletteCategory& c : palette->categories())
            for (const PaletteButton& b : c.buttons)
                if (b.data.kid == kid)
                    return b.data;
        ADD_FAILURE() << "no button for kid " << kid;
        return {};
    }
};

} // namespace

// SLDB is filled in the order 9, 4, 1 and so on, yet positions must follow ascending kid: of the
// one-cell kids 1, 3, 6 and 9, kid 9 gets position 3. Hidden and withdrawn instructions keep their
// pictures.
TEST_F(PaletteTest, PictureListsFollowTheCatalogueByKid)
{
    EXPECT_EQ(pictures.ImgList_ShortKontaks.size(), 4u) << "kids 1, 3, 6, 9";
    EXPECT_EQ(pictures.ImgList_ShortKontaks_Green.size(), 4u);
    EXPECT_EQ(pictures.ImgList_ShortKontaks_Red.size(), 4u);
    EXPECT_EQ(pictures.ImgList_LongKontaks.size(), 2u) << "kids 4, 8";
    EXPECT_EQ(pictures.ImgList_LongKontaks_Green.size(), 2u);
    EXPECT_EQ(pictures.ImgList_LongKontaks_Red.size(), 2u);
    EXPECT_EQ(pictures.Image_Icons.size(), 8u) << "every SLDB row, the link and KBoy 3 included";

    // Each number is a position in its list. Kids without such a picture get 0, the same as the
    // first entry, so 0 alone does not tell whether a picture exists.
    struct Expected { int kid, oneCell, twoCell, icon; };
    const Expected table[] = {
        {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 1, 0, 1}, {4, 0, 0, 2}, {5, 0, 0, 3},
        {6, 2, 0, 4}, {7, 0, 0, 5}, {8, 0, 1, 6}, {9, 3, 0, 7}, {10, 0, 0, 0},
    };
    for (const Expected& e : table) {
        EXPECT_EQ(pictures.oneCellMap[size_t(e.kid)], e.oneCell) << "kid " << e.kid;
        EXPECT_EQ(pictures.twoCellMap[size_t(e.kid)], e.twoCell) << "kid " << e.kid;
        EXPECT_EQ(pictures.iconMap[size_t(e.kid)], e.icon) << "kid " << e.kid;
    }
    // mapped() answers 0 for a number outside the map, where direct indexing would read past its
    // ends.
    EXPECT_EQ(ImageLists::mapped(pictures.oneCellMap, 300), 0);
    EXPECT_EQ(ImageLists::mapped(pictures.oneCellMap, -1), 0);

    // Sizes, and white as the transparent colour.
    EXPECT_EQ(pictures.ImgList_ShortKontaks[0].size(), kOneCellPictureSize);
    // Position 1 in the two-cell lists is kid 8.
    EXPECT_EQ(pictures.ImgList_LongKontaks_Red[1].size(), kTwoCellPictureSize);
    EXPECT_EQ(pictures.Image_Icons[3].size(), kIconSize);
    const QImage green = pictures.ImgList_ShortKontaks_Green[0].toImage();
    EXPECT_EQ(qAlpha(green.pixel(0, 0)), 0);
    // The marked middle pixel keeps its colour while the white around it turns transparent.
    EXPECT_EQ(green.pixel(35, 50), qRgb(0, 255, 0));
    // The label picture does not come from this catalogue, which has no row for one.
    const QImage label = pictures.Image1.toImage();
    EXPECT_EQ(label.size(), kLabelPictureSize);
    EXPECT_EQ(qAlpha(label.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(label.pixel(40, 17)), 255);
}

// A picture that cannot be decoded, or is NULL, still takes its place in the list. If it were
// skipped, kid 3 would move from position 1 to 0 and later instructions would show each other's
// pictures.
TEST_F(PaletteTest, UndecodablePicturesKeepTheListsInStep)
{
    catalogue.exec("UPDATE SLDB SET Rsm = X'00112233', icon = NULL WHERE kid = 1");
    // The second load replaces the lists; had it added to them, there would be 8 one-cell pictures
    // instead of 4.
    pictures.load(catalogue);
    ASSERT_EQ(pictures.ImgList_ShortKontaks.size(), 4u);
    EXPECT_EQ(pictures.ImgList_ShortKontaks[0].size(), kOneCellPictureSize);
    EXPECT_EQ(qAlpha(pictures.ImgList_ShortKontaks[0].toImage().pixel(35, 50)), 0);
    EXPECT_EQ(pictures.oneCellMap[3], 1);
    EXPECT_EQ(pictures.Image_Icons.size(), 8u);
    EXPECT_EQ(pictures.iconMap[9], 7);
}

TEST_F(PaletteTest, ImageWindowReadsTheCatalogueFileOnItsOwnConnection)
{
    const QString path = dir.filePath("bsd.str");
    {
        // The inner block closes this connection before the window opens the file on its own.
        db::Database file = db::Database::create(path, "secret");
        file.exec("CREATE TABLE kntks (kid INTEGER PRIMARY KEY, KBoy INTEGER)");
        file.exec("CREATE TABLE SLDB (kid INTEGER, Rsm BLOB, RsmGreen BLOB, RsmRed BLOB, icon BLOB)");
        file.exec("INSERT INTO kntks VALUES (1, 0)");
        file.exec("INSERT INTO SLDB VALUES (1, ?, ?, ?, ?)",
                  {png(kTwoCellPictureSize), png(kTwoCellPictureSize), png(kTwoCellPictureSize), png(kIconSize)});
    }
    TfrmImageLib window;
    window.FormCreate(path, "secret");
    EXPECT_EQ(window.lists().ImgList_LongKontaks.size(), 1u);
    EXPECT_EQ(window.pictures().twoCell[0].size(), 1u);
    EXPECT_FALSE(db::Database::isFileOpen(path)) << "the connection is closed again";
    // After a failed opening the lists are empty, not left with the pictures of the earlier load.
    EXPECT_THROW(window.FormCreate(path, "wrong"), db::Error);
    EXPECT_TRUE(window.lists().ImgList_LongKontaks.empty());
}

TEST_F(PaletteTest, ButtonsPickerRowsAndNamesFromTheVisibleCatalogue)
{
    const std::vector<PaletteCategory>& cats = palette->categories();
    ASSERT_EQ(cats.size(), 3u);
    EXPECT_EQ(cats[0].caption, "Category1");
    EXPECT_EQ(cats[2].caption, "Category3");
    auto kids = [](const PaletteCategory& c) {
        std::vector<int> k;
        for (const PaletteButton& b : c.buttons)
            k.push_back(b.data.kid);
        return k;
    };
    // Kid 3 is missing because its section is hidden.
    EXPECT_EQ(kids(cats[0]), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(kids(cats[1]), (std::vector<int>{4, 7, 8, 9})) << "no button for the withdrawn kid 6";
    EXPECT_TRUE(cats[2].buttons.empty());

    // The third button of the second category, kid 8. Its hint is the catalogue name in quotes
    // followed by the hint text.
    const PaletteButton& box = cats[1].buttons[2];
    EXPECT_EQ(box.caption, "Name8");
    EXPECT_EQ(box.hint, "\"LONGNAMEBOX12\" Does 8");
    EXPECT_EQ(box.iconIndex, 6);
    EXPECT_EQ(box.data.FB_tip, 1);

    const std::vector<PickerRow>& rows = palette->pickerRows();
    // Eight of the nine instructions are visible. Kid 6 is counted but skipped when the rows are
    // filled, so seven rows are used and the eighth stays empty.
    ASSERT_EQ(rows.size(), 8u) << "one row per visible instruction";
    const QStringList pickedKids = {"1", "2", "4", "5", "7", "8", "9"};
    for (int n = 0; n < pickedKids.size(); ++n) {
        EXPECT_EQ(rows[size_t(n)].number, QString::number(n));
        EXPECT_EQ(rows[size_t(n)].kid, pickedKids[n]) << "row " << n;
    }
    EXPECT_EQ(rows[3].name, "Name5");
    EXPECT_EQ(rows[3].hint, "\"VLINE\" Does 5");
    EXPECT_EQ(rows[3].iconIndex, 3);
    EXPECT_TRUE(rows[7].isEmpty()) << "the withdrawn instruction leaves the last row empty";

    const NameTable& names = palette->nameTable();
    // The table is indexed by kid, so entry 0 belongs to no instruction.
    EXPECT_EQ(names[1], "NO");
    EXPECT_EQ(names[6], "iptaledild") << "withdrawn names stay, cut to 10 characters";
    EXPECT_EQ(names[8], "LONGNAMEBO");
    EXPECT_EQ(names[3], "") << "hidden instructions are not named";
    EXPECT_EQ(names[0], "");

    // A rebuild after a change of the catalogue starts afresh.
    catalogue.exec("UPDATE kntks SET KSection = 999 WHERE kid = 1");
    palette->Buton_init();
    EXPECT_EQ(kids(palette->categories()[0]), (std::vector<int>{2, 5}));
    // Hiding kid 1 leaves seven visible instructions, so the row count drops with them.
    EXPECT_EQ(palette->pickerRows().size(), 7u);
    EXPECT_EQ(palette->nameTable()[1], "");
}

// A click on a visible instruction puts the canvas in new-shape mode and records the choice. A
// one-cell element sets kid and ResimNo, a two-cell element sets FB_tip as well, and a link sets
// only kid.
TEST_F(PaletteTest, ClickArmsTheCanvasByKind)
{
    struct Case {
        int kid;
        int fbTip;       // the button's record
        int type;        // the class drawn
        int resimNo;     // the palette choice after the click
        int choiceFbTip;
    };
    const Case cases[] = {
        {9, 0, TSCDKontakShort::Type, 3, 77},
        {8, 1, TSCDKontak::Type, 1, 1},
        {4, 5, TSCDKontak::Type, 0, 5},    // FB_tip from the button, not the catalogue's 0
        {5, 0, TSCDDikBag::Type, 42, 77},  // a link keeps the picture index
    };
    for (const Case& c : cases) {
        // The fields are ResimNo, kid and FB_tip. 42 and 77 match no result of a click, so a field
        // that still holds them was not written.
        palette->choice = PaletteChoice{42, 0, 77};
        // Leaves the mode armed by the previous case, which would otherwise hide a click that does
        // nothing.
        view.cancelAction();
        palette->CategoryButtons1ButtonClicked({c.kid, c.fbTip});
        EXPECT_TRUE(view.inNewShapeMode()) << "kid " << c.kid;
        EXPECT_EQ(palette->choice.kid, c.kid);
        EXPECT_EQ(palette->choice.ResimNo, c.resimNo) << "kid " << c.kid;
        EXPECT_EQ(palette->choice.FB_tip, c.choiceFbTip) << "kid " << c.kid;
        // Draws a real shape, because being in new-shape mode does not tell which class was armed.
        EXPECT_EQ(drawnType(), c.type) << "kid " << c.kid;
    }
}

TEST_F(PaletteTest, ClickThatArmsNothing)
{
    // Not in the visible catalogue (hidden, unknown) and KBoy 3: nothing happens.
    for (int kid : {3, 99, 7}) {
        // Nonzero starting values show that the click left the old choice alone and did not just
        // clear it.
        palette->choice = PaletteChoice{42, 11, 77};
        view.cancelAction();
        palette->CategoryButtons1ButtonClicked({kid, 0});
        EXPECT_FALSE(view.inNewShapeMode()) << "kid " << kid;
        EXPECT_EQ(palette->choice.kid, 11) << "kid " << kid;
        EXPECT_EQ(palette->choice.ResimNo, 42) << "kid " << kid;
    }
    EXPECT_TRUE(shell.calls().isEmpty());

    // Hidden kid in help mode: not found, so no help either; help mode stays.
    help->enterHelpMode();
    // The instruction is looked up before help is considered, so an unknown one does not use up
    // help mode.
    palette->CategoryButtons1ButtonClicked({3, 0});
    EXPECT_TRUE(help->helpMode());
    EXPECT_TRUE(shell.calls().isEmpty());
}

// Each flag is tried with the canvas idle and already armed, because a refusal must leave either
// mode as it was. The flags are changed after the palette was built, so it has to read them at the
// click.
TEST_F(PaletteTest, ClickRefusedWhileTheLinkOrSimulationRuns)
{
    for (bool* flag : {&state.onlineLink, &state.simulation}) {
        for (bool armed : {false, true}) {
            view.cancelAction();
            if (armed)
                palette->CategoryButtons1ButtonClicked({1, 0});
            // Set after the arming click, which writes its own choice, and before the flag goes
            // up, since with the flag set that click would be refused too.
            palette->choice = PaletteChoice{42, 11, 77};
            *flag = true;
            prompts.expectMessage("Stop the link first");
            palette->CategoryButtons1ButtonClicked({9, 0});
            EXPECT_EQ(view.inNewShapeMode(), armed) << "the canvas mode is unchanged";
            EXPECT_EQ(palette->choice.kid, 11);
            if (armed) {
                // Kid 9 is one-cell like kid 1, so the unchanged choice above is what shows that
                // the refused click was not taken.
                EXPECT_EQ(drawnType(), TSCDKontakShort::Type) << "still the instruction armed before";
            }
            *flag = false;
        }
    }
    // The refusal comes before help: help mode stays for the next action.
    help->enterHelpMode();
    state.onlineLink = true;
    prompts.expectMessage("Stop the link first");
    palette->CategoryButtons1ButtonClicked({9, 0});
    EXPECT_TRUE(help->helpMode());
    EXPECT_TRUE(shell.calls().isEmpty());
}

// In help mode a click opens the topic with the instruction's kid as its number, here 4, and ends
// help mode. It neither arms the canvas nor changes the choice.
TEST_F(PaletteTest, ClickInHelpModeShowsTheInstructionsTopic)
{
    palette->choice = PaletteChoice{42, 11, 77};
    help->enterHelpMode();
    palette->CategoryButtons1ButtonClicked({4, 0});
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls()[0].kind, platform::RecordingShell::Kind::Help);
    EXPECT_EQ(shell.calls()[0].topic, 4);
    EXPECT_FALSE(help->helpMode());
    EXPECT_FALSE(view.inNewShapeMode());
    EXPECT_EQ(palette->choice.kid, 11);
}

TEST_F(PaletteTest, CategoryBarCarriesTheButtonsAndOneSelection)
{
    CategoryButtons bar;
    std::vector<int> clicked;
    // Packs both fields into one number: kid 8 with FB_tip 1 gives 81, kid 1 with FB_tip 0 gives
    // 10.
    bar.onButtonClicked = [&](const PaletteButtonData& d) { clicked.push_back(d.kid * 10 + d.FB_tip); };
    bar.setCategories(palette->categories(), pictures.Image_Icons);
    // The bar must be shown, because isVisible() below is false for any child of a hidden window.
    bar.show();
    ASSERT_EQ(bar.categoryCount(), 3);
    EXPECT_EQ(bar.categoryCaption(1), "Category2");
    EXPECT_EQ(bar.buttonCount(0), 3);
    EXPECT_EQ(bar.buttonCount(1), 4);
    // Addressed by category and position: the third button of the second category, kid 8.
    QToolButton* box = bar.button(1, 2);
    EXPECT_EQ(box->size(), QSize(32, 32));
    EXPECT_EQ(box->toolTip(), "\"LONGNAMEBOX12\" Does 8");
    EXPECT_FALSE(box->icon().isNull());

    QTest::mouseClick(box, Qt::LeftButton);
    // The second click is in another category, so it shows that selecting there releases the
    // button in the first one.
    QTest::mouseClick(bar.button(0, 0), Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<int>{81, 10}));
    EXPECT_EQ(bar.checkedButton(), bar.button(0, 0));
    EXPECT_FALSE(box->isChecked()) << "one checked button in the whole bar";
    bar.clearSelection();
    EXPECT_EQ(bar.checkedButton(), nullptr);
    // Clearing has to lift the one-checked rule for a moment, so this click makes sure that
    // selection works again afterwards.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(bar.checkedButton(), box) << "still exclusive after clearing";

    bar.setCollapsed(1, true);
    EXPECT_TRUE(bar.isCollapsed(1));
    EXPECT_FALSE(box->isVisible());
    bar.setCollapsed(1, false);
    EXPECT_TRUE(box->isVisible());

    // A rebuild replaces the buttons.
    bar.setCategories({PaletteCategory{"Only", {}}}, pictures.Image_Icons);
    EXPECT_EQ(bar.categoryCount(), 1);
    // The button checked before the rebuild is gone, so nothing may still be reported as selected.
    EXPECT_EQ(bar.checkedButton(), nullptr);
}
