// Every instruction the shipped catalogue offers (the vertical links aside) has code in every controller family: an
// element of each, with a parameter of an area its boxes accept, never meets the
// generator's "no code for this kind" error.

#include "GeneratorFixture.h"

#include <QMap>

using namespace testsupport;

namespace {

// Kinds still without code in some family (none now).
const QList<int> kPending = {};

class CatalogueKindsTest : public GeneratorTest {};

TEST_F(CatalogueKindsTest, EveryOfferedKindHasCode)
{
    QMap<int, QStringList> boxes; // kid -> accepted areas of each box, in box order
    QList<int> kinds;
    {
        db::Query q(dm->s1, QStringLiteral("SELECT kid FROM kntks WHERE KSection<>999 AND KBoy<>2 ORDER BY kid"));
        q.open();
        for (const db::Row& r : q.rows())
            kinds << r.asInteger(QStringLiteral("kid"));
        db::Query p(dm->s1, QStringLiteral("SELECT kid, OPS FROM prmt ORDER BY pid"));
        p.open();
        for (const db::Row& r : p.rows())
            boxes[r.asInteger(QStringLiteral("kid"))] << r.value(QStringLiteral("OPS")).toString();
    }
    ASSERT_GT(kinds.size(), 50);
    const QString noCode = dm->language.caption(core::TXT(603));
    for (int revision : {250, 280, 550, 777}) {
        QList<int> without;
        for (int kind : kinds) {
            flags.revision = revision;
            flags.simulator = revision == 777;
            gen().reset();
            gen().setSubprogramCount(3);
            errors.clear();
            lists = {};
            // The first operand area a box accepts, else the constant 1.
            QList<compiler::TParametre> P;
            const QStringList list = boxes.value(kind);
            for (auto box = list.crbegin(); box != list.crend(); ++box) { // P1 is the last box
                const QStringList areas = box->split(QLatin1Char(':'), Qt::SkipEmptyParts);
                QString area = QStringLiteral("#");
                for (const QString& a : areas)
                    if (a != QLatin1String("#")) {
                        area = a;
                        break;
                    }
                P << par(area.toUtf8().constData(), area == QLatin1String("#") ? "1" : "2");
            }
            el(10, kind, P);
            gen().KontakCompile(10, 0);
            gen().KontakCompile(10, 1);
            for (const compiler::Thata& t : errors.entries())
                if (t.text == noCode) {
                    without << kind;
                    break;
                }
        }
        EXPECT_EQ(without, kPending) << revision;
    }
}

} // namespace
