// Test page: the AI settings section alone. With ?bridge=stub a recording
// stand-in for the shell's four AI commands is installed (calls land in
// window.aiLog); without it the page takes the browser path.
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { AiSettingsPanel, localAiAvailable, runAi } from "../../../../page/ai";

const params = new URLSearchParams(location.search);
const log: unknown[][] = [];
Object.assign(window, { aiLog: log, runAi });

if (params.get("bridge") === "stub") {
  const saved = { origin: params.get("origin") ?? "", key: params.get("origin") ? "sk-saved" : "" };
  const status = () => ({ hasKey: saved.key !== "", origin: saved.key ? saved.origin : "" });
  const originOf = (url: string) => {
    try {
      return new URL(url).origin;
    } catch {
      return "";
    }
  };
  window.quilletDesktop = {
    aiStatus: async () => status(),
    aiSave: async (settings) => {
      log.push(["aiSave", settings]);
      const origin = originOf(settings.baseUrl);
      const key = (settings.key ?? "").trim() || (origin === saved.origin ? saved.key : "");
      if (!key) throw new Error("请填写 API Key");
      Object.assign(saved, { origin, key });
      return status();
    },
    aiClear: async () => {
      log.push(["aiClear"]);
      Object.assign(saved, { origin: "", key: "" });
      return status();
    },
    aiRequest: async (payload) => {
      log.push(["aiRequest", payload]);
      if (!saved.key) throw new Error("还没有保存 API Key");
      if (originOf(payload.url) !== saved.origin) {
        throw new Error("接口地址与已保存的密钥不匹配，请在设置里重新保存");
      }
      const text = payload.url.endsWith("/models")
        ? JSON.stringify({ data: [{ id: "models/b-model" }, { id: "a-model" }] })
        : JSON.stringify({ choices: [{ message: { content: "OK" } }] });
      return { ok: true, status: 200, text };
    },
  };
}

const root = document.getElementById("root")!;
// The rows are styled as they are inside the settings dialog.
root.className = "settings-dialog";
createRoot(root).render(<AiSettingsPanel localAiAvailable={localAiAvailable()} />);
