// The row of the copy kept from before the first switch-on, while it is stored.
import { useEffect, useState } from "react";
import type { LockStatus } from "../../crypto/accountLock";
import { deletePremigrationCopy, hasPremigrationCopy } from "../../crypto/premigration";

export interface PremigrationRowProps {
  mode: LockStatus;
  /** Changes whenever an action may have made or removed the copy. */
  version: number;
}

const UNUSED_NOTE = "留着没有用了，可以删除。";
const KEPT_NOTE =
  "设密码前的数据副本，仍用旧方式加密（拿到电脑文件的人能打开它）。之后三次重新打开 Quillett、用密码打开账号页都正常，就会自动删除；也可以现在删除。";

export function PremigrationRow({ mode, version }: PremigrationRowProps) {
  const [stored, setStored] = useState(hasPremigrationCopy);
  const [confirming, setConfirming] = useState(false);
  useEffect(() => setStored(hasPremigrationCopy()), [mode, version]);
  if (!stored) return null;
  return (
    <div className="settings-row" data-settings-row="">
      <div>
        <strong>设密码前的备份</strong>
        <small>{mode === "none" ? UNUSED_NOTE : KEPT_NOTE}</small>
      </div>
      <div className="settings-row-control account-lock-buttons">
        {confirming ? (
          <>
            <button type="button" className="btn secondary" onClick={() => setConfirming(false)}>
              取消
            </button>
            <button
              type="button"
              className="btn danger"
              onClick={() => {
                deletePremigrationCopy();
                setConfirming(false);
                setStored(false);
              }}
            >
              确认删除备份
            </button>
          </>
        ) : (
          <button type="button" className="btn secondary" onClick={() => setConfirming(true)}>
            删除备份…
          </button>
        )}
      </div>
    </div>
  );
}
