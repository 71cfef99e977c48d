/*
 * Builds a modal status dialog that a Downloader drives. The constructor registers the dialog as
 * the downloader's view, and execute resets the widgets, shows the window and calls the work
 * directly. Progress comes back through the setters, while the button, Escape and window close all
 * lead to one downloader call.
 */
#include "plc/TfrmDownloadProses.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace plc {

TfrmDownloadProses::TfrmDownloadProses(Downloader& downloader, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), downloader_(downloader)
{
    setObjectName(QStringLiteral("frmDownloadProses"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    panel = new QLabel(this);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumSize(320, 48);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setWordWrap(true);
    progress = new QProgressBar(this);
    progress->setRange(0, 0);   // busy
    progress->setTextVisible(false);
    progress->setVisible(false);
    AdvGlowButton2 = new QPushButton(QStringLiteral("Iptal"), this);
    layout->addWidget(panel);
    layout->addWidget(progress);
    layout->addWidget(AdvGlowButton2, 0, Qt::AlignHCenter);
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    downloader_.setView(this);
}

void TfrmDownloadProses::execute()
{
    panel->clear();
    AdvGlowButton2->setText(QStringLiteral("Iptal"));
    progress->setVisible(false);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // The size must be settled before centring, because rect() supplies the offset from the
        // centre to the corner that move sets.
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    if (downloader_.FormActivate())
        hide();
}

void TfrmDownloadProses::setCaption(const QString& text)
{
    panel->setText(text);
    // Repaints while the work holds the event loop; user input stays queued, so a click cannot
    // re-enter the work from here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmDownloadProses::setButtonCaption(const QString& text)
{
    AdvGlowButton2->setText(text);
    AdvGlowButton2->setFocus();
}

void TfrmDownloadProses::setProgress(bool on) { progress->setVisible(on); }

void TfrmDownloadProses::closeWindow() { hide(); }

// QDialog::reject is not called, so Escape alone hides nothing.
void TfrmDownloadProses::reject() { AdvGlowButton2Click(); }

} // namespace plc
