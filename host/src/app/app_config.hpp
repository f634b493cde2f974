#pragma once
// The application's fixed configuration, set when the program is built.

namespace quillora::config {

inline constexpr const char* kProductName = "Quillora";
inline constexpr const char* kVersion = QUILLORA_VERSION;
inline constexpr const char* kIdentifier = "com.quillora.app";
inline constexpr const char* kDescription = "Quillora - AI-powered video editor";
inline constexpr const char* kWindowLabel = "main";
inline constexpr const char* kWindowTitle = "Quillora";
inline constexpr int kInitialWidth = 1400;
inline constexpr int kInitialHeight = 900;
inline constexpr int kMinimumWidth = 1024;
inline constexpr int kMinimumHeight = 700;
inline constexpr const char* kEntryAsset = "index.html";

// The user interface is served from this scheme; its origin is "quillora://app".
inline constexpr const char* kAssetScheme = "quillora";
inline constexpr const char* kEntryUri = "quillora://app/index.html";
inline constexpr const char* kAssetResourcePrefix = "/com/quillora/app/ui";

inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self' http://127.0.0.1:8000; media-src 'self' http://127.0.0.1:8000; "
    "script-src 'self' 'unsafe-inline' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:";

// How often the web process checks its own memory use against WebKit's limit. WebKit's
// default is every 30 seconds, and each check reads and parses /proc/self/smaps on the page's
// thread: with the media player's libraries mapped that is some 2,600 mappings and 10-20 ms,
// one dropped frame every half minute whatever the editor is doing. The window holds one page
// of a few hundred MiB against a limit of gigabytes, so a check every five minutes is plenty;
// the whole machine's memory pressure still reaches the page as soon as it happens.
inline constexpr double kWebMemoryCheckIntervalSeconds = 300.0;

inline constexpr const char* kBackendUrl = "http://127.0.0.1:8000";
// The processing service answers only requests carrying this launch's secret; the launcher
// hands the same value to the service and to this program.
inline constexpr const char* kServiceSecretVariable = "QUILLORA_SERVICE_SECRET";

// Set to "1" by the end-to-end tests: lets WebKit's WebDriver drive the window.
inline constexpr const char* kAutomationVariable = "QUILLORA_AUTOMATION";

}  // namespace quillora::config
