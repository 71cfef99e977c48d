#pragma once
// The names of every setting. Code names a setting through these constants; the table of
// defaults in Settings.cpp lists each of them once. A new setting gets a constant here and
// a row in that table.

namespace platform::keys {

// Passwords of the database files.
inline constexpr const char* kProjectPassword = "Database/ProjectPassword";
inline constexpr const char* kCataloguePassword = "Database/CataloguePassword";

// The upload password a new project starts with.
inline constexpr const char* kDefaultUploadPassword = "Project/DefaultUploadPassword";

// The version check: the full web address of the revision file (empty: no check), the web
// address whose host is reached to tell whether the internet is reachable (empty: no
// check), and the time the whole check may take (at most 2000 ms are used, whatever the
// setting says).
inline constexpr const char* kVersionFileUrl = "Network/VersionFileUrl";
inline constexpr const char* kConnectionProbeUrl = "Network/ConnectionProbeUrl";
inline constexpr const char* kVersionCheckTimeoutMs = "Network/VersionCheckTimeoutMs";

// How long one build script may run before the build fails (milliseconds).
inline constexpr const char* kBuildScriptTimeoutMs = "Build/ScriptTimeoutMs";

// The name of the shared memory block between the environment and the simulator program.
inline constexpr const char* kSimulatorSharedMemoryName = "Simulator/SharedMemoryName";

// The folder of the last project file chosen in a file dialog (empty: none yet).
inline constexpr const char* kLastFileFolder = "Paths/LastFileFolder";
// The password of the installation package database (Davazov.vpk).
inline constexpr const char* kPackagePassword = "Installer/PackagePassword";

} // namespace platform::keys
