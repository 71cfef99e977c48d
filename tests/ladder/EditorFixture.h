/*
 * Gives ladder tests a ready editor on a freshly created project. SetUp() builds the prompts, help
 * gate and canvas first, then the editor that refers to them, and finally creates the project,
 * which calls back into the editor to load and show it. The editor's hooks write to the recording
 * members, and these are cleared at the end so that a test sees its own loads. Helpers that add
 * rows change the database; reload() then makes the editor read it.
 */
#pragma once
// A new project on a real canvas, shown by the ladder editor, with scripted prompts and a
// recording shell behind the help gate.

#include "ProjectFixture.h"
#include "core/HelpGate.h"
#include "core/NewProject.h"
#include "ladder/ImageLists.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QFile>
#include <QLabel>
#include <QTreeWidget>

#include <memory>

namespace testsupport {

// The editor is declared after the canvas, tree, label, pictures and help gate, so it is destroyed
// before the objects it refers to.
class EditorTest : public ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    platform::RecordingShell shell;
    std::unique_ptr<core::HelpGate> help;
    canvas::DrawingCanvas view;
    QTreeWidget tree;
    QLabel status;
    ladder::ImageLists pictures;
    std::unique_ptr<ladder::LadderEditor> editor;
    // Both keys are -1 until SetUp() has created the project.
    int mainKey = -1;
    int mainLabel = -1;
    QStringList progress;   // what the progress hooks saw
    int loads = 0;
    int failures = 0;
    // Holds the argument of the latest loaded call and is empty before the first. SetUp() doesn't
    // clear it after creating the project.
    std::optional<bool> uploadTicked;

    void SetUp() override
    {
        // Has to run first, since home and dm come from the base class.
        ProjectTest::SetUp();
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        // Opening for writing creates an empty file, so the help gate gets a path that exists.
        QFile helpFile(home.file(QStringLiteral("help.chm")));
        ASSERT_TRUE(helpFile.open(QIODevice::WriteOnly));
        help = std::make_unique<core::HelpGate>(shell, prompts, helpFile.fileName());
        view.resize(800, 400);
        view.setPageSize(720, 1000);
        pictures.load(dm->s1);
        editor = std::make_unique<ladder::LadderEditor>(*dm, view, prompts, *help, tree, status);
        editor->setPictures(&pictures);
        ladder::LadderEditor::Hooks& h = editor->hooks;
        h.showProgress = [this](const QString& caption, int max) {
            progress << QStringLiteral("show %1 %2").arg(caption).arg(max);
        };
        h.setProgress = [this](int p) { progress << QStringLiteral("step %1").arg(p); };
        h.hideProgress = [this] { progress << QStringLiteral("hide"); };
        // Does nothing, so no Qt events are handled through this hook in the middle of a load.
        h.processEvents = [] {};
        h.loaded = [this](bool upload) {
            ++loads;
            uploadTicked = upload;
        };
        h.loadFailed = [this] { ++failures; };

        core::NewProjectEditorHooks hooks;
        hooks.operandFilterAndLoad = [this] { editor->projeyukle(); };
        hooks.createFirstLayer = [this] { return editor->createFirstLayer(); };
        hooks.showFirstSubprogram = [this](int key, int netId) { editor->showFirstSubprogram(key, netId); };
        const core::NewProjectResult r = core::YeniProjeYap(*dm, home.file(QStringLiteral("p.vrp")), hooks);
        // A fatal failure here makes the framework skip the test body, so tests can rely on
        // mainKey and mainLabel.
        ASSERT_TRUE(r.created) << r.error.toStdString();
        mainKey = r.firstKeyId;
        mainLabel = dm->D1.scalar(QStringLiteral("SELECT NetID FROM NetworkList WHERE NetLayerNo = ?"), {mainKey}).toInt();
        progress.clear();
        loads = 0;
        state.projectModified = false;
    }

    // An expected prompt that never appeared fails the test.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    QString text(int id) { return dm->language.caption(core::TXT(id)); }

    // Appends a subprogram row with its first label, as the editor does, and reloads.
    int addSubprogramRow(const QString& name, int index)
    {
        const qint64 row = dm->D1.insert(QStringLiteral("Layerlist"), {QStringLiteral("LayerAd"), QStringLiteral("Layerindex")},
                                         {name, index});
        // insert() gives the rowid, while the label needs the KeyID, so the key is looked up. The
        // loader isn't called here; use reload() to show the new row.
        const int key = dm->D1.scalar(QStringLiteral("SELECT KeyID FROM Layerlist WHERE rowid = ?"), {row}).toInt();
        dm->DBNetworkekle(0, key, 1, QStringLiteral("Program start"));
        return key;
    }

    // An element row of the shipped catalogue with its parameter rows.
    int element(int key, int kid, int x, int y, int net = 0) { return dm->YeniKyt(key, net, kid, x, y); }

    bool reload()
    {
        // Leaves only the hook calls of this load in progress.
        progress.clear();
        return editor->projeyukle();
    }

    canvas::Layer* layer(int i) { return view.layer(i); }

    // The shapes of a class on a layer, in z-order.
    template <class T>
    std::vector<T*> shapesOf(int layerIndex)
    {
        std::vector<T*> out;
        // The type number must match exactly, which is what makes the static_cast valid.
        for (canvas::Shape* s : view.layer(layerIndex)->shapes())
            if (s->type() == T::Type)
                out.push_back(static_cast<T*>(s));
        return out;
    }

    // The shape of an element key on a layer, or nullptr.
    canvas::Shape* shapeOfKId(int layerIndex, int kid)
    {
        for (canvas::Shape* s : view.layer(layerIndex)->shapes()) {
            if (const ladder::ElementShape* e = ladder::asElement(s); e && e->KId == kid)
                return s;
            // TSCDDikBag is matched by its type number because its KId is read from the class
            // itself and not through asElement().
            if (s->type() == ladder::TSCDDikBag::Type && static_cast<ladder::TSCDDikBag*>(s)->KId == kid)
                return s;
        }
        return nullptr;
    }

    // The query selects Ky itself, so count() returns the stored value here and not a number of
    // rows.
    int ky(int kid) { return count(QStringLiteral("SELECT Ky FROM KontakLayout WHERE KId = ?"), {kid}); }
};

} // namespace testsupport
