#pragma once
// Where the project file dialogs start: in the folder of the open project, else in the last
// folder a file was chosen in (kept in the settings), else in the home folder. Never the
// program's own folder, which is the current directory of the running program.

#include <QString>

namespace platform { class Settings; }

namespace core {

// `settings` may be null (no last folder then). A folder that no longer exists is passed
// over.
QString fileDialogFolder(const QString& projectPath, const platform::Settings* settings);
// Keeps the folder of a file the user chose as the last folder; nothing for an empty path.
void rememberFileDialogFolder(platform::Settings* settings, const QString& chosenFile);

} // namespace core
