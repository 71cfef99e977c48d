#pragma once
// Prompts answered from a script, for tests.
//
// The test queues the prompts it expects, in order. Each prompt the code makes takes the
// next expectation from the queue. The prompt fails when its kind differs from the
// expectation's, when its text (the message or question, the input box's label, the file
// dialog's title) does not contain the expected fragment, when the question does not offer
// the scripted answer, or when nothing is queued. A failure is recorded in failures() and
// passed to the failure handler (by default it throws std::logic_error); the prompt then
// answers Cancel, an empty path or nullopt. An empty fragment matches any text.

#include "platform/prompts/Prompts.h"

#include <QStringList>

#include <vector>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Message, Question, Input, OpenFile, SaveFile, Folder, Print };

    // The answer of a print dialog: a PDF file (or else a printer by name), the copies and
    // the pages (0 and 0: all pages).
    struct PrintChoice {
        QString pdfFile;
        QString printerName;
        int copies = 1;
        int fromPage = 0;
        int toPage = 0;
    };

    ScriptedPrompts();

    // `icon`, when given, must match the icon of the prompt as well.
    void expectMessage(const QString& containing, std::optional<Icon> icon = std::nullopt);
    void expectQuestion(const QString& containing, Answer answer,
                        std::optional<Icon> icon = std::nullopt);
    // `containing` is matched against the input box's label; nullopt answers as Cancel.
    void expectInput(const QString& containing, std::optional<QString> answer);
    // The file dialogs answer `path` (empty: cancelled); `titleContaining` is matched
    // against the dialog's title.
    void expectOpenFile(const QString& path, const QString& titleContaining = {});
    void expectSaveFile(const QString& path, const QString& titleContaining = {});
    void expectFolder(const QString& path, const QString& titleContaining = {});
    // The print dialog answers `choice` (nullopt: cancelled). A page range fails the prompt
    // when the dialog offers none or the pages lie outside the ones it offers.
    void expectPrint(std::optional<PrintChoice> choice);
    // What the print dialogs offered, in order.
    const std::vector<PrintOptions>& printOptionsShown() const { return printOptions_; }
    // The output file each print dialog opened with (the printer's file name), in order.
    const QStringList& printFilesShown() const { return printFiles_; }

    // Called with the description of each failure. Tests pass GoogleTest's ADD_FAILURE.
    void setFailureHandler(std::function<void(const QString&)> handler);

    QStringList failures() const { return failures_; }
    // Expectations not yet taken by a prompt.
    int remaining() const { return static_cast<int>(queue_.size()); }
    // The text of every prompt made, in order, matched or not.
    QStringList shown() const { return shown_; }
    // Every file dialog shown, in order, with what the code passed to it.
    struct FileDialog {
        Kind kind;
        QString title;
        QString folder;
        QString filter;
        Overwrite overwrite = Overwrite::Confirm;   // save dialogs only
    };
    const std::vector<FileDialog>& fileDialogs() const { return fileDialogs_; }

    void message(const QString& text, Icon icon = Icon::Information) override;
    Answer question(const QString& text, Buttons buttons = Buttons::YesNo,
                    Icon icon = Icon::Question, const QString& caption = {}) override;
    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& initial = {}) override;
    // Takes an expectInput expectation; the labels of the masked inputs are kept.
    std::optional<QString> inputSecret(const QString& title, const QString& label) override;
    QStringList secretInputs() const { return secretInputs_; }
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder,
                         const QString& filter, Overwrite overwrite = Overwrite::Confirm) override;
    QString folderName(const QString& title, const QString& folder) override;
    bool printDialog(QPrinter& printer, const PrintOptions& options) override;

private:
    struct Expectation {
        Kind kind;
        QString fragment;
        std::optional<Icon> icon;
        Answer answer = Answer::Cancel;
        std::optional<QString> text; // input text, or the file dialog's path
        std::optional<PrintChoice> print;
    };

    // Takes the next expectation for a prompt of `kind` showing `text`; nullopt (after
    // reporting the failure) when it does not match.
    std::optional<Expectation> take(Kind kind, const QString& text,
                                    std::optional<Icon> icon = std::nullopt);
    QString fileDialog(Kind kind, const QString& title);
    void fail(const QString& description);

    std::deque<Expectation> queue_;
    QStringList failures_;
    QStringList shown_;
    std::vector<FileDialog> fileDialogs_;
    std::vector<PrintOptions> printOptions_;
    QStringList printFiles_;
    QStringList secretInputs_;
    std::function<void(const QString&)> handler_;
};

QString name(ScriptedPrompts::Kind kind);

} // namespace platform
