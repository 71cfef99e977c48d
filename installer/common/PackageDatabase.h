#pragma once
// The installation package database Davazov.vpk: six tables that say which files, folders
// and shortcuts to install, in which language, and the wizards' own texts.
//
// Empty cells read as "" or 0 (the package editor leaves HedefPath and OverWrite empty).

#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QString>

namespace platform { class Settings; }

namespace installer {

// The file name of the package database beside the wizards.
inline const QString kPackageFileName = QStringLiteral("Davazov.vpk");

// The password of package databases (setting Installer/PackagePassword).
QString packagePassword(const platform::Settings& settings);
QString packagePassword(); // the settings file the environment selects

// A package file that opens but lacks a table or one of its columns (`column` empty: the
// whole table).
class MissingPart : public db::Error {
public:
    MissingPart(const QString& path, const QString& table, const QString& column);
    QString table() const { return table_; }
    QString column() const { return column_; }

private:
    QString table_, column_;
};

// The one message shown when the package file cannot be used: the file and why, in Turkish
// and in English, since no language has been chosen when it is read.
QString unreadablePackageMessage(const QString& path, const db::Error& error);

struct FileRow {          // dosyalar
    qint64 rowId = 0;
    int Dosyano = 0;
    QString DosyaAd, OrjPath, HedefPath;
    int HedefLocation = 0, DilNo = 0, RunAtfinish = 0, OverWrite = 0;
};

struct FolderRow {        // Dizinler
    qint64 rowId = 0;
    QString DizinAd;
    int TargetPath = 0, Uzunluk = 0;
};

struct LinkRow {          // ikonlar
    qint64 rowId = 0;
    QString ikonad;
    int dosyano = 0;
    QString ikonresimyer;
    int kokpath = 0;
    QString ekpath;
    int Dilno = 0;
};

struct MainData {         // anadata, its first row
    QString ProgFilesPath, AppDataPath, StartMenuPath;
    int SeciliDil = 0, Uninstall = 0;
};

struct LanguageRow {      // diller
    int ID_Dil = 0;
    QString Dilad;
};

class PackageDatabase {
public:
    PackageDatabase() = default;
    explicit PackageDatabase(db::Database database) : db_(std::move(database)) {}

    // Opens a package database; throws db::Error naming the file. A file that opens but
    // lacks one of the six tables or a column the programs read throws MissingPart.
    static PackageDatabase open(const QString& path, const QString& password);
    // A new package database with the six empty tables and one empty anadata row.
    static PackageDatabase create(const QString& path, const QString& password);
    // The six tables in an open database.
    static void createSchema(db::Database& database);
    static QStringList tableNames();
    // The columns of `table` that the programs read.
    static QStringList columnNames(const QString& table);

    bool isOpen() const { return db_.isOpen(); }
    void close() { db_.close(); }
    db::Database& database() { return db_; }
    QString path() const { return db_.path(); }

    QList<FileRow> files();                        // in row order
    QList<FolderRow> folders(bool longestFirst = false);
    QList<LinkRow> links();
    QList<LanguageRow> languages();
    MainData mainData();
    // Writes SeciliDil and Uninstall of the first anadata row (the row is made when missing).
    void setSeciliDil(int language);
    void setUninstall(int value);
    // The phrases (ifadeNo -> ifade) of one language.
    QHash<int, QString> phrases(int language);

private:
    void setMainValue(const QString& column, const QVariant& value);
    db::Database db_;
};

} // namespace installer
