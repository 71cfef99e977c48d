/*
 * Opens links and help files through QDesktopServices, or only records the calls and answers with
 * a preset result. Both variants refuse a help file that helpFileExists() does not find.
 */
#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform {

Shell::~Shell() = default;

bool helpFileExists(const QString& helpFile)
{
    if (helpFile.isEmpty())
        return false;
    const QFileInfo info(helpFile);
    return info.exists() && info.isFile();
}

bool DesktopShell::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopShell::openHelp(const QString& helpFile, int topic)
{
    if (!helpFileExists(helpFile))
        return false;
    QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    // Topic 7 adds the fragment topic-7; zero or less adds none.
    if (topic > 0)
        url.setFragment(QStringLiteral("topic-%1").arg(topic));
    return QDesktopServices::openUrl(url);
}

bool RecordingShell::openUrl(const QUrl& url)
{
    calls_.append({Kind::Url, url.toString(), 0});
    return result_;
}

bool RecordingShell::openHelp(const QString& helpFile, int topic)
{
    // Recorded before the check, so refused calls also appear in calls().
    calls_.append({Kind::Help, helpFile, topic});
    return helpFileExists(helpFile) && result_;
}

} // namespace platform
