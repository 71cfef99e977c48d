/*
 * Points three environment variables into a temporary folder while a TempHome lives, and puts the
 * earlier values back in its destructor.
 */
#include "TempHome.h"

#include <QDir>

namespace testsupport {

TempHome::TempHome()
    : saved_{{"TALOSOFT_HOME", false, {}}, {"XDG_CONFIG_HOME", false, {}}, {"XDG_DATA_HOME", false, {}}}
{
    EXPECT_TRUE(dir_.isValid());
    for (Saved& s : saved_) {
        // An unset variable and one set to empty read the same, so the flag tells the destructor
        // whether to unset.
        s.had = qEnvironmentVariableIsSet(s.name);
        s.value = qgetenv(s.name);
    }
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    // Unlike config and data, the home folder is only named, not created.
    qputenv("TALOSOFT_HOME", dir_.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
}

TempHome::~TempHome()
{
    for (const Saved& s : saved_) {
        if (s.had)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
}

QString shippedFolder() { return QStringLiteral(TALO_SHARE_DIR); }

} // namespace testsupport
