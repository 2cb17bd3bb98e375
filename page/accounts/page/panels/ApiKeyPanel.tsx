// API keys: the key, its paired secret, the endpoint and the expiry date.
import { expiryOf } from "../../dates";
import { lastFour } from "../../names";
import { recognizeSite } from "../../sites";
import type { ApiKeyEntry } from "../../types";
import { websiteLinkParts } from "../websiteLink";
import { ApiKeyForm } from "./ApiKeyForm";
import { EditorItem } from "./EditorItem";
import { EditorPanelFrame } from "./EditorPanelFrame";
import { HeldSecret } from "./HeldSecret";
import { CopyButton } from "./PanelButtons";
import { PanelValue } from "./PanelItem";
import { dots } from "./panelTimes";
import type { AccountPanelProps } from "./types";
import { useCopyMark } from "./useCopyMark";
import { useEditorPanel } from "./useEditorPanel";

const masked = (value: string) => dots(8) + lastFour(value);

export function ApiKeyPanel({ keyText, toast, focusId, startAdding }: AccountPanelProps) {
  const panel = useEditorPanel<ApiKeyEntry>(keyText, "apikey", toast, focusId, startAdding);
  const { copied, copy } = useCopyMark(toast);
  const now = Date.now();

  const form = (record?: ApiKeyEntry) => (
    <ApiKeyForm record={record} onSave={panel.save} onCancel={panel.closeForm} />
  );

  return (
    <EditorPanelFrame
      panel={panel}
      className="apikey-panel"
      emptyText="还没有 API 密钥。点右上角「新增」，粘贴后会按开头自动识别是哪个服务的。"
      addLabel="添加 API 密钥"
      renderAddForm={() => form()}
      renderItem={(entry, editing) => {
        if (editing) return form(entry);
        const key = (field: string) => entry.id + ":" + field;
        const expiry = expiryOf(entry.expires, now);
        const flagged = expiry.state === "soon" || expiry.state === "expired";
        return (
          <EditorItem
            site={recognizeSite({
              apiKey: entry.key,
              url: entry.endpoint,
              name: entry.service || entry.name,
            })}
            panel={panel}
            record={entry}
            second={(entry.service ? entry.service + " · " : "") + "尾号 " + lastFour(entry.key)}
            badge={flagged ? <span className="panel-expiry">{expiry.text}</span> : undefined}
          >
            <HeldSecret
              label="密钥"
              value={entry.key}
              masked={masked(entry.key)}
              copied={copied === key("key")}
              onCopy={() => void copy(key("key"), entry.key)}
            />
            {entry.secret ? (
              <HeldSecret
                label="Secret"
                value={entry.secret}
                masked={masked(entry.secret)}
                copied={copied === key("secret")}
                onCopy={() => void copy(key("secret"), entry.secret)}
              />
            ) : null}
            {entry.endpoint ? (
              <PanelValue
                label="接口地址"
                buttons={
                  <CopyButton
                    name="复制接口地址"
                    copied={copied === key("endpoint")}
                    onCopy={() => void copy(key("endpoint"), entry.endpoint)}
                  />
                }
              >
                {websiteLinkParts(entry.endpoint).text}
              </PanelValue>
            ) : null}
            {entry.expires ? (
              <PanelValue label="到期">{expiry.text || entry.expires}</PanelValue>
            ) : null}
          </EditorItem>
        );
      }}
    />
  );
}
