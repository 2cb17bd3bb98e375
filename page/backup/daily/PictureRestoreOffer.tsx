// Shown where the pictures do not open because their database is damaged: finds the newest
// daily backup whose pictures open here, says what it holds, and puts those pictures back once
// the user confirms.
import { useMemo, useState } from "react";
import { backupErrorText } from "../errors";
import { newestDailyPictures, putBackDailyPictures, type DailyPictures } from "./dailyPictures";
import { pickBackupStore } from "./dailyStores";

export interface PictureRestoreOfferProps {
  deviceKey: string;
  /** Called once the pictures are back, to read them again. */
  onRestored: () => void;
}

type Step =
  | { kind: "offer" }
  | { kind: "found"; pictures: DailyPictures }
  | { kind: "none" }
  | { kind: "failed"; text: string };

export function PictureRestoreOffer({ deviceKey, onRestored }: PictureRestoreOfferProps) {
  const store = useMemo(() => pickBackupStore(), []);
  const [step, setStep] = useState<Step>({ kind: "offer" });
  const [busy, setBusy] = useState(false);

  const look = async () => {
    setBusy(true);
    try {
      const pictures = await newestDailyPictures(store, deviceKey);
      setStep(pictures ? { kind: "found", pictures } : { kind: "none" });
    } catch (failure) {
      setStep({ kind: "failed", text: backupErrorText(failure, "没能读取自动备份，请再试一次。") });
    }
    setBusy(false);
  };

  const putBack = async (pictures: DailyPictures) => {
    setBusy(true);
    try {
      await putBackDailyPictures(pictures);
      onRestored();
    } catch (failure) {
      setStep({ kind: "failed", text: backupErrorText(failure, "没能恢复图片，请再试一次。") });
    }
    setBusy(false);
  };

  if (step.kind === "found") {
    const { label, count } = step.pictures;
    return (
      <div className="picture-restore" role="group" aria-label="从自动备份恢复图片">
        <span>
          {"找到 " +
            label +
            " 的自动备份，含 " +
            count +
            " 张图片。恢复会用它们替换本机打不开的图片数据，话术、账号和设置不变。"}
        </span>
        <button type="button" disabled={busy} onClick={() => setStep({ kind: "offer" })}>
          取消
        </button>
        <button
          type="button"
          className="primary"
          disabled={busy}
          onClick={() => void putBack(step.pictures)}
        >
          {busy ? "正在恢复…" : "确认恢复图片"}
        </button>
      </div>
    );
  }
  return (
    <div className="picture-restore" role="group" aria-label="从自动备份恢复图片">
      {step.kind === "none" && <span>自动备份里没有能在本机打开的图片。</span>}
      {step.kind === "failed" && <span role="alert">{step.text}</span>}
      <button type="button" className="primary" disabled={busy} onClick={() => void look()}>
        {busy ? "正在查找…" : "从自动备份恢复图片"}
      </button>
    </div>
  );
}
