#pragma once
// The language chooser.

#include "core/Language.h"
#include "platform/db/Database.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QToolButton;
class QVBoxLayout;

namespace platform { class Prompts; }

class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    // `lng` is the open language database; `lng2Path` the second language settings file.
    TfrmConfig(core::Language& language, db::Database lng, QString lng2Path, QString password,
               platform::Prompts& prompts, QWidget* parent = nullptr);

    void FormCreate();            // first show: the languages and the captions
    void FormShow();              // every show: the current language selected
    void AdvGlowButton1Click();   // OK

    int selectedIndex() const;
    void select(int index);
    int languageCount() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::Language& language_;
    db::Database lng_;
    QString lng2Path_;
    QString password_;
    platform::Prompts& prompts_;
    QGroupBox* group_ = nullptr;
    QVBoxLayout* groupLayout_ = nullptr;
    QButtonGroup* buttons_ = nullptr;
    QToolButton* ok_ = nullptr;
    bool created_ = false;
    int remembered_ = -1;
};
