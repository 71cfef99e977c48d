#pragma once
// The C macro instruction's editor (kind 75), "C Macro": the C text of the element, stored
// in its first text row and inserted into the program as it stands.

#include <QDialog>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace ladder {

class TForm6;
class TSCDKontak;

// C colouring: keywords, numbers, quoted text, braces and delimiters, line comments and
// block comments across lines (block state 1 inside one).
class CHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit CHighlighter(QTextDocument* document);
    QTextCharFormat keywordFormat, numberFormat, stringFormat, commentFormat, symbolFormat;

protected:
    void highlightBlock(const QString& text) override;

private:
    std::vector<std::pair<QRegularExpression, QTextCharFormat*>> rules_;
};

class CMacroEditor {
public:
    // What is left of the row: 250 - the characters, each line break counting 2.
    static int count(const QString& text);

    CMacroEditor(core::TDM1& dm, TSCDKontak& element) : dm_(dm), element_(element) {}
    // The first show: placeholder boxes, and one row when the element has none.
    void prepare();
    QString text() const; // as the editor shows it
    // Writes the text; false (nothing written) when it is longer than the row.
    bool store(const QString& text);

private:
    core::TDM1& dm_;
    TSCDKontak& element_;
};

class Tfrm_Formul : public QDialog {
    Q_OBJECT
public:
    Tfrm_Formul(core::TDM1& dm, platform::Prompts& prompts, TForm6* help = nullptr, QWidget* parent = nullptr);
    void prepare(TSCDKontak& element);
    // prepare() and the modal show: the hook ElementEditing::hooks.Formul.
    void showFor(TSCDKontak& element);

    QPlainTextEdit* editor() const { return editor_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCount();

    core::TDM1& dm_;
    platform::Prompts& prompts_;
    TForm6* help_;
    TSCDKontak* element_ = nullptr;
    QPlainTextEdit* editor_;
    QLabel* count_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace ladder
