// The AI section of the settings dialog.
import { useId, type FormEvent } from "react";
import { settingsRowMark } from "../ui/components";
import { providerPresets } from "./settings";
import { useAiSettingsPanel } from "./useAiSettingsPanel";

export interface AiSettingsPanelProps {
  /** Whether the web view offers the on-device language model. */
  localAiAvailable: boolean;
}

function endpointHost(baseUrl: string): string {
  try {
    return new URL(baseUrl).host;
  } catch {
    return baseUrl;
  }
}

const localPreset = providerPresets.find((preset) => preset.id === "ollama")!;

export function AiSettingsPanel({ localAiAvailable }: AiSettingsPanelProps) {
  const panel = useAiSettingsPanel();
  const ids = useId();
  const { form, operation, message, saved } = panel;
  const busy = operation !== "none";
  const blocked = busy || panel.problem !== "";

  const statusLine =
    panel.enabled && saved
      ? `已启用自己的 AI 接口：${endpointHost(saved.baseUrl)} · ${saved.model}`
      : localAiAvailable
        ? "已检测到系统自带的本机 AI，文字不会离开这台电脑"
        : "还没有设置接口：AI 整理会用规则整理，AI 润色需要填写下面的接口";

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void panel.save();
  };

  return (
    <div className="ai-settings">
      <div className="settings-row" {...settingsRowMark}>
        <div>
          <strong>AI 润色 / AI 整理</strong>
          <small className="ai-settings-status">{statusLine}</small>
        </div>
      </div>
      <form className="ai-form" autoComplete="off" onSubmit={submit} {...settingsRowMark}>
        <div className="ai-field">
          <label htmlFor={`${ids}-preset`}>常用服务</label>
          <select
            id={`${ids}-preset`}
            aria-label="常用服务"
            value=""
            onChange={(event) => panel.choosePreset(event.target.value)}
          >
            <option value="">选择后自动填写地址和模型…</option>
            {providerPresets.map((preset) => (
              <option key={preset.id} value={preset.id}>
                {preset.name}
              </option>
            ))}
          </select>
        </div>
        <div className="ai-field">
          <label htmlFor={`${ids}-base`}>接口地址</label>
          <input
            id={`${ids}-base`}
            className="field"
            type="text"
            spellCheck={false}
            placeholder={providerPresets[0]!.baseUrl}
            value={form.baseUrl}
            onChange={(event) => panel.edit({ baseUrl: event.target.value })}
          />
        </div>
        <div className="ai-pair">
          <div className="ai-field">
            <span className="ai-field-label">
              <label htmlFor={`${ids}-model`}>模型</label>
              <button
                type="button"
                className="ai-link"
                disabled={busy}
                onClick={() => void panel.loadModels()}
              >
                {operation === "models" ? "获取中…" : "获取模型"}
              </button>
            </span>
            <input
              id={`${ids}-model`}
              className="field"
              type="text"
              list={`${ids}-models`}
              placeholder="例如 gpt-4o-mini"
              value={form.model}
              onChange={(event) => panel.edit({ model: event.target.value })}
            />
            <datalist id={`${ids}-models`}>
              {panel.models.map((model) => (
                <option key={model} value={model} />
              ))}
            </datalist>
          </div>
          <div className="ai-field">
            <label htmlFor={`${ids}-key`}>API Key</label>
            <input
              id={`${ids}-key`}
              className="field"
              type="password"
              autoComplete="new-password"
              spellCheck={false}
              placeholder={panel.status.hasKey ? "已保存，留空则保持不变" : "sk-…"}
              value={panel.keyField}
              onChange={(event) => panel.editKey(event.target.value)}
            />
          </div>
        </div>
        <div className="ai-field">
          <label htmlFor={`${ids}-polish`}>润色提示词</label>
          <textarea
            id={`${ids}-polish`}
            rows={4}
            aria-invalid={form.polishPrompt.trim() === ""}
            value={form.polishPrompt}
            onChange={(event) => panel.edit({ polishPrompt: event.target.value })}
          />
        </div>
        <div className="ai-field">
          <label htmlFor={`${ids}-organize`}>整理提示词</label>
          <textarea
            id={`${ids}-organize`}
            rows={4}
            aria-invalid={form.organizePrompt.trim() === ""}
            value={form.organizePrompt}
            onChange={(event) => panel.edit({ organizePrompt: event.target.value })}
          />
        </div>
        {panel.changed && panel.problem !== "" && !message && (
          <p className="ai-message error" role="alert">
            {panel.problem}
          </p>
        )}
        {message && (
          <p className={`ai-message ${message.tone}`} role="status">
            {message.text}
          </p>
        )}
        <div className="ai-actions">
          <button type="submit" className="btn primary" disabled={blocked}>
            {operation === "save" ? "保存中…" : "保存"}
          </button>
          <button
            type="button"
            className="btn secondary"
            disabled={blocked}
            onClick={() => void panel.saveAndTest()}
          >
            {operation === "test" ? "测试中…" : "保存并测试"}
          </button>
          <button type="button" className="btn ghost" disabled={busy} onClick={panel.resetPrompts}>
            恢复默认提示词
          </button>
          <span className="ai-actions-spacer" />
          {(saved !== undefined || panel.status.hasKey) && (
            <button
              type="button"
              className="btn danger ghost"
              disabled={busy}
              onClick={() => void panel.disable()}
            >
              停用并清除
            </button>
          )}
        </div>
      </form>
      <p className="settings-note" {...settingsRowMark}>
        {"接口需兼容 OpenAI 的 chat/completions 格式（也可填写本机地址，如 " +
          localPreset.baseUrl +
          "）。API Key 由系统加密后只保存在这台电脑，不会进入备份；点“润色/整理”时，话术内容会发送到你填写的接口。提示词不能为空。"}
      </p>
    </div>
  );
}
