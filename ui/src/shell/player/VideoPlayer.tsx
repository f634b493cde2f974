// The media pane's player: the picture, a progress bar, 5-second jumps, play/pause and
// the time text. The playback driver previews the edits while it plays.

import { useEffect, useRef, useState, type MouseEvent } from "react";
import { Pause, Play, RotateCcw, RotateCw } from "lucide-react";
import { clamp } from "../../core/editDecisions";
import { useEditor, useServices } from "../ShellContext";
import { isAudioOnlySource } from "../../export/rules/exportOptions";
import { attachPlaybackDriver } from "./playbackDriver";
import { SoundOverview } from "./SoundOverview";
import { formatClock } from "./rules/playbackSync";

const JUMP_SECONDS = 5;

export function VideoPlayer() {
  const { editor, player } = useServices();
  const videoUrl = useEditor((state) => state.videoUrl);
  const duration = useEditor((state) => state.duration);
  const isPlaying = useEditor((state) => state.isPlaying);
  const videoPath = useEditor((state) => state.videoPath);
  const videoRef = useRef<HTMLVideoElement>(null);
  const [shownTime, setShownTime] = useState(0);
  // A file whose metadata shows no picture (an .mp4 of a recorder that keeps sound only).
  const [pictureless, setPictureless] = useState(false);
  const soundOnly = isAudioOnlySource(videoPath) || pictureless;

  useEffect(() => {
    const element = videoRef.current;
    if (!element) return;
    player.attach(element);
    const detachDriver = attachPlaybackDriver(element, editor, undefined, player.rateFor);
    // The shown time follows the element on every frame, playing or not.
    let frame = requestAnimationFrame(function follow() {
      setShownTime(element.currentTime);
      frame = requestAnimationFrame(follow);
    });
    return () => {
      cancelAnimationFrame(frame);
      detachDriver();
      player.detach(element);
    };
  }, [editor, player]);

  const jump = (seconds: number) => {
    const element = videoRef.current;
    if (element) player.seek(clamp(element.currentTime + seconds, 0, duration));
  };

  const seekFromBar = (event: MouseEvent<HTMLDivElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    if (rect.width <= 0 || duration <= 0) return;
    player.seek(((event.clientX - rect.left) / rect.width) * duration);
  };

  const readPicture = () => {
    const element = videoRef.current;
    setPictureless(element !== null && element.readyState >= 1 && element.videoWidth === 0);
  };

  const filled = duration > 0 ? clamp(shownTime / duration, 0, 1) : 0;

  return (
    <div className="player">
      {/* A sound-only recording has no picture to show: the space shows its waveform, and
          the element, hidden, still plays it. */}
      <div className={`player__picture${soundOnly ? " player__picture--sound" : ""}`}>
        <video
          ref={videoRef}
          crossOrigin="anonymous"
          playsInline
          preload="auto"
          src={videoUrl ?? undefined}
          hidden={soundOnly}
          onLoadedMetadata={readPicture}
          onEmptied={readPicture}
          onClick={() => player.toggle()}
        />
        {videoUrl && soundOnly && <SoundOverview />}
        {!videoUrl && <p className="player__empty">No video loaded</p>}
      </div>
      <div
        className="player__progress"
        role="progressbar"
        aria-label="Playback position"
        aria-valuemin={0}
        aria-valuemax={Math.round(duration)}
        aria-valuenow={Math.round(shownTime)}
        onClick={seekFromBar}
      >
        <div className="player__progress-fill" style={{ width: `${filled * 100}%` }} />
      </div>
      <div className="player__controls">
        <button
          type="button"
          className="icon-button"
          title="Back 5s"
          aria-label="Back 5s"
          onClick={() => jump(-JUMP_SECONDS)}
        >
          <RotateCcw size={16} />
        </button>
        <button
          type="button"
          className="icon-button icon-button--play"
          title={isPlaying ? "Pause" : "Play"}
          aria-label={isPlaying ? "Pause" : "Play"}
          onClick={() => player.toggle()}
        >
          {isPlaying ? <Pause size={18} /> : <Play size={18} />}
        </button>
        <button
          type="button"
          className="icon-button"
          title="Forward 5s"
          aria-label="Forward 5s"
          onClick={() => jump(JUMP_SECONDS)}
        >
          <RotateCw size={16} />
        </button>
        <span className="player__time">
          {formatClock(shownTime)} / {formatClock(duration)}
        </span>
      </div>
    </div>
  );
}
