// The note about the sample entries, with their removal after a look at what would go.
import { useState } from "react";
import { listRemovableSamples } from "../samples";

type Step =
  { at: "note" } | { at: "reading" } | { at: "listed"; titles: string[] } | { at: "failed" };

export interface SamplesNoteProps {
  keyText: string;
  /** Runs the removal; its failure is the list's to show. */
  onRemove: () => Promise<void>;
}

export function SamplesNote({ keyText, onRemove }: SamplesNoteProps) {
  const [step, setStep] = useState<Step>({ at: "note" });
  const look = () => {
    setStep({ at: "reading" });
    listRemovableSamples(keyText).then(
      (titles) => setStep({ at: "listed", titles }),
      () => setStep({ at: "failed" }),
    );
  };
  const cancel = () => setStep({ at: "note" });
  return (
    <div className="account-samples" role="note">
      <p>里面带了几条「范例」，是假数据，看完可以删掉。</p>
      {(step.at === "note" || step.at === "reading") && (
        <button
          type="button"
          className="btn secondary"
          disabled={step.at === "reading"}
          onClick={look}
        >
          删除范例…
        </button>
      )}
      {step.at === "failed" && <p role="alert">读取失败，请重试</p>}
      {step.at === "listed" && (
        <>
          <p>
            {step.titles.length === 0
              ? "现在没有可删除的范例（改过的范例算你的数据，不会删）。"
              : "将删除 " +
                step.titles.length +
                " 条：" +
                step.titles.join("、") +
                "。改过的范例和你自己的内容不会删。"}
          </p>
          <button type="button" className="btn secondary" onClick={cancel}>
            取消
          </button>
          {step.titles.length > 0 && (
            <button
              type="button"
              className="btn danger"
              onClick={() => {
                setStep({ at: "note" });
                void onRemove();
              }}
            >
              确认删除
            </button>
          )}
        </>
      )}
    </div>
  );
}
