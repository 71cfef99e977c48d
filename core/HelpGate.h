#pragma once
// The context-help gate that the main window's actions pass first. In help mode the next
// gated action shows its help topic instead of running, and help mode ends.

#include <QString>
#include <QTime>

#include <functional>

namespace platform { class Shell; class Prompts; }

namespace core {

class Language;

class HelpGate {
public:
    // `helpFile` is the help file of the language chosen at start-up.
    HelpGate(platform::Shell& shell, platform::Prompts& prompts, QString helpFile);

    bool helpMode() const { return helpMode_; }
    void enterHelpMode();
    // Called on leaving help mode (restore the cursor, clear the palette selection).
    void setOnLeave(std::function<void()> fn) { onLeave_ = std::move(fn); }
    void setHelpFile(const QString& file) { helpFile_ = file; }
    // The texts of the messages; without them the messages are in English.
    void setLanguage(const Language* language) { language_ = language; }
    QString helpFile() const { return helpFile_; }

    // In help mode: leaves it, shows the topic and returns true (the caller does nothing
    // else). Otherwise returns false.
    bool HelpGoster(int topic);
    // Shows a topic now. A missing file gives "Help file not found"; a file that is there
    // but that no program could be started for says so, naming the file.
    void show(int topic);

private:
    platform::Shell& shell_;
    platform::Prompts& prompts_;
    QString helpFile_;
    const Language* language_ = nullptr;
    bool helpMode_ = false;
    std::function<void()> onLeave_;
};

// The status-log line: ">" + time as hh:mm:ss + " " + text.
QString statusLine(const QTime& time, const QString& text);

} // namespace core
