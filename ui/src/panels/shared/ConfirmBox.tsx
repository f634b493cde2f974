// A yes/no confirmation on the shell's modal: the question as its title, what it is about
// below. A press outside the box or Escape answers no.

import { Modal } from "../../shell/Modal";

export interface ConfirmBoxProps {
  question: string;
  detail: string;
  onYes(): void;
  onNo(): void;
}

export function ConfirmBox({ question, detail, onYes, onNo }: ConfirmBoxProps) {
  return (
    <Modal
      title={question}
      onDismiss={onNo}
      buttons={[
        { label: "No", onPress: onNo },
        { label: "Yes", onPress: onYes, primary: true },
      ]}
    >
      {detail}
    </Modal>
  );
}
