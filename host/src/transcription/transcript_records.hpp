#pragma once
// The transcript records that scripts print and the host hands on: `TranscriptionResult`,
// `Segment` and `Word`, in the field order in which the host writes them.

#include "commands/json_records.hpp"

namespace quillora::transcription {

enum class Speakers { Absent, Optional };

// With `Speakers::Optional`, words and segments may carry a `speaker` text (speaker labelling);
// otherwise a `speaker` is an unknown field and is dropped.
[[nodiscard]] records::SchemaPtr transcription_result_schema(Speakers speakers);

}  // namespace quillora::transcription
