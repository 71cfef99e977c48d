#pragma once
// The desktop shell: opening files, folders and web links, and opening help files. Code
// calls it through the Shell interface, so tests use RecordingShell and never start a
// desktop program.

#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

class Shell {
public:
    virtual ~Shell();
    // Opens a file, folder or web link with the desktop's program for it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens a help file at a topic; false when the file is missing.
    virtual bool openHelp(const QString& helpFile, int topic) = 0;
};

// The real desktop, through QDesktopServices. The desktop's viewer opens a help file at
// its start: the topic is not passed on.
class DesktopShell : public Shell {
public:
    bool openUrl(const QUrl& url) override;
    bool openHelp(const QString& helpFile, int topic) override;
};

// Records every call and opens nothing.
class RecordingShell : public Shell {
public:
    enum class Kind { Url, Help };
    struct Call {
        Kind kind;
        QString target; // the URL as text, or the help file as given
        int topic = 0;  // help only
        bool operator==(const Call&) const = default;
    };

    // What openUrl returns, and openHelp for a help file that exists. Default true.
    void setResult(bool result) { result_ = result; }

    bool openUrl(const QUrl& url) override;
    // Refuses (returns false) a help file that does not exist, as the desktop shell does.
    bool openHelp(const QString& helpFile, int topic) override;

    const QList<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    QList<Call> calls_;
    bool result_ = true;
};

// Whether `helpFile` names an existing file (not a folder).
bool helpFileExists(const QString& helpFile);

} // namespace platform
