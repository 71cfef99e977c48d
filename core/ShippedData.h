#pragma once
// Bringing the shipped database files and build files into the product folder.
//
// A missing file is copied (and re-keyed when the settings give another password than the
// one the shipped files are keyed with). A copy whose data version is older than the
// shipped one, or of the same version but other content, gets the shipped tables, keeping
// what the program itself writes there. The build files of comp_lib and comp_sim follow the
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
};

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
    QStringList errors;     // messages, one per file that could not be brought up to date
    // The product-folder copies that were checked and left as they are, still open: a
    // connection opened while these live shares their handle, so the key is derived once.
    QList<db::Database> checked;
};

InstallResult installShippedData(const QString& shippedFolder, const ProductFolder& product,
                                 const platform::Settings& settings);

} // namespace core
