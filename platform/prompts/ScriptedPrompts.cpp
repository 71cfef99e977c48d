/*
 * Plays back a queue of expected prompts in place of real dialogs. The expect functions append
 * entries; each prompt method goes through take, which removes the front entry and compares it,
 * and the prompt then turns the entry into its own kind of result. Mismatches go to fail, which
 * records them and calls the handler. If the handler throws, the prompt never returns; if it
 * returns, the prompt gives its cancelled result. Entries must be queued before the prompt they
 * answer, in the order the prompts come.
 */
#include "platform/prompts/ScriptedPrompts.h"

#include <QPrinter>

#include <stdexcept>

namespace platform {

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString name(ScriptedPrompts::Kind kind)
{
    using K = ScriptedPrompts::Kind;
    switch (kind) {
    case K::Message: return QStringLiteral("message");
    case K::Question: return QStringLiteral("question");
    case K::Input: return QStringLiteral("input box");
    case K::OpenFile: return QStringLiteral("open-file dialog");
    case K::SaveFile: return QStringLiteral("save-file dialog");
    case K::Folder: return QStringLiteral("folder dialog");
    case K::Print: return QStringLiteral("print dialog");
    }
    // Reached only for a value outside the enum. The switch has no default label, so a compiler
    // can warn when a new Kind lacks a case.
    return QStringLiteral("?");
}

// With this handler the first mismatch leaves the prompt as an exception, so a test that sets no
// handler of its own stops there.
ScriptedPrompts::ScriptedPrompts()
    : handler_([](const QString& description) {
          throw std::logic_error(description.toStdString());
      })
{
}

void ScriptedPrompts::expectMessage(const QString& containing, std::optional<Icon> icon)
{
    // The answer is only a filler here, since message() ignores what take returns.
    queue_.push_back({Kind::Message, containing, icon, Answer::Ok, std::nullopt, std::nullopt});
}

void ScriptedPrompts::expectQuestion(const QString& containing, Answer answer,
                                     std::optional<Icon> icon)
{
    queue_.push_back({Kind::Question, containing, icon, answer, std::nullopt, std::nullopt});
}

void ScriptedPrompts::expectInput(const QString& containing, std::optional<QString> answer)
{
    // An empty string and nullopt differ: the first is accepted input that happens to be empty,
    // the second a cancelled box. The Cancel beside it is not read for inputs.
    queue_.push_back({Kind::Input, containing, std::nullopt, Answer::Cancel, std::move(answer), std::nullopt});
}

void ScriptedPrompts::expectOpenFile(const QString& path, const QString& titleContaining)
{
    // The path travels in the text field that inputs use too; fileDialog reads it back from there.
    queue_.push_back({Kind::OpenFile, titleContaining, std::nullopt, Answer::Cancel, path, std::nullopt});
}

void ScriptedPrompts::expectSaveFile(const QString& path, const QString& titleContaining)
{
    queue_.push_back({Kind::SaveFile, titleContaining, std::nullopt, Answer::Cancel, path, std::nullopt});
}

void ScriptedPrompts::expectFolder(const QString& path, const QString& titleContaining)
{
    queue_.push_back({Kind::Folder, titleContaining, std::nullopt, Answer::Cancel, path, std::nullopt});
}

void ScriptedPrompts::expectPrint(std::optional<PrintChoice> choice)
{
    // The empty fragment lets this entry match whatever pages the dialog offers; the chosen pages
    // are checked later, in printDialog.
    Expectation e{Kind::Print, QString(), std::nullopt, Answer::Cancel, std::nullopt, std::nullopt};
    e.print = std::move(choice);
    queue_.push_back(std::move(e));
}

void ScriptedPrompts::setFailureHandler(std::function<void(const QString&)> handler)
{
    // An empty function is allowed: failures are then only recorded.
    handler_ = std::move(handler);
}

void ScriptedPrompts::fail(const QString& description)
{
    // Recorded before the handler runs, because the handler may throw and nothing after it would
    // be reached.
    failures_ << description;
    if (handler_)
        handler_(description);
}

std::optional<ScriptedPrompts::Expectation>
ScriptedPrompts::take(Kind kind, const QString& text, std::optional<Icon> icon)
{
    shown_ << text;
    const QString prompt = name(kind) + QLatin1Char(' ') + quoted(text);
    if (queue_.empty()) {
        fail(QStringLiteral("unexpected %1: nothing more was expected").arg(prompt));
        return std::nullopt;
    }
    // The entry leaves the queue before it is compared, so a mismatch uses it up too. With a
    // question and then a message queued, a first message prompt fails against the question, and a
    // second one is compared with the message.
    Expectation next = std::move(queue_.front());
    queue_.pop_front();
    if (next.kind != kind) {
        fail(QStringLiteral("unexpected %1: expected a %2 containing %3")
                 .arg(prompt, name(next.kind), quoted(next.fragment)));
        return std::nullopt;
    }
    // The comparison is case-sensitive.
    if (!text.contains(next.fragment)) {
        fail(QStringLiteral("unexpected %1: expected one containing %2")
                 .arg(prompt, quoted(next.fragment)));
        return std::nullopt;
    }
    // Icons are compared only when both sides have one: input, file and print prompts pass none,
    // and an expectation without an icon accepts any.
    if (next.icon && icon && *next.icon != *icon) {
        fail(QStringLiteral("%1 shows the icon %2, expected %3")
                 .arg(prompt, name(*icon), name(*next.icon)));
        return std::nullopt;
    }
    return next;
}

void ScriptedPrompts::message(const QString& text, Icon icon)
{
    take(Kind::Message, text, icon);
}

Prompts::Answer ScriptedPrompts::question(const QString& text, Buttons buttons, Icon icon, const QString& caption)
{
    Q_UNUSED(caption);
    const std::optional<Expectation> expected = take(Kind::Question, text, icon);
    if (!expected)
        return Answer::Cancel;
    // By now the entry has been consumed, so an answer the buttons do not offer costs the script
    // one expectation as well.
    if (!offers(buttons, expected->answer)) {
        fail(QStringLiteral("question %1 offers %2, the script answers %3")
                 .arg(quoted(text), name(buttons), name(expected->answer)));
        return Answer::Cancel;
    }
    return expected->answer;
}

std::optional<QString> ScriptedPrompts::inputText(const QString& title, const QString& label,
                                                  const QString& initial)
{
    const std::optional<Expectation> expected = take(Kind::Input, label);
    if (!expected)
        return std::nullopt;
    return expected->text;
}

std::optional<QString> ScriptedPrompts::inputSecret(const QString& title, const QString& label)
{
    // Noted before the prompt is matched, so the label is kept even when the handler throws. The
    // label also lands in shown(), as inputText passes it to take.
    secretInputs_ << label;
    return inputText(title, label);
}

QString ScriptedPrompts::fileDialog(Kind kind, const QString& title)
{
    const std::optional<Expectation> expected = take(kind, title);
    if (!expected)
        return {};
    return expected->text.value_or(QString());
}

QString ScriptedPrompts::openFileName(const QString& title, const QString& folder,
                                      const QString& filter)
{
    // Stored before matching, so fileDialogs() includes the dialogs that fail.
    fileDialogs_.push_back({Kind::OpenFile, title, folder, filter});
    return fileDialog(Kind::OpenFile, title);
}

QString ScriptedPrompts::saveFileName(const QString& title, const QString& folder,
                                      const QString& filter, Overwrite overwrite)
{
    fileDialogs_.push_back({Kind::SaveFile, title, folder, filter, overwrite});
    return fileDialog(Kind::SaveFile, title);
}

QString ScriptedPrompts::folderName(const QString& title, const QString& folder)
{
    fileDialogs_.push_back({Kind::Folder, title, folder, QString()});
    return fileDialog(Kind::Folder, title);
}

bool ScriptedPrompts::printDialog(QPrinter& printer, const PrintOptions& options)
{
    printOptions_.push_back(options);
    // Must be read before the code below gives the printer a new output file.
    printFiles_ << printer.outputFileName();
    // This text stands in for a title: it is what shown() and the failure messages contain, such
    // as "pages 1 to 5".
    const QString offered = options.pageRange
        ? QStringLiteral("pages %1 to %2").arg(options.firstPage).arg(options.lastPage)
        : QStringLiteral("no page range");
    const std::optional<Expectation> expected = take(Kind::Print, offered);
    if (!expected || !expected->print)
        return false;
    const PrintChoice& c = *expected->print;
    // One non-zero page is enough to make a range. With pages 1 to 5 offered, 2 to 4 passes, 4 to
    // 2 fails as reversed, and 0 to 3 fails because 0 lies before page 1.
    const bool range = c.fromPage != 0 || c.toPage != 0;
    if (range && (!options.pageRange || c.fromPage < options.firstPage || c.toPage > options.lastPage ||
                  c.fromPage > c.toPage)) {
        fail(QStringLiteral("print dialog (%1): the script chooses pages %2 to %3")
                 .arg(offered).arg(c.fromPage).arg(c.toPage));
        return false;
    }
    // The printer is changed only from here on, so a cancelled or failed dialog leaves it as it
    // was. A PDF file takes precedence over a printer name when the choice holds both.
    if (!c.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.pdfFile);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(c.printerName);
    }
    printer.setCopyCount(c.copies);
    if (range) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(c.fromPage, c.toPage);
    } else {
        // Set explicitly so that a range left on the printer by an earlier job does not carry
        // over.
        printer.setPrintRange(QPrinter::AllPages);
    }
    return true;
}

} // namespace platform
