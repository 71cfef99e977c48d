/*
 * Builds the pages and buttons of a wizard and runs its first showing. The first show event leads
 * through FormShow to start() and then showFirstPage(), both supplied by the subclass. From there
 * tabgec switches pages by their position in the tab widget.
 */
#include "installer/common/WizardWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace installer {

WizardWindow::WizardWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The wizard moves by its buttons: no page tabs.
    PageControl1->tabBar()->hide();
    PageControl1->setDocumentMode(true);
    layout->addWidget(PageControl1);
}

void WizardWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_)
        FormShow();
}

void WizardWindow::FormShow()
{
    if (shown_)
        return;
    // Set before start() runs, so a further show event arriving meanwhile does not start the
    // wizard twice.
    shown_ = true;
    if (!start()) {
        close();
        return;
    }
    showFirstPage();
}

void WizardWindow::tabgec(int n)
{
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == n);
    PageControl1->setCurrentIndex(n);
}

int WizardWindow::currentPage() const { return PageControl1->currentIndex(); }

QVBoxLayout* WizardWindow::addPage(int n)
{
    auto* p = new QWidget(PageControl1);
    p->setObjectName(QStringLiteral("TabSheet%1").arg(n + 1));
    // addTab appends, while tabgec goes by position, so pages have to be added in the order 0, 1,
    // 2 for n to name the same page in both.
    PageControl1->addTab(p, QString());
    auto* v = new QVBoxLayout(p);
    auto* label = new QLabel(p);
    label->setObjectName(QStringLiteral("Label%1").arg(n + 1));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    v->addWidget(label);
    if (pageText_.size() <= n)
        pageText_.resize(n + 1);
    pageText_[n] = label;
    return v;
}

QBoxLayout* WizardWindow::addButtonRow(QVBoxLayout* page)
{
    page->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    page->addLayout(row);
    return row;
}

QPushButton* WizardWindow::addButton(QBoxLayout* row, const QString& name, int phraseNo,
                                     std::function<void()> onClick)
{
    // Made without a parent; the page whose layout holds the row becomes its parent.
    auto* b = new QPushButton;
    b->setObjectName(name);
    // The phrase number travels with the button as a dynamic property, which buttonPhrase reads
    // back when captions are needed.
    b->setProperty("phrase", phraseNo);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(onClick));
    buttons_ << b;
    return b;
}

int WizardWindow::buttonPhrase(const QPushButton* button) { return button->property("phrase").toInt(); }

} // namespace installer
