#pragma once
// The one way the programs talk to the user through dialogs: every message box, question,
// input box and file dialog goes through a Prompts object that is passed in. QtPrompts
// shows real dialogs; ScriptedPrompts answers from a script written by a test.

#include <QString>

#include <optional>

class QPrinter;

namespace platform {

// What the print dialog offers besides the printer and the copies.
struct PrintOptions {
    bool pageRange = false; // the user may choose pages firstPage..lastPage
    int firstPage = 1;
    int lastPage = 1;
};

class Prompts {
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
    enum class Answer { Ok, Yes, No, Cancel };
    // Whether a save dialog asks before a chosen file that exists is replaced. Callers that
    // ask their own question pass DontConfirm, so the user is asked once.
    enum class Overwrite { Confirm, DontConfirm };

    // The caption of message boxes and questions.
    static constexpr const char* kCaption = "TaloSoft";

    virtual ~Prompts();

    virtual void message(const QString& text, Icon icon = Icon::Information) = 0;
    // `caption` is the window caption of the question; empty: the program's name.
    virtual Answer question(const QString& text, Buttons buttons = Buttons::YesNo,
                            Icon icon = Icon::Question, const QString& caption = {}) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputText(const QString& title, const QString& label,
                                             const QString& initial = {}) = 0;
    // An input box whose text is masked (passwords); nullopt when the user cancels.
    virtual std::optional<QString> inputSecret(const QString& title, const QString& label) = 0;
    // The file dialogs give an empty path when the user cancels.
    virtual QString openFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // The first "*.ext" of the filter is the suffix added to a name typed without one.
    virtual QString saveFileName(const QString& title, const QString& folder,
                                 const QString& filter, Overwrite overwrite = Overwrite::Confirm) = 0;
    virtual QString folderName(const QString& title, const QString& folder) = 0;
    // The print dialog: the user's printer (or output file), copies and page range are set
    // on `printer`. False when the user cancels.
    virtual bool printDialog(QPrinter& printer, const PrintOptions& options) = 0;
};

// Whether `answer` is one of the buttons that `buttons` offers.
bool offers(Prompts::Buttons buttons, Prompts::Answer answer);

// Names for messages and test output: "Yes", "YesNoCancel", "Warning".
QString name(Prompts::Answer answer);
QString name(Prompts::Buttons buttons);
QString name(Prompts::Icon icon);

} // namespace platform
