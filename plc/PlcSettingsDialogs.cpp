/*
 * Runs four window-modal dialogs for a controller's password, IP configuration, manual address and
 * clock, and converts addresses between dotted text and the hex form of the ifconfig command. Each
 * open() fills the widgets before the window appears. The password, IP and clock dialogs share one
 * PlcActions: they give up when its busy flag is set, hold the flag through a BusyScope, then send
 * a line and read the reply through dialogLine(). For a remote controller the password and clock
 * dialogs call RemotePlc instead. The manual address dialog uses no channel and only reads and
 * writes the catalogue.
 */
#include "plc/PlcSettingsDialogs.h"

#include "plc/PlcActions.h"

#include "core/HexText.h"
#include "platform/prompts/Prompts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using core::TXT;
using platform::Prompts;

namespace plc {

// ---- Conversions ---------------------------------------------------------------------------

std::optional<QList<int>> dottedOctets(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4)
        return std::nullopt;
    QList<int> octets;
    for (int i = 0; i < 4; ++i) {
        const QString p = parts[i].trimmed();
        bool ok = !p.isEmpty();
        // QChar::isDigit() also accepts digits of other scripts, hence the extra limit to ASCII.
        // The loop also rejects a sign, which toInt() would take.
        for (QChar c : p)
            ok = ok && c.isDigit() && c.unicode() < 128;
        const int v = ok ? p.toInt(&ok) : -1;
        if (!ok || v < 0 || v > 255)
            return std::nullopt;
        octets << v;
    }
    if (parts.size() > 4)
        return std::nullopt;
    return octets;
}

QString hexAddress(const QList<int>& o)
{
    QString t;
    for (int i = int(o.size()) - 1; i >= 0; --i)
        t += QStringLiteral("%1").arg(o[i], 2, 16, QLatin1Char('0')).toUpper();
    return t;
}

QString dottedFromHex(const QString& hex)
{
    // Short input is filled with zeros on the right, so the four pairs always exist. Reading them
    // from the back undoes hexAddress(): "0A01A8C0" gives C0, A8, 01, 0A and so 192.168.1.10.
    const QString h = hex.leftJustified(8, QLatin1Char('0'));
    QStringList parts;
    for (int start : {6, 4, 2, 0})
        parts << QString::number(core::hextointd(h.mid(start, 2)));
    return parts.join(QLatin1Char('.'));
}

namespace {

// Cuts the eight characters that start `offset` places after the start of the label, not after its
// end. A missing label reads as all zeros, which the IP dialog shows as automatic.
QString field(const QString& line, const QString& label, int offset)
{
    const int q = int(line.indexOf(label));
    if (q < 0)
        return QStringLiteral("00000000");
    return line.mid(q + offset, 8);
}

} // namespace

IfconfigKaydi parseIfconfig(const QString& line)
{
    IfconfigKaydi k;
    k.Cevap = line;
    // The offsets are the label's length plus three for the characters between the colon and the
    // value: "IP:" is 3 + 3, "Netmask:" 8 + 3, "DNS:" 4 + 3.
    k.IP = field(line, QStringLiteral("IP:"), 6);
    k.Maske = field(line, QStringLiteral("Netmask:"), 11);
    k.Gecit = field(line, QStringLiteral("Gateway:"), 11);
    k.DNS = field(line, QStringLiteral("DNS:"), 7);
    return k;
}

std::optional<QString> normaliseHost(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4)
        return text;
    QStringList numbers;
    bool allNumbers = true;
    bool tooLarge = false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const QString p = parts[i].trimmed();
        const uint v = p.toUInt(&ok);
        for (QChar c : p)
            ok = ok && c.isDigit();
        if (!ok) {
            allNumbers = false;
            break;
        }
        tooLarge = tooLarge || v > 255;
        numbers << QString::number(v);
    }
    // Tested before tooLarge: "300.example.a.b" has a part above 255 but is still a name, so it
    // must not be refused.
    if (!allNumbers)
        return text;
    if (tooLarge)
        return std::nullopt;
    return numbers.join(QLatin1Char('.'));
}

QString settimeCommand(const QDateTime& now)
{
    // Qt counts Monday as 1 and Sunday as 7, while the command gets a week that starts with Sunday
    // as 1: Sunday is 7 % 7 + 1 = 1, Monday 2, Saturday 7.
    return QStringLiteral("settime ") + now.toString(QStringLiteral("hh:mm:ss dd-MM-yy ")) +
           QString::number(now.date().dayOfWeek() % 7 + 1);
}

namespace {

// A read of a dialog's exchange; a time-out is the general error report.
std::optional<QString> dialogLine(PlcActions& plc, Prompts& prompts)
{
    if (const std::optional<QString> line = plc.channel().readLine(plc.timing().readMs))
        return line;
    // After a time-out the channel is dropped, so that a late reply cannot be read as the answer
    // to a later command. Callers only need to stop on nullopt; the user has already been told.
    plc.channel().drop();
    plc.PLCButonAyarla();
    prompts.message(plc.text(TXT(236)), Prompts::Icon::Error);
    return std::nullopt;
}

QLineEdit* addressEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    // Limits the characters and the length only; 19 leaves room for the 15 characters of a full
    // address and a few spaces. The form itself is checked by validated() when the settings are
    // sent.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 .]{0,19}")), e));
    return e;
}

} // namespace

// ---- Password ------------------------------------------------------------------------------

Tfrm_PLCpassword::Tfrm_PLCpassword(PlcActions& plc, const core::Language& language, Prompts& prompts, QWidget* parent)
    : QDialog(parent), plc_(plc), language_(language), prompts_(prompts)
{
    setObjectName(QStringLiteral("frm_PLCpassword"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(this);
    edit = new QLineEdit(this);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(50);
    label->setBuddy(edit);
    auto* buttons = new QHBoxLayout;
    AdvGlowButton1 = new QPushButton(this);
    AdvGlowButton2 = new QPushButton(this);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton2);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addLayout(buttons);
    AdvGlowButton1->setDefault(true);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
}

QString Tfrm_PLCpassword::text(int id) const { return language_.caption(TXT(id)); }

void Tfrm_PLCpassword::open(const QString& m, const QString& preset)
{
    // The mode must be set before FormShow(), which picks the captions from it.
    mode = m;
    edit->setText(preset);
    FormShow();
    QDialog::open();
    edit->setFocus();
    edit->selectAll();
}

void Tfrm_PLCpassword::FormShow()
{
    // "SifreGir" asks for the password to log in with; the other modes set a new one and share
    // their captions.
    if (mode == QLatin1String("SifreGir")) {
        AdvGlowButton1->setText(text(210));
        setWindowTitle(text(384));
    } else {
        AdvGlowButton1->setText(text(381));
        setWindowTitle(text(383));
    }
    AdvGlowButton2->setText(text(183));
    label->setText(text(382));
}

void Tfrm_PLCpassword::AdvGlowButton2Click() { close(); }

// In "SifreGir" mode the typed password is tried by logging in with it. In "SifreSet" mode the
// login uses the current password and the typed one is then sent as the new one. In both cases it
// is stored only after the controller has accepted it.
void Tfrm_PLCpassword::AdvGlowButton1Click()
{
    const QString typed = edit->text();
    if (mode == QLatin1String("SifreSetREMX")) {
        if (RemotePlc* remote = plc_.remotePlc())
            remote->PLCPWSet(typed);
        return;   // the answer closes the dialog
    }
    // Comes after the remote branch, which doesn't use the channel and so doesn't depend on the
    // busy flag.
    if (plc_.PLCMesgul())
        return;
    // Held until the method returns, so the message boxes below are shown with the flag still set.
    PlcActions::BusyScope busy(plc_.state());
    const bool change = mode == QLatin1String("SifreSet");
    plc_.PLCDurum = plc_.PLC_Connect(plc_.state().connectionTarget, change ? plc_.password : typed);
    switch (plc_.PLCDurum.status) {
    case 1:
        if (change) {
            // Discards what is left over from the login; otherwise the next line read might not be
            // the reply to passwd.
            plc_.channel().drain();
            if (!plc_.channel().sendLine(QStringLiteral("passwd ") + typed))
                return;
            const std::optional<QString> line = dialogLine(plc_, prompts_);
            if (!line) {
                close();
                return;
            }
            // The success text is searched for anywhere in the line, so characters around it do no
            // harm. With any other reply neither the stored password nor plc_.password changes.
            if (!line->contains(QLatin1String("Password successfully changed.")))
                return;   // the dialog stays open
            prompts_.message(text(379));
            if (storePassword)
                storePassword(plc_.macAddress, typed);
            // Later logins use this member, so it has to follow the controller's new password.
            plc_.password = typed;
            prompts_.message(text(380));
        } else {
            if (storePassword)
                storePassword(plc_.macAddress, typed);
            plc_.password = typed;
        }
        close();
        break;
    case 2:
        prompts_.message(text(377), Prompts::Icon::Warning);
        close();
        break;
    // Status 3, no connection or no greeting, ends here.
    default:
        prompts_.message(text(236), Prompts::Icon::Error);
        close();
        break;
    }
}

// ---- IP configuration ----------------------------------------------------------------------

Tfrm_ipconfig::Tfrm_ipconfig(PlcActions& plc, const core::Language& language, Prompts& prompts, QWidget* parent)
    : QDialog(parent), plc_(plc), language_(language), prompts_(prompts)
{
    setObjectName(QStringLiteral("frm_ipconfig"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* group1 = new QGroupBox(this);
    auto* g1 = new QVBoxLayout(group1);
    // Radio buttons exclude each other within one parent widget. The separate group boxes
    // therefore keep the address choice and the DNS choice independent.
    automatic = new QRadioButton(group1);
    fixed = new QRadioButton(group1);
    g1->addWidget(automatic);
    g1->addWidget(fixed);
    panel = new QWidget(group1);
    auto* form = new QFormLayout(panel);
    ipEdit = addressEdit(panel);
    maskEdit = addressEdit(panel);
    gatewayEdit = addressEdit(panel);
    form->addRow(QStringLiteral("IP"), ipEdit);
    form->addRow(QStringLiteral("Mask"), maskEdit);
    form->addRow(QStringLiteral("Gateway"), gatewayEdit);
    g1->addWidget(panel);
    auto* group2 = new QGroupBox(this);
    auto* g2 = new QVBoxLayout(group2);
    dnsAutomatic = new QRadioButton(group2);
    dnsFixed = new QRadioButton(group2);
    dnsEdit = addressEdit(group2);
    g2->addWidget(dnsAutomatic);
    g2->addWidget(dnsFixed);
    g2->addWidget(dnsEdit);
    auto* buttons = new QHBoxLayout;
    AdvGlowButton3 = new QPushButton(this);
    AdvGlowButton2 = new QPushButton(this);
    buttons->addWidget(AdvGlowButton3);
    buttons->addWidget(AdvGlowButton2);
    layout->addWidget(group1);
    layout->addWidget(group2);
    layout->addLayout(buttons);
    // clicked is emitted for the user's click but not for setChecked(), so FormShow() has to set
    // the enabled state of the fields itself.
    connect(automatic, &QRadioButton::clicked, this, [this] { AdvOfficeRadioGroup1Click(); });
    connect(fixed, &QRadioButton::clicked, this, [this] { AdvOfficeRadioGroup1Click(); });
    connect(dnsAutomatic, &QRadioButton::clicked, this, [this] { AdvOfficeRadioGroup2Click(); });
    connect(dnsFixed, &QRadioButton::clicked, this, [this] { AdvOfficeRadioGroup2Click(); });
    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { AdvGlowButton3Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
}

QString Tfrm_ipconfig::text(int id) const { return language_.caption(TXT(id)); }
quint64 Tfrm_ipconfig::hextointd(const QString& t) { return core::hextointd(t); }

void Tfrm_ipconfig::formLngInit()
{
    automatic->setText(text(418));
    fixed->setText(text(419));
    dnsAutomatic->setText(text(520));
    dnsFixed->setText(text(521));
    setWindowTitle(text(417));
    AdvGlowButton3->setText(text(4142));
    AdvGlowButton2->setText(text(412));
    auto* form = static_cast<QFormLayout*>(panel->layout());
    // The captions have consecutive numbers in the order of the loop: 4133 for the IP, 4134 for
    // the mask, 4135 for the gateway.
    int id = 4133;
    for (QLineEdit* e : {ipEdit, maskEdit, gatewayEdit})
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(e)))
            l->setText(text(id++));
    dnsEdit->setPlaceholderText(text(4136));
}

void Tfrm_ipconfig::open()
{
    FormShow();
    QDialog::open();
}

void Tfrm_ipconfig::FormShow()
{
    if (firstShow_) {
        firstShow_ = false;
        formLngInit();
    }
    // Read again at each opening, so edits left unsent by an earlier cancel are replaced by the
    // values of ifconfigReply.
    kayit = parseIfconfig(plc_.ifconfigReply);
    const QString zero = QStringLiteral("00000000");
    // One non-zero value of the three is enough to count as a fixed address; the automatic setting
    // is sent as three zero groups. DNS is judged separately below.
    if (kayit.IP != zero || kayit.Maske != zero || kayit.Gecit != zero) {
        ipEdit->setText(dottedFromHex(kayit.IP));
        maskEdit->setText(dottedFromHex(kayit.Maske));
        gatewayEdit->setText(dottedFromHex(kayit.Gecit));
        panel->setEnabled(true);
        fixed->setChecked(true);
    } else {
        for (QLineEdit* e : {ipEdit, maskEdit, gatewayEdit})
            e->clear();
        panel->setEnabled(false);
        automatic->setChecked(true);
    }
    if (kayit.DNS != zero) {
        dnsFixed->setChecked(true);
        dnsEdit->setEnabled(true);
        dnsEdit->setText(dottedFromHex(kayit.DNS));
    } else {
        dnsAutomatic->setChecked(true);
        dnsEdit->clear();
        dnsEdit->setEnabled(false);
    }
}

void Tfrm_ipconfig::AdvOfficeRadioGroup1Click()
{
    // Choosing automatic only disables the fields, so typed addresses come back when the user
    // returns to fixed. The DNS handler below clears its field instead.
    panel->setEnabled(fixed->isChecked());
    if (fixed->isChecked())
        ipEdit->setFocus();
}

void Tfrm_ipconfig::AdvOfficeRadioGroup2Click()
{
    if (dnsFixed->isChecked()) {
        dnsEdit->setEnabled(true);
        dnsEdit->setFocus();
    } else {
        dnsEdit->clear();
        dnsEdit->setEnabled(false);
    }
}

std::optional<QString> Tfrm_ipconfig::validated(QLineEdit* e)
{
    const std::optional<QList<int>> o = dottedOctets(e->text());
    if (!o) {
        e->setFocus();
        e->selectAll();
        return std::nullopt;
    }
    QStringList parts;
    for (int v : *o)
        parts << QString::number(v);
    e->setText(parts.join(QLatin1Char('.')));
    return hexAddress(*o);
}

// Validates everything in use before the first line is sent, so a bad field leaves the dialog open
// and the controller unchanged. DNS is checked first, then IP, mask and gateway; the first bad one
// gets the focus.
void Tfrm_ipconfig::AdvGlowButton3Click()
{
    if (plc_.PLCMesgul())
        return;
    if (dnsFixed->isChecked()) {
        const std::optional<QString> dns = validated(dnsEdit);
        if (!dns)
            return;
        kayit.DNS = *dns;
    } else {
        kayit.DNS = QStringLiteral("00000000");
    }
    CommandChannel& cmd = plc_.channel();
    PlcActions::BusyScope busy(plc_.state());
    if (fixed->isChecked()) {
        for (auto [edit, target] : {std::pair{ipEdit, &kayit.IP}, std::pair{maskEdit, &kayit.Maske},
                                    std::pair{gatewayEdit, &kayit.Gecit}}) {
            const std::optional<QString> hex = validated(edit);
            if (!hex)
                return;
            *target = *hex;
        }
        cmd.sendLine(QStringLiteral("ifconfig ") + kayit.IP + QLatin1Char(' ') + kayit.Maske + QLatin1Char(' ') +
                     kayit.Gecit + QLatin1Char(' ') + kayit.DNS);
    } else {
        // Old input is discarded first because, unlike in the fixed branch, the next line is read
        // as the reply.
        cmd.drain();
        cmd.sendLine(QStringLiteral("ifconfig 00000000 00000000 00000000 ") + kayit.DNS);
        const std::optional<QString> line = dialogLine(plc_, prompts_);
        if (!line) {
            close();
            return;
        }
        kayit.Cevap = *line;
        // Sent only once the reply has arrived; after a time-out the method has already returned.
        cmd.sendLine(QStringLiteral("reboot"));
    }
    // Both branches end the connection, so the next operation has to log in again. The buttons are
    // updated after the drop, when the channel is already closed.
    if (cmd.isConnected())
        cmd.drop();
    plc_.PLCButonAyarla();
    close();
}

void Tfrm_ipconfig::AdvGlowButton2Click() { close(); }

// ---- Manual address ------------------------------------------------------------------------

Tfrm_ipman::Tfrm_ipman(db::Database catalogue, const core::Language& language, QWidget* parent)
    : QDialog(parent), catalogue_(std::move(catalogue)), language_(language)
{
    setObjectName(QStringLiteral("frm_ipman"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QFormLayout(this);
    hostEdit = new QLineEdit(this);
    hostEdit->setMaxLength(20);
    portEdit = new QLineEdit(QStringLiteral("23"), this);
    portEdit->setMaxLength(20);
    layout->addRow(QStringLiteral("Host"), hostEdit);
    layout->addRow(QStringLiteral("Port"), portEdit);
    auto* buttons = new QHBoxLayout;
    AdvGlowButton3 = new QPushButton(this);
    AdvGlowButton2 = new QPushButton(this);
    buttons->addWidget(AdvGlowButton3);
    buttons->addWidget(AdvGlowButton2);
    layout->addRow(buttons);
    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { AdvGlowButton3Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
}

QString Tfrm_ipman::text(int id) const { return language_.caption(TXT(id)); }
quint64 Tfrm_ipman::hextointd(const QString& t) { return core::hextointd(t); }

void Tfrm_ipman::formLngInit()
{
    setWindowTitle(text(4139));
    auto* form = static_cast<QFormLayout*>(layout());
    if (auto* l = qobject_cast<QLabel*>(form->labelForField(hostEdit)))
        l->setText(text(4137));
    if (auto* l = qobject_cast<QLabel*>(form->labelForField(portEdit)))
        l->setText(text(4138));
    AdvGlowButton3->setText(text(4142));
    AdvGlowButton2->setText(text(412));
}

void Tfrm_ipman::open()
{
    FormShow();
    QDialog::open();
}

void Tfrm_ipman::FormShow()
{
    if (!firstShow_)
        return;   // later shows keep what the user left
    // Cleared before the fields are filled, so the catalogue is read once in the life of the
    // dialog.
    firstShow_ = false;
    formLngInit();
    hostEdit->setFocus();
    if (catalogue_.isOpen()) {
        // With an open catalogue the stored values replace the constructor's contents, including
        // the default port 23; a missing row leaves both fields empty.
        hostEdit->setText(catalogue_.scalar(QStringLiteral("SELECT statikip FROM GenelAyar LIMIT 1")).toString());
        portEdit->setText(catalogue_.scalar(QStringLiteral("SELECT statikport FROM GenelAyar LIMIT 1")).toString());
    }
}

void Tfrm_ipman::AdvGlowButton3Click()
{
    // Only a numeric address with a part above 255 is refused here; host names pass as typed.
    const std::optional<QString> host = normaliseHost(hostEdit->text());
    if (!host) {
        hostEdit->setFocus();
        hostEdit->selectAll();
        return;
    }
    hostEdit->setText(*host);
    // The update has no condition and so writes every row of GenelAyar, which means the LIMIT 1
    // read in FormShow() finds the values whichever row it gets. Without an open catalogue the
    // dialog closes and nothing is stored.
    if (catalogue_.isOpen())
        catalogue_.exec(QStringLiteral("UPDATE GenelAyar SET statikip = ?, statikport = ?"), {*host, portEdit->text()});
    close();
}

void Tfrm_ipman::AdvGlowButton2Click() { close(); }

// ---- Clock -----------------------------------------------------------------------------------

Tfrm_rtc::Tfrm_rtc(PlcActions& plc, const core::Language& language, Prompts& prompts, std::function<QDateTime()> now,
                   QWidget* parent)
    : QDialog(parent), plc_(plc), language_(language), prompts_(prompts), now_(std::move(now))
{
    setObjectName(QStringLiteral("frm_rtc"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    panel = new QGroupBox(this);
    auto* p = new QVBoxLayout(panel);
    clock = new QLabel(panel);
    p->addWidget(clock);
    auto* buttons = new QHBoxLayout;
    AdvGlowButton1 = new QPushButton(this);
    AdvGlowButton2 = new QPushButton(this);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton2);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
}

QString Tfrm_rtc::text(int id) const { return language_.caption(TXT(id)); }

void Tfrm_rtc::open()
{
    FormShow();
    QDialog::open();
    // The exchange with the controller starts after the window is shown, so its waits and a
    // possible error box happen with the dialog already open.
    FormActivate();
}

void Tfrm_rtc::FormShow()
{
    AdvGlowButton1->setText(text(609));
    AdvGlowButton2->setText(text(412));
    panel->setTitle(text(610));
    setWindowTitle(text(4140));
}

std::optional<QString> Tfrm_rtc::line() { return dialogLine(plc_, prompts_); }

// Asks the controller for its time and shows the answer. The caller must already hold the busy
// flag, because nothing here checks or sets it.
void Tfrm_rtc::showTime()
{
    CommandChannel& cmd = plc_.channel();
    cmd.drain();
    if (!cmd.sendLine(QStringLiteral("time")))
        return;
    plc_.bekle(plc_.timing().shortWaitMs);
    const std::optional<QString> l = line();
    if (!l)
        return;
    // The reply is appended only to the success caption; a line with "FAIL" shows text 613 alone.
    clock->setText(l->contains(QLatin1String("FAIL")) ? text(613) : text(608) + *l);
}

void Tfrm_rtc::FormActivate()
{
    // The remote request has no result to use here, so the label is not changed by this branch.
    if (plc_.state().connectionTarget == QLatin1String(PlcActions::kRemote)) {
        if (RemotePlc* remote = plc_.remotePlc())
            remote->PLCRTCOku();
        return;
    }
    // If another operation is running or there is no link, the dialog stays open with the clock
    // not read. hasSocket() is asked before isConnected().
    if (plc_.PLCMesgul() || !plc_.channel().hasSocket() || !plc_.channel().isConnected())
        return;
    PlcActions::BusyScope busy(plc_.state());
    showTime();
}

void Tfrm_rtc::AdvGlowButton1Click()
{
    if (plc_.state().connectionTarget == QLatin1String(PlcActions::kRemote)) {
        if (RemotePlc* remote = plc_.remotePlc())
            remote->PLCRTCSet();
        return;
    }
    if (plc_.PLCMesgul() || !plc_.channel().isConnected())
        return;
    PlcActions::BusyScope busy(plc_.state());
    CommandChannel& cmd = plc_.channel();
    cmd.drain();
    // The injected clock is used when one was given, otherwise the system time. It is read at the
    // moment of sending, not when the dialog was opened.
    if (!cmd.sendLine(settimeCommand(now_ ? now_() : QDateTime::currentDateTime())))
        return;
    plc_.bekle(plc_.timing().shortWaitMs);
    // The reply to settime is awaited before the time is asked for, since the drain in showTime()
    // could miss one that arrives later. The label then shows the time read back from the
    // controller, not the one sent.
    if (!line())
        return;
    showTime();
}

void Tfrm_rtc::AdvGlowButton2Click() { close(); }

void Tfrm_rtc::FormKeyPress(int key)
{
    if (key == Qt::Key_Escape)
        close();
}

void Tfrm_rtc::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(Qt::Key_Escape);
        // Returning here keeps QDialog from handling Escape a second time; other keys go on to its
        // default handling.
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace plc
