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

// The version check: the host asked for the newest version (empty: no check), the address
// probed to tell whether the internet is reachable (empty: none), and the time the check
// may take.
inline constexpr const char* kVersionCheckHost = "Network/VersionCheckHost";
inline constexpr const char* kConnectionProbeUrl = "Network/ConnectionProbeUrl";
inline constexpr const char* kVersionCheckTimeoutMs = "Network/VersionCheckTimeoutMs";

// The name of the shared memory block between the environment and the simulator program.
inline constexpr const char* kSimulatorSharedMemoryName = "Simulator/SharedMemoryName";

} // namespace platform::keys
