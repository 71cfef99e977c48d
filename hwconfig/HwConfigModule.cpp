// The hardware configuration library; its units arrive with the rack editor.
namespace hwconfig { int moduleVersion() { return 1; } }
