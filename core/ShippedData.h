#pragma once
// Bringing the shipped database files and build files into the product folder.
//
// A missing file is copied (and re-keyed when the settings give another password than the
// one the shipped files are keyed with); a copy placed there keyed as shipped (by the
// installer) is re-keyed the same way, keeping its content. A copy whose data version is older than the
// shipped one, or of the same version but other content, gets the shipped tables, keeping
// what the program itself writes there. A shipped file is checked (it opens with its key,
// holds its tables, passes the engine's quick check) before anything is taken from it. A
// product-folder copy that fails the same check is rebuilt from the shipped file with what
// the program wrote there, when that can still be read; when it cannot, the copy is set
// aside under a dated name (never deleted) and replaced. The build files of comp_lib and comp_sim follow the
// shipped ones unless the user changed the product folder's copy.

#include "core/ProductFolder.h"
#include "platform/db/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform { class Settings; }

namespace core {

enum class KeyKind { Catalogue, Project };

struct ShippedDatabase {
    QString fileName;
    KeyKind key;
    QStringList keptTables;                          // tables whose rows the program writes
    QList<QPair<QString, QStringList>> keptColumns;  // first-row columns the program writes
    QStringList requiredTables;                      // what a usable file holds
};

// Why a database file is not usable: empty when it opens with `password`, holds every one
// of `tables` and passes the quick check; otherwise the reason.
QString databaseProblem(const QString& path, const QString& password, const QStringList& tables);

const QList<ShippedDatabase>& shippedDatabases();

struct ShippedVersion {
    int version = 0;
    QString digest;
};

// The data version stored in a shipped file or a product-folder copy; 0 when it has none.
ShippedVersion readShippedVersion(db::Database& database);
// The same read from the plain file that the build writes beside a shipped file
// (`<file>.version`: version, tab, digest); false when there is none or it is not that.
bool readShippedVersionFile(const QString& databasePath, ShippedVersion& version);

QString passwordFor(KeyKind key, const platform::Settings& settings);
QString defaultPasswordFor(KeyKind key);

struct InstallResult {
    QStringList copied;     // file names copied because they were missing
    QStringList upgraded;   // file names whose shipped tables were replaced
    QStringList rekeyed;    // file names of copies keyed as shipped that took the settings' password
    QStringList errors;     // messages, one per file that could not be brought up to date
    // A shipped file that failed its check: the file and why (text 2443).
    QList<QPair<QString, QString>> damagedShipped;
    // A product-folder copy that could not be read, set aside and replaced: the file and the
    // name it was set aside under (text 2442).
    QList<QPair<QString, QString>> setAside;
    // The product-folder copies that were checked and left as they are, still open: a
    // connection opened while these live shares their handle, so the key is derived once.
    QList<db::Database> checked;
};

InstallResult installShippedData(const QString& shippedFolder, const ProductFolder& product,
                                 const platform::Settings& settings,
                                 const QDateTime& now = QDateTime::currentDateTime());

} // namespace core
