#include "InstallerFixture.h"

#include "installer/common/PackageRules.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace installer;

namespace {

// The desktop folder is filled in too, yet root 4 still has to come out empty below.
ShellFolders folders()
{
    return {"/home/u/.local/share", "/home/u/.local/opt", "/home/u/.local/share/applications", "/home/u/Desktop"};
}

// AppDataPath differs from the other two in case, so a mix-up of the fields would show in the
// roots.
MainData names()
{
    MainData m;
    m.ProgFilesPath = "TaloSoft";
    m.AppDataPath = "talosoft";
    m.StartMenuPath = "TaloSoft";
    return m;
}

// The row number is fixed at 7 so that the refusal tests can look for "file row 7" in the error
// text.
FileRow file(int root, const QString& hedef, const QString& name, const QString& orj = {})
{
    FileRow f;
    f.Dosyano = 7;
    f.HedefLocation = root;
    f.HedefPath = hedef;
    f.DosyaAd = name;
    f.OrjPath = orj;
    return f;
}

} // namespace

TEST(PackageRules, RootsFromShellFoldersAndProductNames)
{
    const Roots roots(folders(), names());
    EXPECT_EQ(roots.root(1), "/home/u/.local/share/talosoft");
    EXPECT_EQ(roots.root(2), "/home/u/.local/opt/TaloSoft");
    EXPECT_EQ(roots.root(3), "/home/u/.local/share/applications/TaloSoft");
    for (int n : {0, 4, 5})
        EXPECT_TRUE(roots.root(n).isEmpty()) << n;
    MainData bad = names();
    // Joined to its folder this name would give /home/u/.local/x, outside the programs folder, so
    // the root comes back empty instead.
    bad.ProgFilesPath = "../x";
    EXPECT_TRUE(Roots(folders(), bad).root(2).isEmpty());
}

TEST(PackageRules, TargetsAcceptedAndRefused)
{
    const Roots roots(folders(), names());
    struct Case { FileRow row; QString target; };
    const Case good[] = {
        {file(2, "", "app"), "/home/u/.local/opt/TaloSoft/app"},           // the doubled separator is cleaned
        {file(2, "bin", "app"), "/home/u/.local/opt/TaloSoft/bin/app"},
        {file(1, "data\\sub", "b.txt"), "/home/u/.local/share/talosoft/data/sub/b.txt"}, // "\" read as "/"
        {file(3, "a/./b", "x"), "/home/u/.local/share/applications/TaloSoft/a/b/x"},
        {file(2, "\\bin", "app"), "/home/u/.local/opt/TaloSoft/bin/app"},          // a leading separator
        {file(1, "\\\\data\\\\sub\\", "b.txt"), "/home/u/.local/share/talosoft/data/sub/b.txt"},
        {file(2, "", "\\app"), "/home/u/.local/opt/TaloSoft/app"},
    };
    for (const Case& c : good) {
        const RowPath p = targetOf(roots, c.row);
        EXPECT_TRUE(p.ok()) << p.error.toStdString();
        EXPECT_EQ(p.path, c.target);
    }
    const FileRow bad[] = {file(0, "", "x"), file(5, "", "x"), file(4, "", "x"), file(2, "/etc", "x"),
                           file(2, "", "/etc/x"), file(2, "../x", "y"), file(2, "a/../../x", "y"),
                           file(2, "..\\x", "y"), file(2, "bin", "")};
    for (const FileRow& row : bad) {
        const RowPath p = targetOf(roots, row);
        EXPECT_FALSE(p.ok()) << row.HedefLocation << " " << row.HedefPath.toStdString() << " " << row.DosyaAd.toStdString();
        EXPECT_TRUE(p.error.contains("file row 7")) << p.error.toStdString();
    }
}

TEST(PackageRules, SourcesFoldersAndLinks)
{
    const Roots roots(folders(), names());
    EXPECT_EQ(sourceOf("/pkg", file(2, "", "app", "\\bin")).path, "/pkg/bin/app");
    EXPECT_EQ(sourceOf("/pkg", file(2, "", "app", "")).path, "/pkg/app");
    EXPECT_FALSE(sourceOf("/pkg", file(2, "", "app", "/../etc")).ok());

    bool skip = false;
    EXPECT_EQ(folderOf(roots, {0, "data\\sub", 1, 8}, &skip).path, "/home/u/.local/share/talosoft/data/sub");
    EXPECT_FALSE(skip);
    folderOf(roots, {0, "desk", 4, 4}, &skip);
    EXPECT_TRUE(skip);
    EXPECT_FALSE(folderOf(roots, {0, "x", 0, 1}).ok());
    EXPECT_FALSE(folderOf(roots, {0, "../x", 1, 4}).ok());
    EXPECT_EQ(folderOf(roots, {0, "\\data\\sub", 1, 9}).path, "/home/u/.local/share/talosoft/data/sub");
    EXPECT_FALSE(folderOf(roots, {0, "/etc", 1, 4}).ok());
    EXPECT_FALSE(folderOf(roots, {0, "\\..\\x", 1, 5}).ok());
    EXPECT_FALSE(folderOf(roots, {0, "\\", 1, 1}).ok()); // the root itself is no folder row

    LinkRow link;
    link.ikonad = "TaloSoft";
    link.kokpath = 3;
    link.ikonresimyer = "\\icons\\talosoft.svg";
    EXPECT_EQ(linkFileOf(roots, link).path, "/home/u/.local/share/applications/TaloSoft/TaloSoft.desktop"); // empty ekpath
    link.ekpath = "Tools";
    EXPECT_EQ(linkFileOf(roots, link).path, "/home/u/.local/share/applications/TaloSoft/Tools/TaloSoft.desktop");
    EXPECT_EQ(iconCopyOf(roots, link).path, "/home/u/.local/opt/TaloSoft/talosoft.svg");
    EXPECT_EQ(iconSourceOf("/pkg", link).path, "/pkg/icons/talosoft.svg");
    link.ekpath = "\\Tools";
    EXPECT_EQ(linkFileOf(roots, link).path, "/home/u/.local/share/applications/TaloSoft/Tools/TaloSoft.desktop");
    link.ekpath = "/etc";
    EXPECT_FALSE(linkFileOf(roots, link).ok());
    link.ekpath.clear();
    link.ikonad = "../x";
    EXPECT_FALSE(linkFileOf(roots, link).ok());
    EXPECT_EQ(uninstallerOf(roots), "/home/u/.local/opt/TaloSoft/uninstall");
}

TEST(PackageRules, LanguagesSpecialRowsSplittingAndPhrases)
{
    // The first argument is the row's language and the second the chosen one; 0 on a row fits
    // either choice.
    EXPECT_TRUE(ofLanguage(0, 1));
    EXPECT_TRUE(ofLanguage(0, 2));
    EXPECT_TRUE(ofLanguage(2, 2));
    EXPECT_FALSE(ofLanguage(2, 1));

    // The special names are matched without regard to case, and only the two language databases
    // and the package count.
    EXPECT_EQ(specialRow("Lng.qwe"), SpecialRow::Language1);
    EXPECT_EQ(specialRow("lng.qwe"), SpecialRow::Language1);
    EXPECT_EQ(specialRow("LNG2.QWE"), SpecialRow::Language2);
    EXPECT_EQ(specialRow("DAvazov.vpk"), SpecialRow::Package);
    EXPECT_EQ(specialRow("Davazov.vpk"), SpecialRow::Package);
    EXPECT_EQ(specialRow("lng3.qwe"), SpecialRow::None);

    const ObjeAdladr whole = DosyaAdParcala("app.exe");
    EXPECT_EQ(whole.name, "app.exe");
    EXPECT_TRUE(whole.folder.isEmpty());
    EXPECT_EQ(whole.extension, "exe");
    // Both kinds of separator split the path, and the folder comes back with "/" throughout. The
    // extension has no dot.
    const ObjeAdladr split = DosyaAdParcala("C:\\pkg\\bin/talosoft.svg");
    EXPECT_EQ(split.name, "talosoft.svg");
    EXPECT_EQ(split.folder, "C:/pkg/bin");
    EXPECT_EQ(split.extension, "svg");

    // A number without a phrase gives an empty text, not an error.
    const Phrases phrases({{5, "Next"}});
    EXPECT_EQ(phrases.LangVer(5), "Next");
    EXPECT_EQ(phrases.LangVer(6), "");
}

TEST(PackageRules, EmptyCellsReadAsEmptyOrZero)
{
    installertest::TempAccount account;
    const QString path = account.path("p.vpk");
    PackageDatabase p = PackageDatabase::create(path, installertest::kPassword);
    // HedefPath and OverWrite are left out on purpose: the cells stay empty and must read as ""
    // and 0. Dosyano is not given either, and the database numbers the first row 1.
    p.database().exec("INSERT INTO dosyalar (DosyaAd, OrjPath, HedefLocation, DilNo, RunAtfinish) VALUES ('a', '', 1, 0, 0)");
    p.database().exec("INSERT INTO ikonlar (ikonad) VALUES ('x')");
    const QList<FileRow> files = p.files();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].Dosyano, 1);
    EXPECT_EQ(files[0].HedefPath, "");
    EXPECT_EQ(files[0].OverWrite, 0);
    EXPECT_EQ(p.links().value(0).kokpath, 0);
    EXPECT_EQ(p.links().value(0).ekpath, "");
    p.setSeciliDil(1);
    EXPECT_EQ(p.mainData().SeciliDil, 1);
    // Closed first, so that the wrong password is tried on a fresh connection to the finished
    // file.
    p.close();
    EXPECT_THROW(PackageDatabase::open(path, "wrong"), db::Error);
}

TEST(PackageRules, CopyKeepsModeAndAFailedCopyKeepsTheTarget)
{
    installertest::TempAccount account;
    const QString src = account.path("src/tool");
    const QString dst = account.path("dst/tool");
    // Source and target differ in both content and mode, so a copy that kept the target's old 0644
    // would be noticed.
    installertest::writeFile(src, "new", installertest::kExecutable);
    installertest::writeFile(dst, "old", installertest::kPlain);
    ASSERT_TRUE(copyFileKeepingMode(src, dst));
    EXPECT_EQ(installertest::readFile(dst), "new");
    EXPECT_EQ(installertest::modeBits(QFile::permissions(dst)), installertest::modeBits(installertest::kExecutable));

    // The target is put back to "old" because the first copy has already replaced it. A missing
    // source must then leave that content alone and fill in the error text.
    installertest::writeFile(dst, "old", installertest::kPlain);
    QString error;
    EXPECT_FALSE(copyFileKeepingMode(account.path("src/missing"), dst, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(installertest::readFile(dst), "old");
}

TEST(PackageRules, SystemLanguageFromLocale)
{
    // A QLocale made without arguments is a copy of the current default, kept here for the restore
    // at the end. The loop uses EXPECT, not ASSERT, so a mismatch cannot skip that restore.
    const QLocale saved;
    struct Case { QLocale::Language language; QLocale::Territory territory; int expected; };
    // Turkish gives language 1; German shows that a language with no texts of its own falls to 2.
    for (const Case& c : {Case{QLocale::Turkish, QLocale::Turkey, 1}, Case{QLocale::English, QLocale::UnitedStates, 2},
                          Case{QLocale::German, QLocale::Germany, 2}}) {
        QLocale::setDefault(QLocale(c.language, c.territory));
        EXPECT_EQ(languageOf(QLocale()), c.expected);
    }
    QLocale::setDefault(saved);
}
