#pragma once
// Subprogram files (.vsr): one subprogram's elements and parameters written to a keyed
// database of their own, and read back into a project as a new subprogram.
//
// A subprogram file holds only KontakLayout and KontakParList, with the project's columns,
// keyed with the project password. Every row carries the KPageNo and the KId values the
// subprogram had in the exporting project. Labels, operand descriptions, instruction texts
// and message variables are not part of it.

#include "core/ProjectFileCheck.h"

#include <QString>
#include <QVariant>

#include <stdexcept>

#include <vector>

namespace core {
class HelpGate;
class ProjectLifecycle;
class TDM1;
}
namespace platform { class Prompts; }

namespace ladder {

class LadderEditor;

inline const QString kSubprogramFilter = QStringLiteral("TALO Subroutine Files (*.vsr)");

// The rows of a subprogram file, read whole before anything is added to a project.
struct SubprogramFileRows {
    struct Parameter {
        QVariant KeyprmtId, Opr, Adres, Oprid, AdresStr;
    };
    struct Element {
        int KId = 0;
        QVariant KTipID, Kx, Ky, KnetNo;
        std::vector<Parameter> parameters;   // in stored order
    };
    std::vector<Element> elements;           // in stored order
};

// Writes the subprogram file of subprogram `keyId` (its KPageNo) of the working copy to
// `path`. The file is built under a temporary name beside `path` and renamed over it only
// when complete; an existing file at `path` stays as it was on any failure. Throws db::Error.
void writeSubprogramFile(core::TDM1& dm, int keyId, const QString& path);

// A subprogram file that cannot be read, and why (cannotOpenMessage tells the user).
class SubprogramFileRefused : public std::runtime_error {
public:
    explicit SubprogramFileRefused(core::ProjectFileProblem p) : std::runtime_error("subprogram file refused"), problem(p) {}
    core::ProjectFileProblem problem;
};

// Reads a subprogram file whole, as the project open reads a project: the file is copied
// into a private folder of the product's Database folder, the checker looks at the verified
// copy (the password, the schema objects, both tables and the columns the import copies,
// the integrity), and only then is the copy read through dsub. The chosen file and what lies
// beside it (a -journal or -wal) are only read. Throws SubprogramFileRefused.
SubprogramFileRows readSubprogramFile(core::TDM1& dm, const QString& path);

// Appends the rows as elements of subprogram `keyId`: new KIds, the parameter rows pointed
// at them, KPageNo = keyId, KnetNo copied. The operands of the rows are counted as paste
// counts them. Runs in one transaction (a savepoint of the caller's). Returns the lowest Ky
// of the added elements, -1 when there are none.
int appendSubprogramRows(core::TDM1& dm, int keyId, const SubprogramFileRows& rows);

// The subprogram menu's save to file and read from file.
class SubprogramExchange {
public:
    SubprogramExchange(core::TDM1& dm, LadderEditor& editor, core::ProjectLifecycle& lifecycle,
                       platform::Prompts& prompts, core::HelpGate& help);

    // Help 1003. Saves the project (the save step), then writes the subprogram of the tree's
    // selected node (a label node: its subprogram) to the chosen file; text 375.
    void ACTExportExecute();
    // Help 1002, 515. Reads the chosen file whole, asks the name of the new subprogram, adds
    // it with the file's rows in one transaction, closes and reloads the project; text 376.
    // The project is then modified; the no-file flag stays as it was.
    void ACTImportExecute();

private:
    bool editorPageEnabled() const;
    // Closes and loads the working copy again; the flags end as given.
    void reload(bool modified, bool noFile);

    core::TDM1& dm_;
    LadderEditor& editor_;
    core::ProjectLifecycle& lifecycle_;
    platform::Prompts& prompts_;
    core::HelpGate& help_;
};

} // namespace ladder
