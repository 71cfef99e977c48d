#pragma once
// Files of the product folder that cannot be read are set aside, never deleted: renamed
// beside themselves under a dated name, so that nothing in them is lost and the program can
// put a good file in their place.

#include <QDateTime>
#include <QString>

namespace core {

// "<path>.damaged-yyyyMMdd-hhmmss", with "-2", "-3", ... when that name is taken.
QString setAsideName(const QString& path, const QDateTime& now);
// Renames the file to its set-aside name; the new name, or empty when it could not be renamed.
QString setAside(const QString& path, const QDateTime& now);

} // namespace core
