// A hidden value with its eye (held to reveal) and its copy button.
import { CopyButton, RevealButton } from "./PanelButtons";
import { PanelValue } from "./PanelItem";
import { useHoldReveal } from "./useHoldReveal";

export interface HeldSecretProps {
  label: string;
  value: string;
  /** What shows while hidden. */
  masked: string;
  copied: boolean;
  onCopy(): void;
}

export function HeldSecret({ label, value, masked, copied, onCopy }: HeldSecretProps) {
  const reveal = useHoldReveal();
  return (
    <PanelValue
      label={label}
      buttons={
        <>
          <RevealButton name={"显示" + label} reveal={reveal} />
          <CopyButton name={"复制" + label} copied={copied} onCopy={onCopy} />
        </>
      }
    >
      {reveal.revealed ? (
        <span className="panel-secret">{value}</span>
      ) : (
        <span className="vault-masked">{masked}</span>
      )}
    </PanelValue>
  );
}
