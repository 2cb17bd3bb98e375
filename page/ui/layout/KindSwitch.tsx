// The switch between the item kinds.
import { SegmentedControl } from "../components";
import type { ItemKind } from "../../vault/types";

const kinds = [
  { value: "snippet", label: "话术" },
  { value: "secret", label: "账号" },
] as const;

export interface KindSwitchProps {
  kind: ItemKind;
  compact?: boolean;
  onSelect: (kind: ItemKind) => void;
}

export function KindSwitch({ kind, compact = false, onSelect }: KindSwitchProps) {
  return (
    <SegmentedControl
      className={compact ? "kind-switch compact" : "kind-switch"}
      label="内容板块"
      options={kinds}
      value={kind}
      onSelect={onSelect}
    />
  );
}
