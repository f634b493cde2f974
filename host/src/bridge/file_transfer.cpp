#include "bridge/file_transfer.hpp"

#include "handles/owned.hpp"
#include "storage/autosave_store.hpp"
#include "storage/user_dirs.hpp"

#include <gio/gio.h>
#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace quillora::bridge {
namespace {

constexpr int kOk = 200;
constexpr int kNoContent = 204;
constexpr int kFailed = 500;

Error refuse(ErrorCode code, std::string text) { return {code, std::move(text)}; }

// A text goes to the page compressed. WebKit moves a scheme's answer to the page in small pieces,
// each a message through the page's thread, which for a long project's text costs more than
// compressing it: the JSON of a transcript shrinks to a sixth or less at the fastest level. The
// whole text is compressed at once on the task pool (libdeflate: 12 MB in some 15 ms), not as
// WebKit reads the answer: WebKit reads on the main loop, which a compressing stream would hold
// for as long as the compressing takes. The answer then has a known length and reads only copy.
constexpr int kCompressionLevel = 1;

// The text as one gzip member.
std::string gzipped(std::string_view text) {
  Owned<libdeflate_compressor, libdeflate_free_compressor> compressor(libdeflate_alloc_compressor(kCompressionLevel));
  if (!compressor) throw std::runtime_error("no memory for the compressor");
  // Left unfilled: the bound is about the text's size, and only the pages written are touched.
  const std::size_t bound = libdeflate_gzip_compress_bound(compressor.get(), text.size());
  const auto packed = std::make_unique_for_overwrite<char[]>(bound);
  const std::size_t size = libdeflate_gzip_compress(compressor.get(), text.data(), text.size(), packed.get(), bound);
  // The bound always suffices; a zero size would mean it did not.
  if (size == 0) throw std::runtime_error("the compressed text did not fit its bound");
  return std::string(packed.get(), size);
}

}  // namespace

int status_of(ErrorCode code) {
  switch (code) {
    case ErrorCode::Invalid:
      return 400;
    case ErrorCode::Denied:
      return 403;
    case ErrorCode::NotFound:
      return 404;
    case ErrorCode::WrongMethod:
      return 405;
    case ErrorCode::UnknownEncoding:
      return 415;
    case ErrorCode::Failed:
      break;
  }
  return kFailed;
}

Result<bool> body_is_packed(const char* encoding) {
  if (encoding == nullptr) return false;
  if (encoding == kGzipEncoding) return true;
  return refuse(ErrorCode::UnknownEncoding, std::string("The transfer's body encoding is not known: ") + encoding);
}

Result<std::string> unpacked(std::string_view body, std::size_t limit) {
  const Error broken{ErrorCode::Invalid, "Failed to receive the text: it is not whole gzip data"};
  // A gzip member ends with the length of what it holds (modulo 2^32; texts are far shorter).
  constexpr std::size_t kTrailer = 8;
  if (body.size() < kTrailer) return broken;
  const auto* end = reinterpret_cast<const unsigned char*>(body.data() + body.size());
  const std::size_t size = static_cast<std::size_t>(end[-4]) | static_cast<std::size_t>(end[-3]) << 8 |
                           static_cast<std::size_t>(end[-2]) << 16 | static_cast<std::size_t>(end[-1]) << 24;
  // Deflate expands its data at most some 1,032 times: a larger length is not a real member's.
  constexpr std::size_t kMostExpansion = 1032;
  if (size > limit || size / kMostExpansion > body.size()) return broken;
  Owned<libdeflate_decompressor, libdeflate_free_decompressor> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) throw std::runtime_error("no memory for the decompressor");
  // The trailer is the sender's word only: the buffer starts at a few times the body and doubles
  // while the data needs more, so a forged length costs no more memory than the data really holds.
  constexpr std::size_t kFirstExpansion = 8;
  std::string text(std::min(size, std::max<std::size_t>(body.size() * kFirstExpansion, 64 * 1024)), '\0');
  for (;;) {
    std::size_t read = 0;
    std::size_t written = 0;
    const auto result = libdeflate_gzip_decompress_ex(decompressor.get(), body.data(), body.size(), text.data(),
                                                      text.size(), &read, &written);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE && text.size() < size) {
      text.resize(std::min(size, text.size() * 2));
      continue;
    }
    // Anything after the member, or a length that does not match, is not a body this host sent for.
    if (result != LIBDEFLATE_SUCCESS || read != body.size() || written != size) return broken;
    return text;
  }
}

namespace {

TransferAnswer failed(const Error& error) { return {status_of(error.code), error.message}; }

// The answer of a transfer's work: a text, or nothing (204), or its failure.
TransferAnswer answer_of(Result<std::string> text) {
  return text ? TransferAnswer{kOk, std::move(text).value()} : failed(text.fault());
}
TransferAnswer answer_of(const Result<>& done) { return done ? TransferAnswer{kNoContent, {}} : failed(done.fault()); }
TransferAnswer answer_of(Outcome outcome) {
  if (!outcome) return failed(outcome.fault());
  if (outcome->is_string()) return {kOk, std::move(outcome->get_ref<std::string&>())};
  return {outcome->is_null() ? kNoContent : kOk, {}};
}

// Data owner: the GTask owns one job (freed with the task); the job holds its own reference to the
// scheme request, so the request stays valid until it is answered on the main thread.
struct TransferJob {
  GObjectRef<WebKitURISchemeRequest> request;
  TransferRequest transfer;
  TransferContext context;
  Owned<GBytes, g_bytes_unref> body;
  std::optional<TransferAnswer> answer;
  // A write's body came compressed (see body_is_packed).
  bool packed_body = false;
};

void respond(WebKitURISchemeRequest* request, TransferAnswer answer) {
  // Data owner: the bytes own the body from here (moved, not copied: a read answers a whole
  // file) and free it when WebKit has read the last of it.
  auto body = std::make_unique<std::string>(std::move(answer.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, body.get());
  body.release();
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  const char* type = answer.kind == AnswerBody::Packed ? "application/gzip" : "text/plain; charset=utf-8";
  webkit_uri_scheme_response_set_content_type(response, type);
  // The page's fetch sees only these headers, so the type is repeated among them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership of headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void run_job(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* job = static_cast<TransferJob*>(task_data);
  std::string_view body = job->body
                              ? std::string_view(static_cast<const char*>(g_bytes_get_data(job->body.get(), nullptr)),
                                                 g_bytes_get_size(job->body.get()))
                              : std::string_view();
  try {
    Result<std::string> text = std::string();
    if (job->packed_body && !(text = unpacked(body))) {
      job->answer = failed(text.fault());
    } else {
      if (job->packed_body) body = *text;
      job->answer = run_transfer(job->transfer, body, job->context);
      if (job->answer->status == kOk && job->answer->kind == AnswerBody::Text) {
        job->answer->body = gzipped(job->answer->body);
        job->answer->kind = AnswerBody::Packed;
      }
    }
  } catch (const std::exception& error) {
    job->answer = failed({ErrorCode::Failed, std::string("Host error: ") + error.what()});
  }
  job->body.reset();
  g_task_return_boolean(task, TRUE);
}

void finish_job(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<TransferJob*>(g_task_get_task_data(G_TASK(result)));
  TransferAnswer answer = job->answer ? std::move(*job->answer)
                                      : failed({ErrorCode::Failed, "Host error: the transfer ended without an answer"});
  respond(job->request.get(), std::move(answer));
}

void start_job(std::unique_ptr<TransferJob> job) {
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, finish_job, nullptr);
  g_task_set_task_data(task, job.release(), [](gpointer data) { delete static_cast<TransferJob*>(data); });
  g_task_run_in_thread(task, run_job);
}

// The body is read on the main loop without blocking it; the job then goes to the pool.
// Data owner: `data` is the job, released to the splice by serve_transfer and taken back here.
void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<TransferJob> job(static_cast<TransferJob*>(data));
  g_autoptr(GError) error = nullptr;
  if (g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error) < 0) {
    respond(job->request.get(),
            failed({ErrorCode::Failed, std::string("Failed to receive the text: ") + error->message}));
    return;
  }
  job->body.reset(g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(source)));
  start_job(std::move(job));
}

// The value of the address's query parameter `name` (percent-decoded); empty when it has none.
std::string query_value(GUri* address, const char* name) {
  const char* query = g_uri_get_query(address);
  if (query == nullptr) return {};
  g_autoptr(GHashTable) params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
  const auto* value = params != nullptr ? static_cast<const char*>(g_hash_table_lookup(params, name)) : nullptr;
  return value != nullptr ? value : "";
}

}  // namespace

Result<TransferRequest> parse_transfer(std::string_view method, std::string_view uri) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GUri) parsed = g_uri_parse(std::string(uri).c_str(), G_URI_FLAGS_ENCODED, &error);
  if (parsed == nullptr) return refuse(ErrorCode::Invalid, std::string("Invalid transfer address: ") + error->message);
  const char* host = g_uri_get_host(parsed);
  const std::string path = g_uri_get_path(parsed);
  if (host == nullptr || std::string_view(host) != "app")
    return refuse(ErrorCode::NotFound, "No such transfer: " + path);

  const bool file = path == "/host/file";
  if (!file && path != "/host/autosave") return refuse(ErrorCode::NotFound, "No such transfer: " + path);
  if (method != "GET" && method != "PUT")
    return refuse(ErrorCode::WrongMethod, "The transfer " + path + " takes GET or PUT");
  const bool reads = method == "GET";
  if (!file) return TransferRequest{reads ? TransferKind::ReadAutosave : TransferKind::WriteAutosave, {}};
  const TransferKind kind = reads ? TransferKind::ReadFile : TransferKind::WriteFile;

  std::string target = query_value(parsed, "path");
  if (target.empty()) return refuse(ErrorCode::Invalid, "The transfer " + path + " needs the file's path");
  return TransferRequest{kind, std::move(target)};
}

TransferAnswer run_transfer(const TransferRequest& request, std::string_view body, const TransferContext& context) {
  switch (request.kind) {
    case TransferKind::ReadFile:
      return answer_of(file_access::read_text_file(context.policy, request.path));
    case TransferKind::WriteFile:
      return answer_of(file_access::write_text_file(context.policy, request.path, body));
    case TransferKind::ReadAutosave:
      return answer_of(autosave::read(user_dirs::data_dir(context.app_identifier)));
    case TransferKind::WriteAutosave:
      return answer_of(autosave::write(user_dirs::data_dir(context.app_identifier), body));
  }
  return failed({ErrorCode::Failed, "Host error: unknown transfer"});
}

void serve_transfer(WebKitURISchemeRequest* request, bool from_app_page, const TransferContext& context) {
  if (!from_app_page) {
    respond(request, failed({ErrorCode::Denied, "The host's files are only available to the application's own page"}));
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  auto parsed = parse_transfer(method != nullptr ? method : "GET", webkit_uri_scheme_request_get_uri(request));
  if (!parsed) {
    respond(request, failed(parsed.fault()));
    return;
  }
  auto& transfer = *parsed;
  auto job =
      std::make_unique<TransferJob>(TransferJob{add_ref(request), std::move(transfer), context, nullptr, std::nullopt});
  const bool writes =
      job->transfer.kind == TransferKind::WriteFile || job->transfer.kind == TransferKind::WriteAutosave;
  if (writes) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    auto packed =
        body_is_packed(headers != nullptr ? soup_message_headers_get_one(headers, kBodyEncodingHeader) : nullptr);
    if (!packed) {
      respond(request, failed(packed.fault()));
      return;
    }
    job->packed_body = *packed;
  }
  GInputStream* body = writes ? webkit_uri_scheme_request_get_http_body(request) : nullptr;
  if (body == nullptr) {
    start_job(std::move(job));
    return;
  }
  GOutputStream* collected = g_memory_output_stream_new_resizable();
  g_output_stream_splice_async(
      collected, body,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr, on_body_read, job.release());
  // The splice holds its own references to both streams until it finishes.
  g_object_unref(collected);
  g_object_unref(body);
}

}  // namespace quillora::bridge
