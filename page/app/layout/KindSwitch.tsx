// The switch between the item kinds.
import { SegmentedControl } from "../../ui/components";
import type { ItemKind } from "../../vault/types";

const kinds = [
  { value: "snippet", label: "话术" },
  { value: "secret", label: "账号" },
  { value: "image", label: "图片" },
] as const;

export interface KindSwitchProps {
  kind: ItemKind;
  compact?: boolean;
  onSelect: (kind: ItemKind) => void;
  imageView?: boolean;
  onImages?: () => void;
}

export function KindSwitch(props: KindSwitchProps) {
  const { kind, compact = false, onSelect, imageView = false, onImages } = props;
  return (
    <SegmentedControl
      className={compact ? "kind-switch compact" : "kind-switch"}
      label="内容板块"
      options={kinds}
      value={imageView ? "image" : kind}
      onSelect={(value) => (value === "image" ? onImages?.() : onSelect(value))}
    />
  );
}
