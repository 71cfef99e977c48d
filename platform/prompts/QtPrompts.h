#pragma once
// Prompts shown as real Qt dialogs (QMessageBox, QInputDialog, QFileDialog, QPrintDialog),
// modal to the parent window when one is given.

#include "platform/prompts/Prompts.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

namespace platform {

// Sets up a save dialog as saveFileName shows it: the filter, the default suffix taken from
// the filter's first "*.ext", and whether it asks before replacing a file.
void setUpSaveDialog(QFileDialog& dialog, const QString& filter, Prompts::Overwrite overwrite);

class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr);

    QWidget* parent() const { return parent_; }
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text, Icon icon = Icon::Information) override;
    Answer question(const QString& text, Buttons buttons = Buttons::YesNo,
                    Icon icon = Icon::Question, const QString& caption = {}) override;
    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& initial = {}) override;
    std::optional<QString> inputSecret(const QString& title, const QString& label) override;
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder,
                         const QString& filter, Overwrite overwrite = Overwrite::Confirm) override;
    QString folderName(const QString& title, const QString& folder) override;
    bool printDialog(QPrinter& printer, const PrintOptions& options) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace platform
