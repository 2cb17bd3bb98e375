// State and operations of the AI settings section.
import { useEffect, useRef, useState } from "react";
import { fetchModels, sendChat } from "./client";
import { endpointOrigin, parseEndpoint } from "./endpoint";
import { clearAiKey, readAiKeyStatus, saveAiKey, type AiKeyStatus } from "./keyStore";
import { isQuotaError, saveMessages } from "../vault/saveMessages";
import { aiErrorText } from "./replies";
import {
  checkAiSettings,
  defaultAiSettings,
  defaultPrompts,
  loadAiSettings,
  providerPresets,
  removeAiSettings,
  storeAiSettings,
  trimmedSettings,
  type AiSettings,
} from "./settings";

export type PanelOperation = "none" | "save" | "test" | "models";

export interface PanelMessage {
  tone: "ok" | "error";
  text: string;
}

export const panelTexts = {
  saved: "已保存，AI 润色和 AI 整理会使用这个接口",
  testing: "正在测试…",
  testPrompt: "你是连接测试。只回复 OK。",
  testFailed: "连接失败：",
  testPassed: "连接成功，接口可以使用",
  needEndpoint: "请先填写正确的接口地址",
  needKey: "请先填写 API Key",
  loadingModels: "正在获取模型…",
  cleared: "已停用并清除接口和密钥",
} as const;

const noKey: AiKeyStatus = { hasKey: false, origin: "" };

export function presetMessage(name: string, hasModel: boolean): string {
  return (
    "已填入 " +
    name +
    " 的地址" +
    (hasModel ? "和常用模型" : "") +
    "，再填 API Key 即可；模型名以官方为准，可点“获取模型”查看你的账号能用哪些"
  );
}

export function useAiSettingsPanel() {
  const [saved, setSaved] = useState<AiSettings | undefined>(() => loadAiSettings());
  const [form, setForm] = useState<AiSettings>(() => saved ?? defaultAiSettings());
  const [keyField, setKeyField] = useState("");
  const [status, setStatus] = useState<AiKeyStatus>(noKey);
  const [changed, setChanged] = useState(false);
  const [operation, setOperation] = useState<PanelOperation>("none");
  const [message, setMessage] = useState<PanelMessage | null>(null);
  const [models, setModels] = useState<string[]>([]);
  const busy = useRef(false);

  useEffect(() => {
    let live = true;
    readAiKeyStatus()
      .then((read) => live && setStatus(read))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const origin = endpointOrigin(form.baseUrl);
  const haveKey = keyField.trim() !== "" || (status.hasKey && status.origin === origin);
  const problem = checkAiSettings(form, haveKey);
  const enabled = saved !== undefined && status.hasKey;

  const begin = (next: PanelOperation) => {
    if (busy.current) return false;
    busy.current = true;
    setOperation(next);
    return true;
  };
  const end = () => {
    busy.current = false;
    setOperation("none");
  };

  const edit = (patch: Partial<AiSettings>) => {
    setForm((current) => ({ ...current, ...patch }));
    setChanged(true);
    setMessage(null);
  };
  const editKey = (value: string) => {
    setKeyField(value);
    setChanged(true);
    setMessage(null);
  };

  const choosePreset = (id: string) => {
    const preset = providerPresets.find((p) => p.id === id);
    if (!preset) return;
    setForm((current) => ({ ...current, baseUrl: preset.baseUrl, model: preset.model }));
    setModels([]);
    setChanged(true);
    setMessage({ tone: "ok", text: presetMessage(preset.name, preset.model !== "") });
  };

  // Key first, then the settings; the settings as stored, or undefined on failure.
  const saveSteps = async (): Promise<AiSettings | undefined> => {
    let nextStatus: AiKeyStatus;
    try {
      nextStatus = await saveAiKey(form.baseUrl.trim(), keyField);
    } catch (error) {
      setMessage({ tone: "error", text: aiErrorText(error) });
      return undefined;
    }
    setStatus(nextStatus);
    let stored: AiSettings;
    try {
      stored = await storeAiSettings(form);
    } catch (error) {
      const text = isQuotaError(error) ? saveMessages.storageFull : aiErrorText(error);
      setMessage({ tone: "error", text });
      return undefined;
    }
    setForm(stored);
    setSaved(stored);
    setKeyField("");
    setChanged(false);
    setMessage({ tone: "ok", text: panelTexts.saved });
    return stored;
  };

  const save = async () => {
    if (problem !== "" || !begin("save")) return;
    try {
      await saveSteps();
    } finally {
      end();
    }
  };

  const saveAndTest = async () => {
    if (problem !== "" || !begin("save")) return;
    try {
      const stored = await saveSteps();
      if (!stored) return;
      setOperation("test");
      setMessage({ tone: "ok", text: panelTexts.testing });
      const reply = await sendChat(trimmedSettings(stored), panelTexts.testPrompt, "ping");
      if (reply.error) {
        setMessage({ tone: "error", text: panelTexts.testFailed + reply.error });
      } else if (reply.text.trim() !== "") {
        setMessage({ tone: "ok", text: panelTexts.testPassed });
      }
    } finally {
      end();
    }
  };

  const loadModels = async () => {
    if (busy.current) return;
    if (!parseEndpoint(form.baseUrl)) {
      setMessage({ tone: "error", text: panelTexts.needEndpoint });
      return;
    }
    if (!haveKey) {
      setMessage({ tone: "error", text: panelTexts.needKey });
      return;
    }
    if (!begin("models")) return;
    setMessage({ tone: "ok", text: panelTexts.loadingModels });
    try {
      const baseUrl = form.baseUrl.trim();
      // The list is asked for with the typed key, which is saved first for the typed endpoint.
      if (keyField.trim() !== "") setStatus(await saveAiKey(baseUrl, keyField));
      const list = await fetchModels(baseUrl);
      setModels(list.models);
      setMessage(
        list.error
          ? { tone: "error", text: list.error }
          : { tone: "ok", text: `取到 ${list.models.length} 个模型，点模型框选择` },
      );
    } catch (error) {
      setMessage({ tone: "error", text: aiErrorText(error) });
    } finally {
      end();
    }
  };

  const resetPrompts = () => {
    setForm((current) => ({
      ...current,
      polishPrompt: defaultPrompts.polish,
      organizePrompt: defaultPrompts.organize,
    }));
    setChanged(true);
    setMessage(null);
  };

  const disable = async () => {
    if (!begin("save")) return;
    try {
      await clearAiKey().catch(() => undefined);
      removeAiSettings();
      setSaved(undefined);
      setStatus(noKey);
      setForm(defaultAiSettings());
      setKeyField("");
      setChanged(false);
      setMessage({ tone: "ok", text: panelTexts.cleared });
    } finally {
      end();
    }
  };

  return {
    form,
    keyField,
    status,
    changed,
    operation,
    message,
    saved,
    models,
    problem,
    enabled,
    edit,
    editKey,
    choosePreset,
    save,
    saveAndTest,
    loadModels,
    resetPrompts,
    disable,
  };
}

export type AiSettingsPanelState = ReturnType<typeof useAiSettingsPanel>;
