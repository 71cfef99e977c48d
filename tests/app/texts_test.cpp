// Every language text the code names through TXT(id) exists in both languages.

#include "TempHome.h"
#include "platform/db/Database.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

TEST(LanguageTexts, EveryIdUsedInCodeExistsInBothLanguages)
{
    // Maps an id to a file that uses it. insert() replaces an earlier entry, so an id used in
    // several files is reported with the last one scanned.
    QMap<int, QString> used;
    const QString root = QStringLiteral(TALO_SOURCE_DIR);
    // Matches literal numbers only: TXT(443) gives 443, while TXT(id) is passed over. The leading
    // \b keeps out longer names that merely end in TXT.
    static const QRegularExpression txt(QStringLiteral("\\bTXT\\((\\d+)\\)"));
    for (const char* folder : {"platform", "core", "app", "ladder", "compiler", "plc", "hwconfig", "installer"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = txt.globalMatch(text); m.hasNext();)
                used.insert(m.next().captured(1).toInt(), QDir(root).relativeFilePath(file));
        }
    }
    // An empty map would let the loop below pass without checking anything, for example after a
    // wrong source root. An id known to be in use guards against that.
    ASSERT_TRUE(used.contains(515)) << "the scan found no TXT use at all";

    db::Database lng = db::Database::open(testsupport::shippedFolder() + QStringLiteral("/Database/lng.qwe"),
                                          QStringLiteral("korupe"));
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        for (int language : {1, 2}) {
            // Exactly one row is wanted: 0 means the text is missing in that language, 2 that it
            // is there twice. A caption or a hint alone is enough.
            const int rows = lng.scalar(QStringLiteral("SELECT count(*) FROM Lang WHERE LabelID = ? AND LangID = ? AND "
                                                       "(Caption <> '' OR Hint <> '')"),
                                        {it.key(), language}).toInt();
            EXPECT_EQ(rows, 1) << "text " << it.key() << " (used in " << it.value().toStdString() << ") in language "
                               << language;
        }
}
