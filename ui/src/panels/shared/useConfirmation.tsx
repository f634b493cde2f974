// A yes/no confirmation owned by a panel: `ask(question, detail, onYes)` opens it and
// `box` draws it (the shell's modal, over the whole window).

import { useCallback, useState, type ReactNode } from "react";
import { Modal } from "../../shell/Modal";

interface Pending {
  question: string;
  detail: string;
  onYes(): void;
}

export interface Confirmation {
  ask(question: string, detail: string, onYes: () => void): void;
  /** Whether a question waits for its answer. */
  open: boolean;
  box: ReactNode;
}

export function useConfirmation(): Confirmation {
  const [pending, setPending] = useState<Pending | null>(null);
  const ask = useCallback((question: string, detail: string, onYes: () => void) => {
    setPending({ question, detail, onYes });
  }, []);
  const close = () => setPending(null);
  const box = pending && (
    <Modal
      title={pending.question}
      onDismiss={close}
      buttons={[
        { label: "No", onPress: close },
        {
          label: "Yes",
          primary: true,
          onPress: () => {
            close();
            pending.onYes();
          },
        },
      ]}
    >
      {pending.detail}
    </Modal>
  );
  return { ask, open: pending !== null, box };
}
