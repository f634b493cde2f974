// The "Help & Reference" side panel: short explanations of the editor, the default
// shortcuts, and a button that opens the full shortcut reference.

import {
  CircleHelp,
  Download,
  FileText,
  Film,
  Keyboard,
  MapPin,
  Music,
  Scissors,
  Sparkles,
} from "lucide-react";
import { B, Bullets, HelpBox, Key, Step } from "./helpElements";
import { ShortcutList } from "./ShortcutList";
import "../panelLayout.css";
import "./help.css";

const ICON = 15;

export function HelpPanel() {
  return (
    <section className="panel help-panel">
      <h2 className="panel__title">
        <CircleHelp size={16} aria-hidden="true" />
        Help &amp; Reference
      </h2>

      <HelpBox icon={<Film size={ICON} />} title="Getting Started">
        <Step n={1}>
          Open a video or audio file with <B>File &gt; Open File</B> or <Key>Ctrl+O</Key>.
        </Step>
        <Step n={2}>Wait for the transcription: every word appears with its timing.</Step>
        <Step n={3}>
          Select words and choose <B>Cut</B>, <B>Mute</B>, <B>Sound Gain</B> or <B>Speed Adjust</B> from the
          toolbar.
        </Step>
        <Step n={4}>
          Use the <B>AI Tools</B> to find filler words and clip-worthy moments.
        </Step>
        <Step n={5}>
          <B>Export</B> the edited video, audio, captions or transcript.
        </Step>
        <Step>
          Press <Key>?</Key> to see all keyboard shortcuts.
        </Step>
      </HelpBox>

      <HelpBox icon={<Scissors size={ICON} />} title="Cut / Mute / Sound Gain / Speed Adjust">
        <p className="help-text">
          These are time-range edits applied during export. You create them in three ways:
        </p>
        <Bullets>
          <li>from selected words in the transcript;</li>
          <li>
            from a mark in <Key>I</Key> and a mark out <Key>O</Key> on the timeline;
          </li>
          <li>by dragging on the timeline while a zone mode is on.</li>
        </Bullets>
        <Bullets>
          <li>
            <B>Cut</B> removes the segment from the output entirely.
          </li>
          <li>
            <B>Mute</B> silences the audio but keeps the video.
          </li>
          <li>
            <B>Sound Gain</B> adjusts volume (positive = louder, negative = quieter).
          </li>
          <li>
            <B>Speed Adjust</B> changes playback speed (1.0x = normal, 2.0x = double).
          </li>
        </Bullets>
        <p className="help-text">
          Review, change and delete every zone in the <B>Edit Zones</B> panel.
        </p>
      </HelpBox>

      <HelpBox icon={<Film size={ICON} />} title="Waveform Timeline">
        <Bullets>
          <li>Click to seek; drag to scrub.</li>
          <li>Turn on a zone mode and drag across the waveform to create a zone.</li>
          <li>Click a zone to select it; drag its edges to resize it.</li>
          <li>
            <Key>Delete</Key> or <Key>Backspace</Key> removes the selected zone (with confirmation).
          </li>
          <li>
            <Key>Ctrl+Scroll</Key> zooms; scrolling pans.
          </li>
          <li>The coloured toggle buttons show or hide each kind of zone.</li>
          <li>
            <B>Show adjusted timeline</B> compresses cut regions to preview the output.
          </li>
        </Bullets>
      </HelpBox>

      <HelpBox icon={<FileText size={ICON} />} title="Transcript Editing">
        <Bullets>
          <li>
            Click a word to select it; <Key>Shift+Click</Key> extends the selection.
          </li>
          <li>
            <Key>Ctrl+Click</Key> seeks to a word.
          </li>
          <li>Double-click a word to correct its text.</li>
          <li>
            Words with an orange dotted underline were recognised with low confidence; set the threshold in{" "}
            <B>Settings</B>.
          </li>
          <li>
            <Key>Ctrl+F</Key> searches; <Key>Enter</Key> / <Key>Shift+Enter</Key> move between matches.
          </li>
          <li>
            <B>Re-transcribe</B> runs the recogniser again on a selected range.
          </li>
        </Bullets>
      </HelpBox>

      <HelpBox icon={<MapPin size={ICON} />} title="Chapter Marks">
        <Bullets>
          <li>Add a marker at the playhead and give it a label and a colour.</li>
          <li>
            <Key>I</Key> / <Key>O</Key> set the mark in and mark out points.
          </li>
          <li>
            <B>Copy as YouTube timestamps</B> puts the chapter list on the clipboard.
          </li>
        </Bullets>
      </HelpBox>

      <HelpBox icon={<Sparkles size={ICON} />} title="AI Tools">
        <Bullets>
          <li>
            <B>Filler Words</B> finds "um", "uh" and your own custom fillers; <B>Apply All</B> cuts them.
          </li>
          <li>
            <B>Create Clips</B> suggests the best 20-60 second segments for short-video formats.
          </li>
          <li>
            <B>Reprocess</B> transcribes again with another Whisper model (tiny to large-v3; the first use
            downloads it).
          </li>
          <li>
            Choose the provider in <B>Settings</B>: Built-in (offline) works with nothing set up; Ollama,
            OpenAI or Claude use a language model.
          </li>
        </Bullets>
      </HelpBox>

      <HelpBox icon={<Download size={ICON} />} title="Export">
        <Bullets>
          <li>
            <B>Fast mode</B>: stream copy, does not apply cuts or effects.
          </li>
          <li>
            <B>Re-encode mode</B>: applies all edits.
          </li>
          <li>Captions burned in or as separate SRT/VTT files.</li>
          <li>Loudness normalization targets: YouTube (-14 LUFS), Spotify (-16), Broadcast (-23)</li>
          <li>Audio enhancement: noise reduction and speech clarity</li>
          <li>
            <B>Export Transcript Only</B> — get SRT or plain text without the video
          </li>
        </Bullets>
      </HelpBox>

      <HelpBox icon={<Music size={ICON} />} title="Background Music + Add Clips">
        <Bullets>
          <li>
            <B>Bkg. Music</B> adds a music track with auto-ducking: it gets quieter whenever someone speaks.
          </li>
          <li>
            <B>Add Clips</B> appends files to concatenate during export; reorder them with the arrows or by
            dragging.
          </li>
          <li>Both are applied during re-encode export only.</li>
        </Bullets>
      </HelpBox>

      <HelpBox icon={<Keyboard size={ICON} />} title="Keyboard Shortcuts">
        <p className="help-text">
          Press <Key>?</Key> anytime to see the full cheatsheet overlay. Remap any shortcut in Settings.
        </p>
        <ShortcutList />
      </HelpBox>

      <p className="help-footer">
        Quillora works offline. No account required. Nothing leaves your machine unless you choose OpenAI or
        Claude for the AI tools.
      </p>
    </section>
  );
}
