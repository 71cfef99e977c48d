/*
 * Turns the next gated action into a help request while help mode is on, and reports a help file
 * that could not be shown. HelpGoster is the one-shot gate and passes the topic to show, which can
 * also be called directly.
 */
#include "core/HelpGate.h"

#include "platform/prompts/Prompts.h"
#include "platform/shell/Shell.h"

#include "core/Language.h"

#include <QDir>
#include <QTime>

namespace core {

HelpGate::HelpGate(platform::Shell& shell, platform::Prompts& prompts, QString helpFile)
    : shell_(shell), prompts_(prompts), helpFile_(std::move(helpFile))
{
}

void HelpGate::enterHelpMode() { helpMode_ = true; }

bool HelpGate::HelpGoster(int topic)
{
    if (!helpMode_)
        return false;
    // Cleared before the callback and the help call, so an action that either of them sets off
    // runs normally.
    helpMode_ = false;
    if (onLeave_)
        onLeave_();
    show(topic);
    return true;
}

void HelpGate::show(int topic)
{
    if (shell_.openHelp(helpFile_, topic))
        return;
    const QString file = QDir::toNativeSeparators(helpFile_);
    // Checked after the failed attempt, just to choose between the two messages.
    if (!platform::helpFileExists(helpFile_)) {
        prompts_.message(QStringLiteral("Help file not found") + QLatin1Char('\n') + file, platform::Prompts::Icon::Warning);
        return;
    }
    const QString noViewer = language_ ? language_->caption(TXT(2436)) : QString();
    prompts_.message((noViewer.isEmpty() ? QStringLiteral("No program could be started to show the help file:") : noViewer) +
                         QLatin1Char('\n') + file,
                     platform::Prompts::Icon::Warning);
}

QString statusLine(const QTime& time, const QString& text)
{
    return QStringLiteral(">") + time.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + text;
}

} // namespace core
