/*
 * Wraps the delivery of Qt events in a try block: notify passes QApplication's own notify to
 * deliverGuarded, which returns its result or, after a db::Error or a std::exception, reports
 * through show and returns false.
 */
#include "app/GuardedApplication.h"

#include "core/Language.h"
#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"

#include <cstdio>
#include <exception>

namespace {

void show(platform::Prompts* prompts, const core::Language* language, const QString& what)
{
    if (!prompts) {
        std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
        return;
    }
    // A null language or an empty text leaves the caption empty, and the failure is then shown
    // alone.
    const QString caption = language ? language->caption(core::TXT(2445)) : QString();
    prompts->message(caption.isEmpty() ? what : caption + QLatin1Char('\n') + what, platform::Prompts::Icon::Error);
}

} // namespace

bool deliverGuarded(const std::function<bool()>& deliver, platform::Prompts* prompts, const core::Language* language)
{
    try {
        return deliver();
    } catch (const db::Error& e) {
        show(prompts, language, e.message());
    } catch (const std::exception& e) {
        // An exception that neither catch matches passes on to the caller.
        show(prompts, language, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::setPrompts(platform::Prompts* prompts, const core::Language* language)
{
    prompts_ = prompts;
    language_ = language;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); }, prompts_, language_);
}
