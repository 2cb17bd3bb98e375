// What the account page shows while it is locked.

export function LockedNotice({ mini = false }: { mini?: boolean }) {
  return (
    <div className="mini-locked" role="status">
      <strong>账号页已上锁</strong>
      {mini && <span>回到完整窗口，输入密码后再用</span>}
    </div>
  );
}
