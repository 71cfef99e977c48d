/*
 * Loads the catalogue's picture lists over a short-lived connection and keeps the derived painting
 * pictures in step with them.
 */
#include "ladder/TfrmImageLib.h"

#include "platform/db/Database.h"

namespace ladder {

TfrmImageLib::TfrmImageLib(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmImageLib"));
    pictures_ = lists_.painterPictures();
}

void TfrmImageLib::FormCreate(const QString& cataloguePath, const QString& password)
{
    try {
        db::Database catalogue = db::Database::open(cataloguePath, password);
        lists_.load(catalogue);
    } catch (...) {
        // Clearing both after a failure keeps a half-read catalogue from being painted.
        lists_.clear();
        pictures_ = lists_.painterPictures();
        throw;
    }
    pictures_ = lists_.painterPictures();
}

} // namespace ladder
