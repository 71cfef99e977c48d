#pragma once
// The watch window: the operands of the project's watch lists, one tab per list, as a table
// whose value column is polled from the controller while the start button is down (directly
// over the command channel, sharing the online link's engine, or through the web service).
// A click on a value opens the value editor over this window.

#include "plc/OnlineLink.h"
#include "plc/WatchListStore.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <QPointer>

#include <vector>

class QTabBar;
class QTableView;
class QTimer;
class QToolButton;

namespace core {
class Language;
struct ProcessState;
}
namespace db { class Database; }
namespace platform { class Prompts; }

namespace plc {

class TfrmDegerEdit;

// The operand catalogue (oprliste) by KEYID: name and kind.
struct OperandKinds {
    struct Kind {
        QString OPRAD;
        int TIP = 0;
    };
    QHash<int, Kind> byKey;
    void load(db::Database& catalogue);
    QString name(int key) const { return byKey.value(key).OPRAD; }
    int tip(int key) const { return byKey.value(key).TIP; }
    // The key of a name (case-insensitive); 0 when none.
    int keyOf(const QString& name) const;
};

// The table of one list: 0 indicator, 1 operand name, 2 address, 3 value, 4 label, 5 OPRKEY
// (hidden), 6 TIP (hidden). Names and addresses are edited in place and stored at once.
class WatchModel : public QAbstractTableModel {
public:
    enum Column { Indicator, Name, Address, Value, Label, Key, Tip, ColumnCount };

    WatchModel(WatchListStore& store, const OperandKinds& kinds) : store_(store), kinds_(kinds) {}

    void load(int listKey);   // `watchsorgu`
    void etiketupdate();
    int listKey() const { return key_; }
    const WatchRow& row(int i) const { return rows_.at(size_t(i)).row; }
    QString value(int i) const { return rows_.at(size_t(i)).value; }
    void setValue(int i, const QString& text);
    void clearValues();
    void setStarted(bool on);
    bool started() const { return started_; }
    void setHeaders(const QStringList& headers);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct Entry {
        WatchRow row;
        QString value;
        QString label;
    };
    WatchListStore& store_;
    const OperandKinds& kinds_;
    int key_ = 0;
    std::vector<Entry> rows_;
    bool started_ = false;
    QStringList headers_;
};

class Tfrm_WatchPen : public QDialog {
public:
    Tfrm_WatchPen(db::Database& project, db::Database& catalogue, core::ProcessState& state, OnlineLink& link,
                  const core::Language& language, platform::Prompts& prompts, TfrmDegerEdit* editor,
                  QWidget* parent = nullptr);
    ~Tfrm_WatchPen() override;

    WatchListStore& store() { return store_; }
    WatchModel& model() { return model_; }
    QTabBar* tabs() const { return tabs_; }
    QTableView* grid() const { return grid_; }
    QToolButton* startButton() const { return start_; }
    QTimer* directTimer() const { return pollTimer_; }
    QTimer* webTimer() const { return webTimer_; }

    // First show: captions, the lists, tab 0.
    void firstShow();
    void watchsorgu();
    void etiketupdate() { model_.etiketupdate(); }
    void addList();       // hint 273
    void deleteList();    // hint 274
    void renameList();    // hint 275
    void addRow();        // hint 277
    void deleteRow();     // hint 278
    // The start toggle (hint 276) after it changed.
    void startToggled();
    // The direct poll (periodic; tests call it) and the web poll (one-shot, re-armed by the answers).
    void directPoll();
    void webPoll();
    void rearmWebPoll();
    // A click on a cell.
    void clickCell(int row, int column);
    // Stops, clears the values, releases the start button (closing, or the link's end).
    void stopWatch();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void rebuildTabs(int select);
    int currentRow() const;

    core::ProcessState& state_;
    OnlineLink& link_;
    const core::Language& language_;
    platform::Prompts& prompts_;
    QPointer<TfrmDegerEdit> editor_;
    db::Database& catalogue_;
    WatchListStore store_;
    OperandKinds kinds_;
    WatchModel model_;
    QTabBar* tabs_ = nullptr;
    QTableView* grid_ = nullptr;
    QToolButton* start_ = nullptr;
    QList<QToolButton*> buttons_;
    QTimer* pollTimer_ = nullptr;
    QTimer* webTimer_ = nullptr;
    bool firstShow_ = true;
    bool rebuilding_ = false;
    int rotation_ = 0;
};

} // namespace plc
