#pragma once
// A fresh product folder for one test: TALOSOFT_HOME, XDG_CONFIG_HOME and XDG_DATA_HOME
// point into a temporary folder for the test's lifetime, so no test reads or writes a
// developer's own files, and tests can run in parallel.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    struct Saved { const char* name; bool had; QByteArray value; };
    Saved saved_[3];
};

// Fixture: each test gets its own TempHome.
class HomeTest : public ::testing::Test {
protected:
    TempHome home;
};

// The shipped database folder that the build made.
QString shippedFolder();

} // namespace testsupport
