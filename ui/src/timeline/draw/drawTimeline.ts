// The timeline's static canvas, layer by layer, each painted over the ones before: ruler,
// ticks, zone overlays, the waveform, speed labels, creation preview, mark range and
// lines, markers, and last the selected zone's outline and resize handles. The waveform
// lies over the zones' fills, so the speech shows through them, and under every mark:
// what the pointer grabs or reads is never painted over. Everything is drawn in logical
// pixels; the caller scales the context to the device pixel ratio.

import type { SpeedRange, TimelineMarker, ZoneKind } from "../../core/documentTypes";
import { displayToSource } from "../model/displayMap";
import { BAND_TOP, bandCentre, bandHeight, RULER_HEIGHT } from "../model/layout";
import { peakRange, type PeakPyramid } from "../model/peakPyramid";
import { SAMPLE_SCALE } from "../model/wavFile";
import { chooseTickSteps, formatRulerTime, tickTimes } from "../model/ruler";
import { pixelsPerSecond, visibleSpan, xOfSourceTime, type TimeScale } from "../model/viewport";
import {
  findZone,
  isSelected,
  ZONE_KINDS,
  type SelectedZone,
  type ZoneLists,
  type ZoneVisibility,
} from "../model/zones";
import * as look from "./palette";

export interface CreationPreview {
  kind: ZoneKind;
  /** Source seconds, either order. */
  anchor: number;
  current: number;
}

export interface TimelineDrawing {
  width: number;
  height: number;
  scale: TimeScale;
  waveform: WaveformColumns | null;
  zones: ZoneLists & { speed: readonly SpeedRange[] };
  visible: ZoneVisibility;
  selected: SelectedZone | null;
  preview: CreationPreview | null;
  markInTime: number | null;
  markOutTime: number | null;
  markers: readonly TimelineMarker[];
}

/** Minor ticks rise from the ruler's bottom line to 45 % of its height. */
const MINOR_TICK_TOP = Math.round(RULER_HEIGHT * 0.45);
const HANDLE_RADIUS = 6;
const MARKER_RADIUS = 7;
const MARKER_CENTRE_Y = 12;
/** The recording's loudest sample reaches 90 % of half the band. */
const WAVEFORM_REACH = 0.9;
/**
 * The quietest peak the drawing scales up to full reach (about -36 dBFS, 64 times): a
 * recording of near silence shows as quiet rather than as its noise blown up.
 */
export const MIN_SCALED_PEAK = 512;

/**
 * The 16-bit value that reaches the waveform's full height: the recording's own peak, so a
 * quiet recording fills the band like a loud one, at least MIN_SCALED_PEAK and at most full
 * scale. One value for the whole recording, so zooming and scrolling keep the heights.
 */
export function waveformFullScale(recordingPeak: number): number {
  return Math.min(1 / SAMPLE_SCALE, Math.max(MIN_SCALED_PEAK, Math.abs(recordingPeak)));
}

export function drawTimeline(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  ctx.clearRect(0, 0, view.width, view.height);
  drawRuler(ctx, view);
  drawZones(ctx, view);
  drawWaveform(ctx, view);
  drawSpeedLabels(ctx, view);
  drawCreationPreview(ctx, view);
  drawMarks(ctx, view);
  drawMarkers(ctx, view);
  drawSelectedZone(ctx, view);
}

function drawRuler(ctx: CanvasRenderingContext2D, { width, scale }: TimelineDrawing): void {
  ctx.fillStyle = look.RULER_FILL;
  ctx.fillRect(0, 0, width, RULER_HEIGHT);
  ctx.fillStyle = look.RULER_LINE;
  ctx.fillRect(0, RULER_HEIGHT, width, 1);

  const pps = pixelsPerSecond(scale.view);
  if (pps <= 0) return;
  const { viewStart } = scale.view;
  const span = visibleSpan(scale.view);
  const { major, minor } = chooseTickSteps(pps);
  const xOf = (t: number) => (t - viewStart) * pps;

  ctx.fillStyle = look.MINOR_TICK;
  for (const t of tickTimes(viewStart, span, minor)) {
    const x = xOf(t);
    if (x >= 0 && x <= width) ctx.fillRect(Math.round(x), MINOR_TICK_TOP, 1, RULER_HEIGHT - MINOR_TICK_TOP);
  }
  ctx.font = look.TICK_FONT;
  ctx.textBaseline = "top";
  ctx.textAlign = "left";
  for (const t of tickTimes(viewStart, span, major)) {
    const x = xOf(t);
    if (x < -50 || x > width + 50) continue;
    ctx.fillStyle = look.MAJOR_TICK;
    ctx.fillRect(Math.round(x), 0, 1, RULER_HEIGHT);
    if (x >= 2 && x < width - 2) {
      ctx.fillStyle = look.TICK_LABEL;
      ctx.fillText(formatRulerTime(t), x + 3, 2);
    }
  }
}

/** A zone's drawn extent, or null when it lies wholly off the canvas (handles included). */
function zoneSpan(view: TimelineDrawing, start: number, end: number): [number, number] | null {
  const xs = xOfSourceTime(view.scale, start);
  const xe = xOfSourceTime(view.scale, end);
  const margin = HANDLE_RADIUS + 2;
  return xe < -margin || xs > view.width + margin ? null : [xs, xe];
}

/** Every visible zone's fill; the outline of the unselected ones that have one. */
function drawZones(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  const top = BAND_TOP;
  const height = bandHeight(view.height);
  for (const kind of ZONE_KINDS) {
    if (!view.visible[kind]) continue;
    const zoneLook = look.ZONE_LOOKS[kind];
    for (const zone of view.zones[kind]) {
      const span = zoneSpan(view, zone.start, zone.end);
      if (!span) continue;
      const [xs, xe] = span;
      const selected = isSelected(view.selected, kind, zone.id);
      ctx.fillStyle = selected ? zoneLook.selectedFill : zoneLook.fill;
      ctx.fillRect(xs, top, xe - xs, height);
      if (!selected && zoneLook.outline) {
        ctx.strokeStyle = zoneLook.outline.color;
        ctx.lineWidth = zoneLook.outline.width;
        ctx.strokeRect(xs, top, xe - xs, height);
      }
    }
  }
}

/** The selected zone's outline and a resize handle at each end, on the band's centre line. */
function drawSelectedZone(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  const { selected } = view;
  if (!selected || !view.visible[selected.type]) return;
  const zone = findZone(view.zones, selected);
  const span = zone && zoneSpan(view, zone.start, zone.end);
  if (!span) return;
  const [xs, xe] = span;
  const zoneLook = look.ZONE_LOOKS[selected.type];
  ctx.strokeStyle = zoneLook.selectedOutline.color;
  ctx.lineWidth = zoneLook.selectedOutline.width;
  ctx.strokeRect(xs, BAND_TOP, xe - xs, bandHeight(view.height));
  ctx.fillStyle = zoneLook.solid;
  const centre = bandCentre(view.height);
  for (const x of [xs, xe]) {
    ctx.beginPath();
    ctx.arc(x, centre, HANDLE_RADIUS, 0, Math.PI * 2);
    ctx.fill();
  }
}

function drawSpeedLabels(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  if (!view.visible.speed) return;
  ctx.fillStyle = look.SPEED_LABEL;
  ctx.font = look.SPEED_FONT;
  ctx.textAlign = "center";
  ctx.textBaseline = "top";
  for (const zone of view.zones.speed) {
    const span = zoneSpan(view, zone.start, zone.end);
    if (!span) continue;
    const middle = (span[0] + span[1]) / 2;
    if (middle > 12 && middle < view.width - 12) {
      ctx.fillText(`${zone.speed.toFixed(2)}x`, middle, BAND_TOP + 4);
    }
  }
}

function drawCreationPreview(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  if (!view.preview) return;
  const zoneLook = look.ZONE_LOOKS[view.preview.kind];
  const a = xOfSourceTime(view.scale, view.preview.anchor);
  const b = xOfSourceTime(view.scale, view.preview.current);
  const left = Math.min(a, b);
  const height = bandHeight(view.height);
  ctx.fillStyle = zoneLook.previewFill;
  ctx.fillRect(left, BAND_TOP, Math.abs(b - a), height);
  ctx.strokeStyle = zoneLook.solid;
  ctx.lineWidth = 2;
  ctx.strokeRect(left, BAND_TOP, Math.abs(b - a), height);
}

function drawMarks(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  const { markInTime, markOutTime, width } = view;
  if (markInTime !== null && markOutTime !== null) {
    const a = xOfSourceTime(view.scale, markInTime);
    const b = xOfSourceTime(view.scale, markOutTime);
    ctx.fillStyle = look.MARK_RANGE_FILL;
    ctx.fillRect(Math.min(a, b), BAND_TOP, Math.abs(b - a), bandHeight(view.height));
  }
  ctx.font = look.MARK_FONT;
  ctx.textAlign = "left";
  ctx.textBaseline = "top";
  const marks: Array<[number | null, string]> = [
    [markInTime, "I"],
    [markOutTime, "O"],
  ];
  for (const [time, letter] of marks) {
    if (time === null) continue;
    const x = xOfSourceTime(view.scale, time);
    if (x < -4 || x > width + 4) continue;
    ctx.strokeStyle = look.MARK_COLOR;
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.moveTo(x, 0);
    ctx.lineTo(x, view.height);
    ctx.stroke();
    ctx.fillStyle = look.MARK_COLOR;
    ctx.fillText(letter, Math.min(width - 12, Math.max(2, x + 2)), 2);
  }
}

function drawMarkers(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  // Numbers follow time order over all markers, shown or not.
  const sorted = [...view.markers].sort((a, b) => a.time - b.time);
  sorted.forEach((marker, index) => {
    const x = xOfSourceTime(view.scale, marker.time);
    if (x < -8 || x > view.width + 8) return;
    ctx.fillStyle = marker.color;
    const stemTop = MARKER_CENTRE_Y + MARKER_RADIUS;
    // The stem stands at the marker's time (at the very end, on the last column); its
    // numbered disc stays whole inside the canvas, so a marker at the start or end can be read.
    ctx.fillRect(Math.min(view.width - 1, Math.round(x)), stemTop, 1, view.height - stemTop);
    const disc = Math.min(view.width - MARKER_RADIUS - 1, Math.max(MARKER_RADIUS + 1, x));
    ctx.beginPath();
    ctx.arc(disc, MARKER_CENTRE_Y, MARKER_RADIUS, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = look.MARKER_OUTLINE;
    ctx.lineWidth = 1.5;
    ctx.stroke();
    ctx.fillStyle = look.MARKER_NUMBER;
    ctx.font = look.MARKER_NUMBER_FONT;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(String(index + 1), disc, MARKER_CENTRE_Y);
    ctx.fillStyle = marker.color;
    ctx.font = look.MARKER_LABEL_FONT;
    ctx.textAlign = "left";
    ctx.textBaseline = "bottom";
    ctx.fillText(
      marker.label,
      Math.min(view.width - 50, Math.max(2, disc + 5)),
      MARKER_CENTRE_Y + MARKER_RADIUS,
    );
  });
}

/** The lowest and highest sample of each pixel column, as the waveform layer draws them. */
export interface WaveformColumns {
  /** Column c's lowest sample at 2c, its highest at 2c + 1 (16-bit values, both from 0). */
  peaks: Int32Array;
  /** Columns that hold samples; the columns after them lie past the rendering's end. */
  count: number;
  /** The largest absolute sample of the whole recording, whatever the view shows. */
  recordingPeak: number;
}

/**
 * The samples under each pixel column, read from the min/max pyramid: the cost is the
 * width times a logarithm, whatever the zoom. Column c covers the source interval
 * between the display times of its two edges; the columns stop at the first one that
 * starts past the last sample. Kept by the caller while the view stays the same, so a
 * redraw for a zone or a marker does not repeat it.
 */
export function computeWaveformColumns(
  scale: TimeScale,
  width: number,
  pyramid: PeakPyramid,
  sampleRate: number,
): WaveformColumns {
  const columns = Math.max(0, Math.ceil(width));
  const peaks = new Int32Array(2 * columns);
  const samples = pyramid.samples.length;
  const range = new Int32Array(2);
  peakRange(pyramid, 0, samples, range);
  const recordingPeak = Math.max(-range[0], range[1]);
  const pps = pixelsPerSecond(scale.view);
  if (pps <= 0) return { peaks, count: 0, recordingPeak };
  const { viewStart, displayTotal } = scale.view;
  const toSource = (d: number) => displayToSource(d, scale.segments, displayTotal, scale.sourceDuration);
  let t1 = toSource(viewStart);
  let count = 0;
  for (; count < columns; count++) {
    const t0 = t1;
    t1 = toSource(viewStart + (count + 1) / pps);
    const from = Math.floor(t0 * sampleRate);
    if (from >= samples) break;
    peakRange(pyramid, from, Math.min(Math.ceil(t1 * sampleRate), samples), range);
    peaks[2 * count] = range[0];
    peaks[2 * count + 1] = range[1];
  }
  return { peaks, count, recordingPeak };
}

/** One 1-px vertical stroke per column from its lowest to its highest sample; an empty column draws nothing. */
function drawWaveform(ctx: CanvasRenderingContext2D, view: TimelineDrawing): void {
  if (!view.waveform) return;
  const { peaks, count, recordingPeak } = view.waveform;
  const centre = bandCentre(view.height);
  const reach = ((bandHeight(view.height) / 2) * WAVEFORM_REACH) / waveformFullScale(recordingPeak);
  ctx.strokeStyle = look.WAVEFORM_COLOR;
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let column = 0; column < count; column++) {
    const low = peaks[2 * column];
    const high = peaks[2 * column + 1];
    if (low === high) continue;
    ctx.moveTo(column + 0.5, centre + low * reach);
    ctx.lineTo(column + 0.5, centre + high * reach);
  }
  ctx.stroke();
}

export interface PlayheadDrawing {
  width: number;
  height: number;
  /** x of the playhead, or null when there is nothing to show. */
  x: number | null;
}

export function drawPlayhead(ctx: CanvasRenderingContext2D, view: PlayheadDrawing): void {
  ctx.clearRect(0, 0, view.width, view.height);
  if (view.x === null) return;
  ctx.fillStyle = look.PLAYHEAD_COLOR;
  ctx.fillRect(view.x - 1, 0, 2, view.height);
}
