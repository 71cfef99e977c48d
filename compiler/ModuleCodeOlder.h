#pragma once
// The expansion bus runtime of the controllers with firmware revisions 271 to 300: the
// state machine that identifies the modules, programs them and exchanges one frame per scan,
// with one section per module family present in the rack.

#include <QString>
#include <QStringList>

#include <set>

namespace compiler::olderbus {

enum class Family { Outputs16, Inputs16, Digital8, Analog, Thermocouple, Pid, Universal, LoadCell };

struct Frame {
    std::set<Family> families;
    QString zeroList; // one "0" per module
};

// The runtime lines, from the state 0 branch to "//ModulSon".
QStringList runtime(const Frame& frame);

} // namespace compiler::olderbus
