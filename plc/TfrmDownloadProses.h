#pragma once
// The download window: a status panel, a busy bar and one button (cancel while it works,
// close afterwards). Each operation shows it modally and runs at once; a finished direct
// operation closes it, one that stopped on an error or a web step leaves it open with its
// last caption until the button is pressed. The work itself is plc::Downloader's.

#include "plc/Download.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace plc {

class TfrmDownloadProses : public QDialog, public DownloadView {
    Q_OBJECT
public:
    TfrmDownloadProses(Downloader& downloader, QWidget* parent = nullptr);

    Downloader& downloader() { return downloader_; }
    // Shows the window modally (without a nested loop) and runs the mode the opener set.
    void execute();
    void AdvGlowButton2Click() { downloader_.AdvGlowButton2Click(); }

    void setCaption(const QString& text) override;
    void setButtonCaption(const QString& text) override;
    void setProgress(bool on) override;
    void closeWindow() override;
    // Escape and the window's close are the one button: while the work runs they cancel it.
    void reject() override;

    QLabel* panel = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;

private:
    Downloader& downloader_;
};

} // namespace plc
