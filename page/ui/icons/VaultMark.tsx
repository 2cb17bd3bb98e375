// The vault logo: a lid over a body carrying the letter "Q".

export interface VaultMarkProps {
  small?: boolean;
}

export function VaultMark({ small = false }: VaultMarkProps) {
  return (
    <span className={small ? "vault-mark small" : "vault-mark"} aria-hidden="true">
      <span className="vault-lid" />
      <span className="vault-body">Q</span>
    </span>
  );
}
