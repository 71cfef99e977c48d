#pragma once
// The ladder editor's view of a project: one canvas layer per subprogram (plus an empty
// spare at the end), the rails and the page height, the keyboard cursor, the network label
// bands, the project tree and the status label, and the load that rebuilds all of them from
// the project tables. The database is the truth: every command writes its rows at once and
// keeps the shapes equal to them.
//
// Layer i shows the Layerlist row whose Layerindex is i and carries that row's KeyID, the
// remembered cursor top (0: none) and the remembered vertical scroll. The rail and the rail
// bar of a layer are shapes of that layer, so deleting a layer takes them along and nothing
// indexed by layer number goes stale.

#include "core/Texts.h"
#include "ladder/LadderShapes.h"

#include <QHash>
#include <QMetaType>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace canvas {
class DrawingCanvas;
class Layer;
class Rectangle;
}
namespace core {
class HelpGate;
class TDM1;
}
namespace platform { class Prompts; }

namespace ladder {

class ImageLists;

// The data of a project tree node.
struct ZNodeData {
    enum Kind { Subprogram = 0, Label = 1 };
    int kind = Subprogram;
    int index = 0;   // layer index of the subprogram the node belongs to
    int key = 0;     // Layerlist.KeyID (subprogram) or NetworkList.NetID (label)
    QString name;    // the subprogram's LayerAd
};

// The rail bar right of the rail: a plain 2-pixel rectangle with a class of its own, so that
// the layer's rail shapes can be told from the keyboard cursor.
class RailBar : public canvas::Shape {
public:
    enum { Type = canvas::Shape::UserType + 106 };
    ~RailBar() override { leaveCanvas(); }
    int type() const override { return Type; }
};

// What an element row needs of its instruction: the kind and the picture indices.
struct InstructionInfo {
    int KBoy = -1;          // 0 two-cell, 1 one-cell, 2 vertical link
    int FB_tip = 0;
    int oneCellPicture = 0; // index in the one-cell picture lists
    int twoCellPicture = 0; // index in the two-cell picture lists
};

// The visible instructions by kid; a kid that is not there gets no shape.
using InstructionLookup = std::function<const InstructionInfo*(int kid)>;

inline constexpr int kPageMinHeight = 1000;
inline constexpr double kFreshCursorTop = 17;   // label height 15 + gap 2

class LadderEditor {
public:
    // What the editor asks of the window around it; every member may stay empty.
    struct Hooks {
        std::function<void()> Buton_init;        // palette, picker rows and name table
        std::function<void()> OprTabSetInit;     // the operand table page
        std::function<void(const QString& caption, int maximum)> showProgress;
        std::function<void(int position)> setProgress;
        std::function<void()> hideProgress;
        // Lets pending window messages run (no user input); default: the Qt event loop.
        std::function<void()> processEvents;
        // After a load: enable the editor, operand and simulation pages, show the editor page
        // and tick the upload item.
        std::function<void(bool uploadEnabled)> loaded;
        std::function<void()> loadFailed;        // pages off, crash-recovery state cleared
        std::function<bool()> simulationButtonDown;
        std::function<bool()> editorPageEnabled;
    };

    LadderEditor(core::TDM1& dm, canvas::DrawingCanvas& canvas, platform::Prompts& prompts, core::HelpGate& help,
                 QTreeWidget& tree, QLabel& statusLabel);
    ~LadderEditor();
    LadderEditor(const LadderEditor&) = delete;
    LadderEditor& operator=(const LadderEditor&) = delete;

    Hooks hooks;
    // The picture lists whose maps give the picture indices (may stay null: pictures 0).
    void setPictures(const ImageLists* pictures) { pictures_ = pictures; }
    // Replaces the catalogue lookup (the visible catalogue and the picture maps by default).
    void setInstructionLookup(InstructionLookup lookup) { lookup_ = std::move(lookup); }

    canvas::DrawingCanvas& canvas() { return canvas_; }
    QTreeWidget& TreeView1() { return tree_; }
    QLabel& Label1() { return label_; }

    // Editor states shared with insertion and paste.
    bool addingByCode = false;       // the shape-inserted event does nothing
    bool awaitingParameters = false; // a new element still has to get its operands

    // A project is on the canvas and the cursor exists: every command checks it first.
    bool ready() const;
    // The visible instruction of a kid (loaded with the project), or nullptr.
    const InstructionInfo* instruction(int kid);

    // ---- Page ---------------------------------------------------------------------------
    int pageHeight() const;
    void setPageHeight(int height);
    // Fits every subprogram layer's rail and rail bar to the page height and stores it as
    // ProjeData.NetBoy.
    void LaerBoyFormatla();
    // The horizontal centring margin of the page in the canvas control.
    int marginver() const;

    // ---- Layers -------------------------------------------------------------------------
    // All layers from the Layerlist rows in Layerindex order, plus the spare; rails; only
    // layer 0 shown; the cursor on layer 0.
    void AllLayerInit();
    // The rail and the rail bar of layer `index`.
    void LayerInit(int index);
    TSCSolRec* railOf(int index) const;
    RailBar* railBarOf(int index) const;
    // The layer index of a subprogram key; -1 when no layer carries it.
    int layerOfKey(int keyId) const;
    int activeKey() const;
    // Every layer and the tree gone (closing a project).
    void clear();

    // Adds a subprogram: help 1000, refused with 515 while the link or the simulation runs.
    void Act_LayerEkleExecute();
    // Asks the name and adds the subprogram; the index of the now active layer, -1 without
    // a name.
    int Layerekle();
    // Help 1001, 515, the checks (511) and the confirmation, then LayerSil and the tree.
    void Act_LayerSilExecute();
    // Deletes the subprogram of layer `index` with its rows in one transaction, lowers the
    // usage counters of its operands, frees its layer and renumbers Layerindex.
    void LayerSil(int index);

    // ---- Tree ---------------------------------------------------------------------------
    void TreeviewUpdate();
    static ZNodeData nodeData(const QTreeWidgetItem* item);
    // The node at a pre-order position, and the position of a node (-1 for none).
    QTreeWidgetItem* nodeAt(int absoluteIndex) const;
    int absoluteIndex(const QTreeWidgetItem* item) const;
    int nodeCount() const;
    // A subprogram node was renamed to `name` (the bare name, without the "<n>" prefix).
    void TreeView1Edited(QTreeWidgetItem* item, const QString& name);
    // The tree was clicked: show the subprogram or the label of the current node.
    void TreeView1MouseUp();
    // Scrolls the canvas so that the node's label is at the top of the view.
    void ScrollTreeNode(const QTreeWidgetItem* item);
    // Label1: seventeen blanks, text 214, the name.
    void setStatusLabel(const QString& name);
    // Shows layer `index` and creates the cursor there (with its remembered position).
    void switchToLayer(int index, bool rememberLeft);

    // ---- Keyboard cursor ----------------------------------------------------------------
    canvas::Rectangle* AnaScroll = nullptr;
    // Creates the cursor on layer `index` at the first cell of its remembered top.
    void ScrollOluştur(int index);
    void freeCursor();
    // Puts the cursor on the cell, or the label band, at a page point.
    void AnaScrollPozisyonla(int x, int y);
    // Switches the cursor's pen between dash-dot and dash-dot-dot (the editor page shown).
    void blinkCursor();
    // The jump of the find-results list and the build-error grid: shows subprogram
    // `layerIndex` (its name in Label1), the cursor on (Kx, Ky), that row at the top of the
    // view, no pending new element. False, with nothing done, when no subprogram has that
    // index.
    bool jumpToElement(int layerIndex, int Kx, int Ky);

    // ---- Network labels -----------------------------------------------------------------
    // Ctrl+E: adds a label above the cursor's row.
    void Act_Network_ekleExecute();
    void Act_NetworkAdDegisExecute();
    void Act_NetsilExecute();
    TSCDNetwork* Networkekle(int y, int keyId, const QString& caption, int ordinal, int netId);
    void NetworkInit();
    // The NetID of the label a page y of layer `layerIndex` belongs to; 0 when none.
    int NetNoVer(int layerIndex, int y);
    void NetworkSil(TSCDNetwork* shape, int layerIndex, int netId);
    // The label band of the active layer at a point, or nullptr.
    TSCDNetwork* labelAt(double x, double y) const;

    // Shifts every element and label of the active subprogram whose top is at or below y
    // by dy, rows included. The rails and the cursor stay.
    void AraAc(int y, int dy);
    // Opens an empty row at y (a row top): vertical links that cross y get a matching link
    // in the same gap of the opened row, so the rows they joined stay joined; then the shift
    // by one row pitch and the page growth. `alsoWrite` runs inside the same transaction;
    // when anything fails, rows and shapes are as they were and the error is thrown.
    void SatirAc(int y, const std::function<void()>& alsoWrite = {});

    // ---- Loading ------------------------------------------------------------------------
    // Rebuilds every view from the connected working copy. False after a failure (text 607
    // shown, working copy disconnected, canvas emptied).
    bool projeyukle();
    // The description of an operand for a parameter box.
    QString DescVer(const QString& area, const QString& address);

    // ---- New project --------------------------------------------------------------------
    // The layer of the first subprogram (index 0).
    int createFirstLayer();
    // Shows the first subprogram with its "Program start" label once its rows exist.
    void showFirstSubprogram(int keyId, int netId);

private:
    bool refused(int helpTopic);
    QString text(core::TextId id) const;
    QString hint(core::TextId id) const;
    void loadRows(const QHash<int, int>& layerOfKey);
    void loadCatalogue();
    void storeNetBoy();
    void fitRails();
    using MovedShapes = std::vector<std::pair<canvas::Shape*, canvas::Bounds>>;
    void shiftRows(int y, int dy, MovedShapes& moved);
    static void restore(MovedShapes& moved, size_t from);
    void addShapeByCode(canvas::Layer* layer, canvas::Shape* shape);

    core::TDM1& dm_;
    canvas::DrawingCanvas& canvas_;
    platform::Prompts& prompts_;
    core::HelpGate& help_;
    QTreeWidget& tree_;
    QLabel& label_;
    const ImageLists* pictures_ = nullptr;
    InstructionLookup lookup_;
    QHash<int, InstructionInfo> catalogue_;
    bool cursorDashDot_ = true;
};

} // namespace ladder

Q_DECLARE_METATYPE(ladder::ZNodeData)
