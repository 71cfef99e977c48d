// The controller communication library; its units arrive with the online link.
namespace plc { int moduleVersion() { return 1; } }
