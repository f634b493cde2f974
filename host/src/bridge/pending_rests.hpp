#pragma once
// The rests of project reads, between the job that reads a project and the page that asks
// for the rest once it has the words (see file_transfer). Pure: the caller answers the
// requests and runs the timer after which a rest nobody asked for is forgotten.

#include "bridge/file_transfer.hpp"

#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillora::bridge {

inline constexpr int kNoSuchRead = 404;
inline constexpr int kAskedTwice = 409;

template <typename Request>
class PendingRests {
 public:
  /** A new read; its id goes to the page with the words. */
  unsigned open() {
    rests_.emplace(++last_, Rest{});
    return last_;
  }

  /** The read is over without a rest to wait for (no words went to the page), or kept too long. */
  void forget(unsigned id) { rests_.erase(id); }

  /**
   * The rest of read `id` is read. Gives the page's request to answer with it when the page
   * asked already (the read is then over); otherwise the rest is kept until the page asks.
   */
  std::optional<std::pair<Request, TransferAnswer>> ready(unsigned id, TransferAnswer answer) {
    const auto found = rests_.find(id);
    if (found == rests_.end()) return std::nullopt;
    if (found->second.waiting) {
      std::pair<Request, TransferAnswer> reply(std::move(*found->second.waiting), std::move(answer));
      rests_.erase(found);
      return reply;
    }
    found->second.answer = std::move(answer);
    return std::nullopt;
  }

  /** The page asks for the rest of read `read`: what it gets now, or nothing while it waits. */
  std::optional<TransferAnswer> ask(std::string_view read, Request request) {
    unsigned id = 0;
    const auto [end, error] = std::from_chars(read.data(), read.data() + read.size(), id);
    const auto found = error == std::errc() && end == read.data() + read.size() ? rests_.find(id) : rests_.end();
    if (found == rests_.end()) return TransferAnswer{kNoSuchRead, "No such project read: " + std::string(read)};
    Rest& rest = found->second;
    if (rest.waiting) {
      return TransferAnswer{kAskedTwice, "The rest of the project read " + std::string(read) + " is asked for already"};
    }
    if (!rest.answer) {
      rest.waiting = std::move(request);
      return std::nullopt;
    }
    TransferAnswer answer = std::move(*rest.answer);
    rests_.erase(found);
    return answer;
  }

  [[nodiscard]] std::size_t size() const { return rests_.size(); }

 private:
  struct Rest {
    std::optional<TransferAnswer> answer;
    std::optional<Request> waiting;
  };
  std::map<unsigned, Rest> rests_;
  unsigned last_ = 0;
};

}  // namespace quillora::bridge
