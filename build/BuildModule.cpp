// The code generation and build library; its units arrive with the build.
namespace buildsys { int moduleVersion() { return 1; } }
