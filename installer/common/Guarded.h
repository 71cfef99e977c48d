#pragma once
// The installer programs' application object: an exception that escapes the handling of an
// event (a database error no handler caught) is shown and the program goes on, instead of
// ending it.

#include <QApplication>

#include <functional>

namespace platform { class Prompts; }

namespace installer {

// Runs `step`; an exception escaping it is shown through `prompts` (or written to the error
// output without prompts) and false is returned.
bool runGuarded(platform::Prompts* prompts, const std::function<bool()>& step);

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    void setPrompts(platform::Prompts* prompts) { prompts_ = prompts; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    platform::Prompts* prompts_ = nullptr;
};

} // namespace installer
