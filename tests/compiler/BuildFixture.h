#pragma once
// A new project and helpers that write ladder rows at grid places.

#include "ProjectFixture.h"
#include "core/NewProject.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

// Whether `done` holds within `ms` milliseconds, asked every 2 ms.
inline bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}


class BuildTest : public ProjectTest {
public: // the ladder tables of the tests call the helpers
    int mainKey = -1;

    void SetUp() override
    {
        ProjectTest::SetUp();
        const core::NewProjectResult r = core::YeniProjeYap(*dm, home.file(QStringLiteral("p.vrp")));
        ASSERT_TRUE(r.created) << r.error.toStdString();
        mainKey = r.firstKeyId;
    }

    static int cellX(int c) { return 32 + 72 * c; }
    static int cellY(int k) { return 18 + 102 * k; }

    // An element with a chosen KId in cell c of row k.
    void put(int KId, int kid, int c, int k, int key = -1)
    {
        dm->D1.insert(QStringLiteral("KontakLayout"),
                      {QStringLiteral("KId"), QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"),
                       QStringLiteral("KPageNo"), QStringLiteral("KnetNo")},
                      {KId, kid, cellX(c), cellY(k), key < 0 ? mainKey : key, 0});
    }
    // A vertical link in gap g (left of cell g) from row k down to row k + 1.
    void link(int KId, int g, int k, int key = -1)
    {
        dm->D1.insert(QStringLiteral("KontakLayout"),
                      {QStringLiteral("KId"), QStringLiteral("KTipID"), QStringLiteral("Kx"), QStringLiteral("Ky"),
                       QStringLiteral("KPageNo"), QStringLiteral("KnetNo")},
                      {KId, 5, 30 + 72 * g, 70 + 102 * k, key < 0 ? mainKey : key, 0});
    }
    int addSubprogram(const QString& name, int index)
    {
        const qint64 row = dm->D1.insert(QStringLiteral("Layerlist"),
                                         {QStringLiteral("LayerAd"), QStringLiteral("Layerindex")}, {name, index});
        return dm->D1.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE rowid = ?"), {row}).toInt();
    }
};

// Catalogue kids used by the tests.
inline constexpr int NO = 2, HLINE = 3, OUT = 26, SET = 6, RANGE = 14, TON = 30;

} // namespace testsupport
