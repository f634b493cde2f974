#pragma once
// How the host tells a failure: a Result holds either the value or an Error, which is the
// failure's code and the exact text the caller receives. Nothing is thrown for a failure the
// caller is to hear about. Each way out turns a Result into an answer in one place: a bridge
// reply resolves with the value or rejects with the text (bridge/script_reply), a transfer
// answers the code's status with the text as its body (bridge/file_transfer).

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillora {

// What kind of failure it is; the text says what happened.
enum class ErrorCode {
  Failed,           // the work was tried and did not succeed
  Invalid,          // the request itself is malformed: its message, an argument, its address
  Denied,           // the caller may not do this, or not with this path
  NotFound,         // no such command or transfer
  WrongMethod,      // a transfer asked with a method it does not take
  UnknownEncoding,  // a body in an encoding the host does not know
};

struct Error {
  ErrorCode code = ErrorCode::Failed;
  std::string message;
};

// The value of a Result that only says whether the work succeeded.
struct Done {};

template <typename T>
class Result;

template <typename T>
inline constexpr bool kIsResult = false;
template <typename T>
inline constexpr bool kIsResult<Result<T>> = true;

template <typename T = Done>
class [[nodiscard]] Result {
 public:
  // A success, from anything its value can be made of.
  template <typename U = T>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
           !kIsResult<std::remove_cvref_t<U>>) Result(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  // A Result of another value type whose values convert: its failure passes on unchanged.
  template <typename U>
  requires(!std::is_same_v<U, T> && std::is_constructible_v<T, U&&>) Result(Result<U> other)
      : state_(other.ok() ? State(std::in_place_index<0>, T(std::move(other).value()))
                          : State(std::in_place_index<1>, other.fault())) {}

  static Result success(T value = T()) { return Result(std::move(value)); }
  static Result failure(std::string message, ErrorCode code = ErrorCode::Failed) {
    return Result(Error{code, std::move(message)});
  }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

  // The failure: its code and text (only when not ok).
  const Error& fault() const { return std::get<1>(state_); }
  const std::string& error() const { return fault().message; }
  ErrorCode code() const { return fault().code; }

 private:
  using State = std::variant<T, Error>;
  State state_;
};

}  // namespace quillora
