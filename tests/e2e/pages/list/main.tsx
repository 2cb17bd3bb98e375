// Test page: the item list, folder rows and editor over fixture items, with a
// small stand-in for the hub. What the components asked for lands in window.listLog.
import { useMemo, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import {
  ItemEditor,
  useEditorSession,
  type EditorSavePayload,
} from "../../../../page/snippets/editor";
import {
  ItemList,
  SidebarFolderRow,
  useDragReorder,
  withTypedValue,
  fillStateFor,
  type ItemListActions,
} from "../../../../page/snippets/list";
import {
  fillPlaceholders,
  forgetValue,
  loadPinnedValues,
  loadValuesCollapsed,
  rememberValues,
  reorderValue,
  saveValuesCollapsed,
  savePinnedValues,
  textForLanguage,
  togglePinnedValue,
  type FillState,
  type PinnedValues,
  type ValueMemory,
} from "../../../../page/snippets/placeholders";
import {
  arrayMove,
  arrayMoveByStep,
  moveAvailability,
  moveByStep,
  moveWithinPinGroup,
} from "../../../../page/vault/ordering";
import { applyEditorSave } from "../../../../page/snippets/editor";
import { runAi } from "../../../../page/ai";
import type { VaultItem } from "../../../../page/vault/types";

// Chromium may offer an on-device language model; the editor's AI here is the
// page's runAi without one (or the held stand-in below).
delete (globalThis as { LanguageModel?: unknown }).LanguageModel;

const params = new URLSearchParams(location.search);
/** ?save=fail | quota makes the editor's save reject. */
const saveMode = params.get("save") ?? "ok";
/**
 * ?ai=held holds every AI call until the test calls `releaseAi()`, then answers with the text in
 * capitals, so what happens meanwhile never races a timer.
 */
const heldAi =
  params.get("ai") === "held"
    ? (_action: string, text: string) =>
        new Promise<{ text: string }>((done) => {
          const waiting = (window as { heldAi?: (() => void)[] }).heldAi ?? [];
          waiting.push(() => done({ text: text.toUpperCase() }));
          Object.assign(window, { heldAi: waiting });
        })
    : undefined;
Object.assign(window, {
  releaseAi: () => {
    const waiting = (window as { heldAi?: (() => void)[] }).heldAi ?? [];
    waiting.splice(0).forEach((answer) => answer());
  },
});

const log: unknown[][] = [];
Object.assign(window, { listLog: log });
const record = (...entry: unknown[]) => log.push(entry);

const snippet = (id: string, label: string, secret: string, extra: Partial<VaultItem> = {}) => {
  const placeholders = [...secret.matchAll(/\[([^\]]+)\]/g)].map((m) => m[1].trim());
  return {
    id,
    kind: "snippet",
    label,
    secret,
    folder: "询盘接待",
    snippetNumber: "QL-000" + id.slice(1),
    snippetMeta: {
      stage: "询盘接待",
      scene: label,
      action: "",
      productGroups: [],
      rawProduct: "",
      chineseText: "",
      placeholders: [...new Set(placeholders)],
      requiredInputs: [],
      usageNote: "",
      requiresVerification: false,
    },
    ...extra,
  } satisfies VaultItem;
};

const fixtures: VaultItem[] = [
  snippet("s1", "置顶问候", "Hi [Name], welcome back!", { pinned: true }),
  snippet("s2", "订单确认", "Order [Order No] for [Customer] ships on [Date]."),
  snippet("s3", "感谢", "Thanks so much!"),
  snippet("s4", "结束语", "Have a lovely day."),
  {
    id: "n1",
    kind: "snippet",
    label: "普通话术",
    secret: "Plain text with no blocks.",
    folder: "询盘接待",
  },
];

const FOLDERS = ["询盘接待", "产品样品", "报价成交"];

function App() {
  const [items, setItems] = useState(fixtures);
  const [folders, setFolders] = useState(FOLDERS);
  const [expandedId, setExpandedId] = useState<string | null>(params.get("expand"));
  const [fill, setFill] = useState<FillState | null>(null);
  const [memory, setMemory] = useState<ValueMemory>(() => {
    const seeded = params.get("memory");
    return seeded ? (JSON.parse(seeded) as ValueMemory) : {};
  });
  const [pins, setPins] = useState<PinnedValues>(() => loadPinnedValues());
  const [collapsed, setCollapsed] = useState(() => loadValuesCollapsed());
  const [menuId, setMenuId] = useState<string | null>(null);
  const [listKey, setListKey] = useState(0);
  const editor = useEditorSession();

  const moveFlags = useMemo(() => moveAvailability(items), [items]);
  const ids = items.map((item) => item.id);
  const cardDrag = useDragReorder({
    enabled: true,
    scope: "card",
    onDrop: (source, target) => {
      record("drop", source, target);
      setItems((current) => moveWithinPinGroup(current, ids, source, target));
    },
  });
  const folderDrag = useDragReorder({
    enabled: true,
    scope: "folder",
    onDrop: (source, target) => {
      record("folder-drop", source, target);
      setFolders((current) => arrayMove(current, source, target));
    },
  });

  const changePins = (next: PinnedValues, nextMemory: ValueMemory) => {
    setPins(next);
    setMemory(nextMemory);
    savePinnedValues(next);
  };

  const copyItem = (item: VaultItem) => {
    const state = fillStateFor(fill, item, memory);
    const { text, missing } = fillPlaceholders(textForLanguage(item, state.language), state.values);
    if (missing.length > 0) {
      record("missing", missing);
      return;
    }
    record("copy", text);
    setMemory((current) => rememberValues(current, state.values, pins));
  };

  const actions: ItemListActions = {
    selectRow: (index) => setExpandedId(items[index]?.id ?? null),
    toggleChecked: (item) => record("check", item.id),
    copyItem,
    collapseExpandedRow: () => setExpandedId(null),
    openEditor: (item) =>
      editor.open({ item: item ?? undefined, kind: "snippet", folders, defaultFolder: undefined }),
    togglePinned: (item) => record("pin", item.id),
    toggleRowMenu: (item) => setMenuId((current) => (current === item.id ? null : item.id)),
    moveItem: (item, folder) => record("move", item.id, folder),
    trashItem: (item) => record("trash", item.id),
    moveByStep: (item, step) => {
      record("step", item.id, step);
      setItems((current) => moveByStep(current, ids, item.id, step));
    },
    beginCardDrag: cardDrag.beginPointerDrag,
    typeFillValue: (item, name, value) =>
      setFill((current) => withTypedValue(fillStateFor(current, item, memory), name, value)),
    setFillValue: (item, name, value) => {
      record("set-fill", name, value);
      setFill((current) => withTypedValue(fillStateFor(current, item, memory), name, value));
    },
    setFillLanguage: (item, language) =>
      setFill((current) => ({ ...fillStateFor(current, item, memory), language })),
    placeholderFocusChange: (focused) => record("placeholder-focus", focused),
    togglePinnedValue: (name, value) => {
      const change = togglePinnedValue(memory, pins, name, value);
      record("pin-value", name, value, change.result);
      changePins(change.pins, change.memory);
    },
    forgetValue: (name, value) => {
      const change = forgetValue(memory, pins, name, value);
      changePins(change.pins, change.memory);
    },
    reorderValue: (name, moved, target) => {
      record("reorder-value", name, moved, target);
      const change = reorderValue(memory, pins, name, moved, target);
      changePins(change.pins, change.memory);
    },
    setValuesCollapsed: (next) => {
      setCollapsed(next);
      saveValuesCollapsed(next);
    },
    restoreFromTrash: (item) => record("restore", item.id),
    requestPermanentDelete: (item) => record("purge", item.id),
  };

  const onSave = async (payload: EditorSavePayload) => {
    record("save", payload);
    if (saveMode === "fail") throw new Error("disk");
    if (saveMode === "quota") throw new DOMException("full", "QuotaExceededError");
    const session = editor.session;
    const applied = applyEditorSave(items, payload, session?.draft.itemId ?? null, 1, () => "new");
    setItems(applied.items);
    editor.close();
  };

  const session = editor.session;
  return (
    <div className="app-shell full" style={{ height: "100vh" }}>
      <nav className="sidebar">
        <div className="nav-list">
          {folders.map((name, index) => (
            <SidebarFolderRow
              key={name}
              name={name}
              color="#3d85c6"
              count={index}
              active={false}
              sortable
              dragging={folderDrag.active && folderDrag.draggingId === name}
              dragOver={
                folderDrag.active && folderDrag.overId === name && folderDrag.draggingId !== name
              }
              canMoveUp={index > 0}
              canMoveDown={index < folders.length - 1}
              menuOpen={false}
              onSelect={() => record("folder", name)}
              onOpenMenu={() => record("folder-menu", name)}
              onMove={(step) => setFolders((current) => arrayMoveByStep(current, name, step))}
              onDragStart={(event) => folderDrag.beginPointerDrag(event, name)}
              onRenameChange={() => undefined}
              onRenameSubmit={() => undefined}
              onRenameCancel={() => undefined}
              onRenameBlur={() => undefined}
            />
          ))}
        </div>
      </nav>
      <div className="content-panel">
        <div className="toolbar">
          <button type="button" id="new-item" onClick={() => actions.openEditor(null)}>
            新增
          </button>
          <button type="button" id="rekey" onClick={() => setListKey((k) => k + 1)}>
            换视图
          </button>
        </div>
        <ItemList
          key={listKey}
          kind="snippet"
          view="all"
          items={items}
          query=""
          searchAllFolders={false}
          liveCount={items.length}
          selectedIndex={0}
          expandedId={expandedId}
          collapsingIds={[]}
          copiedId={null}
          bulk={false}
          bulkSelection={new Set()}
          editor={
            session && {
              itemId: session.draft.itemId,
              node: (
                <ItemEditor
                  sessionId={session.id}
                  draft={session.draft}
                  setDraft={editor.setDraft}
                  item={session.item}
                  folders={folders}
                  productGroupsOf={() => []}
                  onSave={onSave}
                  onCancel={editor.close}
                  runAi={heldAi ?? runAi}
                  copyText={async (text) => {
                    record("editor-copy", text);
                  }}
                  didCopy={() => record("did-copy")}
                />
              ),
            }
          }
          rowMenuId={menuId}
          folders={folders.map((name) => ({ name, color: "#3d85c6" }))}
          folderColor={() => "#3d85c6"}
          moveFlags={moveFlags}
          reorderAllowed
          drag={cardDrag}
          fill={fill}
          memory={memory}
          pins={pins}
          valuesCollapsed={collapsed}
          actions={actions}
        />
      </div>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<App />);
