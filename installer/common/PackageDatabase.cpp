// The installation package database shared by the installer tools; its units arrive with them.
namespace installer { int moduleVersion() { return 1; } }
