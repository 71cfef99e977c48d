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
// How long a started simulator program has to report that it runs, and how long a stopped
// one has to end before it is terminated (milliseconds).
inline constexpr const char* kSimulatorStartTimeoutMs = "Simulator/StartTimeoutMs";
inline constexpr const char* kSimulatorStopGraceMs = "Simulator/StopGraceMs";

// The folder of the last project file chosen in a file dialog (empty: none yet).
inline constexpr const char* kLastFileFolder = "Paths/LastFileFolder";
// The password of the installation package database (Davazov.vpk).
inline constexpr const char* kPackagePassword = "Installer/PackagePassword";
// The controllers on the network. The command channel's TCP port for a controller found by
// discovery, the download channel's port, the discovery port, the address discovery sends to
// (tests point it at loopback) and the PC addresses it sends from (comma-separated; empty: the
// machine's own IPv4 addresses). Time-outs and the fixed waits of the exchanges, in ms.
inline constexpr const char* kPlcCommandPort = "Plc/CommandPort";
inline constexpr const char* kPlcDownloadPort = "Plc/DownloadPort";
inline constexpr const char* kPlcDiscoveryPort = "Plc/DiscoveryPort";
inline constexpr const char* kPlcDiscoveryBroadcast = "Plc/DiscoveryBroadcast";
inline constexpr const char* kPlcDiscoveryLocalAddresses = "Plc/DiscoveryLocalAddresses";
inline constexpr const char* kPlcDiscoveryTickMs = "Plc/DiscoveryTickMs";
inline constexpr const char* kPlcConnectTimeoutMs = "Plc/ConnectTimeoutMs";
inline constexpr const char* kPlcReadTimeoutMs = "Plc/ReadTimeoutMs";
inline constexpr const char* kPlcGreetingWaitMs = "Plc/GreetingWaitMs";   // before each greeting read
inline constexpr const char* kPlcRunPollWaitMs = "Plc/RunPollWaitMs";     // after each run-state poll
inline constexpr const char* kPlcShortWaitMs = "Plc/ShortWaitMs";         // after "info", "read", "time"
inline constexpr const char* kPlcUploadWaitMs = "Plc/UploadWaitMs";       // after "upload"
inline constexpr const char* kPlcOldFirmwareRebootWaitMs = "Plc/OldFirmwareRebootWaitMs";
inline constexpr const char* kPlcNewFirmwareRebootWaitMs = "Plc/NewFirmwareRebootWaitMs";
inline constexpr const char* kPlcPickerFirmwareWaitMs = "Plc/PickerFirmwareWaitMs";
// How long the download channel waits for its greeting and its result line.
inline constexpr const char* kPlcDownloadReplyTimeoutMs = "Plc/DownloadReplyTimeoutMs";
// The remote PLC web service: its address with scheme, host and port (empty: no service, nothing
// is sent) and how long one request may take, in ms.
inline constexpr const char* kRemoteServiceUrl = "Network/RemoteServiceUrl";
inline constexpr const char* kRemoteTimeoutMs = "Network/RemoteTimeoutMs";
// What an image or firmware upload may take beyond that, in ms for each MiB it holds.
inline constexpr const char* kRemoteUploadTimeoutMsPerMiB = "Network/RemoteUploadTimeoutMsPerMiB";

} // namespace platform::keys
