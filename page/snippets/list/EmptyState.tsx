// What the list shows when no row is visible.
import type { ItemKind, ViewId } from "../../vault/types";
import { VaultMark } from "../../ui/icons/VaultMark";

export interface EmptyStateProps {
  kind: ItemKind;
  view: ViewId;
  query: string;
  searchAllFolders: boolean;
  windowMode: "full" | "mini";
  /** Live items of the kind. */
  liveCount: number;
  onAddFirst?: () => void;
  onImportSheet?: () => void;
  onImportBackup?: () => void;
}

export interface EmptyMessage {
  heading: string;
  hint: string;
}

export function isFirstRun(
  props: Pick<EmptyStateProps, "liveCount" | "query" | "view" | "windowMode">,
) {
  return (
    props.liveCount === 0 &&
    props.query.trim() === "" &&
    props.view === "all" &&
    props.windowMode === "full"
  );
}

export function emptyMessage({
  view,
  query,
  searchAllFolders,
  windowMode,
}: Pick<EmptyStateProps, "view" | "query" | "searchAllFolders" | "windowMode">): EmptyMessage {
  if (query.trim() !== "") {
    return {
      heading: "没有匹配的内容",
      hint: searchAllFolders || view === "all" ? "换个词搜索试试" : "换个词，或改为搜索全部目录",
    };
  }
  if (view === "trash") return { heading: "回收站是空的", hint: "删除的内容会加密保留在这里" };
  if (view === "pinned") return { heading: "还没有收藏内容", hint: "点条目右侧的星标添加收藏" };
  if (view === "recent") return { heading: "还没有使用记录", hint: "复制过的内容会出现在这里" };
  return {
    heading: "这个目录还是空的",
    hint: windowMode === "mini" ? "回到完整窗口添加第一条" : "点右上角的「新增」添加第一条",
  };
}

export function EmptyState(props: EmptyStateProps) {
  if (isFirstRun(props)) {
    const snippet = props.kind === "snippet";
    return (
      <div className="native-empty onboarding">
        <VaultMark />
        <h2>{snippet ? "还没有话术，先添加第一条" : "还没有账号，先添加第一条"}</h2>
        <p>
          {snippet
            ? "把常回复的话存进来，一键复制。正文里用 [名字] 标出要替换的内容。"
            : "密码和密钥加密保存在本机，默认只复制引用，不暴露明文。"}
        </p>
        <div className="empty-actions">
          <button type="button" className="btn primary" onClick={props.onAddFirst}>
            新增第一条
          </button>
          {snippet && props.onImportSheet && (
            <button type="button" className="btn secondary" onClick={props.onImportSheet}>
              导入话术表格
            </button>
          )}
          {snippet && props.onImportBackup && (
            <button type="button" className="btn secondary" onClick={props.onImportBackup}>
              导入备份
            </button>
          )}
        </div>
        {snippet && <p className="empty-note">内容用 AES-256 加密，只保存在这台设备上</p>}
      </div>
    );
  }
  const message = emptyMessage(props);
  return (
    <div className="native-empty">
      <strong>{message.heading}</strong>
      <p>{message.hint}</p>
    </div>
  );
}
