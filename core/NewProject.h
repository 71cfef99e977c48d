#pragma once
// The database part of creating a new project (TForm1::YeniProjeYap): a fresh working copy
// with the nine tables, the operand rows of every listed operand type, the project
// properties row and the first subprogram with its first label.

#include "core/TDM1.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace core {

// The steps that belong to the ladder editor. Each may be left empty until the editor
// provides it.
struct NewProjectEditorHooks {
    // Runs the operand filter and the project load so that the empty project is shown; called
    // after the operand rows exist and before the properties row and the first subprogram.
    std::function<void()> operandFilterAndLoad;
    // Makes the drawing layer of the first subprogram and returns its index (0 when empty).
    std::function<int()> createFirstLayer;
    // Shows the first subprogram once its rows exist: its key and the NetID of its label.
    std::function<void(int keyId, int netId)> showFirstSubprogram;
};

struct NewProjectResult {
    bool created = false;
    QString error;         // the database's message when not created
    int firstKeyId = -1;   // KeyID of the first subprogram (-1: none, text 234 is empty)
};

// Creates the project database at the working-copy path for the project file `projectPath`
// (its base name becomes the project name). The caller has closed the open project. The
// operand rows, the properties row and the first subprogram are written in one transaction.
// At the end the project path is `projectPath`, the format revision 20 and the modified,
// new-project and no-file flags are clear.
// Steps after the tables exist, on the connected working copy, in one transaction: the
// operand rows, the editor's load, the input power-on values, the properties row and the
// first subprogram. Returns the KeyID of the first subprogram (-1 when text 234 is empty)
// and its label's NetID in `firstNetId`. Throws db::Error.
int writeNewProjectRows(TDM1& dm, const QString& projectName, const NewProjectEditorHooks& hooks, const QDateTime& now,
                        int* firstNetId = nullptr);

NewProjectResult YeniProjeYap(TDM1& dm, const QString& projectPath, const NewProjectEditorHooks& hooks = {},
                              const QDateTime& now = QDateTime::currentDateTime());

} // namespace core
