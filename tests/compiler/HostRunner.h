#pragma once
// Runs the program text of a controller build on the host: compiled 32-bit with unsigned
// chars (as the controllers have them) against the shipped firmware headers and the
// harness in tests/fixtures/host_runner, which plays the firmware and prints a record line
// for every firmware call. The test's hooks (C text) define
//   void harness_before_scan(int scan);  /* operands before each scan */
//   void harness_report(void);           /* printf what the test reads at the end */
// and see the operand areas through the family header.

#include <QString>
#include <QStringList>

namespace testsupport {

struct HostRun {
    bool built = false;     // the program compiled and linked
    bool ran = false;       // it ended normally with exit code 0
    QString compiler;       // the compiler's messages
    QStringList output;     // the program's lines: records, "SCAN n" and what the hooks print
};

// Whether the host compiler can make 32-bit programs (gcc-multilib).
bool hostRunnerAvailable();

// Why a test that builds for the controller and runs the program on the host cannot run
// here (no 32-bit host compiler, no cross compiler), or nullptr when it can.
const char* hostRunMissing();

// newerFamily: the program of a 500..600 build (driver services), else 271..300 (osapi).
HostRun runOnHost(const QStringList& program, bool newerFamily, const QString& hooks, int scans);

// The lines of `run` that start with `prefix`.
QStringList linesStarting(const HostRun& run, const QString& prefix);

} // namespace testsupport
