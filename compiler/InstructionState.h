#pragma once
// What the hardware, data block and procedure instructions remember across the elements of
// one build: which port or counter hardware is claimed, and the running numbers of what
// they generate. The generator clears all of it at the start of every build, so the same
// project always gives the same text.

#include <array>

namespace compiler {

struct InstructionState {
    // Serial ports set up as Modbus slave or master: [0] port 1 (RS232), [1] port 2 (RS485).
    std::array<bool, 2> portConfigured{};
    // High-speed counter hardware: [0] the encoder set-up, [1] and [2] the high-speed
    // counter instructions.
    std::array<bool, 3> encoder{};
    // Status lines of a pulse output channel already written by a pulse output instruction.
    // Older family: the status lines of a pulse output channel already written by a pulse
    // output instruction. Newer family: channel 0 or 1 set up in the start-up function.
    std::array<bool, 2> pulseStatusWritten{};
    bool pulseChannel2 = false;           // newer family: pulse output channel 2 set up
    bool pulseDriverOpen = false;         // newer family: the pulse output driver opened
    std::array<bool, 3> encoderChannel{}; // newer family: counter channel 0..2 claimed
    bool encoderDriverOpen = false;       // newer family: the counter driver opened
    int modbusMessages = 0;      // Modbus master messages numbered so far
    int averageFilters = 0;      // average filter instances (0..31) used so far
    int conversions = 0;         // word/float conversions numbered so far
    int sevenSegments = 0;       // seven-segment procedures written so far
    int segmentBytes = 0;        // segment byte procedures written so far
    bool mailMainCode = false;   // the e-mail delay lines of the main code are written

    static constexpr int kAverageFilters = 32;
};

} // namespace compiler
