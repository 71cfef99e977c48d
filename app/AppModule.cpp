// The main window library; the main window arrives with the frame.
namespace app { int moduleVersion() { return 1; } }
