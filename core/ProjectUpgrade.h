#pragma once
// In-place upgrades of older project files to the current columns (TForm1::VersiyonDuzelt).
//
// Mode "1" gives ProjeData the columns DistRevizyonNo and UploadEnable, mode "2" gives
// KontakParList the columns KPageNo and AdresStr and fills them from the elements. Each
// column is probed first and added only when missing. The whole upgrade is one transaction:
// when a statement fails, the file is left as it was and the result carries the reason.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace core {

class TDM1;

struct UpgradeResult {
    bool ok = true;
    QStringList added;   // "Table.Column" of every column added, in order
    QString error;       // the database's message when ok is false
};

// `mode` "1" or "2"; any other text does nothing and succeeds.
UpgradeResult VersiyonDuzelt(db::Database& workingCopy, const QString& mode);
// The same on the data module's working copy: mode "1" first closes the recent-project
// preview, mode "2" afterwards reopens the parameter query. A failed upgrade disconnects
// the working copy (the load then ends with its failure message).
UpgradeResult VersiyonDuzelt(TDM1& dm, const QString& mode);

} // namespace core
