#pragma once
// The online link on a canvas of the test's own: elements with boxes on one layer, the link
// wired to it, and either a bare socket pair (to see the exact bytes) or the stand-in on a
// thread of its own (to log in and read its memory).

#include "PlcFixture.h"
#include "fakeplc/FakePlc.h"

#include "ladder/LadderShapes.h"
#include "plc/OnlineLink.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace testsupport {

struct BoxSpec {
    int area;          // Oprid
    QString element;   // AdresStr
    QString opr;       // Opr; "#" for a constant
};

class LinkTest : public PlcTest {
protected:
    void SetUp() override
    {
        PlcTest::SetUp();
        canvas = std::make_unique<canvas::DrawingCanvas>();
        canvas->setPageSize(1000, 3000);
        canvas->addLayer();
        canvas->setActiveLayer(0);
        link = std::make_unique<plc::OnlineLink>(state, *actions, prompts);
        plc::OnlineLink::Hooks& h = link->hooks;
        h.canvas = [this] { return canvas.get(); };
        h.linkButtonDown = [this] { return linkDown; };
        h.setLinkButton = [this](bool down) { linkDown = down; };
        h.closeValueEditor = [this] { ++editorClosed; };
        h.closeWatch = [this] { ++watchClosed; };
        h.log = [this](const QString& l) { logLines << l; };
    }
    void TearDown() override
    {
        link.reset();
        PlcTest::TearDown();
    }

    // A one-cell element at page y with the given boxes.
    ladder::TSCDKontakShort* element(double y, const QList<BoxSpec>& boxes, int kid = 20)
    {
        auto* e = new ladder::TSCDKontakShort;
        e->setBounds(32, y, 102, y + 100);
        e->KId = ++lastKey;
        e->KTipID = kid;
        e->setParSayisi(int(boxes.size()));
        for (int i = 0; i < boxes.size(); ++i) {
            ladder::TKontakParametre& b = e->box(i);
            b.Oprid = boxes[i].area;
            b.AdresStr = boxes[i].element;
            b.Opr = boxes[i].opr.isEmpty() ? QStringLiteral("MI") : boxes[i].opr;
        }
        canvas->layer(0)->addShape(e);
        return e;
    }

    // The channel straight onto a server of the test (no login): the exact bytes.
    void bareChannel()
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(actions->channel().open(QStringLiteral("127.0.0.1"), server.serverPort(),
                                            QStringLiteral("000.000.000.000"), 2000));
        ASSERT_TRUE(server.waitForNewConnection(2000));
        peer = server.nextPendingConnection();
        state.onlineLink = true;
    }
    // What reached the server within `ms` once at least `n` bytes are there.
    QByteArray serverBytes(int n, int ms = 2000)
    {
        QElapsedTimer t;
        t.start();
        while (received.size() < n && t.elapsed() < ms) {
            peer->waitForReadyRead(20);
            received += peer->readAll();
        }
        QByteArray out = received.left(n);
        received.remove(0, std::min<qsizetype>(n, received.size()));
        return out;
    }
    void reply(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
        QTRY_VERIFY_WITH_TIMEOUT(actions->channel().socket()->bytesAvailable() >= 0, 100);
        QTest::qWait(30);
    }

    // The stand-in in-process, the selection on it, and the link started.
    void startStandIn(fakeplc::Options o = {})
    {
        o.address = QStringLiteral("127.0.0.1");
        standIn = std::make_unique<fakeplc::FakePlcThread>(o);
        ASSERT_TRUE(standIn->start());
        state.connectionTarget = QStringLiteral("127.0.0.1");
        actions->PLCPort = QString::number(standIn->commandPort());
        actions->YerelIP = QStringLiteral("000.000.000.000");
        actions->password = QStringLiteral("9052");
        linkDown = true;
        link->Act_LinkExecute();
        ASSERT_TRUE(link->LinkAcik());
        link->directTimer()->stop();   // the test drives the ticks
    }
    // Ticks with the event loop running between them.
    void ticks(int n, int gapMs = 15)
    {
        for (int i = 0; i < n && link->LinkAcik(); ++i) {
            QTest::qWait(gapMs);
            link->directTick();
            link->directTimer()->stop();
        }
    }
    QStringList standInLines(const QString& part)
    {
        QStringList out;
        for (const QString& l : standIn->lines())
            if (l.contains(part))
                out << l;
        return out;
    }
    QByteArray memory(int address, int n)
    {
        QByteArray out;
        standIn->call([&](fakeplc::FakePlc& p) { out = p.memory().mid(address, n); });
        return out;
    }

    std::unique_ptr<canvas::DrawingCanvas> canvas;
    std::unique_ptr<plc::OnlineLink> link;
    std::unique_ptr<fakeplc::FakePlcThread> standIn;
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QByteArray received;
    bool linkDown = false;
    int editorClosed = 0, watchClosed = 0;
    QStringList logLines;
    int lastKey = 0;
};

} // namespace testsupport
