// Form fields keep their keys: shortcuts and transcript keys leave presses aimed at them alone.

/** Text and number fields, sliders, check boxes, text areas and drop-down lists. */
export function isFormFieldTarget(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement
  );
}
