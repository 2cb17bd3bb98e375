// Chat requests, and reading what endpoints answer.

export interface ChatMessage {
  role: "system" | "user";
  content: string;
}

export interface ChatRequest {
  model: string;
  stream: false;
  temperature: number;
  messages: [ChatMessage, ChatMessage];
}

export interface ChatReply {
  text: string;
  error?: string;
}

export interface ModelList {
  models: string[];
  error?: string;
}

export function chatBody(model: string, prompt: string, text: string): ChatRequest {
  return {
    model: model.trim(),
    stream: false,
    temperature: 0.3,
    messages: [
      { role: "system", content: prompt },
      { role: "user", content: text },
    ],
  };
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function member(value: unknown, key: string): unknown {
  return typeof value === "object" && value !== null
    ? (value as Record<string, unknown>)[key]
    : undefined;
}

const ok = (status: number) => status >= 200 && status <= 299;

function keyStatusText(status: number): string | undefined {
  return status === 401 || status === 403 ? "API Key 不正确或没有权限" : undefined;
}

export function parseChatReply(status: number, text: string): ChatReply {
  const doc = parseJson(text);
  if (!ok(status)) {
    const error = member(doc, "error");
    const message =
      typeof error === "string"
        ? error
        : typeof member(error, "message") === "string"
          ? (member(error, "message") as string)
          : undefined;
    const base =
      keyStatusText(status) ??
      (status === 404
        ? "接口地址或模型名称不对"
        : status === 429
          ? "请求太频繁或额度不足"
          : `接口返回 ${status}`);
    return { text: "", error: message ? `${base}：${message.slice(0, 120)}` : base };
  }
  const choices = member(doc, "choices");
  const first: unknown = Array.isArray(choices) ? choices[0] : undefined;
  const content = member(member(first, "message"), "content");
  if (typeof content !== "string" || content.trim() === "") {
    return { text: "", error: "接口没有返回内容" };
  }
  return { text: content };
}

// Only text and numbers name a model: an object would print as "[object
// Object]", or throw when it carries its own toString.
function nameText(value: unknown): string | undefined {
  return typeof value === "string" || typeof value === "number" ? String(value) : undefined;
}

export function parseModelList(status: number, text: string): ModelList {
  const doc = parseJson(text);
  if (!ok(status)) {
    const error =
      keyStatusText(status) ??
      (status === 404 ? "这个服务不提供模型列表，请手动填写模型名" : `接口返回 ${status}`);
    return { models: [], error };
  }
  const data = member(doc, "data");
  const listed = member(doc, "models");
  const entries: unknown[] = Array.isArray(data) ? data : Array.isArray(listed) ? listed : [];
  const names = new Set<string>();
  for (const entry of entries) {
    const raw = nameText(member(entry, "id")) ?? nameText(member(entry, "name")) ?? "";
    const clean = raw.replace(/^models\//, "");
    if (clean !== "") names.add(clean);
  }
  const models = [...names].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return models.length === 0 ? { models, error: "没有取到模型列表，请手动填写模型名" } : { models };
}

/** The text to show for a rejected call: the shell's own sentence. */
export function aiErrorText(error: unknown): string {
  const message = error instanceof Error ? error.message : String(error);
  const marker = "Error: ";
  const at = message.lastIndexOf(marker);
  const text = (at >= 0 ? message.slice(at + marker.length) : message).trim();
  return text === "" ? "AI 接口出错" : text;
}

/** Removes a surrounding code fence and one pair of surrounding double quotes. */
export function cleanAiText(text: string): string {
  const unfenced = text
    .replace(/^\s*```[A-Za-z]*\n?/, "")
    .replace(/```\s*$/, "")
    .trim();
  const quoted = /^["“]([\s\S]*)["”]$/.exec(unfenced);
  return (quoted ? quoted[1]! : unfenced).trim();
}
