// fakeremx: the remote PLC web service stand-in as a program (see --help).
#include "fakeremx/FakeRemx.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

// Returns 2 for bad options and 1 when the port cannot be opened. --help is looked for before
// parsing, since parseOptions() would refuse it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.contains("--help")) {
        out << fakeremx::usage();
        return 0;
    }
    QString error;
    const std::optional<fakeremx::Options> options = fakeremx::parseOptions(args, &error);
    if (!options) {
        QTextStream(stderr) << "fakeremx: " << error << "\n" << fakeremx::usage();
        return 2;
    }
    fakeremx::FakeRemx server(*options);
    if (!server.start(&error)) {
        QTextStream(stderr) << "fakeremx: " << error << "\n";
        return 1;
    }
    // The port is already open here, but connections are handled only once exec() runs the event
    // loop, so connecting the signal after start() loses no request.
    QObject::connect(&server, &fakeremx::FakeRemx::requestArrived, &app, [&out](const QString& line) {
        out << line << "\n";
        out.flush();
    });
    if (options->exitWithStdin) {
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                app.quit();
        });
    }
    // With --port 0 this line is how a launcher learns the number picked. Without the flush it
    // would stay in the stream's buffer.
    out << "fakeremx ready port=" << server.port() << "\n";
    out.flush();
    return app.exec();
}
