#pragma once
// The time as the program sees it. Code that stamps or measures time takes a Clock, so
// tests can fix the time.

#include <QDateTime>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that shows the time it is given, for tests.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t = QDateTime(QDate(2026, 1, 1), QTime(12, 0))) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(const QDateTime& t) { t_ = t; }
    void advance(qint64 ms) { t_ = t_.addMSecs(ms); }

private:
    QDateTime t_;
};

} // namespace platform
