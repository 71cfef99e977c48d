// A PLC list file that cannot be read: an empty list at the start, set aside at the first store.

#include "ProjectFixture.h"
#include "plc/PlcList.h"

#include <QDir>
#include <QFile>

namespace {

class PlcListFileTest : public testsupport::ProjectTest {};

} // namespace

TEST_F(PlcListFileTest, ADamagedListIsEmptyAndSetAsideAtTheFirstStore)
{
    const QString path = product.plcListPath();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'q'));
    }
    dm->connectStartup();
    EXPECT_FALSE(dm->DPLCPW.isOpen());
    EXPECT_FALSE(dm->plcListProblem.isEmpty());

    plc::PlcList list(dm->DPLCPW, path, dm->projectPassword());
    EXPECT_FALSE(list.find(QStringLiteral("02:5A:3C:12:34:56")));
    list.PLCPWKaydet(QStringLiteral("02:5A:3C:12:34:56"), QStringLiteral("1111"), QDateTime::currentDateTime());
    EXPECT_EQ(list.find(QStringLiteral("02:5A:3C:12:34:56"))->password, QStringLiteral("1111"));

    const QStringList aside = QDir(product.databaseDir()).entryList({QStringLiteral("pdv.str.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(product.databaseDir()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(5000, 'q')) << "the unreadable list is kept, not deleted";

    // The next start reads the new list.
    dm->connectStartup();
    EXPECT_TRUE(dm->DPLCPW.isOpen());
    EXPECT_TRUE(dm->plcListProblem.isEmpty());
}
