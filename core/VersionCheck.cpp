/*
 * Decides at start-up whether a newer program version is published and builds the notice for it.
 * The connection check goes from local interfaces and addresses to a TCP probe; the version check
 * fetches the revision file, splits it into fields and compares the number. Both draw on one
 * deadline held in the object, so time spent probing is lost to the download. Failures come back
 * as false, nullopt or an empty string, and the network calls block the caller until they end or
 * time out.
 */
#include "core/VersionCheck.h"

#include "core/CodePage1254.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace core {

namespace {

constexpr qint64 kReplyMax = 64 * 1024;
// Day 1 must land on Julian day 1721426, so the offset is one less; 693594 gives 2415019, which is
// 30 December 1899.
constexpr qint64 kJulianDayOfDayZero = 1721425;

bool isOwnOnly(const QHostAddress& a)
{
    return a.isNull() || a.isLoopback() || a.isLinkLocal();
}

} // namespace

RevisionFile readRevisionFile(const QByteArray& content)
{
    // The file is plain single-byte text in the Turkish code page.
    const QString text = fromCp1254(content);
    RevisionFile r;
    QString* fields[] = {&r.versionText, &r.numberField, &r.dayField};
    qsizetype pos = 0;
    for (QString* field : fields) {
        qsizetype end = pos;
        // A field cut at 200 characters leaves pos on ordinary text, so the next field starts with
        // the remainder. "2.1*210*693594*" splits into "2.1", "210" and "693594"; a missing field
        // stays empty, fails the number conversion and makes the file invalid.
        while (end < text.size() && end - pos < kRevisionFieldMax && text.at(end) != QLatin1Char('*'))
            ++end;
        *field = text.mid(pos, end - pos);
        pos = end;
        if (pos < text.size() && text.at(pos) == QLatin1Char('*'))
            ++pos;
    }
    bool numberOk = false, dayOk = false;
    r.number = r.numberField.trimmed().toLongLong(&numberOk, 10);
    r.dayNumber = r.dayField.trimmed().toLongLong(&dayOk, 10);
    r.valid = numberOk && dayOk;
    return r;
}

QDate releaseDate(qint64 dayNumber) { return QDate::fromJulianDay(kJulianDayOfDayZero + dayNumber); }

QString versionNotice(const QByteArray& content, qint64 verNo, const Language& texts, const QLocale& locale)
{
    const RevisionFile r = readRevisionFile(content);
    if (!r.valid || r.number <= verNo)
        return {};
    return locale.toString(releaseDate(r.dayNumber), QLocale::ShortFormat) + texts.caption(TXT(390)) +
           r.versionText.trimmed() + texts.caption(TXT(391));
}

NetworkEnvironment NetworkEnvironment::system()
{
    NetworkEnvironment env;
    env.interfaceUp = [] {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& i : interfaces) {
            const auto f = i.flags();
            if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
                !f.testFlag(QNetworkInterface::IsLoopBack))
                return true;
        }
        return false;
    };
    env.hostAddresses = [] { return QNetworkInterface::allAddresses(); };
    return env;
}

// A negative time-out setting becomes 0, which makes both checks fail without sending; one above
// 2000 becomes 2000. A function left empty in env is filled from the real machine, so a caller may
// replace just one.
VersionCheck::VersionCheck(const platform::Settings& settings, NetworkEnvironment env)
    : versionFileUrl_(settings.text(platform::keys::kVersionFileUrl).trimmed()),
      probeUrl_(settings.text(platform::keys::kConnectionProbeUrl).trimmed()),
      budgetMs_(qBound(0, settings.integer(platform::keys::kVersionCheckTimeoutMs), kVersionCheckBudgetMs)),
      env_(std::move(env))
{
    const NetworkEnvironment real = NetworkEnvironment::system();
    if (!env_.interfaceUp)
        env_.interfaceUp = real.interfaceUp;
    if (!env_.hostAddresses)
        env_.hostAddresses = real.hostAddresses;
}

int VersionCheck::remainingMs()
{
    // One budget for the connection check and the request together.
    if (!deadline_)
        deadline_ = QDeadlineTimer(budgetMs_);
    return int(deadline_->remainingTime());
}

bool VersionCheck::JL_VerifyIPAddr()
{
    const QList<QHostAddress> addresses = env_.hostAddresses();
    for (const QHostAddress& a : addresses)
        if (!isOwnOnly(a))
            return true;
    return false;
}

bool VersionCheck::JL_VerifyInternetConnection()
{
    if (versionFileUrl_.isEmpty() || probeUrl_.isEmpty())
        return false;
    // The local tests come before remainingMs, so an offline machine neither starts the budget nor
    // opens a socket.
    if (!env_.interfaceUp() || !JL_VerifyIPAddr())
        return false;
    const int ms = remainingMs();
    return ms > 0 && probe(QUrl(probeUrl_), ms);
}

QString VersionCheck::WEB_ProgVerCheck(qint64 verNo, const Language& texts, const QLocale& locale)
{
    if (versionFileUrl_.isEmpty())
        return {};
    const int ms = remainingMs();
    if (ms <= 0)
        return {};
    const std::optional<QByteArray> body = get(QUrl(versionFileUrl_), ms);
    if (!body || body->isEmpty())
        return {};
    return versionNotice(*body, verNo, texts, locale);
}

bool VersionCheck::probe(const QUrl& url, int timeoutMs)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(port));
    const bool ok = socket.waitForConnected(timeoutMs);
    socket.abort();
    return ok;
}

std::optional<QByteArray> VersionCheck::get(const QUrl& url, int timeoutMs)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // This limit concerns a stalled transfer; the single-shot timer below bounds the whole wait,
    // even when data trickles in.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Asking for one byte beyond the limit tells a body of exactly 65536 bytes, which is
        // accepted, from a longer one.
        body += reply->read(kReplyMax + 1 - body.size());
        if (body.size() > kReplyMax) {
            tooLarge = true;
            reply->abort();
        }
    });
    timer.start(timeoutMs);
    // A reply that has already finished will not signal again, and the loop would then run until
    // the timer fires.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::optional<QByteArray> result;
    if (reply->isFinished() && !tooLarge && reply->error() == QNetworkReply::NoError) {
        // Picks up bytes still buffered when the reply finished.
        body += reply->read(kReplyMax + 1 - body.size());
        if (body.size() <= kReplyMax)
            result = body;
    }
    if (!reply->isFinished())
        reply->abort();
    // The handlers refer to locals of this function, so they are cut off before the reply is
    // destroyed.
    reply->disconnect();
    delete reply;
    return result;
}

} // namespace core
