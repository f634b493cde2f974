#pragma once
// Long texts between the page and the disk through the application's own scheme, so that a
// five-hour transcript does not travel as one bridge message (a message is copied, escaped and
// parsed whole, on the page's thread and on the window's main thread). The page's document
// worker reads and writes with fetch:
//
//   GET quillora://app/host/file?path=<absolute path>   answers the file's text
//   PUT quillora://app/host/file?path=<absolute path>   the body replaces the file
//   GET quillora://app/host/autosave                    answers the autosave snapshot (204: none)
//   PUT quillora://app/host/autosave                    the body replaces the autosave snapshot
//
// A written body may come compressed with gzip, said by the header X-Quillora-Encoding: gzip: the
// page's worker sends a long text so, since WebKit copies a worker's request body on the page's
// thread, which for 12 MB of fresh memory can hold a frame up; it is decompressed on the task pool.
//
// The work runs on the blocking-task pool; the same checks and error texts apply as for the
// text-file service and the autosave commands. A read answers 200 with the text compressed with
// gzip (204 when there is no autosave); a write 204; a failure answers the status of its code
// (status_of) with its text as the body.

#include "bridge/file_access.hpp"

#include <webkit2/webkit2.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora::bridge {

// Paths of the scheme under this prefix are transfers; every other path is an asset.
inline constexpr std::string_view kTransferPathPrefix = "/host/";

enum class TransferKind { ReadFile, WriteFile, ReadAutosave, WriteAutosave };

struct TransferRequest {
  TransferKind kind;
  std::string path;  // the file's path for ReadFile and WriteFile
};

// The one mapping from a failure's code to the status the page receives.
[[nodiscard]] int status_of(ErrorCode code);

// Reads the method and the request's URI (as WebKit gives it, percent-encoded).
[[nodiscard]] Result<TransferRequest> parse_transfer(std::string_view method, std::string_view uri);

// The header that says how a written body is encoded, and the one encoding besides none.
inline constexpr const char* kBodyEncodingHeader = "X-Quillora-Encoding";
inline constexpr std::string_view kGzipEncoding = "gzip";

// Whether a request body with this encoding header (null: none) is compressed; fails for an
// encoding the host does not know.
[[nodiscard]] Result<bool> body_is_packed(const char* encoding);

// The longest text a written body may hold: a project of a five-hour recording is some 12 MB.
inline constexpr std::size_t kMostUnpackedBytes = 256 * 1024 * 1024;

// The text a gzip body holds; fails when the body is not one whole gzip member or would hold more
// than `limit` bytes. Memory follows what the data holds, never the length its trailer claims.
[[nodiscard]] Result<std::string> unpacked(std::string_view body, std::size_t limit = kMostUnpackedBytes);

// Copied into every transfer, so a transfer still running never refers to the window's state.
struct TransferContext {
  file_access::AccessPolicy policy;
  std::string app_identifier;
};

// What an answer's body holds.
enum class AnswerBody {
  Text,    // UTF-8 text
  Packed,  // a text compressed with gzip ("application/gzip")
};

// What the page receives: a status and a body.
struct TransferAnswer {
  int status;
  std::string body;
  AnswerBody kind = AnswerBody::Text;
};

// Does the blocking work of one transfer; `body` is the request's body for writes.
[[nodiscard]] TransferAnswer run_transfer(const TransferRequest& request, std::string_view body,
                                          const TransferContext& context);

// Answers `request` (a scheme request whose path starts with the prefix) later, on the main
// thread. `from_app_page` says whether the window shows the application's own page.
void serve_transfer(WebKitURISchemeRequest* request, bool from_app_page, const TransferContext& context);

}  // namespace quillora::bridge
