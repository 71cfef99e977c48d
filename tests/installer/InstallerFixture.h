#pragma once
// A user account in a temporary folder for the installer tests: HOME, the XDG folders, the
// registry stand-in's root and the product folder all point into it, so no test touches a
// real desktop, menu or registry. Also a small package folder to install from.

#include "installer/common/PackageDatabase.h"
#include "installer/common/PackageRules.h"
#include "platform/db/Database.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace installertest {

inline const QString kPassword = QStringLiteral("529164zk");
inline const QString kLanguagePassword = QStringLiteral("korupe");

class TempAccount {
public:
    TempAccount()
    {
        EXPECT_TRUE(dir_.isValid());
        static const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                      "TALOSOFT_REGISTRY_ROOT", "TALOSOFT_HOME", "XDG_DATA_DIRS"};
        // Whether a variable was set is kept apart from its value, because qgetenv gives an empty
        // array both for an unset variable and for an empty one.
        for (const char* n : names)
            saved_.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
        for (const char* sub : {"home", "home/.local/share", "home/.config", "run", "registry", "pkg"})
            QDir(dir_.path()).mkpath(QLatin1String(sub));
        // The XDG rules want the runtime folder open to its owner alone, and mkpath leaves the
        // mode to the umask.
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", path("home").toUtf8());
        qputenv("XDG_DATA_HOME", path("home/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("home/.config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", path("run").toUtf8());
        qputenv("TALOSOFT_REGISTRY_ROOT", path("registry").toUtf8());
        // This folder is only named, not made; the same goes for the three product roots below, so
        // a test can tell whether the installer created them.
        qputenv("TALOSOFT_HOME", path("talosoft-home").toUtf8());
    }
    // The body runs before dir_ is destroyed, so the variables stop pointing into the folder
    // before it is deleted. A variable that was unset is unset again, not left empty.
    ~TempAccount()
    {
        for (const Saved& s : saved_) {
            if (s.had)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString path(const QString& relative = {}) const
    {
        return relative.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(relative);
    }
    QString dataHome() const { return path("home/.local/share"); }
    // The three roots are spelled out by hand instead of asked from the installer's own path
    // rules, so a test compares two independent results. They match the product names that
    // makeSmallPackage stores.
    QString root1() const { return path("home/.local/share/talosoft"); }
    QString root2() const { return path("home/.local/opt/TaloSoft"); }
    QString root3() const { return path("home/.local/share/applications/TaloSoft"); }
    installer::ShellFolders folders() const { return installer::ShellFolders::fromSystem(); }

private:
    // The name is not copied; it points at a string literal, which lives as long as the program.
    struct Saved { const char* name; bool had; QByteArray value; };
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

// Every folder and file below `folder` (hidden ones too), as paths relative to it, sorted.
inline QStringList fileList(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Makes the parent folders and replaces an existing file. A failed open ends only this helper, so
// the calling test runs on with the failure recorded. An empty mode leaves the permissions as the
// system made them.
inline void writeFile(const QString& path, const QByteArray& content, QFile::Permissions mode = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    f.close();
    if (mode)
        QFile::setPermissions(path, mode);
}

// A missing file and an empty one both read as an empty array, so existence needs its own check.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 0755 in octal and 0x7055 in Qt's bits. Qt also reports the current user's rights in separate
// bits, which modeBits masks out so that modes compare equal whoever runs the tests.
inline const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
inline const QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// The owner, group and other bits of a mode.
inline int modeBits(QFile::Permissions p) { return int(p) & 0x7077; }

// DefLng starts at 2, so a finish in language 1 shows up as a changed value.
inline void languageDatabase(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    db::Database d = db::Database::create(path, kLanguagePassword);
    d.exec(QStringLiteral("CREATE TABLE GenelAyar (DefLng INTEGER)"));
    d.exec(QStringLiteral("INSERT INTO GenelAyar (DefLng) VALUES (2)"));
    d.close();
}

inline int defLng(const QString& path)
{
    db::Database d = db::Database::open(path, kLanguagePassword);
    const int v = d.scalar(QStringLiteral("SELECT DefLng FROM GenelAyar ORDER BY rowid LIMIT 1")).toInt();
    d.close();
    return v;
}

// orj is the source folder inside the package and hedef the target folder below the numbered root.
// Language 0 fits both languages; overwrite 1 keeps a target that already exists, 0 replaces it.
struct FileSpec {
    QString name, orj, hedef;
    int root = 1, language = 0, run = 0, overwrite = 0;
};

// A package folder with an uninstaller, the package itself, a program in bin, data files in
// two folders, both language databases, a file of each language and two menu links.
inline QList<FileSpec> smallPackageFiles()
{
    // The order matters: the database numbers the rows from 1, the links below name rows 3 (app)
    // and 1 (uninstall), and tests change entries by index, such as 3 for a.txt. New entries
    // belong at the end.
    return {
        {"uninstall", "", "", 2},
        {"Davazov.vpk", "", "", 2},
        {"app", "/bin", "bin", 2, 0, 1},
        {"a.txt", "/data", "data", 1},
        {"b.txt", "/data/sub", "data/sub", 1},
        {"lng.qwe", "/Database", "Database", 1},
        {"lng2.qwe", "/Database", "Database", 1},
        {"tr.txt", "/data", "data", 1, 1},
        {"en.txt", "/data", "data", 1, 2},
    };
}

inline void makeSmallPackage(const QString& folder, const QList<FileSpec>& files = smallPackageFiles())
{
    QDir().mkpath(folder);
    installer::PackageDatabase p = installer::PackageDatabase::create(QDir(folder).filePath("Davazov.vpk"), kPassword);
    db::Database& d = p.database();
    // An UPDATE adds no row, so this relies on create having put the single main row there.
    d.exec("UPDATE anadata SET ProgFilesPath = 'TaloSoft', AppDataPath = 'talosoft', StartMenuPath = 'TaloSoft'");
    d.exec("INSERT INTO diller (Dilad, Dilno) VALUES ('Türkçe', 1), ('English', 2)");
    // The texts carry language and number, so "T-23" on a screen or in a key proves that phrase 23
    // of language 1 was used.
    for (int lang = 1; lang <= 2; ++lang)
        for (int n = 1; n <= 24; ++n)
            d.exec("INSERT INTO ifadeler (DilNo, ifade, ifadeNo) VALUES (?, ?, ?)",
                   {lang, QStringLiteral("%1-%2").arg(lang == 1 ? "T" : "E").arg(n), n});
    for (const FileSpec& f : files) {
        d.exec("INSERT INTO dosyalar (DosyaAd, OrjPath, HedefPath, HedefLocation, DilNo, RunAtfinish, OverWrite) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {f.name, f.orj, f.hedef, f.root, f.language, f.run, f.overwrite});
        // An empty orj or one with a leading "/" leaves doubled separators, as in "pkg//bin/app",
        // which cleanPath reduces to "pkg/bin/app".
        const QString source = QDir::cleanPath(folder + "/" + f.orj + "/" + f.name);
        // The .qwe files must be real databases because finishing the setup writes DefLng into
        // them. The package's own row gets no source file written: that file is the database open
        // here, and writing to it would destroy it.
        if (f.name.endsWith(".qwe"))
            languageDatabase(source);
        else if (f.name != "Davazov.vpk")
            writeFile(source, "content of " + f.name.toUtf8(), f.run || f.name == "uninstall" ? kExecutable : kPlain);
    }
    // The last number is the length of the folder name, 8 for 'data/sub'. The 'desk' row has root
    // 4, for which no folder is made, yet it counts as a row.
    d.exec("INSERT INTO Dizinler (DizinAd, TargetPath, Uzunluk) VALUES ('bin', 2, 3), ('data', 1, 4), "
           "('data/sub', 1, 8), ('Database', 1, 8), ('desk', 4, 4)");
    d.exec("INSERT INTO ikonlar (ikonad, dosyano, ikonresimyer, kokpath, ekpath, Dilno) VALUES "
           "('App', 3, '/icons/app.svg', 3, '', 0), ('Uninstall App', 1, '/icons/uninstall.svg', 3, '', 0), "
           "('Desk', 3, '/icons/app.svg', 4, '', 0)");
    writeFile(QDir(folder).filePath("icons/app.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", kPlain);
    writeFile(QDir(folder).filePath("icons/uninstall.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", kPlain);
    // Closed before returning, so that callers can read the file's bytes or open it again.
    p.close();
}

// The package at `path` with `column` taken out of `table` (the table made again without it).
inline void dropColumn(const QString& path, const QString& table, const QString& column)
{
    db::Database d = db::Database::open(path, kPassword);
    QStringList kept;
    for (const db::Column& c : d.columns(table))
        if (c.name != column)
            kept << c.name;
    d.exec(QStringLiteral("CREATE TABLE shrunk AS SELECT %1 FROM %2").arg(kept.join(","), table));
    d.exec(QStringLiteral("DROP TABLE %1").arg(table));
    d.exec(QStringLiteral("ALTER TABLE shrunk RENAME TO %1").arg(table));
    d.close();
}

// The package at `path` made again, empty, under the password "another password".
inline void keyOtherwise(const QString& path)
{
    QFile::remove(path);
    installer::PackageDatabase::create(path, QStringLiteral("another password")).close();
}

// 4 KiB from the middle of the file at `path` overwritten.
inline void damageTheMiddle(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() / 2);
    f.write(QByteArray(4096, '\x5a'));
}

// A failure reported by the scripted prompts becomes a failure of the running test.
inline std::unique_ptr<platform::ScriptedPrompts> scriptedPrompts()
{
    auto p = std::make_unique<platform::ScriptedPrompts>();
    p->setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    return p;
}

} // namespace installertest
