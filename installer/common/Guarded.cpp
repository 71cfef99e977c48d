/*
 * Turns escaped exceptions into messages: GuardedApplication passes each event through runGuarded,
 * which shows the error and returns false, so the event counts as unhandled and the event loop
 * goes on.
 */
#include "installer/common/Guarded.h"

#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"

#include <cstdio>
#include <exception>

namespace installer {

namespace {

void show(platform::Prompts* prompts, const QString& what)
{
    if (!prompts) {
        std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
        return;
    }
    prompts->message(what, platform::Prompts::Icon::Error);
}

} // namespace

bool runGuarded(platform::Prompts* prompts, const std::function<bool()>& step)
{
    // Only these two exception types are handled; something else thrown by `step` still leaves
    // runGuarded.
    try {
        return step();
    } catch (const db::Error& e) {
        show(prompts, e.message());
    } catch (const std::exception& e) {
        show(prompts, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return runGuarded(prompts_, [&] { return QApplication::notify(receiver, event); });
}

} // namespace installer
