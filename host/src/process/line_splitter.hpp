#pragma once
// Cuts a byte stream into lines at '\n' as its pieces arrive. A line split across pieces is handed
// on whole once its end has come; nothing but the unfinished line is kept.

#include <string>
#include <string_view>

namespace quillora {

class LineSplitter {
 public:
  // Hands each line that `piece` completes to `line`, without its '\n'.
  template <typename LineFn>
  void feed(std::string_view piece, LineFn&& line) {
    for (auto end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
      if (pending_.empty()) {
        line(piece.substr(0, end));
      } else {
        pending_.append(piece.substr(0, end));
        line(std::string_view(pending_));
        pending_.clear();
      }
      piece.remove_prefix(end + 1);
    }
    pending_.append(piece);
  }

  // At the end of the stream: hands on the last line when it had no '\n' (nothing when the stream
  // ended with one).
  template <typename LineFn>
  void finish(LineFn&& line) {
    if (pending_.empty()) return;
    line(std::string_view(pending_));
    pending_.clear();
  }

 private:
  std::string pending_;
};

}  // namespace quillora
