// The full window's sidebar: kind switch, quick entries, folders and the trash entry.
import { useEffect, useRef } from "react";
import { folderView } from "../../vault/views";
import type { ViewId } from "../../vault/types";
import { Icon, type IconName } from "../../ui/icons/Icon";
import { KindSwitch } from "./KindSwitch";
import { ImageSidebar, type ImageView } from "../../images";
import { SidebarFolderRow, type Snippets } from "../../snippets";
import { NavItem } from "../../ui/components/NavItem";
import { useDragReorder } from "../../ui/components/useDragReorder";
import { arrayMoveByStep } from "../../vault/ordering";
import { SheetFileInput } from "../../import";
import type { SheetImport } from "../../import/useSheetImport";
import { SecureBackupFileInput } from "../../backup";
import type { SecureBackup } from "../../backup/secure/useSecureBackup";
import { accountTabLabels, type AccountTab } from "../../accounts";
import { OFFERED_CATEGORIES } from "../../accounts/page";
import type { AccountPageState } from "../../accounts/page/useAccountPage";
import type { SettingsState } from "../../settings";
import type { WindowPlace } from "./windowPlace";

type Later = (action: () => void, ms: number) => void;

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

function NewFolderForm({ folderOps, later }: { folderOps: Snippets["folderOps"]; later: Later }) {
  const inputRef = useRef<HTMLInputElement>(null);
  const form = folderOps.newFolder;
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
          void folderOps.submitNewFolder();
        }}
      >
        <input
          ref={inputRef}
          value={form.name}
          maxLength={30}
          placeholder="目录名称"
          title="输入名称，回车创建"
          aria-label="新目录名称"
          onChange={(event) => folderOps.setNewFolder({ name: event.target.value, error: "" })}
          onBlur={() =>
            later(() => {
              folderOps.setNewFolder((current) =>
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

export interface SidebarProps {
  place: WindowPlace;
  snippets: Snippets;
  images: Pick<ImageView, "library">;
  accountArea: AccountPageState;
  settings: Pick<SettingsState, "settingsOpen" | "openSettings">;
  sheetImport: SheetImport;
  secureBackup: SecureBackup;
  later: Later;
}

export function Sidebar(props: SidebarProps) {
  const { place, snippets, images, settings, sheetImport, secureBackup, later } = props;
  const { folderOps, reorder } = snippets;
  const accounts = place.accountPage ? props.accountArea : null;
  const counts = new Map(snippets.counts.map((entry) => [entry.id, entry.count]));
  if (accounts) {
    counts.set("all", accounts.counts.all);
    counts.set("pinned", accounts.counts.pinned);
    counts.set("recent", accounts.counts.recent);
  }
  const recentCount = counts.get("recent") ?? 0;
  const trashCount = place.imageView
    ? images.library.trashed.length
    : snippets.trashedItems.length + (accounts?.counts.trashed ?? 0);
  const select = (view: ViewId) => place.selectView(view);
  const folderDrag = useDragReorder({
    enabled: !place.shellInert,
    scope: "folder",
    onDrop: reorder.dropFolder,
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
        kind={place.kind}
        onSelect={place.switchKind}
        imageView={place.imageView}
        onImages={place.enterImageView}
      />
      {place.imageView && <ImageSidebar library={images.library} paused={place.shellInert} />}
      <div className="nav-scroll" hidden={place.imageView}>
        <div className="nav-list" role="group" aria-label="快捷入口">
          {quickEntries.map((entry) => (
            <NavItem
              key={entry.id}
              active={
                place.view === entry.id &&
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
                  active={place.view === "all" && accounts.category === tab}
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
        {!place.accountPage && (
          <>
            <div className="nav-heading">
              <span>目录</span>
              <button
                type="button"
                className="new-folder-button"
                aria-label="新建目录"
                title="新建目录"
                onClick={folderOps.openNewFolder}
              >
                <Icon name="plus" />
              </button>
            </div>
            <div className="nav-list" data-folder-list="">
              {snippets.folders.map((name, index) => (
                <SidebarFolderRow
                  key={name}
                  name={name}
                  color={snippets.folderColorOf(name)}
                  count={snippets.folderCounts.get(name) ?? 0}
                  active={place.view === folderView(name)}
                  sortable={!place.shellInert}
                  dragging={folderDrag.active && folderDrag.draggingId === name}
                  dragOver={
                    folderDrag.active &&
                    folderDrag.overId === name &&
                    folderDrag.draggingId !== name
                  }
                  canMoveUp={index > 0}
                  canMoveDown={index < snippets.folders.length - 1}
                  menuOpen={folderOps.folderMenu?.name === name}
                  {...(folderOps.rename?.from === name
                    ? { rename: { value: folderOps.rename.value, error: folderOps.rename.error } }
                    : {})}
                  onSelect={() => select(folderView(name))}
                  onOpenMenu={(button) =>
                    folderOps.openFolderMenu(name, button.getBoundingClientRect())
                  }
                  onMove={(step) =>
                    reorder.saveFolderOrder((names) => arrayMoveByStep(names, name, step))
                  }
                  onDragStart={(event) => folderDrag.beginPointerDrag(event, name)}
                  onRenameChange={(value) =>
                    folderOps.setRename((current) =>
                      current ? { ...current, value, error: "" } : current,
                    )
                  }
                  onRenameSubmit={() => void folderOps.submitRename()}
                  onRenameCancel={() => folderOps.setRename(null)}
                  onRenameBlur={() => later(() => folderOps.setRename(null), 120)}
                />
              ))}
              {folderOps.newFolder && <NewFolderForm folderOps={folderOps} later={later} />}
            </div>
          </>
        )}
      </div>
      <div className="nav-footer">
        <NavItem
          active={place.imageView ? images.library.filter === "trash" : place.view === "trash"}
          icon={<Icon name="trash" />}
          label="回收站"
          {...(trashCount > 0 ? { count: trashCount } : {})}
          onSelect={() => (place.imageView ? images.library.setFilter("trash") : select("trash"))}
        />
        <NavItem
          active={settings.settingsOpen}
          icon={<Icon name="settings" />}
          label="设置"
          onSelect={settings.openSettings}
        />
        <SheetFileInput sheetImport={sheetImport} />
        <SecureBackupFileInput secureBackup={secureBackup} />
      </div>
    </nav>
  );
}
