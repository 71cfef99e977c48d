#pragma once
// The frame both wizards share: a row of pages without tabs, each page with its rich-text
// label on top and a row of buttons at the bottom whose captions are package phrases, and a
// first-show step that runs once.

#include <QList>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QShowEvent;
class QTabWidget;
class QVBoxLayout;

namespace installer {

class WizardWindow : public QWidget {
    Q_OBJECT
public:
    explicit WizardWindow(QWidget* parent = nullptr);

    // Opens what the wizard works on before any page is shown. Where it cannot, the window
    // has said why and ended the program; false then.
    virtual bool start() = 0;
    // The set-up of the first showing, called once by the first show event: start(), then
    // the first page; a window that could not start closes instead.
    void FormShow();
    // Shows page `page` alone.
    void tabgec(int page);
    int currentPage() const;

protected:
    void showEvent(QShowEvent* event) override;
    // The first page and what begins with it, once start() has succeeded.
    virtual void showFirstPage() = 0;

    // Page n ("TabSheet<n+1>") with its label ("Label<n+1>"); the caller adds what the page
    // holds below the label, then its button row.
    QVBoxLayout* addPage(int n);
    // The button row at the bottom of a page.
    QBoxLayout* addButtonRow(QVBoxLayout* page);
    // A button of a row; its caption is phrase `phraseNo` (see buttonPhrase).
    QPushButton* addButton(QBoxLayout* row, const QString& name, int phraseNo, std::function<void()> onClick);
    static int buttonPhrase(const QPushButton* button);
    // The progress page `page` shown, `run` started, `bar` from 0 to the run's steps and the
    // timer that makes the steps started.
    template <class Run>
    void startSteps(int page, Run& run, QProgressBar* bar, QTimer* stepTimer)
    {
        tabgec(page);
        run.start();
        bar->setRange(0, run.progressMaximum());
        bar->setValue(0);
        stepTimer->start();
    }

    QTabWidget* PageControl1 = nullptr;
    QList<QLabel*> pageText_;      // the label of each page, by page number
    QList<QPushButton*> buttons_;  // every page's buttons
    bool shown_ = false;
};

} // namespace installer
