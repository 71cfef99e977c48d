// The revision file's fields, the day numbers, and the whole connection and version check
// against a revision file served on 127.0.0.1.

#include "TempHome.h"
#include "core/Language.h"
#include "core/VersionCheck.h"
#include "platform/db/Database.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace keys = platform::keys;
using core::VersionCheck;

namespace {

// Answers every GET with a fixed reply, or never answers.
class RevisionServer : public QTcpServer {
public:
    // Reply sends body with status 200, NotFound sends a 404, and Silent takes the request but
    // leaves it unanswered with the connection open.
    enum class Mode { Reply, NotFound, Silent };
    Mode mode = Mode::Reply;
    QByteArray body;
    // Counts accepted connections, even those that send nothing. The connection check's probe
    // shows up here but adds no line to requests, so a test that nobody was contacted must look at
    // this count.
    int connections = 0;
    QStringList requests;   // the request lines

    RevisionServer()
    {
        // Port 0 lets the system pick a free port. Listening in the constructor means url() and
        // serverPort() are usable as soon as the fixture's SetUp runs.
        EXPECT_TRUE(listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied.
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { handle(s); });
            }
        });
    }
    QString url(const QString& path = QStringLiteral("/uretim/plcdata/RevData.txt")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    void handle(QTcpSocket* s)
    {
        // A request may arrive in pieces, so bytes are gathered per socket until the blank line
        // that ends the headers.
        QByteArray& buffer = pending_[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        requests << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")));
        buffer.clear();
        // The request is already recorded, so a test can see that it was sent although only the
        // client's own time limit ends the wait.
        if (mode == Mode::Silent)
            return;
        const QByteArray status = mode == Mode::Reply ? "200 OK" : "404 Not Found";
        const QByteArray content = mode == Mode::Reply ? body : QByteArray("missing");
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                 QByteArray::number(content.size()) + "\r\nConnection: close\r\n\r\n" + content);
        // Qt closes the socket only after the pending reply bytes are written.
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> pending_;
};

// An environment that passes the interface and address steps whatever network the test machine
// has. The default address is neither loopback nor link-local.
core::NetworkEnvironment online(QList<QHostAddress> addresses = {QHostAddress(QStringLiteral("192.0.2.10"))})
{
    core::NetworkEnvironment env;
    env.interfaceUp = [] { return true; };
    env.hostAddresses = [addresses] { return addresses; };
    return env;
}

class VersionCheckTest : public testsupport::HomeTest {
protected:
    void SetUp() override
    {
        lng = db::Database::open(testsupport::shippedFolder() + QStringLiteral("/Database/lng.qwe"),
                                 QStringLiteral("korupe"));
        texts.select(lng, 2);
        // Both addresses point at the local server, so a full check never leaves the machine;
        // tests override single keys from this state.
        settings.setValue(keys::kVersionFileUrl, server.url());
        settings.setValue(keys::kConnectionProbeUrl, QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        settings.setValue(keys::kVersionCheckTimeoutMs, 1000);
    }
    // The connection check, then the version check as the start-up makes them.
    QString check(qint64 verNo, core::NetworkEnvironment env = online())
    {
        VersionCheck c(settings, std::move(env));
        // The marker keeps a failed connection check apart from an empty string, which means the
        // version check ran and had nothing to announce.
        if (!c.JL_VerifyInternetConnection())
            return QStringLiteral("<offline>");
        return c.WEB_ProgVerCheck(verNo, texts, locale);
    }
    // Builds the expected text from the same captions and locale that check() passes on, so the
    // result does not depend on the language or date format of the machine.
    QString notice(const QDate& date, const QString& version) const
    {
        return locale.toString(date, QLocale::ShortFormat) + texts.caption(core::TXT(390)) + version +
               texts.caption(core::TXT(391));
    }

    db::Database lng;
    core::Language texts;
    platform::Settings settings;
    RevisionServer server;
    QLocale locale{QLocale::English, QLocale::UnitedKingdom};
};

} // namespace

TEST(RevisionFile, Fields)
{
    struct Case { QByteArray content; const char* text; bool valid; qint64 number; qint64 day; };
    // Line breaks around the numbers are accepted, but both numbers must be present and whole:
    // "abc", "7.4" or a missing third field makes the file invalid.
    const Case cases[] = {
        {"1.2.0*101*740000*", "1.2.0", true, 101, 740000},
        {"1.2.0*101*740000*\r\n", "1.2.0", true, 101, 740000},
        {"1.2.0*\r\n101*\r\n740000*\r\n", "1.2.0", true, 101, 740000},
        {"1.2.0*abc*740000*", "1.2.0", false, 0, 740000},
        {"1.2.0*101*7.4*", "1.2.0", false, 101, 0},
        {"1.2.0*101*", "1.2.0", false, 101, 0},
        {"", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const core::RevisionFile r = core::readRevisionFile(c.content);
        EXPECT_EQ(r.valid, c.valid);
        // The numbers are compared for valid rows only; the figures in the other rows are not
        // checked.
        if (c.valid) {
            EXPECT_EQ(r.number, c.number);
            EXPECT_EQ(r.dayNumber, c.day);
        }
        // The version text is expected even from an invalid file, as in "1.2.0*abc*740000*".
        EXPECT_EQ(r.versionText.trimmed(), QString::fromLatin1(c.text));
    }
}

TEST(RevisionFile, VersionTextIsTurkishSingleByteText)
{
    // "Sürüm ğışİ Ş" in code page 1254, where Latin-1 would read ð ý þ Ý.
    const QByteArray bytes("S\xFCr\xFCm \xF0\xFD\xFE\xDD \xDE*101*740000*");
    const core::RevisionFile r = core::readRevisionFile(bytes);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.versionText, QStringLiteral("S\u00FCr\u00FCm \u011F\u0131\u015F\u0130 \u015E"));
}

TEST(RevisionFile, FieldsStopAfter200Characters)
{
    // With no star at all, the first 200 characters form the text and the other 100 fall to the
    // number field, which is then no number.
    const core::RevisionFile none = core::readRevisionFile(QByteArray(300, 'v'));
    EXPECT_EQ(none.versionText, QString(200, QLatin1Char('v')));
    EXPECT_FALSE(none.valid);

    // A long first field ends at 200 characters; the rest up to "*" is the next field.
    const core::RevisionFile longText = core::readRevisionFile(QByteArray(200, 'a') + "*101*740000*");
    EXPECT_EQ(longText.versionText.size(), 200);
    // The text is exactly 200 characters long here, and the star right after it must not yield an
    // empty number field: 101 is still read as the number.
    EXPECT_TRUE(longText.valid);
    EXPECT_EQ(longText.number, 101);
}

TEST(RevisionFile, DayNumbers)
{
    // Day 1 is 1 January of year 1, so the numbers count days in the Gregorian calendar carried
    // back to that year. 693595 is therefore 31 December 1899, the base for the last check.
    EXPECT_EQ(core::releaseDate(693594), QDate(1899, 12, 30));
    EXPECT_EQ(core::releaseDate(1), QDate(1, 1, 1));
    EXPECT_EQ(core::releaseDate(693595 + 46000), QDate(1899, 12, 31).addDays(46000));
}

TEST_F(VersionCheckTest, NoticeOnlyForANewerVersion)
{
    const QDate day = core::releaseDate(740000);
    struct Case { const char* name; RevisionServer::Mode mode; QByteArray body; QString expected; };
    // The running version is 100, so only 101 gives a notice; 100 and 99 give none. The malformed
    // row has a letter O in "1O1". Every row gets past the connection check, so silence is an
    // empty string and not "<offline>".
    const Case cases[] = {
        {"newer by one", RevisionServer::Mode::Reply, "2.0.1*101*740000*", notice(day, QStringLiteral("2.0.1"))},
        {"equal", RevisionServer::Mode::Reply, "1.0.0*100*740000*", QString()},
        {"older", RevisionServer::Mode::Reply, "0.9.0*99*740000*", QString()},
        {"malformed number", RevisionServer::Mode::Reply, "2.0.1*1O1*740000*", QString()},
        {"no fields", RevisionServer::Mode::Reply, "<html>moved</html>", QString()},
        {"empty reply", RevisionServer::Mode::Reply, "", QString()},
        {"HTTP error", RevisionServer::Mode::NotFound, "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.mode = c.mode;
        server.body = c.body;
        server.requests.clear();
        EXPECT_EQ(check(100), c.expected);
        // Exactly one request per round, although the probe goes to the same server.
        EXPECT_EQ(server.requests, QStringList{QStringLiteral("GET /uretim/plcdata/RevData.txt HTTP/1.1")});
    }
}

TEST_F(VersionCheckTest, MarkupInTheVersionTextStaysText)
{
    server.body = "<b>2.0</b>*101*740000*";
    // The tags come back unchanged, neither removed nor escaped, so whoever shows the notice must
    // treat it as plain text.
    EXPECT_EQ(check(100), notice(core::releaseDate(740000), QStringLiteral("<b>2.0</b>")));
}

TEST_F(VersionCheckTest, NoAnswerEndsWithinTheBudget)
{
    server.mode = RevisionServer::Mode::Silent;
    settings.setValue(keys::kVersionCheckTimeoutMs, 400);
    QElapsedTimer t;
    t.start();
    // The server accepts the probe, so the connection check passes and only the unanswered request
    // runs out of time; that gives no notice and no offline marker.
    EXPECT_EQ(check(100), QString());
    EXPECT_EQ(server.requests.size(), 1);
    // The limit is 400 ms; the remainder is slack for a slow machine.
    EXPECT_LT(t.elapsed(), 1500);

    // A larger setting is held to two seconds for the connection check and the request.
    settings.setValue(keys::kVersionCheckTimeoutMs, 60000);
    t.restart();
    EXPECT_EQ(check(100), QString());
    EXPECT_LT(t.elapsed(), core::kVersionCheckBudgetMs + 700);
}

TEST_F(VersionCheckTest, NothingIsSentWithoutANetworkOrSettings)
{
    server.body = "2.0.1*101*740000*";
    // unset names a setting to remove for that row, or is null to keep both.
    struct Case { const char* name; core::NetworkEnvironment env; const char* unset; };
    core::NetworkEnvironment down = online();
    down.interfaceUp = [] { return false; };
    // Each row breaks one condition. A missing version file address already fails the connection
    // check, even with a working network and probe.
    const Case cases[] = {
        {"only loopback addresses",
         online({QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.1.1")), QHostAddress::LocalHostIPv6}),
         nullptr},
        {"only link-local addresses", online({QHostAddress(QStringLiteral("169.254.3.4")), QHostAddress(QStringLiteral("fe80::1"))}),
         nullptr},
        {"no addresses", online({}), nullptr},
        {"no interface up", down, nullptr},
        {"no version file address", online(), keys::kVersionFileUrl},
        {"no probe address", online(), keys::kConnectionProbeUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both addresses are set anew each round, because an earlier row may have removed one.
        settings.setValue(keys::kVersionFileUrl, server.url());
        settings.setValue(keys::kConnectionProbeUrl, QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        if (c.unset)
            settings.reset(c.unset);
        EXPECT_EQ(check(100, c.env), QStringLiteral("<offline>"));
        // Lets the server accept a connection that is already waiting; without this the count
        // could be 0 although somebody had connected.
        QCoreApplication::processEvents();
        // The count is never reset, so it covers all rows so far.
        EXPECT_EQ(server.connections, 0);
    }
}

TEST_F(VersionCheckTest, DefaultsContactNobody)
{
    platform::Settings defaults(home.file(QStringLiteral("fresh.conf")));
    EXPECT_TRUE(defaults.text(keys::kVersionFileUrl).isEmpty());
    EXPECT_TRUE(defaults.text(keys::kConnectionProbeUrl).isEmpty());
    VersionCheck c(defaults, online());
    EXPECT_FALSE(c.JL_VerifyInternetConnection());
    // Called in spite of the failed connection check, and with version 0, so that any positive
    // published number would be newer: with no address set it must return nothing by itself.
    EXPECT_TRUE(c.WEB_ProgVerCheck(0, texts, locale).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections, 0);
}

TEST_F(VersionCheckTest, ProbeThatIsRefusedStopsTheCheck)
{
    // Listening and closing again yields a port number where nobody answers, so the probe is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = closed.serverPort();
    closed.close();
    settings.setValue(keys::kConnectionProbeUrl, QStringLiteral("http://127.0.0.1:%1/").arg(port));
    EXPECT_EQ(check(100), QStringLiteral("<offline>"));
    QCoreApplication::processEvents();
    // The version file address still names the live server, so a count of 0 shows that the second
    // step never began.
    EXPECT_EQ(server.connections, 0);
}

TEST_F(VersionCheckTest, HostAddressStep)
{
    struct Case { QList<QHostAddress> addresses; bool result; };
    const Case cases[] = {
        {{QHostAddress(QStringLiteral("127.0.0.1"))}, false},
        {{QHostAddress(QStringLiteral("127.0.1.1"))}, false},
        {{QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("10.1.2.3"))}, true},
        {{QHostAddress(QStringLiteral("2001:db8::5"))}, true},
        {{QHostAddress()}, false},
    };
    for (const Case& c : cases) {
        VersionCheck v(settings, online(c.addresses));
        EXPECT_EQ(v.JL_VerifyIPAddr(), c.result) << c.addresses.value(0).toString().toStdString();
    }
}
