// fakeplc: the controller stand-in as a program (see FakePlc.h and --help).
#include "FakePlc.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

// Returns 0 after printing help, 2 for options that do not parse and 1 when the controller cannot
// start; otherwise the event loop's result.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(qPrintable(fakeplc::usage()), stdout);
        return 0;
    }
    QString error;
    const std::optional<fakeplc::Options> options = fakeplc::parseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "fakeplc: %s\n%s", qPrintable(error), qPrintable(fakeplc::usage()));
        return 2;
    }
    fakeplc::FakePlc plc(*options);
    QObject::connect(&plc, &fakeplc::FakePlc::received, [](const QString& line) {
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    if (!plc.start(&error)) {
        std::fprintf(stderr, "fakeplc: %s\n", qPrintable(error));
        return 1;
    }
    // Printed only after start() has succeeded, so a launching process can wait for this line. The
    // flush is needed because stdout is block-buffered when it goes to a pipe.
    std::fprintf(stdout, "%s\n", qPrintable(plc.readyLine()));
    std::fflush(stdout);
    if (options->exitWithStdin) {
        auto* in = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(in, &QSocketNotifier::activated, [in] {
            char buf[256];
            // Input is read and thrown away; 0 (end of input) or -1 ends the program. The notifier
            // is switched off first because a closed input stays readable and would fire again.
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) {
                in->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }
    return app.exec();
}
