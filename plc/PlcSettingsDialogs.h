#pragma once
// The PLC settings dialogs: the password (log in with a typed one, or change the PLC's), the
// PLC's IP configuration, the manual address of the picker's manual entry, and the clock.
// Each is created once and shown window-modal; their address and clock texts are the pure
// functions below.

#include "core/Language.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace platform {
class Prompts;
}

namespace plc {

class PlcActions;

// ---- Conversions ---------------------------------------------------------------------------

// The address record of the IP exchange.
struct IfconfigKaydi {
    QString Cevap, DNS, IP, Maske, Gecit;   // the reply line; the addresses as 8 hex digits
};
// The four octets of a dotted text (each part trimmed); nullopt when a part is no whole
// number or above 255.
std::optional<QList<int>> dottedOctets(const QString& text);
// The octets a.b.c.d as "d c b a" in two-digit upper-case hex (192.168.1.100 -> 6401A8C0).
QString hexAddress(const QList<int>& octets);
// 8 hex digits back to "a.b.c.d".
QString dottedFromHex(const QString& hex);
// The four addresses of an "ifconfig" reply line.
IfconfigKaydi parseIfconfig(const QString& line);
// The manual host: four numbers in plain dotted decimal, a name as typed; nullopt when the
// first four parts are numbers and one is above 255.
std::optional<QString> normaliseHost(const QString& text);
// "settime hh:nn:ss dd-mm-yy w", w 1 for Sunday to 7 for Saturday.
QString settimeCommand(const QDateTime& now);

// ---- Dialogs -----------------------------------------------------------------------------

class Tfrm_PLCpassword : public QDialog {
    Q_OBJECT
public:
    Tfrm_PLCpassword(PlcActions& plc, const core::Language& language, platform::Prompts& prompts,
                     QWidget* parent = nullptr);

    // Stores a password for a MAC (PLCPWKaydet).
    std::function<void(const QString& mac, const QString& password)> storePassword;

    // The opener: the mode and the current password in the (masked) edit.
    void open(const QString& mode, const QString& preset);
    void FormShow();
    void AdvGlowButton1Click();   // apply
    void AdvGlowButton2Click();   // cancel

    QString mode;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;

private:
    QString text(int id) const;
    PlcActions& plc_;
    const core::Language& language_;
    platform::Prompts& prompts_;
};

class Tfrm_ipconfig : public QDialog {
    Q_OBJECT
public:
    Tfrm_ipconfig(PlcActions& plc, const core::Language& language, platform::Prompts& prompts,
                  QWidget* parent = nullptr);

    void open();
    void FormShow();
    void formLngInit();
    void AdvOfficeRadioGroup1Click();
    void AdvOfficeRadioGroup2Click();
    void AdvGlowButton3Click();   // apply
    void AdvGlowButton2Click();   // close
    static quint64 hextointd(const QString& text);

    IfconfigKaydi kayit;
    QRadioButton* automatic = nullptr;       // group 1, item 1
    QRadioButton* fixed = nullptr;           // group 1, item 2
    QRadioButton* dnsAutomatic = nullptr;    // group 2, item 1
    QRadioButton* dnsFixed = nullptr;        // group 2, item 2
    QWidget* panel = nullptr;
    QLineEdit* ipEdit = nullptr;
    QLineEdit* maskEdit = nullptr;
    QLineEdit* gatewayEdit = nullptr;
    QLineEdit* dnsEdit = nullptr;
    QPushButton* AdvGlowButton3 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;

private:
    QString text(int id) const;
    // The edit's hex form, the edit rewritten in plain decimal; nullopt with the edit selected.
    std::optional<QString> validated(QLineEdit* edit);
    PlcActions& plc_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    bool firstShow_ = true;
};

class Tfrm_ipman : public QDialog {
    Q_OBJECT
public:
    Tfrm_ipman(db::Database catalogue, const core::Language& language, QWidget* parent = nullptr);

    void open();
    void FormShow();
    void formLngInit();
    void AdvGlowButton3Click();   // apply
    void AdvGlowButton2Click();   // close
    static quint64 hextointd(const QString& text);

    QLineEdit* hostEdit = nullptr;
    QLineEdit* portEdit = nullptr;
    QPushButton* AdvGlowButton3 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;

private:
    QString text(int id) const;
    db::Database catalogue_;
    const core::Language& language_;
    bool firstShow_ = true;
};

class Tfrm_rtc : public QDialog {
    Q_OBJECT
public:
    Tfrm_rtc(PlcActions& plc, const core::Language& language, platform::Prompts& prompts,
             std::function<QDateTime()> now, QWidget* parent = nullptr);

    void open();
    void FormShow();
    void FormActivate();
    void AdvGlowButton1Click();   // set
    void AdvGlowButton2Click();   // close
    void FormKeyPress(int key);

    QLabel* clock = nullptr;
    QGroupBox* panel = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text(int id) const;
    void showTime();
    std::optional<QString> line();
    PlcActions& plc_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    std::function<QDateTime()> now_;
};

} // namespace plc
