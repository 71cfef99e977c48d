#pragma once
// The connection check and the version check of the start-up.
//
// The revision file holds three fields, each ended by "*": the version text shown to the
// user, the version number, and the release date as a day number (day 1 is 1 January of
// year 1, so 693594 is 30 December 1899). A number greater than the program's own version
// number gives a notice.
//
// Both web addresses are settings and empty by default: with either unset the checks are
// false at once and nothing is sent. The connection check and the request share one time
// budget of at most two seconds.

#include "core/Language.h"

#include <QByteArray>
#include <QDate>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace platform { class Settings; }

namespace core {

inline constexpr int kRevisionFieldMax = 200;
inline constexpr int kVersionCheckBudgetMs = 2000;

struct RevisionFile {
    QString versionText;
    QString numberField;
    QString dayField;
    bool valid = false;    // the number and the day number are decimal numbers
    qint64 number = 0;
    qint64 dayNumber = 0;
};

// Reads the three fields: each up to its "*", at most 200 characters.
RevisionFile readRevisionFile(const QByteArray& content);
// The date of a day number (1: 1 January of year 1).
QDate releaseDate(qint64 dayNumber);
// The notice for a revision file: the release date in the short format of `locale`, text
// 390, the version text and text 391; empty when the file is damaged or not newer than
// `verNo`.
QString versionNotice(const QByteArray& content, qint64 verNo, const Language& texts,
                      const QLocale& locale = QLocale::system());

// What the checks ask of the machine.
struct NetworkEnvironment {
    // A network interface other than loopback is up and running.
    std::function<bool()> interfaceUp;
    // The addresses of this host.
    std::function<QList<QHostAddress>()> hostAddresses;

    // The machine's own interfaces.
    static NetworkEnvironment system();
};

class VersionCheck {
public:
    explicit VersionCheck(const platform::Settings& settings, NetworkEnvironment env = NetworkEnvironment::system());

    // True when both addresses are set, an interface is up, the host has an address that
    // is neither loopback nor link-local, and the probe address's host accepts a
    // connection within the budget.
    bool JL_VerifyInternetConnection();
    // The host has an address other than a loopback (or link-local) one.
    bool JL_VerifyIPAddr();
    // The notice to show, empty when there is none: the request failed, the reply was
    // empty or damaged, or the version is not newer than `verNo`.
    QString WEB_ProgVerCheck(qint64 verNo, const Language& texts, const QLocale& locale = QLocale::system());

    // The reply body of a GET of `url`, nullopt on any failure (error status, time-out,
    // more than 64 KiB).
    static std::optional<QByteArray> get(const QUrl& url, int timeoutMs);
    // Whether the host of `url` accepts a TCP connection within `timeoutMs`.
    static bool probe(const QUrl& url, int timeoutMs);

private:
    int remainingMs();

    QString versionFileUrl_;
    QString probeUrl_;
    int budgetMs_;
    NetworkEnvironment env_;
    std::optional<QDeadlineTimer> deadline_;
};

} // namespace core
