// The ladder editor library; its units arrive with the editor.
namespace ladder { int moduleVersion() { return 1; } }
