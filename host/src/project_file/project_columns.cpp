#include "project_file/project_columns.hpp"

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora::project_file {
namespace {

namespace od = simdjson::ondemand;

static_assert(kParserRoom == simdjson::SIMDJSON_PADDING);

// Thrown where the file is not a plain transcript: the page parses its text instead.
struct NotPlain {};

template <typename T>
T take(simdjson::simdjson_result<T>&& result) {
  T value;
  if (std::move(result).get(value) != simdjson::SUCCESS) throw NotPlain{};
  return value;
}

// How a member travels; the names are the page's.
enum class Kind : std::uint8_t { Number, Text, Run };

constexpr const char* kind_name(Kind kind) {
  return kind == Kind::Number ? "number" : kind == Kind::Text ? "text" : "run";
}

// More shapes than this and the page would send the records of the others as they are.
constexpr std::size_t kMaxShapes = 255;

// The member whose arrays are runs of the flat word list, in a segment.
constexpr std::string_view kRunKey = "words";

// Where each value of a record goes in one shape: a number or text column (unused for the run).
struct Shape {
  std::vector<std::string> keys;
  std::vector<Kind> kinds;
  std::vector<std::size_t> columns;
};

struct NumberColumn {
  std::string key;
  std::vector<double> values;
};

struct TextColumn {
  std::string key;
  std::string joined;
  // Where each record's text ends: in UTF-16 code units for the page, and in bytes here.
  std::vector<std::uint32_t> ends;
  std::vector<std::size_t> byte_ends;
  std::uint32_t units = 0;
};

// One member of the record being read.
struct Member {
  std::string_view key;
  Kind kind;
  double number = 0;
  std::string_view text;
  std::uint32_t run_start = 0;
  std::uint32_t run_length = 0;
};

// The page's strings count UTF-16 code units: one per code point, two above the first plane.
// The text is valid UTF-8 (the parser checked the whole file).
std::uint32_t utf16_length(std::string_view text) {
  std::uint32_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    units += (byte & 0xC0) != 0x80 ? 1 : 0;
    units += byte >= 0xF0 ? 1 : 0;
  }
  return units;
}

class ListColumns {
 public:
  // `runs_of`: the flat list a member named "words" must repeat as a run (for the segments).
  explicit ListColumns(const ListColumns* runs_of) : runs_of_(runs_of) { shapes_.emplace_back(); }

  void read(od::array records) {
    std::vector<Member> members;
    for (auto item : records) {
      od::object record = take(take(std::move(item)).get_object());
      members.clear();
      for (auto entry : record) {
        od::field field = take(std::move(entry));
        Member member{take(field.unescaped_key()), Kind::Number};
        od::value& value = field.value();
        switch (take(value.type())) {
          case od::json_type::number:
            member.number = take(value.get_double());
            break;
          case od::json_type::string:
            member.kind = Kind::Text;
            member.text = take(value.get_string());
            break;
          case od::json_type::array:
            if (runs_of_ == nullptr || member.key != kRunKey) throw NotPlain{};
            member.kind = Kind::Run;
            read_run(take(value.get_array()), member);
            break;
          default:
            throw NotPlain{};
        }
        members.push_back(member);
      }
      add(members);
    }
    finish();
  }

  nlohmann::json layout(std::string& data) const;

 private:
  // The run's records must be, member for member, the flat list's records from the running
  // position on.
  void read_run(od::array items, Member& member) {
    const ListColumns& list = *runs_of_;
    member.run_start = run_position_;
    std::size_t at = run_position_;
    for (auto item : items) {
      if (at >= list.length_) throw NotPlain{};
      const Shape& shape = list.shapes_[list.shape_of_[at]];
      od::object record = take(take(std::move(item)).get_object());
      std::size_t index = 0;
      for (auto entry : record) {
        od::field field = take(std::move(entry));
        if (index >= shape.keys.size() || take(field.unescaped_key()) != shape.keys[index]) throw NotPlain{};
        if (!list.holds(shape, index, at, field.value())) throw NotPlain{};
        index++;
      }
      if (index != shape.keys.size()) throw NotPlain{};
      at++;
    }
    member.run_length = static_cast<std::uint32_t>(at - run_position_);
    run_position_ = static_cast<std::uint32_t>(at);
  }

  // Record `at` has `value` as its member `index` of `shape` (the page compares with ===).
  bool holds(const Shape& shape, std::size_t index, std::size_t at, od::value& value) const {
    const od::json_type type = take(value.type());
    if (shape.kinds[index] == Kind::Number) {
      return type == od::json_type::number && take(value.get_double()) == numbers_[shape.columns[index]].values[at];
    }
    if (type != od::json_type::string) return false;
    const TextColumn& column = texts_[shape.columns[index]];
    const std::size_t begin = at == 0 ? 0 : column.byte_ends[at - 1];
    return take(value.get_string()) == std::string_view(column.joined).substr(begin, column.byte_ends[at] - begin);
  }

  const Shape& shape_for(const std::vector<Member>& members) {
    const auto matches = [&](const Shape& shape) {
      if (shape.keys.size() != members.size()) return false;
      for (std::size_t i = 0; i < members.size(); i++) {
        if (shape.kinds[i] != members[i].kind || shape.keys[i] != members[i].key) return false;
      }
      return true;
    };
    // Shape 0 stands for records sent as they are, never for a record of no members.
    if (last_ != 0 && matches(shapes_[last_])) return shapes_[last_];
    std::string signature;
    for (const Member& member : members) {
      signature += std::to_string(member.key.size()) + ':';
      signature += member.key;
      signature += static_cast<char>('0' + static_cast<int>(member.kind));
    }
    if (const auto found = shape_ids_.find(signature); found != shape_ids_.end()) {
      last_ = found->second;
      return shapes_[last_];
    }
    if (shapes_.size() > kMaxShapes) throw NotPlain{};
    Shape shape;
    for (const Member& member : members) {
      // The page's parser keeps one member of a repeated name, and a member named __proto__
      // would give a rebuilt record another prototype: such records are left to the page.
      if (member.key == "__proto__") throw NotPlain{};
      for (const std::string& key : shape.keys) {
        if (key == member.key) throw NotPlain{};
      }
      shape.keys.emplace_back(member.key);
      shape.kinds.push_back(member.kind);
      shape.columns.push_back(member.kind == Kind::Number ? column_of(numbers_, number_ids_, member.key)
                              : member.kind == Kind::Text ? column_of(texts_, text_ids_, member.key)
                                                          : 0);
    }
    last_ = shapes_.size();
    shape_ids_.emplace(std::move(signature), last_);
    shapes_.push_back(std::move(shape));
    return shapes_[last_];
  }

  template <typename Column>
  static std::size_t column_of(std::vector<Column>& columns, std::map<std::string, std::size_t, std::less<>>& ids,
                               std::string_view key) {
    if (const auto found = ids.find(key); found != ids.end()) return found->second;
    columns.push_back(Column{std::string(key)});
    ids.emplace(std::string(key), columns.size() - 1);
    return columns.size() - 1;
  }

  void add(const std::vector<Member>& members) {
    const Shape& shape = shape_for(members);
    const std::size_t at = length_++;
    shape_of_.push_back(static_cast<std::uint8_t>(last_));
    for (std::size_t i = 0; i < members.size(); i++) {
      const Member& member = members[i];
      if (member.kind == Kind::Number) {
        auto& values = numbers_[shape.columns[i]].values;
        values.resize(at, 0.0);
        values.push_back(member.number);
      } else if (member.kind == Kind::Text) {
        TextColumn& column = texts_[shape.columns[i]];
        column.ends.resize(at, column.units);
        column.byte_ends.resize(at, column.joined.size());
        column.joined += member.text;
        column.units += utf16_length(member.text);
        column.ends.push_back(column.units);
        column.byte_ends.push_back(column.joined.size());
      } else {
        run_starts_.resize(at, 0);
        run_lengths_.resize(at, 0);
        run_starts_.push_back(member.run_start);
        run_lengths_.push_back(member.run_length);
      }
    }
  }

  // Records without a member keep 0, or the end of the text before theirs.
  void finish() {
    for (auto& column : numbers_) column.values.resize(length_, 0.0);
    for (auto& column : texts_) {
      column.ends.resize(length_, column.units);
      column.byte_ends.resize(length_, column.joined.size());
    }
    if (runs_of_ != nullptr) {
      run_starts_.resize(length_, 0);
      run_lengths_.resize(length_, 0);
    }
  }

  const ListColumns* runs_of_;
  std::size_t length_ = 0;
  std::vector<Shape> shapes_;
  std::map<std::string, std::size_t> shape_ids_;
  std::size_t last_ = 0;
  std::vector<std::uint8_t> shape_of_;
  std::vector<NumberColumn> numbers_;
  std::vector<TextColumn> texts_;
  std::map<std::string, std::size_t, std::less<>> number_ids_;
  std::map<std::string, std::size_t, std::less<>> text_ids_;
  std::vector<std::uint32_t> run_starts_;
  std::vector<std::uint32_t> run_lengths_;
  std::uint32_t run_position_ = 0;
};

// The values as whole thousandths, when each is one exactly: k / 1000 (a division the page
// does as well, rounded alike) gives back the very double read. Times in a transcript are
// mostly to the millisecond.
std::optional<std::vector<std::int32_t>> as_thousandths(const std::vector<double>& values) {
  constexpr double kLargest = 2147483647.0;
  std::vector<std::int32_t> thousandths(values.size());
  for (std::size_t i = 0; i < values.size(); i++) {
    const double value = values[i];
    const double scaled = std::nearbyint(value * 1000.0);
    // Not a number, and numbers beyond 32 bits, fail here.
    if (!(std::fabs(scaled) <= kLargest)) return std::nullopt;
    const auto whole = static_cast<std::int32_t>(scaled);
    const double back = static_cast<double>(whole) / 1000.0;
    // -0 comes back as +0: it travels as a double.
    if (back != value || std::signbit(back) != std::signbit(value)) return std::nullopt;
    thousandths[i] = whole;
  }
  return thousandths;
}

constexpr bool fits_16_bits(std::int64_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

// The values as 16 bits each, when every one fits.
std::optional<std::vector<std::int16_t>> narrowed(const std::vector<std::int32_t>& values) {
  std::vector<std::int16_t> narrow(values.size());
  for (std::size_t i = 0; i < values.size(); i++) {
    if (!fits_16_bits(values[i])) return std::nullopt;
    narrow[i] = static_cast<std::int16_t>(values[i]);
  }
  return narrow;
}

// Each value less the one before it (the first less 0), when every difference fits 16 bits:
// times in a transcript grow by a word's length at a time.
std::optional<std::vector<std::int16_t>> differences(const std::vector<std::int32_t>& values) {
  std::vector<std::int16_t> steps(values.size());
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < values.size(); i++) {
    const std::int64_t step = static_cast<std::int64_t>(values[i]) - previous;
    if (!fits_16_bits(step)) return std::nullopt;
    steps[i] = static_cast<std::int16_t>(step);
    previous = values[i];
  }
  return steps;
}

// The values as single-precision floats, when each is one exactly: a speech model's
// confidences are computed in them.
std::optional<std::vector<float>> as_floats(const std::vector<double>& values) {
  std::vector<float> floats(values.size());
  for (std::size_t i = 0; i < values.size(); i++) {
    const auto single = static_cast<float>(values[i]);
    // Beyond a float's range the conversion gives infinity, which compares unequal.
    if (static_cast<double>(single) != values[i]) return std::nullopt;
    floats[i] = single;
  }
  return floats;
}

// The lengths, in UTF-16 code units, of the texts that end at `ends`, when each fits a `Length`.
template <typename Length>
std::optional<std::vector<Length>> lengths_of(const std::vector<std::uint32_t>& ends) {
  std::vector<Length> lengths(ends.size());
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < ends.size(); i++) {
    const std::uint32_t length = ends[i] - previous;
    if (length > std::numeric_limits<Length>::max()) return std::nullopt;
    lengths[i] = static_cast<Length>(length);
    previous = ends[i];
  }
  return lengths;
}

// Appends `size` bytes at the next multiple of 8 of `data` and tells where they start.
std::size_t put(std::string& data, const void* bytes, std::size_t size) {
  data.resize((data.size() + 7) / 8 * 8, '\0');
  const std::size_t offset = data.size();
  data.append(static_cast<const char*>(bytes), size);
  return offset;
}

template <typename T>
std::size_t put(std::string& data, const std::vector<T>& values) {
  return put(data, values.data(), values.size() * sizeof(T));
}

nlohmann::json ListColumns::layout(std::string& data) const {
  auto shapes = nlohmann::json::array();
  for (const Shape& shape : shapes_) {
    auto kinds = nlohmann::json::array();
    for (const Kind kind : shape.kinds) kinds.push_back(kind_name(kind));
    shapes.push_back({{"keys", shape.keys}, {"kinds", std::move(kinds)}});
  }
  // Each column in the fewest bytes that give back its very values.
  auto numbers = nlohmann::json::array();
  for (const auto& column : numbers_) {
    const auto sent = [&](const auto& values, const char* encoding) {
      numbers.push_back({column.key, put(data, values), encoding});
    };
    if (const auto thousandths = as_thousandths(column.values)) {
      if (const auto narrow = narrowed(*thousandths)) {
        sent(*narrow, "i16/1000");
      } else if (const auto steps = differences(*thousandths)) {
        sent(*steps, "d16/1000");
      } else {
        sent(*thousandths, "i32/1000");
      }
    } else if (const auto floats = as_floats(column.values)) {
      sent(*floats, "f32");
    } else {
      sent(column.values, "f64");
    }
  }
  auto texts = nlohmann::json::array();
  for (const auto& column : texts_) {
    const auto sent = [&](const auto& values, const char* encoding) {
      const std::size_t at = put(data, values);
      texts.push_back(
          {column.key, at, put(data, column.joined.data(), column.joined.size()), column.joined.size(), encoding});
    };
    if (const auto short_lengths = lengths_of<std::uint8_t>(column.ends)) {
      sent(*short_lengths, "u8 lengths");
    } else if (const auto lengths = lengths_of<std::uint16_t>(column.ends)) {
      sent(*lengths, "u16 lengths");
    } else {
      sent(column.ends, "u32 ends");
    }
  }
  // Where every record has the one shape, the page needs no byte per record to tell.
  const bool one_shape = shapes_.size() == 2 && std::ranges::all_of(shape_of_, [](auto shape) { return shape == 1; });
  nlohmann::json runs = nullptr;
  if (runs_of_ != nullptr) runs = {put(data, run_starts_), put(data, run_lengths_)};
  return {{"length", length_},
          {"shapes", std::move(shapes)},
          {"shapeOf", one_shape ? nlohmann::json(nullptr) : nlohmann::json(put(data, shape_of_))},
          {"numbers", std::move(numbers)},
          {"texts", std::move(texts)},
          {"runs", std::move(runs)}};
}

// Where a list's value lies in the text: from its "[" to the token after its "]".
struct Span {
  std::size_t begin;
  std::size_t end;
};

// Where `at`, a place the parser points to, lies in the text it parses.
std::size_t offset_in(simdjson::padded_string_view parsed, const char* at) {
  if (at < parsed.data() || at > parsed.data() + parsed.size()) throw NotPlain{};
  return static_cast<std::size_t>(at - parsed.data());
}

// One answer: "QPC2", the header's length, the header, zero bytes to a multiple of 8, the data.
std::string frame(const nlohmann::json& header, const std::string& data) {
  const std::string header_text = header.dump();
  std::string answer = "QPC2";
  const auto header_size = static_cast<std::uint32_t>(header_text.size());
  answer.append(reinterpret_cast<const char*>(&header_size), sizeof header_size);
  answer += header_text;
  answer.resize((answer.size() + 7) / 8 * 8, '\0');
  answer += data;
  return answer;
}

// `padded` holds the same bytes as `text`, with the room after them the parser needs.
std::string columns_of(std::string_view text, simdjson::padded_string_view padded, const WordsRead& words_read) {
  // A leading byte order mark: the page's text reader drops it, the columns would not.
  if (text.starts_with("\xEF\xBB\xBF")) throw NotPlain{};
  od::parser parser;
  od::document document = take(parser.iterate(padded));
  od::object file = take(document.get_object());
  ListColumns words(nullptr);
  ListColumns segments(&words);
  std::optional<Span> words_span;
  std::optional<Span> segments_span;
  for (auto entry : file) {
    od::field field = take(std::move(entry));
    const std::string_view key = take(field.unescaped_key());
    const bool is_words = key == "words";
    if (!is_words && key != "segments") continue;
    // Repeated lists, or segments before the words they are runs of, are left to the page.
    if (is_words ? words_span.has_value() : segments_span.has_value()) throw NotPlain{};
    if (!is_words && !words_span) throw NotPlain{};
    od::value& value = field.value();
    const std::size_t begin = offset_in(padded, value.raw_json_token().data());
    (is_words ? words : segments).read(take(value.get_array()));
    const Span span{begin, offset_in(padded, take(document.current_location()))};
    (is_words ? words_span : segments_span) = span;
    if (is_words) {
      // The page rebuilds the words while the segments are read.
      std::string data;
      const nlohmann::json header = {{"words", words.layout(data)}};
      words_read(frame(header, data));
    }
  }
  if (!words_span || !segments_span) throw NotPlain{};
  // Anything after the file's object makes it invalid; the page's parser tells why.
  const char* rest = nullptr;
  if (document.current_location().get(rest) == simdjson::SUCCESS) throw NotPlain{};

  std::string data;
  std::string shell;
  shell.reserve(text.size() - (words_span->end - words_span->begin) - (segments_span->end - segments_span->begin) + 4);
  shell.append(text.substr(0, words_span->begin)).append("[]");
  shell.append(text.substr(words_span->end, segments_span->begin - words_span->end)).append("[]");
  shell.append(text.substr(segments_span->end));
  const std::size_t shell_at = put(data, shell.data(), shell.size());
  const nlohmann::json header = {{"shell", {shell_at, shell.size()}}, {"segments", segments.layout(data)}};
  return frame(header, data);
}

}  // namespace

std::optional<std::string> project_columns(const std::string& text, const WordsRead& words_read) {
  try {
    if (text.capacity() >= text.size() + kParserRoom) {
      return columns_of(text, simdjson::padded_string_view(text.data(), text.size(), text.capacity()), words_read);
    }
    const simdjson::padded_string copy(text);
    return columns_of(text, copy, words_read);
  } catch (const NotPlain&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace quillora::project_file
