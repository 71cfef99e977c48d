#pragma once
// The program's application object. An exception that escapes the handling of an event (a
// database error in a command no one caught) is shown and the program goes on where it
// was, instead of ending it.

#include <QApplication>

#include <functional>

namespace platform { class Prompts; }
namespace core { class Language; }

// Runs one delivery; an exception escaping it is shown through `prompts` (text 2445 when
// the language is loaded, then what failed) and the delivery counts as not handled.
bool deliverGuarded(const std::function<bool()>& deliver, platform::Prompts* prompts, const core::Language* language);

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    // Where failures are shown; until then they are written to the error output.
    void setPrompts(platform::Prompts* prompts, const core::Language* language);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    platform::Prompts* prompts_ = nullptr;
    const core::Language* language_ = nullptr;
};
