"""Caption text (SRT, WebVTT, ASS) from transcript words, and saving it to a file.

Cues hold a fixed number of kept words each and are timed on the source media: from the
first word's start to the last word's end.
"""

from __future__ import annotations

import math
import re
from dataclasses import dataclass
from pathlib import Path
from typing import Any, TypedDict

from .atomic import check_output_path, write_text_atomic
from .errors import InvalidInput

DEFAULT_WORDS_PER_LINE = 8


@dataclass(frozen=True)
class CaptionWord:
    word: str
    start: float
    end: float


@dataclass(frozen=True)
class Cue:
    start: float
    end: float
    text: str


@dataclass(frozen=True)
class CaptionStyle:
    font_name: str = "Arial"
    font_size: int = 48
    font_color: str = "#FFFFFF"
    bold: bool = False


class CaptionContent(TypedDict):
    content: str


class SaveCaptionsResult(TypedDict):
    output_path: str


# Reading the inputs --------------------------------------------------------------------------


def parse_words(value: Any) -> list[CaptionWord]:
    if not isinstance(value, list):
        raise InvalidInput("Words must be a list of {word, start, end} records")
    words = []
    for i, item in enumerate(value):
        if not isinstance(item, dict) or not isinstance(item.get("word"), str):
            raise InvalidInput(f"Word {i} needs a text in its word field")
        words.append(CaptionWord(item["word"], _seconds(item, "start", i), _seconds(item, "end", i)))
    return words


def _seconds(item: dict[str, Any], key: str, index: int) -> float:
    value = item.get(key)
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise InvalidInput(f"Word {index} needs a finite number for {key}")
    return float(value)


def parse_deleted_indices(value: Any) -> set[int]:
    if value is None:
        return set()
    if not isinstance(value, list) or not all(
        isinstance(i, int) and not isinstance(i, bool) for i in value
    ):
        raise InvalidInput("Deleted indices must be a list of whole numbers")
    return set(value)


def parse_style(value: Any) -> CaptionStyle:
    if value is None:
        return CaptionStyle()
    if not isinstance(value, dict):
        raise InvalidInput("The caption style must be a JSON object")
    style = CaptionStyle()
    name = value.get("font_name", style.font_name)
    size = value.get("font_size", style.font_size)
    color = value.get("font_color", style.font_color)
    bold = value.get("bold", style.bold)
    if not isinstance(name, str) or not name.strip() or any(c in name for c in ",\r\n"):
        raise InvalidInput("font_name must be a font name without commas or line breaks")
    if isinstance(size, bool) or not isinstance(size, int) or size <= 0:
        raise InvalidInput("font_size must be a positive whole number")
    if not isinstance(color, str):
        raise InvalidInput("font_color must be a colour such as #FFFFFF")
    ass_colour(color)  # refuse a bad colour before any text is produced
    if not isinstance(bold, bool):
        raise InvalidInput("bold must be true or false")
    return CaptionStyle(name.strip(), size, color, bold)


# Cues -------------------------------------------------------------------------------------------


def build_cues(words: list[CaptionWord], deleted: set[int], words_per_line: int) -> list[Cue]:
    """Group the kept words, in order, into cues of `words_per_line` words."""
    if words_per_line < 1:
        raise InvalidInput(f"Words per line must be at least 1, not {words_per_line}")
    kept = [w for i, w in enumerate(words) if i not in deleted]
    cues = []
    for first in range(0, len(kept), words_per_line):
        group = kept[first : first + words_per_line]
        text = " ".join(_clean(w.word) for w in group if _clean(w.word))
        if text:
            cues.append(Cue(group[0].start, max(group[-1].end, group[0].start), text))
    return cues


def _clean(text: str) -> str:
    # A line break or blank line inside a word would end the cue early in every format.
    return re.sub(r"\s+", " ", text).strip()


def _millis(seconds: float) -> int:
    # A tiny allowance so 1.001 s, stored as 1.00099999..., still reads as 1001 ms.
    return max(0, math.floor(seconds * 1000 + 1e-6))


def clock(seconds: float, separator: str) -> str:
    ms = _millis(seconds)
    hours, rest = divmod(ms, 3_600_000)
    minutes, rest = divmod(rest, 60_000)
    secs, millis = divmod(rest, 1000)
    return f"{hours:02d}:{minutes:02d}:{secs:02d}{separator}{millis:03d}"


def ass_clock(seconds: float) -> str:
    centis = _millis(seconds) // 10
    hours, rest = divmod(centis, 360_000)
    minutes, rest = divmod(rest, 6000)
    secs, cs = divmod(rest, 100)
    return f"{hours}:{minutes:02d}:{secs:02d}.{cs:02d}"


def format_srt(cues: list[Cue]) -> str:
    blocks = [
        f"{n}\n{clock(c.start, ',')} --> {clock(c.end, ',')}\n{c.text}\n"
        for n, c in enumerate(cues, start=1)
    ]
    return "\n".join(blocks)


def format_vtt(cues: list[Cue]) -> str:
    blocks = [
        f"{clock(c.start, '.')} --> {clock(c.end, '.')}\n{_vtt_escape(c.text)}\n" for c in cues
    ]
    return "WEBVTT\n\n" + "\n".join(blocks)


def _vtt_escape(text: str) -> str:
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def ass_colour(colour: str) -> str:
    """"#RRGGBB" or "#RRGGBBAA" (AA: opacity) as ASS writes colours: &HAABBGGRR, 00 = opaque."""
    match = re.fullmatch(r"#?([0-9a-fA-F]{6})([0-9a-fA-F]{2})?", colour.strip())
    if not match:
        raise InvalidInput(f'font_color "{colour}" is not a colour such as #FFFFFF')
    rgb, alpha = match.group(1).upper(), (match.group(2) or "FF").upper()
    transparency = 255 - int(alpha, 16)
    return f"&H{transparency:02X}{rgb[4:6]}{rgb[2:4]}{rgb[0:2]}"


def format_ass(cues: list[Cue], style: CaptionStyle) -> str:
    bold = -1 if style.bold else 0
    header = (
        "[Script Info]\n"
        "ScriptType: v4.00+\n"
        "PlayResX: 1920\n"
        "PlayResY: 1080\n"
        "WrapStyle: 0\n"
        "ScaledBorderAndShadow: yes\n"
        "\n"
        "[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour,"
        " BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle,"
        " BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
        f"Style: Default,{style.font_name},{style.font_size},{ass_colour(style.font_color)},"
        f"&H000000FF,&H00000000,&H80000000,{bold},0,0,0,100,100,0,0,1,2,1,2,60,60,60,1\n"
        "\n"
        "[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    )
    events = "".join(
        f"Dialogue: 0,{ass_clock(c.start)},{ass_clock(c.end)},Default,,0,0,0,,{_ass_escape(c.text)}\n"
        for c in cues
    )
    return header + events


def _ass_escape(text: str) -> str:
    # Braces open override blocks and a backslash starts a tag; shown as text they would
    # vanish or restyle the line, so they are swapped for look-alike characters.
    return text.replace("\\", "\u29f5").replace("{", "\uff5b").replace("}", "\uff5d")


# The commands ----------------------------------------------------------------------------------


def generate(kind: str, words: Any, deleted: Any, words_per_line: int, style: Any = None) -> CaptionContent:
    cues = build_cues(parse_words(words), parse_deleted_indices(deleted), words_per_line)
    if kind == "srt":
        return CaptionContent(content=format_srt(cues))
    if kind == "vtt":
        return CaptionContent(content=format_vtt(cues))
    if kind == "ass":
        return CaptionContent(content=format_ass(cues, parse_style(style)))
    raise InvalidInput(f"Unknown caption format {kind}")


def save_captions(content: str, output_path: str) -> SaveCaptionsResult:
    output = check_output_path(output_path)
    write_text_atomic(output, content)
    return SaveCaptionsResult(output_path=str(Path(output)))
