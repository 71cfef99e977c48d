// The online link: the read cycle's request and decode, the write queue, the keep-alive,
// the time-out, the element online state, the web tick; against the stand-in too.
#include "LinkFixture.h"
#include "core/CodePage1254.h"

#include "plc/OperandValues.h"

#include <QtEndian>

using namespace testsupport;

namespace {

// Packs each value as four little-endian bytes, the width of one reply item whatever the operand's
// own size, so a list of n values makes a complete reply to a request for n addresses.
QByteArray int32s(const QList<qint32>& values)
{
    QByteArray out;
    for (qint32 v : values) {
        char b[4];
        qToLittleEndian(v, b);
        out += QByteArray(b, 4);
    }
    return out;
}

// Uses the production frame builder, so these tests pin which addresses are asked for and in what
// order. The frame's exact bytes are pinned in the operand value tests.
QByteArray request(const QList<quint16>& addresses) { return plc::readRequest(addresses); }

// Checks which boxes get into a request. The size of 13 is the 11 characters of "readplcm 2 " plus
// one two-byte address, and MI[5] lies at 5 * 4 = 20.
TEST_F(LinkTest, ReadCycleRequestsOnlyReadableBoxesOfVisibleElements)
{
    bareChannel();
    auto* e = element(100, {{999, "5", "#"}, {1, "5", "MI"}, {999, "7", "#"}});
    element(900, {{1, "9", "MI"}});   // below the 700 pixels under the scroll position
    link->directTick();
    EXPECT_EQ(serverBytes(13), request({20}));
    reply(int32s({42}));
    link->directTick();
    EXPECT_EQ(e->box(1).LinkDeger.str(), QStringLiteral("42"));
    EXPECT_TRUE(e->box(0).LinkDeger.isEmpty());
    EXPECT_TRUE(e->box(2).LinkDeger.isEmpty());
    EXPECT_EQ(serverBytes(13), request({20})) << "the next request follows the reply";

    // Area 0 of a new row, area 12, beyond the area's range, an operand not entered: nothing.
    e->box(0) = {};
    // Only the last of these six boxes can be read: MB[7] at 0x2000 + 7. MI[1024] and SB[128] lie
    // one past the last element of their areas.
    auto* odd = element(200, {{0, "1", "??"}, {12, "3", "X"}, {1, "1024", "MI"}, {6, "128", "SB"},
                              {1, "abc", "MI"}, {5, "7", "MB"}});
    odd->box(0).LinkDeger = QStringLiteral("stale");
    // This single value answers the request sent before the new row existed, so it belongs to
    // MI[5] alone. The same tick empties the stale box and then sends the first request that
    // includes MB[7], with 11 + 2 * 2 = 15 bytes.
    reply(int32s({43}));
    link->directTick();
    EXPECT_EQ(serverBytes(15), request({20, 0x2000 + 7}));
    EXPECT_TRUE(odd->box(0).LinkDeger.isEmpty());
}

// With nothing to read the cycle must not wait for a reply, or it would run into the time-out. The
// second tick therefore sends again although nothing was answered. The element at 701 is just
// outside the visible 700 pixels.
TEST_F(LinkTest, NothingVisibleStillSendsAnEmptyRequest)
{
    bareChannel();
    element(701, {{1, "1", "MI"}});
    link->directTick();
    EXPECT_EQ(serverBytes(11), QByteArray("readplcm 0 "));
    link->directTick();   // an empty request is answered by nothing
    EXPECT_EQ(serverBytes(11), QByteArray("readplcm 0 "));
}

// One request holds at most 250 addresses, or 500 bytes. The 30 rows end at 10 + 20 * 29 = 590, so
// all 300 boxes are visible and only the request limit splits them.
TEST_F(LinkTest, ThreeHundredBoxesAreReadInTwoRequests)
{
    bareChannel();
    std::vector<ladder::TSCDKontakShort*> shapes;
    for (int i = 0; i < 30; ++i) {
        QList<BoxSpec> boxes;
        for (int k = 0; k < 10; ++k)
            boxes.push_back({1, QString::number(i * 10 + k), "MI"});
        shapes.push_back(element(10 + 20 * i, boxes));
    }
    // MI[i] gets the value 1000 + i, so a box that receives its neighbour's item shows a wrong
    // number instead of passing by chance.
    auto valuesFor = [](int from, int n) {
        QList<qint32> v;
        for (int i = from; i < from + n; ++i)
            v << 1000 + i;
        return int32s(v);
    };
    link->directTick();
    const QByteArray first = serverBytes(13 + 500);
    EXPECT_TRUE(first.startsWith("readplcm 500 "));
    reply(valuesFor(0, 250));
    link->directTick();
    const QByteArray second = serverBytes(13 + 100);
    EXPECT_TRUE(second.startsWith("readplcm 100 "));
    // The header "readplcm 100 " is 13 characters long, so the first address starts at offset 13.
    // MI[250] lies at 250 * 4 = 1000, directly after the last box of the first request.
    EXPECT_EQ(qFromLittleEndian<quint16>(second.constData() + 13), 250 * 4) << "MI[250] comes next";
    reply(valuesFor(250, 50));
    link->directTick();
    // Checked only after both replies, so it also proves that decoding the second part leaves the
    // first 250 boxes as they were.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(shapes[size_t(i / 10)]->box(i % 10).LinkDeger.str(), QString::number(1000 + i)) << i;
    EXPECT_TRUE(serverBytes(13).startsWith("readplcm 500 ")) << "then from the start again";
}

// A reply has to be complete before it is decoded, and each value goes only to a box that still
// shows the operand it was requested for.
TEST_F(LinkTest, SplitReplyAndChangedBoxesShiftNothing)
{
    bareChannel();
    auto* e = element(100, {{1, "1", "MI"}, {1, "2", "MI"}});
    link->directTick();
    serverBytes(15);
    const QByteArray r = int32s({11, 22});
    // Three of the eight expected bytes, so the cut falls inside the first value.
    reply(r.left(3));
    link->directTick();
    EXPECT_TRUE(e->box(0).LinkDeger.isEmpty()) << "half a reply decodes nothing";
    EXPECT_TRUE(serverBytes(1, 100).isEmpty()) << "and sends nothing";
    e->box(1).AdresStr = QStringLiteral("3");   // edited while the request was out
    reply(r.mid(3));
    link->directTick();
    EXPECT_EQ(e->box(0).LinkDeger.str(), QStringLiteral("11"));
    EXPECT_TRUE(e->box(1).LinkDeger.isEmpty()) << "MI[2]'s value is not MI[3]'s";
    // The edited box is picked up by the next request: MI[1] at 4 and MI[3] at 12.
    EXPECT_EQ(serverBytes(15), request({4, 12}));
}

// Queued writes take the place of the read on a tick, one frame each, in the order they were
// entered. The write to area 12 leaves no frame behind, so the third tick already reads.
TEST_F(LinkTest, WritesGoInOrderOnePerTickWithTheTrailingByte)
{
    bareChannel();
    element(100, {{1, "1", "MI"}});
    link->DegerYaz(1, 5, QStringLiteral("7"));
    link->DegerYaz(5, 6, QStringLiteral("1"));   // typed within the same 50 ms
    link->DegerYaz(12, 0, QStringLiteral("1"));  // the write-only area: not written
    link->directTick();
    // The explicit length is needed because the value contains zero bytes, at which a plain
    // literal would end. The frame has 14 header characters, 4 value bytes and the line end, 20 in
    // all, and one trailing byte follows.
    EXPECT_EQ(serverBytes(21), QByteArray("writeplc 20 4 \x07\0\0\0\r\n", 20) + QByteArray(1, '\0'));
    link->directTick();
    // The shorter frame trails what the longer one left after its own line end.
    EXPECT_EQ(serverBytes(20), QByteArray("writeplc 8198 1 \x01\r\n", 19) + '\n');
    link->directTick();
    EXPECT_EQ(serverBytes(13), request({4})) << "reads resume once the queue is empty";
}

// A write to area 4 switches force mode on, which shows one message and closes the editor once.
// From then on the keep-alive has priority over the queue, and the delayed writes must not be
// lost.
TEST_F(LinkTest, FirstInputWriteForcesWithTheKeepAliveFirstThenEveryFourteenthTick)
{
    bareChannel();
    // Announced before the write because DegerYaz raises the message itself.
    prompts.expectMessage(text(455));
    link->DegerYaz(4, 3, QStringLiteral("1"));
    EXPECT_TRUE(link->ForceModu);
    EXPECT_EQ(editorClosed, 1);
    link->DegerYaz(4, 4, QStringLiteral("1"));   // no second message
    // The value 3000 is 0x0BB8, sent low byte first, to area 9 element 115. The frame is 23 bytes
    // long and a zero trails it.
    const QByteArray keepAlive = QByteArray("writeplc 12492 4 \xB8\x0B\0\0\r\n", 23) + QByteArray(1, '\0');
    link->directTick();
    EXPECT_EQ(serverBytes(24), keepAlive);
    link->directTick();
    // Input 3 lies at 0x2A80 + 3 = 10883. This frame has 20 bytes, so its trailing byte is what
    // the keep-alive left at index 20: the last zero of its four-byte value.
    EXPECT_EQ(serverBytes(21), QByteArray("writeplc 10883 1 \x01\r\n\0", 21));
    link->directTick();
    EXPECT_EQ(serverBytes(21), QByteArray("writeplc 10884 1 \x01\r\n\0", 21));
    // Ticks 4 to 13 read (the empty canvas answers with nothing); tick 14 has a user write too.
    for (int i = 4; i <= 13; ++i) {
        link->directTick();
        EXPECT_EQ(serverBytes(11), QByteArray("readplcm 0 ")) << i;
    }
    // Queued just before tick 14 so that the write and the keep-alive fall due together. The write
    // then moves to tick 15.
    link->DegerYaz(1, 2, QStringLiteral("5"));
    link->directTick();
    EXPECT_EQ(serverBytes(24), keepAlive) << "the keep-alive goes first";
    link->directTick();
    EXPECT_TRUE(serverBytes(20).startsWith("writeplc 8 4 \x05")) << "and the user's write still goes";
}

// Runs on a hand-driven clock, so the limit can be tested to the millisecond without waiting.
TEST_F(LinkTest, AnUnansweredRequestEndsTheLinkAfterTheTimeOut)
{
    bareChannel();
    qint64 now = 0;
    link->setClock([&] { return now; });
    auto* e = element(100, {{1, "1", "MI"}});
    // Filled in beforehand, because no reply ever comes: only the end of the link can empty the
    // box.
    e->box(0).LinkDeger = QStringLiteral("5");
    linkDown = true;
    link->directTick();
    // A wait of exactly readMs is still in time. The link ends at readMs + 1, and then the button,
    // the box, the watch window and the socket are all reset together.
    now += actions->timing().readMs;
    link->directTick();
    EXPECT_TRUE(link->LinkAcik()) << "not yet";
    now += 1;
    link->directTick();
    EXPECT_FALSE(link->LinkAcik());
    EXPECT_FALSE(linkDown);
    EXPECT_TRUE(logLines.contains(text(236)));
    EXPECT_TRUE(e->box(0).LinkDeger.isEmpty());
    EXPECT_EQ(watchClosed, 1);
    EXPECT_FALSE(actions->channel().hasSocket());
}

// For kinds 8 to 13 the first value is compared with the second, and the equal pairs show which of
// them include equality. Kind 14 is on when the third value lies within the first two, limits
// included: 20 passes for 10 to 20, 20.5 does not.
TEST(KontakBoya, ComparisonsAndContactsFromTheirBoxes)
{
    struct Case {
        bool twoCell;
        int kid;
        QString a, b, c;
        bool expected;
    };
    const Case cases[] = {
        {false, 1, "0", "", "", true},    {false, 1, "1", "", "", false},
        {false, 2, "1", "", "", true},    {false, 2, "0", "", "", false},
        {false, 8, "3", "3", "", true},   {false, 8, "3", "4", "", false},
        {false, 9, "3", "4", "", true},   {false, 9, "3", "3", "", false},
        {false, 10, "3", "2", "", true},  {false, 10, "3", "3", "", false},
        {false, 11, "3", "4", "", true},  {false, 11, "3", "3", "", false},
        {false, 12, "3", "3", "", true},  {false, 12, "3", "4", "", false},
        {false, 13, "3", "3", "", true},  {false, 13, "3", "2", "", false},
        {true, 14, "10", "20", "20", true}, {true, 14, "10", "20", "20.5", false},
        {true, 14, "10", "20", "10", true}, {true, 14, "10", "20", "abc", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ladder::ElementShape> e;
        if (c.twoCell)
            e = std::make_unique<ladder::TSCDKontak>();
        else
            e = std::make_unique<ladder::TSCDKontakShort>();
        e->KTipID = c.kid;
        e->setParSayisi(3);
        const QString v[] = {c.a, c.b, c.c};
        for (int i = 0; i < 3; ++i)
            e->box(i).LinkDeger = v[i];
        // Starts from the opposite state, so a kind that KontakBoya leaves untouched fails here.
        e->LinkDurum = !c.expected;
        plc::KontakBoya(*e);
        EXPECT_EQ(e->LinkDurum, c.expected) << c.kid << " " << c.a.toStdString() << " " << c.c.toStdString();
    }
    // Constants by "#": the value is the constant text, not the live one.
    ladder::TSCDKontakShort k;
    // The live text 9 would make 5 = 9 false. The contact is on only because the "#" box supplies
    // its address text, 5.
    k.KTipID = 8;
    k.setParSayisi(2);
    k.box(0).LinkDeger = QStringLiteral("5");
    k.box(1).Opr = QStringLiteral("#");
    k.box(1).AdresStr = QStringLiteral("5");
    k.box(1).LinkDeger = QStringLiteral("9");
    plc::KontakBoya(k);
    EXPECT_TRUE(k.LinkDurum);
    EXPECT_FLOAT_EQ(plc::LinkDegerVer(k, 1), 5.0f);
    // Other kinds keep their state.
    k.KTipID = 30;
    // The boxes still hold an equal pair, so the state would turn true if kind 30 were compared
    // like kind 8.
    k.LinkDurum = false;
    plc::KontakBoya(k);
    EXPECT_FALSE(k.LinkDurum);
}

// ---- The web tick ---------------------------------------------------------------------------

class FakeWeb : public plc::WebValueClient {
public:
    // Every call that sends or asks for something is logged as text in one list, so a test can
    // compare the order across different methods.
    void setCredentials(const QString& m, const QString& p) override { calls << "cred " + m + " " + p; }
    void ClearRequests() override { calls << "clear"; }
    void AddRequest(int a, int e) override { calls << QStringLiteral("add %1 %2").arg(a).arg(e); }
    void ReadRequested() override { calls << "read"; }
    // Keyed as "area:element". An operand without an entry gives an empty string, as QHash returns
    // a default value for a missing key. The lookup is not logged.
    QString ValueOf(int a, int e) const override { return values.value(QStringLiteral("%1:%2").arg(a).arg(e)); }
    void DegerYaz(int a, int e, const QString& t) override { calls << QStringLiteral("write %1 %2 %3").arg(a).arg(e).arg(t); }
    QStringList calls;
    QHash<QString, QString> values;
};

// A web tick first takes over the values already fetched, then sends either one queued write or a
// read request. The tick after a write skips the refresh, since the fetched values may predate
// that write.
TEST_F(LinkTest, WebTickWritesBeforeReadingAndSkipsOneRefreshAfterAWrite)
{
    FakeWeb web;
    link->setWebClient(&web);
    // This target makes Act_LinkExecute start the web link, which hands over the credentials once.
    state.connectionTarget = QStringLiteral("REMXPLC");
    actions->macAddress = QStringLiteral("AA");
    actions->password = QStringLiteral("pw");
    auto* e = element(100, {{1, "5", "MI"}, {999, "3", "#"}});
    linkDown = true;
    link->Act_LinkExecute();
    ASSERT_TRUE(link->LinkAcik());
    // Stopped so that only the explicit webTick calls below drive the cycle.
    link->webTimer()->stop();
    EXPECT_EQ(web.calls, QStringList({"cred AA pw"}));
    web.calls.clear();
    link->webTick();
    EXPECT_EQ(web.calls, QStringList({"clear", "add 1 5", "read"}));

    web.values.insert(QStringLiteral("1:5"), QStringLiteral("7"));
    // Over the direct link this write would raise the force message. Here it is queued like any
    // other.
    link->DegerYaz(4, 1, QStringLiteral("1"));   // no force mode over the web
    link->DegerYaz(1, 5, QStringLiteral("9"));
    EXPECT_FALSE(link->ForceModu);
    web.calls.clear();
    link->webTick();
    EXPECT_EQ(e->box(0).LinkDeger.str(), QStringLiteral("7"));
    EXPECT_EQ(web.calls, QStringList({"clear", "write 4 1 1"}));
    web.values.insert(QStringLiteral("1:5"), QStringLiteral("8"));
    web.calls.clear();
    link->webTick();
    EXPECT_EQ(e->box(0).LinkDeger.str(), QStringLiteral("7")) << "no refresh right after a write";
    EXPECT_EQ(web.calls, QStringList({"clear", "write 1 5 9"})) << "the second write is kept, in order";
    web.calls.clear();
    // Two ticks are needed: the first follows a write and only reads, the second takes over the 8.
    link->webTick();
    link->webTick();
    EXPECT_EQ(e->box(0).LinkDeger.str(), QStringLiteral("8"));
    EXPECT_EQ(web.calls.last(), QStringLiteral("read"));

    // The timer was stopped above, so only the answer can have started it again.
    link->webAnswer(QStringLiteral("RawOkuOK"));
    EXPECT_TRUE(link->webTimer()->isActive());
    link->webTimer()->stop();
    link->webAnswer(QStringLiteral("Hata"));
    EXPECT_FALSE(link->webTimer()->isActive()) << "an error answer stops the cycle";
}

// ---- Against the stand-in -------------------------------------------------------------------

TEST_F(LinkTest, StandInValuesAppearAndAWriteReachesItsMemory)
{
    fakeplc::Options o;
    o.sets << QStringLiteral("MI[5]=-1") << QStringLiteral("MF[2]=1.5");
    auto* e = element(100, {{1, "5", "MI"}, {999, "3", "#"}, {2, "2", "MF"}});
    startStandIn(o);
    ticks(4);
    EXPECT_EQ(e->box(0).LinkDeger.str(), QStringLiteral("-1"));
    EXPECT_EQ(e->box(2).LinkDeger.str(), QStringLiteral("1.500"));
    EXPECT_TRUE(e->box(1).LinkDeger.isEmpty());
    link->DegerYaz(1, 5, QStringLiteral("123"));
    ticks(6);
    // MI[5] occupies bytes 20 to 23 of the memory.
    EXPECT_EQ(memory(20, 4), int32s({123}));
    EXPECT_EQ(e->box(0).LinkDeger.str(), QStringLiteral("123"));

    // Act_LinkExecute acts on the state of the button, so linkDown has to change before the call.
    linkDown = false;   // the button goes up
    link->Act_LinkExecute();
    EXPECT_FALSE(link->LinkAcik());
    EXPECT_TRUE(e->box(0).LinkDeger.isEmpty());
    EXPECT_FALSE(link->directTimer()->isActive());
}

TEST_F(LinkTest, StandInSeesTheKeepAliveBeforeTheForcedInput)
{
    element(100, {{1, "5", "MI"}});
    startStandIn();
    ticks(2);
    prompts.expectMessage(text(455));
    link->DegerYaz(4, 3, QStringLiteral("1"));
    // Long enough for the queued input and for a second keep-alive to go out.
    ticks(20);
    QStringList writes = standInLines(QStringLiteral("writeplc"));
    ASSERT_GE(writes.size(), 3);
    EXPECT_EQ(writes[0], QStringLiteral("writeplc 12492 4 b80b0000"));
    EXPECT_EQ(writes[1], QStringLiteral("writeplc 10883 1 01"));
    EXPECT_EQ(writes[2], QStringLiteral("writeplc 12492 4 b80b0000")) << "again on a later 14th tick";
    EXPECT_EQ(memory(0x2A80 + 3, 1), QByteArray(1, '\x01'));
    EXPECT_TRUE(standInLines(QStringLiteral("cmd")).filter(QStringLiteral("writeplc")).isEmpty())
        << "the trailing byte is taken as part of the frame";
}

// The values 11, 22 and 33 belong to boxes 0, 1 and 2, so a shift by one item shows at once. An
// empty box is accepted while the first reply is incomplete, and the check after the loop makes
// sure that values did arrive.
TEST_F(LinkTest, StandInSplitRepliesShiftNothing)
{
    fakeplc::Options o;
    o.sets << QStringLiteral("MI[1]=11") << QStringLiteral("MI[2]=22") << QStringLiteral("MI[3]=33");
    o.splitReplies = true;
    auto* e = element(100, {{1, "1", "MI"}, {1, "2", "MI"}, {1, "3", "MI"}});
    startStandIn(o);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2600) {
        ticks(1, 25);
        for (int i = 0; i < 3; ++i) {
            const QString v = e->box(i).LinkDeger.str();
            ASSERT_TRUE(v.isEmpty() || v == QString::number(11 * (i + 1))) << i << " " << v.toStdString();
        }
    }
    EXPECT_EQ(e->box(2).LinkDeger.str(), QStringLiteral("33"));
}

TEST_F(LinkTest, StandInSilenceEndsTheLinkAfterTheTimeOut)
{
    // Shortened before the link starts, so the real time-out passes quickly. The 3000 ms in the
    // loop only keep a failing test from hanging.
    shortReads(300);
    fakeplc::Options o;
    o.sets << QStringLiteral("MI[1]=11");
    o.silentAfter = QStringLiteral("readplcm");
    auto* e = element(100, {{1, "1", "MI"}});
    startStandIn(o);
    e->box(0).LinkDeger = QStringLiteral("11");
    QElapsedTimer t;
    t.start();
    while (link->LinkAcik() && t.elapsed() < 3000)
        ticks(1, 30);
    EXPECT_FALSE(link->LinkAcik());
    EXPECT_GE(t.elapsed(), 300);
    EXPECT_TRUE(logLines.contains(text(236)));
    EXPECT_TRUE(e->box(0).LinkDeger.isEmpty());
    EXPECT_FALSE(linkDown);
}

// A closed connection ends the link with the same log text as the time-out.
TEST_F(LinkTest, StandInDropEndsTheLink)
{
    fakeplc::Options o;
    o.dropAfter = QStringLiteral("readplcm");
    element(100, {{1, "1", "MI"}});
    startStandIn(o);
    ticks(20, 20);
    EXPECT_FALSE(link->LinkAcik());
    EXPECT_TRUE(logLines.contains(text(236)));
    EXPECT_EQ(watchClosed, 1);
}

TEST_F(LinkTest, AWrongPasswordStartsNoLink)
{
    fakeplc::Options o;
    o.address = QStringLiteral("127.0.0.1");
    standIn = std::make_unique<fakeplc::FakePlcThread>(o);
    ASSERT_TRUE(standIn->start());
    state.connectionTarget = QStringLiteral("127.0.0.1");
    actions->PLCPort = QString::number(standIn->commandPort());
    actions->YerelIP = QStringLiteral("000.000.000.000");
    actions->password = QStringLiteral("wrong");
    prompts.expectMessage(text(377));
    linkDown = true;
    link->Act_LinkExecute();
    EXPECT_FALSE(link->LinkAcik());
    EXPECT_FALSE(link->directTimer()->isActive());
    EXPECT_TRUE(standInLines(QStringLiteral("readplcm")).isEmpty());
}

} // namespace

namespace {

// Stopping the link keeps the connection open, so the reply still owed to it must be consumed
// before another user of the channel sends a request. Otherwise 99, the value of MI[1], would be
// shown as MB[7].
TEST_F(LinkTest, AReplyStillOnTheWayWhenTheLinkStopsAnswersNoLaterPoll)
{
    bareChannel();
    element(100, {{1, "1", "MI"}});
    linkDown = true;
    link->directTick();
    serverBytes(13);
    linkDown = false;
    link->Act_LinkExecute();   // off, with the request unanswered
    ASSERT_TRUE(actions->channel().isConnected());

    // The watch window polls next on the same connection.
    QStringList got;
    int rotation = 0;
    auto poll = [&] {
        return link->pollStep({{5, 7}}, &rotation,
                              [&](int, const plc::OnlineLink::PollItem&, const QString& t) { got << t; }, link.get());
    };
    // The step reports true even while it only waits, and it sends nothing.
    EXPECT_TRUE(poll());
    EXPECT_TRUE(serverBytes(1, 100).isEmpty()) << "it waits for the old reply first";
    reply(int32s({99}));   // the old request's answer comes late
    EXPECT_TRUE(poll());
    EXPECT_EQ(serverBytes(13), request({0x2000 + 7}));
    reply(int32s({1}));
    EXPECT_TRUE(poll());
    // Only the answer to the poll's own request reaches the callback. The late 99 was dropped.
    EXPECT_EQ(got, QStringList({"1"}));
}

} // namespace

namespace {

// A login of another operation while the link runs (a firmware item of the discovery menu):
// the 50 ms tick keeps out of its waits, so the greeting is no reply and no request goes out
// before the password.
TEST_F(LinkTest, ATickDuringAnotherOperationsLoginDoesNothing)
{
    fakeplc::Options o;
    o.banner = 3;
    o.sets = {QStringLiteral("MI[5]=7")};
    startStandIn(o);
    auto* e = element(100, {{1, "5", "MI"}});
    plc::ChannelTiming t = actions->timing();
    t.greetingWaitMs = 60;
    actions->setTiming(t);
    link->directTimer()->start();   // the tick runs on its own, inside the login's waits
    {
        plc::PlcActions::BusyScope busy(state);
        actions->check();
    }
    EXPECT_EQ(actions->PLCDurum.status, 1);
    EXPECT_TRUE(link->LinkAcik());
    EXPECT_NE(e->box(0).LinkDeger.str(), QString::number(1668048215)) << "the greeting's bytes";
    const QStringList passwords = standInLines(QStringLiteral("password "));
    ASSERT_EQ(passwords.size(), 2);   // the link's login and this one
    EXPECT_EQ(passwords.last(), QStringLiteral("password 9052"));
    // Once the login is over, the link reads on over the new connection.
    link->directTimer()->stop();
    for (int i = 0; i < 20 && e->box(0).LinkDeger.str() != QLatin1String("7"); ++i)
        ticks(1, 30);
    EXPECT_EQ(e->box(0).LinkDeger.str(), QStringLiteral("7"));
}

// Turkish letters travel as code page 1254, both ways, so passwords with them log in.
TEST_F(LinkTest, TurkishLettersGoOutInCodePage1254)
{
    const QString password = QString::fromUtf8("şğı1");
    fakeplc::Options o;
    o.address = QStringLiteral("127.0.0.1");
    o.password = password;
    standIn = std::make_unique<fakeplc::FakePlcThread>(o);
    ASSERT_TRUE(standIn->start());
    actions->PLCPort = QString::number(standIn->commandPort());
    actions->YerelIP = QStringLiteral("000.000.000.000");
    EXPECT_EQ(actions->PLC_Connect(QStringLiteral("127.0.0.1"), password).status, 1);
    EXPECT_EQ(standInLines(QStringLiteral("password ")), QStringList({"password " + password}));
    EXPECT_EQ(core::toCp1254(password), QByteArray("\xFE\xF0\xFD" "1"));
    EXPECT_EQ(core::fromCp1254(QByteArray("\xDE\xD0\xDD")), QString::fromUtf8("ŞĞİ"));
    // A different password of the same length is no longer the same bytes.
    EXPECT_NE(core::toCp1254(QString::fromUtf8("ışğ1")), core::toCp1254(password));
    ASSERT_TRUE(actions->channel().sendLine(QString::fromUtf8("passwd ığş2")));
    EXPECT_FALSE(standIn->waitForLine(QString::fromUtf8("cmd passwd ığş2")).isEmpty());
    EXPECT_EQ(actions->EthernetOku(), QStringLiteral("Password successfully changed."));
    EXPECT_EQ(actions->PLC_Connect(QStringLiteral("127.0.0.1"), QString::fromUtf8("ığş2")).status, 1);
}

} // namespace
