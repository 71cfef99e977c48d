#include "core/HelpGate.h"

#include "platform/prompts/Prompts.h"
#include "platform/shell/Shell.h"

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
    helpMode_ = false;
    if (onLeave_)
        onLeave_();
    show(topic);
    return true;
}

void HelpGate::show(int topic)
{
    if (!shell_.openHelp(helpFile_, topic))
        prompts_.message(QStringLiteral("Help file not found"), platform::Prompts::Icon::Warning);
}

QString statusLine(const QTime& time, const QString& text)
{
    return QStringLiteral(">") + time.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + text;
}

} // namespace core
