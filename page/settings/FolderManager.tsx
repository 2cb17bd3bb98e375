// The folders tab: one collapsible group per folder kind, with add, rename, delete, colour and
// reordering (by ↑↓, the grip's menu, or dragging within the group).
import { useEffect, useRef, useState } from "react";
import { folderPalette } from "../vault/colors";
import { DragHandle } from "../ui/components/DragHandle";
import { ownEscapeProps } from "../ui/components/settingsRowMark";
import { useDragReorder } from "../ui/components/useDragReorder";
import { useSortAnimation } from "../ui/motion/useSortAnimation";
import { CollapsibleSection } from "./CollapsibleSection";
import type { FolderEntry, FolderGroup, FolderGroupBinding } from "./types";

const SORT_SCOPE = "settings-folder";

export interface FolderManagerProps {
  groups: readonly FolderGroupBinding[];
  /** Told while a folder is being dragged, so the dialog leaves Escape to the drag. */
  onDraggingChange?: (dragging: boolean) => void;
}

type Pending =
  | { type: "none" }
  | { type: "add"; kind: FolderGroup["kind"] }
  | { type: "rename"; kind: FolderGroup["kind"]; name: string }
  | { type: "delete"; kind: FolderGroup["kind"]; name: string };

const sortIdOf = (kind: string, name: string) => kind + ":" + name;

function splitSortId(id: string): { kind: string; name: string } {
  const at = id.indexOf(":");
  return { kind: id.slice(0, at), name: id.slice(at + 1) };
}

function InlineForm(props: {
  initial: string;
  maxLength: number;
  label: string;
  placeholder?: string;
  submitLabel: string;
  selectAll?: boolean;
  onSubmit: (value: string) => void;
  onCancel: () => void;
}) {
  const [value, setValue] = useState(props.initial);
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    inputRef.current?.focus();
    if (props.selectAll) inputRef.current?.select();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- focus once, when the form opens
  }, []);
  return (
    <form
      className="settings-folder-form"
      {...ownEscapeProps}
      onSubmit={(event) => {
        event.preventDefault();
        props.onSubmit(value);
      }}
      onKeyDown={(event) => {
        if (event.key !== "Escape") return;
        event.preventDefault();
        props.onCancel();
      }}
    >
      <input
        ref={inputRef}
        value={value}
        maxLength={props.maxLength}
        placeholder={props.placeholder}
        aria-label={props.label}
        onChange={(event) => setValue(event.target.value)}
      />
      <button type="submit" className="btn primary">
        {props.submitLabel}
      </button>
      <button type="button" className="btn secondary" onClick={props.onCancel}>
        取消
      </button>
    </form>
  );
}

function sameColor(a: string | undefined, b: string | undefined): boolean {
  return a !== undefined && b !== undefined && a.toLowerCase() === b.toLowerCase();
}

export function FolderManager({ groups, onDraggingChange }: FolderManagerProps) {
  const [pending, setPending] = useState<Pending>({ type: "none" });
  const [swatchesOf, setSwatchesOf] = useState("");
  const [error, setError] = useState("");
  const { prepareSortAnimation } = useSortAnimation();

  const run = async (operation: Promise<string>, onSuccess?: () => void) => {
    const text = await operation;
    setError(text);
    if (text === "") onSuccess?.();
    return text;
  };

  const drag = useDragReorder({
    enabled: true,
    scope: SORT_SCOPE,
    onDrop: (sourceId, targetId) => {
      const source = splitSortId(sourceId);
      const target = splitSortId(targetId);
      if (source.kind !== target.kind) return;
      const binding = groups.find((entry) => entry.group.kind === source.kind);
      if (!binding) return;
      prepareSortAnimation(SORT_SCOPE);
      void run(binding.ops.reorder(source.name, target.name));
    },
  });
  const dragging = drag.draggingId !== null;
  useEffect(() => onDraggingChange?.(dragging), [dragging, onDraggingChange]);

  const hasImages = groups.some((entry) => entry.group.kind === "image");

  const row = (binding: FolderGroupBinding, folder: FolderEntry, index: number) => {
    const { group, ops } = binding;
    const { name } = folder;
    const renaming =
      pending.type === "rename" && pending.kind === group.kind && pending.name === name;
    const deleting =
      pending.type === "delete" && pending.kind === group.kind && pending.name === name;
    const sortId = sortIdOf(group.kind, name);
    const classes = ["settings-folder"];
    if (drag.active && drag.draggingId === sortId) classes.push("dragging");
    if (drag.active && drag.overId === sortId && drag.draggingId !== sortId) {
      classes.push("drag-over");
    }
    const last = group.folders.length - 1;
    const showSwatches = swatchesOf === sortId;
    return (
      <div
        key={sortId}
        className={classes.join(" ")}
        {...(group.sortable ? { "data-sort-scope": SORT_SCOPE, "data-sort-id": sortId } : {})}
      >
        {group.sortable && !renaming ? (
          <DragHandle
            label={"拖动排序 " + name}
            title="按住拖动，点一下可上移下移"
            canMoveUp={index > 0}
            canMoveDown={index < last}
            onMove={(step) => void run(ops.move(name, step))}
            onDragStart={(event) => drag.beginPointerDrag(event, sortId)}
          />
        ) : (
          <span className="settings-folder-grip-space" aria-hidden="true" />
        )}
        <button
          type="button"
          className="settings-folder-dot"
          style={{ background: folder.color }}
          aria-label={"修改颜色 " + name}
          aria-expanded={showSwatches}
          onClick={() => setSwatchesOf(showSwatches ? "" : sortId)}
        />
        {renaming ? (
          <InlineForm
            initial={name}
            maxLength={group.nameMax}
            label={"重命名 " + name}
            submitLabel="保存"
            selectAll
            onSubmit={(value) =>
              void run(ops.rename(name, value), () => setPending({ type: "none" }))
            }
            onCancel={() => {
              setPending({ type: "none" });
              setError("");
            }}
          />
        ) : (
          <>
            <span className="settings-folder-name" title={name}>
              {name}
            </span>
            <span className="count">{folder.count + " " + group.unit}</span>
            {folder.locked ? (
              <span className="settings-folder-fixed" title="标准话术目录不能改名或删除">
                固定
              </span>
            ) : (
              <span className="settings-folder-actions">
                {group.sortable && (
                  <>
                    <button
                      type="button"
                      title="上移"
                      aria-label={"上移 " + name}
                      disabled={index === 0}
                      onClick={() => void run(ops.move(name, -1))}
                    >
                      ↑
                    </button>
                    <button
                      type="button"
                      title="下移"
                      aria-label={"下移 " + name}
                      disabled={index === last}
                      onClick={() => void run(ops.move(name, 1))}
                    >
                      ↓
                    </button>
                  </>
                )}
                <button
                  type="button"
                  className="btn secondary"
                  onClick={() => {
                    setError("");
                    setPending({ type: "rename", kind: group.kind, name });
                  }}
                >
                  改名
                </button>
                {deleting ? (
                  <button
                    type="button"
                    className="btn danger"
                    onClick={() => void run(ops.remove(name), () => setPending({ type: "none" }))}
                  >
                    {group.kind === "image" && folder.count > 0
                      ? "确认删除（" + folder.count + " " + group.unit + "移到未分类）"
                      : "确认删除"}
                  </button>
                ) : (
                  <button
                    type="button"
                    className="btn secondary"
                    onClick={() => {
                      setError("");
                      setPending({ type: "delete", kind: group.kind, name });
                    }}
                  >
                    删除
                  </button>
                )}
              </span>
            )}
          </>
        )}
        {showSwatches && (
          <div className="settings-swatches" role="group" aria-label={"颜色 " + name}>
            {group.autoColor && (
              <button
                type="button"
                className="settings-swatch-auto"
                onClick={() => {
                  setSwatchesOf("");
                  void run(ops.color(name, undefined));
                }}
              >
                自动
              </button>
            )}
            {folderPalette.map((color) => (
              <button
                key={color}
                type="button"
                className="settings-swatch"
                style={{ background: color }}
                aria-label={color}
                aria-pressed={sameColor(color, folder.color)}
                onClick={() => {
                  setSwatchesOf("");
                  void run(ops.color(name, color));
                }}
              />
            ))}
          </div>
        )}
      </div>
    );
  };

  return (
    <div className="settings-folder-manager">
      {groups.map((binding) => {
        const { group, ops } = binding;
        const adding = pending.type === "add" && pending.kind === group.kind;
        return (
          <CollapsibleSection
            key={group.kind}
            title={group.title}
            meta={group.folders.length + " 个目录"}
          >
            <div className="settings-folder-group">
              {adding ? (
                <InlineForm
                  initial=""
                  maxLength={group.nameMax}
                  label={"新建" + group.title}
                  placeholder="目录名称"
                  submitLabel="创建"
                  onSubmit={(value) => void run(ops.add(value), () => setPending({ type: "none" }))}
                  onCancel={() => {
                    setPending({ type: "none" });
                    setError("");
                  }}
                />
              ) : (
                <button
                  type="button"
                  className="settings-folder-new"
                  onClick={() => setPending({ type: "add", kind: group.kind })}
                >
                  新建目录
                </button>
              )}
              {group.folders.length === 0 ? (
                <p className="settings-folder-none">还没有目录</p>
              ) : (
                group.folders.map((folder, index) => row(binding, folder, index))
              )}
            </div>
          </CollapsibleSection>
        );
      })}
      {error !== "" && (
        <p className="settings-folder-error" role="alert">
          {error}
        </p>
      )}
      <p className="settings-note">
        {"标准话术目录固定，只能改颜色。话术目录里还有内容时不能删除。" +
          (hasImages ? "图片目录删除后，里面的图片会移到未分类。" : "")}
      </p>
    </div>
  );
}
