// The web-service client: its request texts and answer decoding as tables, and every
// operation against the stand-in on loopback.
#include "plc/TREMXPLC.h"
#include "plc/ImageCrc.h"

#include "fakeremx/FakeRemx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using plc::RemxIstek;

const QString kMac = QStringLiteral("02:5A:3C:12:34:56");

// The list is made from the result of AreaSlots, not from the raw request. Both must follow the
// same order, because the positions given to the slots only fit a reply that carries its bytes in
// the order of the list.
TEST(RemxTexts, RangeListAndSlots)
{
    struct Case {
        std::vector<RemxIstek> asked;
        QString list;
        // Konum is where the item's bytes begin in the reply's Data array, and Genislik is how
        // many there are. In the first case 20-23 fills bytes 0 to 3, 11914 is byte 4, and
        // 16902-16903 begins at byte 5.
        std::vector<std::pair<int, int>> places;   // Konum, Genislik
    };
    // An element's address is the base of its area plus its number times the width. Area 1 has
    // four bytes per element, so element 5 starts at 20. Area 7 has one byte and area 8 four,
    // which makes {7, 2} address 9218 and {8, 1} the range 9348-9351. Area ids such as 0, 12 and
    // 999 are dropped without an error and leave an empty list.
    const std::vector<Case> cases = {
        {{{1, 5}, {6, 10}, {11, 3}}, "20-23,11914,16902-16903", {{0, 4}, {4, 1}, {5, 2}}},
        // Areas go in id order whatever the order asked; a duplicate is one item.
        {{{11, 3}, {1, 5}, {11, 3}, {6, 10}}, "20-23,11914,16902-16903", {{0, 4}, {4, 1}, {5, 2}}},
        {{}, "", {}},
        {{{0, 1}, {12, 1}, {999, 1}}, "", {}},
        {{{7, 2}, {8, 1}, {2, 0}}, "4096-4099,9218,9348-9351", {{0, 4}, {4, 1}, {5, 4}}},
    };
    for (const Case& c : cases) {
        const std::vector<RemxIstek> slotted = plc::AreaSlots(c.asked);
        EXPECT_EQ(plc::AreaRangeList(slotted), c.list);
        // The sizes must agree before the loop below, which indexes places by the slot number. A
        // dropped or doubled item would otherwise read past its end.
        ASSERT_EQ(slotted.size(), c.places.size()) << c.list.toStdString();
        for (size_t i = 0; i < slotted.size(); ++i) {
            EXPECT_EQ(slotted[i].Konum, c.places[i].first);
            EXPECT_EQ(slotted[i].Genislik, c.places[i].second);
        }
    }
    // The last known area is below 12, so that id gets an empty name, in line with the table above
    // where it gets no slot.
    EXPECT_EQ(plc::AlanAdlari(7), "TST");
    EXPECT_EQ(plc::AlanAdlari(8), "TCNT");
    EXPECT_EQ(plc::AlanAdlari(12), "");
}

TEST(RemxTexts, Decoding)
{
    // The slot is given as area, element, Konum and Genislik. count is the number of bytes the
    // request asked for, which can differ from what the body holds.
    struct Case {
        RemxIstek slot;
        QByteArray body;
        int count;
        QString value;
    };
    // Bytes are joined with the lowest first. For area 2, 0,0,192,63 is 0x3FC00000, the float 1.5,
    // shown with three decimals. 300 keeps 300 - 256 = 44. Four times 255 is -1, as area 1 is
    // signed. The slot at position 4 with width 2 reads 1 + 1 * 256 = 257. An array that ends
    // before the slot does gives an empty text, not a zero.
    const std::vector<Case> cases = {
        {{1, 0, 0, 4}, R"({"Status":"OK","Data":[1,0,0,0]})", 4, "1"},
        {{2, 0, 0, 4}, R"({"Status":"OK","Data":[0,0,192,63]})", 4, "1.500"},
        {{6, 10, 0, 1}, R"({"Status":"OK","Data":[300]})", 1, "44"},       // low 8 bits
        {{1, 5, 0, 4}, R"({"Status":"OK","Data":[255,255,255,255]})", 4, "-1"},
        {{11, 3, 4, 2}, R"({"Status":"OK","Data":[0,0,0,0,1,1]})", 6, "257"},
        {{1, 0, 0, 4}, R"({"Status":"OK","Data":[1,0]})", 4, ""},          // short array
        {{1, 0, 0, 4}, R"({"Status":"OK","Data":[]})", 4, ""},
    };
    for (const Case& c : cases) {
        const auto bytes = plc::DecodeRawReply(c.body, c.count);
        // A short or empty array still decodes, so the result can be dereferenced here; the gap
        // shows up later, as an empty SlotValue.
        ASSERT_TRUE(bytes) << c.body.toStdString();
        EXPECT_EQ(plc::SlotValue(c.slot, *bytes), c.value) << c.body.toStdString();
    }
    // A missing Data field is different from an empty array: it gives no result at all, and that
    // lets the client tell a plain OK from a read.
    EXPECT_FALSE(plc::DecodeRawReply(R"({"Status":"OK"})", 4));
}

TEST(RemxTexts, StatusKeys)
{
    // Error numbers 5 and 6 have keys of their own, 8 is passed on as its digits, while 50 and 65
    // fall back to the bare name of the operation. An empty body gives 100, and a body that is not
    // JSON gives the operation name again.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {R"({"Status":"Error","ErrorNo":5})", "PLCNotFound"},
        {R"({"Status":"Error","ErrorNo":6})", "PLCPassProblem"},
        {R"({"Status":"Error","ErrorNo":8})", "8"},
        {R"({"Status":"Error","ErrorNo":50})", "PLCStop"},
        {R"({"Status":"Error","ErrorNo":65})", "PLCStop"},
        {"", "100"},
        {"<html>busy</html>", "PLCStop"},
    };
    for (const auto& [body, key] : cases) {
        EXPECT_FALSE(plc::IsOk(body));
        EXPECT_EQ(plc::ErrorKey("PLCStop", body), key) << body.toStdString();
    }
    EXPECT_TRUE(plc::IsOk(R"({"Status":"OK"})"));
    EXPECT_EQ(plc::TransportKey(QNetworkReply::ConnectionRefusedError), "NoREMXServer");
    // Cancelling is how a request that ran out of time ends, so it shares the key of a refused
    // connection.
    EXPECT_EQ(plc::TransportKey(QNetworkReply::OperationCanceledError), "NoREMXServer");
    EXPECT_EQ(plc::TransportKey(QNetworkReply::HostNotFoundError), "NoInternet");
    EXPECT_EQ(plc::TransportKey(QNetworkReply::ProxyConnectionRefusedError), "102");
    EXPECT_EQ(plc::TransportKey(QNetworkReply::RemoteHostClosedError), "101");
}

TEST(RemxTexts, TimeInfoSettimeAndBody)
{
    // Hour, minute, second, day and month are padded to two digits, but WDay is not. The date has
    // the day before the month.
    EXPECT_EQ(plc::TimeText(R"({"Status":"OK","Hour":9,"Min":5,"Sec":7,"Day":3,"Mon":4,"Year":2024,"WDay":3})"),
              "09:05:07 03-04-2024 (WDay 3)");
    EXPECT_FALSE(plc::TimeText(R"({"Status":"OK","Hour":9})"));
    // Without the braces the text is not a JSON object, so no time is returned even though the
    // word OK is in it.
    EXPECT_FALSE(plc::TimeText(R"("Status":"OK")"));

    struct InfoCase {
        QByteArray body;
        QString revision, firmware;
    };
    // A numeric Revision is split at 65536: the remainder is the revision and the quotient the
    // firmware. 65536 itself gives 0 and 1. A quotient of zero leaves the firmware empty, as with
    // 500, and a text value is taken over unsplit.
    const std::vector<InfoCase> infos = {
        {R"({"Status":"OK","IP":"10.0.0.5","Revision":500})", "500", ""},
        {R"({"Status":"OK","IP":"10.0.0.5","Revision":197128})", "520", "3"},   // 65536*3+520
        {R"({"Status":"OK","IP":"10.0.0.5","Revision":65536})", "0", "1"},
        {R"({"Status":"OK","IP":"10.0.0.5","Revision":271})", "271", ""},
        {R"({"Status":"OK","IP":"10.0.0.5","Revision":"abc"})", "abc", ""},
    };
    for (const InfoCase& c : infos) {
        const auto info = plc::InfoOf(c.body);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->ip, "10.0.0.5");
        EXPECT_EQ(info->revision, c.revision);
        EXPECT_EQ(info->firmware, c.firmware);
    }
    EXPECT_FALSE(plc::InfoOf(R"({"Status":"OK","IP":"10.0.0.5"})"));

    // The fourth month and third day become 03-04, the same day-first order that TimeText writes.
    EXPECT_EQ(plc::SettimePath(QDateTime(QDate(2024, 4, 3), QTime(9, 5, 7))), "/settime/09:05:07,03-04-2024");
    EXPECT_EQ(plc::WriteBody("12", "MI", 5), "Data=12&VarType=MI&Offsets=5&Submit=Submit");
    // A value cannot add fields, a password cannot change the path.
    EXPECT_EQ(plc::WriteBody("1&VarType=SI&Offsets=115", "MI", 5),
              "Data=1%26VarType%3DSI%26Offsets%3D115&VarType=MI&Offsets=5&Submit=Submit");
    EXPECT_EQ(plc::PathSegment("a/b?c%"), "a%2Fb%3Fc%25");
    // Question marks would start the query part of a URL, so they are encoded, while the colons of
    // the address stay readable.
    EXPECT_EQ(plc::PathSegment("02:5A:3C:??:??:??"), "02:5A:3C:%3F%3F:%3F%3F:%3F%3F");
    EXPECT_EQ(plc::PathSegment("Abc9052"), "Abc9052");
}

// ---- Against the stand-in ---------------------------------------------------------------

class RemxClient : public ::testing::Test {
protected:
    void startService(fakeremx::Options options = {})
    {
        if (options.devices.isEmpty())
            options.devices.append({kMac, "9052"});
        server = std::make_unique<fakeremx::FakeRemx>(options);
        ASSERT_TRUE(server->start());
        client.InitREMXPLC(QString("http://127.0.0.1:%1").arg(server->port()), 2000);
        client.setCredentials(kMac, "9052");
    }
    void SetUp() override
    {
        QObject::connect(&client, &plc::TREMXPLC::answered, [this](const QString& key) { keys << key; });
    }
    // Waits until `n` answers have come (at most `ms`).
    bool waitAnswers(int n, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (keys.size() < n && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return keys.size() >= n;
    }
    // Needs at least one request to have arrived, as last() has no element to return from an empty
    // list.
    QString lastTarget() const { return QString::fromLatin1(server->requests().last().target); }

    std::unique_ptr<fakeremx::FakeRemx> server;
    plc::TREMXPLC client;
    QStringList keys;
};

TEST_F(RemxClient, EachOperationAsTheServiceSeesIt)
{
    fakeremx::Options options;
    // These two elements are seeded so that the RawOku step at the end of the table has known
    // values to read back.
    options.sets << "MI[5]=-1" << "MF[0]=1.5";
    startService(options);
    // A fixed clock makes the /settime path predictable; the client would otherwise send a time
    // the table cannot name.
    client.setClock([] { return QDateTime(QDate(2024, 4, 3), QTime(9, 5, 7)); });
    const QString base = "/device/" + kMac + "/9052";

    struct Step {
        std::function<void()> call;
        QString method, target, key;
    };
    // The order matters. The run precedes the status read, so the ladder is reported as Start; the
    // clock is set before it is read; and the write to element 7 precedes the raw read that
    // returns 12. That read also follows the stop, which is why address 11914 then gives 0
    // although the status text still says Start. The last request lists area 1 before area 2,
    // although {1, 7} was asked after {2, 0}.
    const std::vector<Step> steps = {
        {[&] { client.PLCinfo(); }, "GET", base + "/info", "PLCinfoOK"},
        {[&] { client.PLCRun(); }, "GET", base + "/run", "PLCRunOK"},
        {[&] { client.PLCRUNStatus(); }, "GET", base + "/read/raw/11914", "PLCRUNStatusOK"},
        {[&] { client.PLCRTCSet(); }, "GET", base + "/settime/09:05:07,03-04-2024", "PLCRTCSetOK"},
        {[&] { client.PLCRTCOku(); }, "GET", base + "/time", "PLCRTCOkuOK09:05:07 03-04-2024 (WDay 3)"},
        {[&] { client.PLCStop(); }, "GET", base + "/stop", "PLCStopOK"},
        {[&] { client.PLCFWUpdate(); }, "GET", base + "/fwupdate", "PLCFWUpdateOK"},
        {[&] { client.DegerYaz(1, 7, "12"); }, "POST", base + "/write", "DegerYazOK"},
        {[&] { client.RawOku({{1, 5}, {2, 0}, {1, 7}, {6, 10}}); }, "GET",
         base + "/read/raw/20-23,28-31,4096-4099,11914", "RawOkuOK"},
    };
    int n = 0;
    for (const Step& step : steps) {
        step.call();
        // Waiting after each call keeps one request in flight, so the last key and the last
        // request belong to the same step.
        ASSERT_TRUE(waitAnswers(++n)) << step.target.toStdString();
        EXPECT_EQ(keys.last(), step.key);
        EXPECT_EQ(QString::fromLatin1(server->requests().last().method), step.method);
        EXPECT_EQ(lastTarget(), step.target);
    }
    EXPECT_EQ(client.InfoIP, "10.0.0.5");
    EXPECT_EQ(client.InfoRevision, "550");
    EXPECT_EQ(client.InfoFirmware, "3");
    EXPECT_EQ(client.LadderDurumu, "PLC Ladder durumu :Start");
    EXPECT_EQ(server->clock(kMac), "09:05:07,03-04-2024");
    // Each step sends one request, so index 7 is the eighth step, DegerYaz.
    EXPECT_EQ(server->requests()[7].body, "Data=12&VarType=MI&Offsets=7&Submit=Submit");
    EXPECT_EQ(server->requests()[7].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(client.ValueOf(1, 5), "-1");
    EXPECT_EQ(client.ValueOf(1, 7), "12");
    EXPECT_EQ(client.ValueOf(2, 0), "1.500");
    EXPECT_EQ(client.ValueOf(6, 10), "0");
    EXPECT_EQ(client.ValueOf(3, 0), "");   // never asked

    // An answer without an array leaves the values as they were.
    client.PLCRun();
    ASSERT_TRUE(waitAnswers(++n));
    EXPECT_EQ(client.ValueOf(1, 5), "-1");

    client.PLCMemReset();
    ASSERT_TRUE(waitAnswers(++n));
    EXPECT_EQ(keys.last(), "PLCMemResetOK");
    EXPECT_EQ(lastTarget(), base + "/memrst");
}

TEST_F(RemxClient, DownloadFreesTheImageFirmwareKeepsItAndHeadersStay)
{
    startService();
    QByteArray image(70000, '\0');
    // The pattern runs through all 256 byte values, as 7 and 256 share no factor; index 37 for
    // example holds 259 - 256 = 3. Zero bytes and bytes above 127 must therefore arrive unchanged.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    client.GonderAkis = image;
    // Both uploads send from GonderAkis. The firmware goes first because it leaves the buffer in
    // place, so the program download below can use it without loading it again.
    client.FirmDownload();
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(keys.last(), "FirmDownloadOK");
    EXPECT_EQ(client.GonderAkis, image);
    client.Download();
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(keys.last(), "DownloadOK");
    EXPECT_TRUE(client.GonderAkis.isEmpty());
    // This refers into the request list and does not copy it, so its checks come before the next
    // request adds to that list.
    const fakeremx::Request& put = server->requests().last();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.target, "/device/" + kMac.toLatin1() + "/9052/flashwrite");
    EXPECT_EQ(put.body, image);
    EXPECT_EQ(plc::imageCrc(put.body), plc::imageCrc(image));
    EXPECT_EQ(server->lastImage(kMac), image);
    EXPECT_EQ(put.header("Content-Type"), "charset=UTF-8");
    EXPECT_EQ(put.header("Accept-Language"), "tr-TR,tr;q=0.8,en-US;q=0.6,en;q=0.4");
    // The headers of a PUT stay set for later requests.
    client.PLCinfo();
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_TRUE(server->requests().last().header("User-Agent").startsWith("Mozilla/5.0 (Windows NT 6.1)"));
}

TEST_F(RemxClient, RefusalsAndPasswordChange)
{
    startService();
    client.setCredentials("02:5A:3C:00:00:01", "9052");
    client.PLCinfo();
    // Changed while the first request is still waiting for its answer. That request keeps the
    // address it was called with, so its key is PLCNotFound and not PLCPassProblem.
    client.setCredentials(kMac, "wrong");
    ASSERT_TRUE(waitAnswers(1));
    client.PLCinfo();
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(keys, QStringList({"PLCNotFound", "PLCPassProblem"}));

    // A password with path characters arrives as it is, and later requests use it.
    client.setCredentials(kMac, "9052");
    client.PLCPWSet("a/b?c%");
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(keys.last(), "PLCPWSetOK");
    EXPECT_EQ(server->password(kMac), "a/b?c%");
    // The client keeps the password as plain text and encodes it when a path is built. Storing the
    // encoded form would encode the percent signs a second time in the next request.
    EXPECT_EQ(client.Sifre, "a/b?c%");
    client.PLCRun();
    ASSERT_TRUE(waitAnswers(4));
    EXPECT_EQ(keys.last(), "PLCRunOK");
    EXPECT_EQ(lastTarget(), "/device/" + kMac + "/a%2Fb%3Fc%25/run");

    // A value with "&" is written as the text it is (no number: 0), to the element asked.
    server->setMemory(kMac, 20, QByteArray("\x09\x00\x00\x00", 4));
    server->setMemory(kMac, 0x2F00 + 115 * 4, QByteArray("\x07\x00\x00\x00", 4));
    client.DegerYaz(1, 5, "1&VarType=SI&Offsets=115");
    ASSERT_TRUE(waitAnswers(5));
    const QByteArray mem = server->memory(kMac);
    EXPECT_EQ(mem.mid(0x2F00 + 115 * 4, 4), QByteArray("\x07\x00\x00\x00", 4));
    EXPECT_EQ(mem.mid(20, 4), QByteArray(4, '\0'));
}

TEST_F(RemxClient, EveryFailureEndsInOneKey)
{
    // A closed port.
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        client.InitREMXPLC(QString("http://127.0.0.1:%1").arg(port), 2000);
        client.setCredentials(kMac, "9052");
        client.PLCinfo();
        ASSERT_TRUE(waitAnswers(1));
        EXPECT_EQ(keys.last(), "NoREMXServer");
    }
    // No service configured: nothing sent.
    client.InitREMXPLC("", 2000);
    client.PLCRun();
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(keys.last(), "NoREMXServer");

    struct Case {
        fakeremx::FaultKind kind;
        QString key;
    };
    const std::vector<Case> cases = {
        {fakeremx::FaultKind::Silent, "101"},   // the service took the request and never answered
        {fakeremx::FaultKind::Drop, "101"},
        {fakeremx::FaultKind::Empty, "100"},
        {fakeremx::FaultKind::Error, "8"},
        {fakeremx::FaultKind::Status, "8"},   // an HTTP error status: its body counts
    };
    for (const Case& c : cases) {
        keys.clear();
        fakeremx::Options options;
        options.faults.append({c.kind, "stop", 0, 503});
        startService(options);
        client.InitREMXPLC(QString("http://127.0.0.1:%1").arg(server->port()), 300);
        client.PLCStop();
        client.PLCRun();   // waits its turn, then goes through
        ASSERT_TRUE(waitAnswers(2, 5000)) << int(c.kind);
        EXPECT_EQ(keys, QStringList({c.key, "PLCRunOK"})) << int(c.kind);
        QCoreApplication::processEvents();
        EXPECT_FALSE(waitAnswers(3, 400));   // exactly one key each
    }
}

TEST_F(RemxClient, RefusedWriteAnswersWithoutSending)
{
    startService();
    client.DegerYaz(1, 5000, "1");   // MI has no element 5000
    client.DegerYaz(99, 0, "1");
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(keys, QStringList({"DegerYaz", "DegerYaz"}));
    EXPECT_TRUE(client.Reddedildi);
    EXPECT_TRUE(server->requests().isEmpty());
    // The next request is a request like any other again.
    client.PLCRun();
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(keys.last(), "PLCRunOK");
    EXPECT_FALSE(client.Reddedildi);
    EXPECT_FALSE(waitAnswers(4, 200));
}

TEST_F(RemxClient, ServiceAddressAsHostAndPort)
{
    startService();
    client.InitREMXPLC(QString("127.0.0.1:%1").arg(server->port()), 2000);
    EXPECT_EQ(client.Sunucu, QString("http://127.0.0.1:%1").arg(server->port()));
    client.PLCinfo();
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(keys.last(), "PLCinfoOK");
    client.InitREMXPLC(QString("http://127.0.0.1:%1/").arg(server->port()), 2000);
    EXPECT_EQ(client.Sunucu, QString("http://127.0.0.1:%1").arg(server->port()));
}

TEST_F(RemxClient, NumbersNoIntegerHoldsAreNoValue)
{
    const std::optional<plc::RemxInfo> huge = plc::InfoOf(R"({"IP":"10.0.0.5","Revision":1e300})");
    ASSERT_TRUE(huge);
    EXPECT_TRUE(huge->revision.isEmpty());
    EXPECT_TRUE(huge->firmware.isEmpty());
    for (const char* revision : {"-1e300", "9.3e18", "5.5"}) {
        const std::optional<plc::RemxInfo> info =
            plc::InfoOf(QByteArray(R"({"IP":"x","Revision":)") + revision + "}");
        ASSERT_TRUE(info) << revision;
        EXPECT_TRUE(info->revision.isEmpty()) << revision;
    }
    const std::optional<plc::RemxInfo> split = plc::InfoOf(R"({"IP":"x","Revision":197128})");   // 3 * 65536 + 520
    ASSERT_TRUE(split);
    EXPECT_EQ(split->revision, "520");
    EXPECT_EQ(split->firmware, "3");

    EXPECT_EQ(plc::TimeText(R"({"Hour":9,"Min":5,"Sec":7,"Day":3,"Mon":4,"Year":2e128,"WDay":3})"),
              QString("09:05:07 03-04- (WDay 3)"));
    EXPECT_EQ(plc::TimeText(R"({"Hour":1e30,"Min":5,"Sec":7,"Day":3,"Mon":4,"Year":2024,"WDay":3})"), std::nullopt);
}

TEST_F(RemxClient, UploadTimeOutFollowsItsSize)
{
    client.InitREMXPLC("http://127.0.0.1:1", 2000, 30000);
    EXPECT_EQ(client.timeoutFor(0), 2000);
    EXPECT_EQ(client.timeoutFor(1 << 20), 32000);
    EXPECT_EQ(client.timeoutFor(3 << 19), 47000);   // 1.5 MiB

    // A silent service: the small image's request ends near the plain time-out.
    fakeremx::Options options;
    options.faults.append({fakeremx::FaultKind::Silent, "flashwrite", 0});
    startService(options);
    client.InitREMXPLC(QString("http://127.0.0.1:%1").arg(server->port()), 300, 1000);
    client.GonderAkis = QByteArray(1000, 'x');
    QElapsedTimer t;
    t.start();
    client.Download();
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(keys.last(), "101");
    EXPECT_TRUE(client.ZamanAsimi);
    EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(RemxClient, DroppedUploadIsNotSentAgain)
{
    fakeremx::Options options;
    options.faults.append({fakeremx::FaultKind::Drop, "flashwrite", 0});
    startService(options);
    client.GonderAkis = QByteArray("program image bytes");
    client.Download();
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(keys.last(), "101");
    EXPECT_FALSE(client.ZamanAsimi);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    int puts = 0;
    for (const fakeremx::Request& r : server->requests())
        puts += r.method == "PUT";
    EXPECT_EQ(puts, 1);
    EXPECT_FALSE(waitAnswers(2, 300));
}

TEST_F(RemxClient, RequestsWhileBusyKeepTheirOrder)
{
    fakeremx::Options options;
    // The delay keeps the first request unanswered while the other two are added.
    options.delayMs = 50;
    startService(options);
    client.PLCStop();
    EXPECT_TRUE(client.busy());
    client.PLCRun();
    client.PLCinfo();
    // The request in flight is counted too: one running and two waiting.
    EXPECT_EQ(client.pending(), 3);
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(keys, QStringList({"PLCStopOK", "PLCRunOK", "PLCinfoOK"}));
    ASSERT_EQ(server->requests().size(), 3);
    EXPECT_TRUE(server->requests()[0].target.endsWith("/stop"));
    EXPECT_TRUE(server->requests()[1].target.endsWith("/run"));
    EXPECT_FALSE(client.busy());
}

TEST(FakeRemxProgram, StartsOnAnEphemeralPortAndLogsRequests)
{
    QProcess process;
    process.setProgram(QStringLiteral(TALO_FAKEREMX));
    // Port 0 leaves the choice to the system, so the number has to be read from the ready line.
    // With --exit-with-stdin the process ends when its input is closed, which is how it is stopped
    // further down.
    process.setArguments({"--address", "127.0.0.1", "--port", "0", "--device", kMac + "=9052", "--exit-with-stdin"});
    process.start();
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(process.waitForReadyRead(5000));
    const QString ready = QString::fromLatin1(process.readLine());
    const QRegularExpressionMatch m = QRegularExpression("^fakeremx ready port=(\\d+)").match(ready);
    ASSERT_TRUE(m.hasMatch()) << ready.toStdString();
    plc::TREMXPLC client;
    client.InitREMXPLC("http://127.0.0.1:" + m.captured(1), 2000);
    client.setCredentials(kMac, "9052");
    QStringList keys;
    QObject::connect(&client, &plc::TREMXPLC::answered, [&](const QString& k) { keys << k; });
    client.PLCRun();
    QElapsedTimer t;
    t.start();
    // No fixture here, so the events that carry the client's answer are processed by hand, for at
    // most five seconds.
    while (keys.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(keys, QStringList({"PLCRunOK"}));
    // The log may arrive in pieces; readLine needs a whole line to compare.
    while (!process.canReadLine() && process.waitForReadyRead(5000)) {
    }
    EXPECT_TRUE(QString::fromLatin1(process.readLine()).startsWith("GET /device/" + kMac + "/9052/run 0 "));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(5000));

    QProcess help;
    help.start(QStringLiteral(TALO_FAKEREMX), {"--help"});
    ASSERT_TRUE(help.waitForFinished(5000));
    const QString text = QString::fromLatin1(help.readAllStandardOutput());
    for (const char* option : {"--silent-after", "--drop-after", "--empty-after", "--error-after", "--status", "--delay-ms"})
        EXPECT_TRUE(text.contains(option)) << option;
}

} // namespace
