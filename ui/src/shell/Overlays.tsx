// The shell's modal boxes: the shortcut reference sheet, messages, the unsaved-changes
// guard, the recovery prompt, the reprocess confirmation and the built-in recogniser's
// offer after a model could not be had.

import { useServices, useSession, useShell } from "./ShellContext";
import { Modal } from "./Modal";
import { splitConsoleDetail } from "../core/failureReport";
import { recoveryPromptText } from "../core/recovery";
import { ShortcutReferenceSheet } from "./keyboard";

/** A message's text, with the detail beneath the console hint apart, to be read and copied. */
function MessageText({ message }: { message: string }) {
  const { text, detail } = splitConsoleDetail(message);
  return (
    <>
      {text}
      {detail !== null && (
        <pre className="modal__detail" aria-label="Details">
          {detail}
        </pre>
      )}
    </>
  );
}

function MessageBox() {
  const message = useShell((state) => state.messages[0]);
  const dismiss = useShell((state) => state.dismissMessage);
  if (message === undefined) return null;
  return (
    <Modal buttons={[{ label: "OK", onPress: dismiss, primary: true }]} onDismiss={dismiss}>
      <MessageText message={message} />
    </Modal>
  );
}

/** A transcription failed for want of its Whisper model: the built-in recogniser can still run. */
function BuiltInRecogniserOfferBox() {
  const { flows, shell } = useServices();
  const offer = useShell((state) => state.builtInOffer);
  if (!offer) return null;
  const close = () => shell.getState().setBuiltInOffer(null);
  return (
    <Modal
      onDismiss={close}
      buttons={[
        { label: "Close", onPress: close },
        { label: "Use Built-in Recogniser", onPress: flows.transcribeWithBuiltIn, primary: true },
      ]}
    >
      <MessageText message={offer.message} />
    </Modal>
  );
}

function UnsavedChangesDialog() {
  const { session } = useServices();
  const open = useSession((state) => state.guardOpen);
  if (!open) return null;
  return (
    <Modal
      title="Save changes first?"
      onDismiss={session.guardCancel}
      buttons={[
        { label: "Cancel", onPress: session.guardCancel },
        { label: "Don't Save", onPress: session.guardDontSave },
        { label: "Save", onPress: () => void session.guardSave(), primary: true },
      ]}
    >
      There are unsaved changes in this project. Save before continuing?
    </Modal>
  );
}

function RecoveryPrompt() {
  const { flows, reportError } = useServices();
  const offer = useShell((state) => state.recoveryOffer);
  if (!offer) return null;
  const dismiss = () => void flows.dismissRecovery().catch(reportError);
  return (
    <Modal
      title="Recover unsaved work?"
      onDismiss={dismiss}
      escapeDismisses={false}
      buttons={[
        { label: "Dismiss", onPress: dismiss },
        { label: "Recover", onPress: () => void flows.recover().catch(reportError), primary: true },
      ]}
    >
      {recoveryPromptText(offer.ageMinutes, offer.snapshot)}
    </Modal>
  );
}

function ReprocessDialog() {
  const { flows, shell } = useServices();
  const open = useShell((state) => state.reprocessConfirmOpen);
  const model = useShell((state) => state.chosenModel);
  if (!open) return null;
  const cancel = () => shell.getState().setReprocessConfirmOpen(false);
  return (
    <Modal
      title="Reprocess transcript?"
      onDismiss={cancel}
      buttons={[
        { label: "Cancel", onPress: cancel },
        { label: "Reprocess Now", onPress: flows.confirmReprocess, primary: true },
      ]}
    >
      This will reprocess the current file with <strong>{model}</strong> and replace the current transcript
      words and timings.
    </Modal>
  );
}

/** Message boxes come last so a failure reported by a dialog's action shows above it. */
export function Overlays() {
  return (
    <>
      <ShortcutReferenceSheet />
      <RecoveryPrompt />
      <ReprocessDialog />
      <UnsavedChangesDialog />
      <BuiltInRecogniserOfferBox />
      <MessageBox />
    </>
  );
}
