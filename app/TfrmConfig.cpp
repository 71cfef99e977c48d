/*
 * Shows one radio button per language and changes the language when OK is pressed on a different
 * one. Showing the dialog fills it the first time, selects the current language and remembers that
 * row. OK compares the selection with the remembered row and closes only if nothing went wrong.
 * Rows count from 0 and languages from 1, so each crossing adds or takes off one.
 */
#include "app/TfrmConfig.h"

#include "platform/prompts/Prompts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using core::TXT;

TfrmConfig::TfrmConfig(core::Language& language, db::Database lng, QString lng2Path, QString password,
                       platform::Prompts& prompts, QWidget* parent)
    : QDialog(parent), language_(language), lng_(std::move(lng)), lng2Path_(std::move(lng2Path)),
      password_(std::move(password)), prompts_(prompts)
{
    setObjectName(QStringLiteral("frmConfig"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    group_ = new QGroupBox(this);
    group_->setObjectName(QStringLiteral("RadioGroup1"));
    groupLayout_ = new QVBoxLayout(group_);
    buttons_ = new QButtonGroup(this);
    layout->addWidget(group_);
    ok_ = new QToolButton(this);
    ok_->setObjectName(QStringLiteral("AdvGlowButton1"));
    ok_->setText(QStringLiteral("OK"));
    layout->addWidget(ok_, 0, Qt::AlignRight);
    connect(ok_, &QToolButton::clicked, this, [this] { AdvGlowButton1Click(); });
}

void TfrmConfig::FormCreate()
{
    // Runs on every show through FormShow, so without this flag the languages would be added again
    // each time.
    if (created_)
        return;
    created_ = true;
    const QStringList names = core::Language::languages(lng_);
    for (int i = 0; i < names.size(); ++i) {
        auto* radio = new QRadioButton(names.at(i), group_);
        groupLayout_->addWidget(radio);
        // The row number becomes the button's id, which is what checkedId() and button() work with
        // later.
        buttons_->addButton(radio, i);
    }
    group_->setTitle(language_.caption(TXT(284)));
    ok_->setText(language_.caption(TXT(210)));
}

void TfrmConfig::FormShow()
{
    FormCreate();
    // Language 3, for example, selects row 2.
    select(language_.current() - 1);
    remembered_ = selectedIndex();
}

void TfrmConfig::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

int TfrmConfig::selectedIndex() const { return buttons_->checkedId(); }

void TfrmConfig::select(int index)
{
    // A row that does not exist leaves the selection as it is.
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

int TfrmConfig::languageCount() const { return int(buttons_->buttons().size()); }

void TfrmConfig::AdvGlowButton1Click()
{
    const int chosen = selectedIndex();
    // With nothing selected checkedId() is -1; then, as with an unchanged row, the dialog just
    // closes.
    if (chosen >= 0 && chosen != remembered_) {
        try {
            switch (language_.change(lng_, lng2Path_, password_, chosen + 1)) {
            case core::Language::Change::Refused:
                prompts_.message(language_.caption(TXT(362)), platform::Prompts::Icon::Error);
                return;   // the chooser stays open
            case core::Language::Change::Changed:
                prompts_.message(language_.caption(TXT(283)));
                break;
            case core::Language::Change::Unchanged:
                break;
            }
        } catch (const db::Error& e) {
            prompts_.message(e.message(), platform::Prompts::Icon::Error);
            return;
        }
    }
    accept();
}
