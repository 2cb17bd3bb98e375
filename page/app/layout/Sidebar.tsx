// The full window's sidebar: kind switch, quick entries, folders and the trash entry.
import { useEffect, useRef } from "react";
import type { Hub } from "../useHub";
import { folderView } from "../../vault/views";
import type { ViewId } from "../../vault/types";
import { Icon, type IconName } from "../../ui/icons/Icon";
import { KindSwitch } from "./KindSwitch";
import { ImageSidebar } from "../../images";
import { SidebarFolderRow } from "../../snippets";
import { NavItem } from "../../ui/components/NavItem";
import { useDragReorder } from "../../ui/components/useDragReorder";
import { arrayMoveByStep } from "../../vault/ordering";
import { SheetFileInput } from "../../import";
import { SecureBackupFileInput } from "../../backup";
import { accountTabLabels, type AccountTab } from "../../accounts";
import { OFFERED_CATEGORIES } from "../../accounts/page";

const categoryIcons: Record<AccountTab, IconName> = {
  login: "lock",
  payment: "grid",
  totp: "clock",
  apikey: "lock",
  recovery: "lock",
  other: "grid",
};

const quickEntries: { id: "all" | "pinned" | "recent"; label: string; icon: IconName }[] = [
  { id: "all", label: "全部", icon: "grid" },
  { id: "pinned", label: "收藏", icon: "star" },
  { id: "recent", label: "最近", icon: "clock" },
];

const folderErrorStyle = { color: "var(--danger)", fontSize: 11, padding: "3px 2px 0" } as const;

function NewFolderForm({ hub }: { hub: Hub }) {
  const inputRef = useRef<HTMLInputElement>(null);
  const form = hub.snippets.folderOps.newFolder;
  useEffect(() => {
    inputRef.current?.focus();
  }, []);
  if (!form) return null;
  return (
    <div className="directory-row new-folder-row" style={{ height: "auto" }}>
      <form
        className="new-folder-form"
        onSubmit={(event) => {
          event.preventDefault();
          void hub.snippets.folderOps.submitNewFolder();
        }}
      >
        <input
          ref={inputRef}
          value={form.name}
          maxLength={30}
          placeholder="目录名称"
          title="输入名称，回车创建"
          aria-label="新目录名称"
          onChange={(event) =>
            hub.snippets.folderOps.setNewFolder({ name: event.target.value, error: "" })
          }
          onBlur={() =>
            hub.later(() => {
              hub.snippets.folderOps.setNewFolder((current) =>
                current && current.name.trim() === "" ? null : current,
              );
            }, 120)
          }
        />
        {form.error !== "" && (
          <small className="folder-error" role="alert" style={folderErrorStyle}>
            {form.error}
          </small>
        )}
      </form>
    </div>
  );
}

export function Sidebar({ hub }: { hub: Hub }) {
  const accounts = hub.accountPage ? hub.accountArea : null;
  const counts = new Map(hub.snippets.counts.map((entry) => [entry.id, entry.count]));
  if (accounts) {
    counts.set("all", accounts.counts.all);
    counts.set("pinned", accounts.counts.pinned);
    counts.set("recent", accounts.counts.recent);
  }
  const recentCount = counts.get("recent") ?? 0;
  const trashCount = hub.imageView
    ? hub.images.library.trashed.length
    : hub.snippets.trashedItems.length + (accounts?.counts.trashed ?? 0);
  const select = (view: ViewId) => hub.selectView(view);
  const folderDrag = useDragReorder({
    enabled: !hub.shellInert,
    scope: "folder",
    onDrop: hub.snippets.reorder.dropFolder,
  });
  return (
    <nav className="sidebar" aria-label="目录">
      <div className="sidebar-top drag-region">
        <span className="traffic-lights" aria-hidden="true">
          <span />
          <span />
          <span />
        </span>
      </div>
      <KindSwitch
        kind={hub.kind}
        onSelect={hub.switchKind}
        imageView={hub.imageView}
        onImages={hub.enterImageView}
      />
      {hub.imageView && <ImageSidebar library={hub.images.library} paused={hub.shellInert} />}
      <div className="nav-scroll" hidden={hub.imageView}>
        <div className="nav-list" role="group" aria-label="快捷入口">
          {quickEntries.map((entry) => (
            <NavItem
              key={entry.id}
              active={
                hub.view === entry.id &&
                (entry.id !== "all" || !accounts || accounts.category === "all")
              }
              icon={<Icon name={entry.icon} />}
              label={entry.label}
              count={entry.id === "recent" ? recentCount : (counts.get(entry.id) ?? 0)}
              onSelect={() => {
                if (accounts && entry.id === "all") accounts.setCategory("all");
                select(entry.id);
              }}
            />
          ))}
        </div>
        {accounts && (
          <>
            <div className="nav-heading">
              <span>分类</span>
            </div>
            <div className="nav-list" role="group" aria-label="分类">
              {OFFERED_CATEGORIES.map((tab) => (
                <NavItem
                  key={tab}
                  active={hub.view === "all" && accounts.category === tab}
                  icon={<Icon name={categoryIcons[tab]} />}
                  label={accountTabLabels[tab]}
                  count={accounts.counts.byCategory[tab] ?? 0}
                  onSelect={() => {
                    accounts.setCategory(tab);
                    select("all");
                  }}
                />
              ))}
            </div>
          </>
        )}
        {!hub.accountPage && (
          <>
            <div className="nav-heading">
              <span>目录</span>
              <button
                type="button"
                className="new-folder-button"
                aria-label="新建目录"
                title="新建目录"
                onClick={hub.snippets.folderOps.openNewFolder}
              >
                <Icon name="plus" />
              </button>
            </div>
            <div className="nav-list" data-folder-list="">
              {hub.snippets.folders.map((name, index) => (
                <SidebarFolderRow
                  key={name}
                  name={name}
                  color={hub.snippets.folderColorOf(name)}
                  count={hub.snippets.folderCounts.get(name) ?? 0}
                  active={hub.view === folderView(name)}
                  sortable={!hub.shellInert}
                  dragging={folderDrag.active && folderDrag.draggingId === name}
                  dragOver={
                    folderDrag.active &&
                    folderDrag.overId === name &&
                    folderDrag.draggingId !== name
                  }
                  canMoveUp={index > 0}
                  canMoveDown={index < hub.snippets.folders.length - 1}
                  menuOpen={hub.snippets.folderOps.folderMenu?.name === name}
                  {...(hub.snippets.folderOps.rename?.from === name
                    ? {
                        rename: {
                          value: hub.snippets.folderOps.rename.value,
                          error: hub.snippets.folderOps.rename.error,
                        },
                      }
                    : {})}
                  onSelect={() => select(folderView(name))}
                  onOpenMenu={(button) =>
                    hub.snippets.folderOps.openFolderMenu(name, button.getBoundingClientRect())
                  }
                  onMove={(step) =>
                    hub.snippets.reorder.saveFolderOrder((names) =>
                      arrayMoveByStep(names, name, step),
                    )
                  }
                  onDragStart={(event) => folderDrag.beginPointerDrag(event, name)}
                  onRenameChange={(value) =>
                    hub.snippets.folderOps.setRename((current) =>
                      current ? { ...current, value, error: "" } : current,
                    )
                  }
                  onRenameSubmit={() => void hub.snippets.folderOps.submitRename()}
                  onRenameCancel={() => hub.snippets.folderOps.setRename(null)}
                  onRenameBlur={() => hub.later(() => hub.snippets.folderOps.setRename(null), 120)}
                />
              ))}
              {hub.snippets.folderOps.newFolder && <NewFolderForm hub={hub} />}
            </div>
          </>
        )}
      </div>
      <div className="nav-footer">
        <NavItem
          active={hub.imageView ? hub.images.library.filter === "trash" : hub.view === "trash"}
          icon={<Icon name="trash" />}
          label="回收站"
          {...(trashCount > 0 ? { count: trashCount } : {})}
          onSelect={() => (hub.imageView ? hub.images.library.setFilter("trash") : select("trash"))}
        />
        <NavItem
          active={hub.settings.settingsOpen}
          icon={<Icon name="settings" />}
          label="设置"
          onSelect={hub.settings.openSettings}
        />
        <SheetFileInput sheetImport={hub.sheetImport} />
        <SecureBackupFileInput secureBackup={hub.secureBackup} />
      </div>
    </nav>
  );
}
