// Stand-ins until the editor panels land.
import type { AccountPanelProps } from "./panels";

function StandIn({ title }: { title: string }) {
  return <p className="account-panel-stand-in">{title}</p>;
}

export const ApiKeyPanel = (_: AccountPanelProps) => <StandIn title="API 密钥" />;
export const RecoveryCodesPanel = (_: AccountPanelProps) => <StandIn title="恢复码" />;
