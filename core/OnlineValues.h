#pragma once
// The two tables of live operand values of the online link, indexed by operand type and
// address (1024 addresses per type). The link fills them; opening a project sizes them.

#include <QVector>

namespace core {

struct OnlineValues {
    static constexpr int kAddressesPerType = 1024;
    QVector<qint32> current;
    QVector<qint32> previous;

    // (types + 1) x 1024 entries each, all 0.
    void resize(int types)
    {
        const int n = (types + 1) * kAddressesPerType;
        current = QVector<qint32>(n, 0);
        previous = QVector<qint32>(n, 0);
    }
};

} // namespace core
