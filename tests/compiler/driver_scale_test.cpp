// A large generated project through the build driver: the C text it gives stays the same
// as the build's copies and lists change underneath.
#include "DriverFixture.h"

#include <QCryptographicHash>

using namespace testsupport;

namespace {

class DriverScaleTest : public DriverFixture {};

// 1,200 networks of three kinds in turn: a series of two contacts driving a coil, a contact
// with a parallel branch driving a set, and a contact driving a coil.
TEST_F(DriverScaleTest, ALargeProjectGivesTheSameText)
{
    db::Transaction t(dm->D1);
    int row = 0;
    for (int n = 0; n < 1200; ++n) {
        // Every output its own bit; the contacts read all over the areas.
        const QByteArray a = QByteArray::number(n % 1024), b = QByteArray::number((n * 7) % 1024);
        const QByteArray own = QByteArray::number(n / 3), own2 = QByteArray::number(400 + n / 3);
        switch (n % 3) {
        case 0:
            element(NO, 0, row, {ip(a.constData())});
            element(NO, 1, row, {mb(b.constData())});
            element(OUT, 2, row, {qp(own.constData())});
            ++row;
            break;
        case 1:
            element(NO, 0, row, {ip(a.constData())});
            element(HLINE, 1, row, {});
            element(SET, 2, row, {mb(own.constData())});
            element(NO, 0, row + 1, {mb(a.constData())});
            link(dm->D1.scalar(QStringLiteral("SELECT MAX(KId) FROM KontakLayout")).toInt() + 1, 1, row);
            row += 2;
            break;
        default:
            element(NO, 0, row, {qp(b.constData())});
            element(OUT, 1, row, {mb(own2.constData())});
            ++row;
            break;
        }
    }
    t.commit();
    compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
    compiler::BuildSetup s = setup(compiler::kSimulatorRevision);
    s.scriptTimeoutMs = 1; // the text is what counts here, not the program
    const compiler::BuildOutcome r = driver.maincompiler(1, s);
    ASSERT_TRUE(driver.errors().empty()) << driver.errors().count() << " " << driver.errors().entries().front().text.toStdString() << " KId " << driver.errors().entries().front().KId << " kind " << dm->D1.scalar(QStringLiteral("SELECT KTipID FROM KontakLayout WHERE KId = ?"), {driver.errors().entries().front().KId}).toInt();
    const QByteArray text = r.programText.join(QLatin1Char('\n')).toUtf8();
    EXPECT_GT(r.programText.size(), 10000);
    // The digest of the text as the build gave it before its copies were made linear.
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex()), QStringLiteral("80c0eaf7b1ed01ab41c30bc9c1aa3836fe59d6f8"));
}

} // namespace
