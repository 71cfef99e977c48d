#pragma once
// TForm1: the main window. The frame (pages, menus, tool bars) comes later; for now it
// carries the project-database operations that other parts call through it and forwards
// them to the logic in app/core.

#include "core/NewProject.h"
#include "core/ProcessState.h"
#include "core/TDM1.h"

#include <QMainWindow>
#include <QString>

namespace platform {
class Prompts;
class Settings;
}

class TForm1 : public QMainWindow {
public:
    TForm1(core::TDM1& dm, core::ProcessState& state, platform::Settings& settings, platform::Prompts& prompts,
           QWidget* parent = nullptr);

    // Creates the database of a new project for the project file `projectPath` (the file
    // itself is written by the first save). A failure is shown with the database's message.
    // True when the project was created.
    bool YeniProjeYap(const QString& projectPath);
    // Upgrades the open working copy: "1" project properties columns, "2" parameter columns,
    // any other text nothing. A failure shows text 607, disconnects the working copy and
    // gives false.
    bool VersiyonDuzelt(const QString& mode);
    // The checksum of the last build stored in the project ("" when never built).
    QString ProjeChekSumVer();
    void ProjeChekSumKaydet(const QString& checksum);

    // The editor's part of a new project; the ladder editor fills these in.
    core::NewProjectEditorHooks newProjectHooks;

private:
    core::TDM1& dm_;
    core::ProcessState& state_;
    platform::Settings& settings_;
    platform::Prompts& prompts_;
};
