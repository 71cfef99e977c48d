#pragma once
// A main window stand-in for the project commands: it records what they ask of it.

#include "core/ProjectLifecycle.h"

#include <QStringList>

#include <functional>

namespace testsupport {

class FakeLifecycleView : public core::LifecycleView {
public:
    bool loaded = false;
    bool loadSucceeds = true;
    int loads = 0, hardware = 0, clears = 0;
    QString caption, location;
    QStringList recent;

    bool projectLoaded() const override { return loaded; }
    void setProjectLoaded(bool on) override { loaded = on; }
    bool loadProject() override
    {
        ++loads;
        loaded = loadSucceeds;
        return loadSucceeds;
    }
    void clearEditor() override { ++clears; }
    void showFileLocation(const QString& p) override { location = p; }
    void setCaption(const QString& c) override { caption = c; }
    void recentListChanged() override {}
    void enterRecent(const QString& p) override
    {
        if (onEnterRecent)
            onEnterRecent(p);
        recent << p;
    }
    // What the window does with the catalogue when a project is entered (the tests' own).
    std::function<void(const QString&)> onEnterRecent;
    void showProgress(const QString&) override {}
    void hideProgress() override {}
    void selectFirstSubprogram() override {}
    void showHardwareConfiguration() override { ++hardware; }
};

} // namespace testsupport
