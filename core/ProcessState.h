#pragma once
// The flags that the whole program shares while it runs. One instance is made at start-up
// and passed to whatever needs it, so tests in one process never share state.

#include <QString>

namespace core {

struct ProcessState {
    bool onlineLink = false;        // the online link to a controller runs
    bool simulation = false;        // the simulator runs
    bool projectModified = false;   // the open project has changes not yet saved
    bool noFile = false;            // the open project has no file (brought back by crash recovery)
    bool newProject = false;        // a new project is being created; its load takes the current format revision
    QString projectPath;            // the project file of the open project (empty: none)
    bool busy = false;              // a controller operation runs; a second one is refused
    int firmwareRevision = 0;       // reported by the controller at login; 777 after a simulator build
    int projectFormatRevision = 20; // DistRevizyonNo of the loaded project
    QString connectionTarget = QStringLiteral("169.254.1.100"); // the selected controller, or "REMXPLC"

    // Editing actions are refused while the online link or the simulation runs.
    bool editingRefused() const { return onlineLink || simulation; }
};

} // namespace core
