// Language texts, the language switch and the localisation of windows.

#include "TempHome.h"
#include "core/Language.h"
#include "core/Localise.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

using core::Language;

namespace {

// Checks text lookup, the language switch and the translation of windows against two database
// files built afresh for each test. The first holds the texts, the list of languages and the
// default language; the second holds just its own copy of that default. A switch must store the
// new default in both files or in neither, so the tests compare file digests and read the values
// back. Localising then puts the texts of the selected language on widgets through ids set on them
// beforehand.
const QString kPassword = QStringLiteral("korupe");

// Hashes the whole content, so equal digests before and after a call mean that its bytes did not
// change. File times play no part.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

class LanguageTest : public testsupport::HomeTest {
protected:
    // These initialisers use `home`, which comes from the base fixture and is therefore
    // constructed before them.
    QString lngPath = home.file(QStringLiteral("lng.qwe"));
    QString lng2Path = home.file(QStringLiteral("lng2.qwe"));

    void SetUp() override
    {
        db::Database lng = db::Database::create(lngPath, kPassword);
        lng.createTable(QStringLiteral("Lang"), {{QStringLiteral("LabelID"), db::ColumnType::Integer},
                                                 {QStringLiteral("LangID"), db::ColumnType::Integer},
                                                 {QStringLiteral("Caption"), db::ColumnType::Text, 255},
                                                 {QStringLiteral("Description"), db::ColumnType::Text, 2550},
                                                 {QStringLiteral("Hint"), db::ColumnType::Text, 255}});
        // The values follow the column order of the insert below: LabelID, LangID, Caption,
        // Description, Hint. The gaps are deliberate: 10 exists in languages 1 and 2, 11 only in
        // 1, 12 only in 2 and 13 only in 3. Filling a gap would break the tests that expect an
        // empty caption or an unchanged widget.
        const QVariantList rows[] = {
            {10, 1, QStringLiteral("Kaydet"), QString(), QStringLiteral("Projeyi kaydet")},
            {10, 2, QStringLiteral("Save"), QString(), QStringLiteral("Save the project")},
            {11, 1, QStringLiteral("Yalnız Türkçe"), QString(), QString()},
            {12, 2, QStringLiteral("Only English"), QString(), QString()},
            {13, 3, QStringLiteral("Üçüncü"), QString(), QString()},
        };
        for (const QVariantList& r : rows)
            lng.insert(QStringLiteral("Lang"), {QStringLiteral("LabelID"), QStringLiteral("LangID"), QStringLiteral("Caption"),
                                                QStringLiteral("Description"), QStringLiteral("Hint")}, r);
        lng.createTable(QStringLiteral("Langlist"), {{QStringLiteral("LangID"), db::ColumnType::Integer},
                                                     {QStringLiteral("LangName"), db::ColumnType::Text, 255}});
        for (int i = 1; i <= 3; ++i)
            lng.insert(QStringLiteral("Langlist"), {QStringLiteral("LangID"), QStringLiteral("LangName")},
                       {i, QStringLiteral("Dil %1").arg(i)});
        // The texts database is already open as `lng`, so it is used again and only the second
        // file is created. Each GenelAyar table gets a single row, which lets the tests read
        // DefLng without a WHERE clause.
        for (const QString& p : {lngPath, lng2Path}) {
            db::Database d = p == lngPath ? lng : db::Database::create(p, kPassword);
            d.createTable(QStringLiteral("GenelAyar"), {{QStringLiteral("DefLng"), db::ColumnType::Integer}});
            d.insert(QStringLiteral("GenelAyar"), {QStringLiteral("DefLng")}, {1});
        }
    }
};

} // namespace

// load() starts in language 1, the default that SetUp stored. A label missing from the current
// language gives an empty caption and never falls back to another one: 12 is empty in language 1,
// and 11 is empty after the switch to 2.
TEST_F(LanguageTest, LangVerInTheCurrentLanguageOnly)
{
    db::Database lng = db::Database::open(lngPath, kPassword);
    Language language;
    language.load(lng);
    EXPECT_EQ(language.current(), 1);
    EXPECT_EQ(language.LangVer(10).Caption, QStringLiteral("Kaydet"));
    EXPECT_EQ(language.LangVer(10).Hint, QStringLiteral("Projeyi kaydet"));
    EXPECT_EQ(language.LangVer(12).Caption, QString()) << "present only in the other language";
    EXPECT_EQ(language.LangVer(999).Caption, QString());
    EXPECT_EQ(language.LangVer(999).Hint, QString());
    language.select(lng, 2);
    EXPECT_EQ(language.caption(core::TXT(10)), QStringLiteral("Save"));
    EXPECT_EQ(language.caption(core::TXT(11)), QString());
}

// Takes change() through its outcomes in one sequence: Unchanged, Changed, Refused for a read-only
// second file, and an exception for a missing one. The steps depend on each other, since language
// 3, stored by the successful change, is the value that both failing attempts to reach 2 must
// leave in place.
TEST_F(LanguageTest, ChangingLanguage)
{
    db::Database lng = db::Database::open(lngPath, kPassword);
    Language language;
    language.load(lng);
    EXPECT_EQ(Language::languages(lng), (QStringList{QStringLiteral("Dil 1"), QStringLiteral("Dil 2"), QStringLiteral("Dil 3")}));

    const QByteArray before1 = digest(lngPath), before2 = digest(lng2Path);
    EXPECT_EQ(language.change(lng, lng2Path, kPassword, 1), Language::Change::Unchanged);
    // The connection is closed before the digests are taken, so anything it would write on closing
    // is counted too.
    lng.close();
    EXPECT_EQ(digest(lngPath), before1) << "choosing the current language writes nothing";
    EXPECT_EQ(digest(lng2Path), before2);

    lng = db::Database::open(lngPath, kPassword);
    EXPECT_EQ(language.change(lng, lng2Path, kPassword, 3), Language::Change::Changed);
    EXPECT_EQ(language.caption(core::TXT(13)), QStringLiteral("Üçüncü")) << "texts switch at once";
    EXPECT_EQ(lng.scalar(QStringLiteral("SELECT DefLng FROM GenelAyar")).toInt(), 3);
    // Read through a new connection, so the value comes from the second file itself.
    EXPECT_EQ(db::Database::open(lng2Path, kPassword).scalar(QStringLiteral("SELECT DefLng FROM GenelAyar")).toInt(), 3);

    // A second settings file that cannot be written: refused, nothing stored anywhere.
    QFile::setPermissions(lng2Path, QFile::ReadOwner | QFile::ReadUser);
    EXPECT_EQ(language.change(lng, lng2Path, kPassword, 2), Language::Change::Refused);
    EXPECT_EQ(language.current(), 3);
    EXPECT_EQ(lng.scalar(QStringLiteral("SELECT DefLng FROM GenelAyar")).toInt(), 3);
    // Write permission returns so that the next step meets a missing file and not a read-only one.
    // On Windows a read-only file could not be removed at all.
    QFile::setPermissions(lng2Path, QFile::ReadOwner | QFile::WriteOwner);

    QFile::remove(lng2Path);
    // The exception must leave the first file alone as well: a default of 2 there would mean that
    // it was written before the second file was known to be usable.
    EXPECT_THROW(language.change(lng, lng2Path, kPassword, 2), db::Error);
    EXPECT_EQ(lng.scalar(QStringLiteral("SELECT DefLng FROM GenelAyar")).toInt(), 3);
}

TEST_F(LanguageTest, LocaliseWalksControlsAndKeepsTextsWithoutId)
{
    db::Database lng = db::Database::open(lngPath, kPassword);
    Language language;
    language.select(lng, 2);

    QWidget window;
    auto* tabs = new QTabWidget(&window);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("design page"));
    // The id sits on the page, but the text shows up on its tab: a plain QWidget has no visible
    // caption, and the label belongs to the QTabWidget.
    core::setTextId(page, 10);
    auto* button = new QPushButton(QStringLiteral("design button"), page);
    core::setTextId(button, 10);
    auto* unknown = new QLabel(QStringLiteral("design label"), page);
    core::setTextId(unknown, 11);   // no English text: keeps its text
    auto* plain = new QLabel(QStringLiteral("no id"), page);
    auto* check = new QCheckBox(QStringLiteral("design check"), page);
    core::setTextId(check, 12);
    auto* action = new QAction(QStringLiteral("design action"), &window);
    core::setTextId(action, 10);
    auto* grid = new QTableView(page);
    // No rows are needed, as only the headers are translated. The grid is made the parent because
    // setModel does not take ownership of the model.
    auto* model = new QStandardItemModel(0, 3, grid);
    model->setHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    grid->setModel(model);
    // Ids go by column position, and 0 means no id. So column 0 becomes "Only English" from 12,
    // column 1 keeps its "b", and column 2 becomes "Save" from 10.
    core::setColumnTextIds(grid, {12, 0, 10});

    core::localise(&window, language);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Save"));
    EXPECT_EQ(button->text(), QStringLiteral("Save"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Save the project"));
    EXPECT_EQ(unknown->text(), QStringLiteral("design label"));
    EXPECT_EQ(plain->text(), QStringLiteral("no id"));
    EXPECT_EQ(check->text(), QStringLiteral("Only English"));
    EXPECT_EQ(action->text(), QStringLiteral("Save"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Save the project"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Only English"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("b"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Save"));
}
