#pragma once
// The e-mail instruction's editor (kind 72): recipient, subject and message, stored as the
// element's three text rows (USED 1, 2, 3). The message may name operands as "MI[12]"; the
// editor colours them and counts what is left of the message's room.

#include <QColor>
#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace ladder {

class TForm6;
class TSCDKontak;

// One coloured run of the message (colouring is presentation only).
struct TextSpan {
    int start = 0;
    int length = 0;
    bool bold = false;
    QColor colour;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

class EmailEditor {
public:
    // What is left of the message's room (every line followed by CR LF as stored): 255 - its
    // UTF-8 bytes, or 251 - its characters where that is less, since the row keeps 250
    // characters. At least 1 exactly when messageFits.
    static int karhesapla(const QString& message);
    // Whether the message fits its row: at most 250 characters and 254 UTF-8 bytes as stored.
    static bool messageFits(const QString& message);
    // The colouring of a message, in the order it is applied: everything black and not bold
    // (editorsiyaboya), the area codes MI, MF, QP, IP, MB, SB, TM, TV, SI and MW bold
    // (editorboya), the content of "[...]" bold, green when it is a whole number and red
    // otherwise (paranteziciboya). Searches begin at the second character.
    static std::vector<TextSpan> editorsiyaboya(const QString& message);
    static std::vector<TextSpan> editorboya(const QString& message);
    static std::vector<TextSpan> paranteziciboya(const QString& message);
    static std::vector<TextSpan> spans(const QString& message);

    EmailEditor(core::TDM1& dm, TSCDKontak& element) : dm_(dm), element_(element) {}
    // The first show: placeholder boxes, and the three rows when the element has none.
    void prepare();
    QString recipient() const;
    QString subject() const;
    QString message() const; // as the editor shows it
    // Writes the three texts; false (and nothing written) when the message does not fit.
    bool store(const QString& recipient, const QString& subject, const QString& message);

private:
    core::TDM1& dm_;
    TSCDKontak& element_;
};

class Tfrm_EmailSend : public QDialog {
    Q_OBJECT
public:
    Tfrm_EmailSend(core::TDM1& dm, platform::Prompts& prompts, TForm6* help = nullptr, QWidget* parent = nullptr);
    // Captions, the element's rows and texts, the colouring; the focus on the recipient.
    void prepare(TSCDKontak& element);
    // prepare() and the modal show: the hook ElementEditing::hooks.EmailSend.
    void showFor(TSCDKontak& element);

    QLineEdit* recipientEdit() const { return recipient_; }
    QLineEdit* subjectEdit() const { return subject_; }
    QTextEdit* messageEdit() const { return message_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void accept() override;

private:
    void recolour();
    void updateCount();

    core::TDM1& dm_;
    platform::Prompts& prompts_;
    TForm6* help_;
    TSCDKontak* element_ = nullptr;
    QLabel* recipientLabel_;
    QLabel* subjectLabel_;
    QLabel* messageLabel_;
    QLabel* count_;
    QLineEdit* recipient_;
    QLineEdit* subject_;
    QTextEdit* message_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace ladder
