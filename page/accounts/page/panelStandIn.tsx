// Stand-ins until the editor panels land.
export interface AccountPanelProps {
  keyText: string;
  toast: (text: string) => void;
  focusId?: string;
  startAdding?: boolean;
}

function StandIn({ title }: { title: string }) {
  return <p className="account-panel-stand-in">{title}</p>;
}

export const LoginPanel = (_: AccountPanelProps) => <StandIn title="登录" />;
export const PaymentPanel = (_: AccountPanelProps) => <StandIn title="收款信息" />;
export const ApiKeyPanel = (_: AccountPanelProps) => <StandIn title="API 密钥" />;
export const RecoveryCodesPanel = (_: AccountPanelProps) => <StandIn title="恢复码" />;
