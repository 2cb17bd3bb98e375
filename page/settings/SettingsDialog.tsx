// The settings dialog: tabs, the cards of the active tab (or every card a search matches), and
// the closing rules. Everything it holds is dropped when it closes (it unmounts).
import {
  useCallback,
  useContext,
  useDeferredValue,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { motion, type Transition } from "motion/react";
import { usePrefersReducedMotion } from "../ui/motion";
import { copyToClipboard } from "../vault/clipboard";
import {
  AboutRows,
  BrandBlock,
  DataRows,
  LookRows,
  SecurityNotes,
  TrashRows,
  WindowRows,
  versionInfoText,
} from "./cards";
import { FolderManager } from "./FolderManager";
import { EveryCardAtOnce } from "./everyCardAtOnce";
import {
  arrowTab,
  presentCards,
  tabsWithCards,
  type SettingsCard,
  type SettingsCardId,
} from "./layout";
import { markSearch, searchKey } from "./search";
import { UsagePanel } from "./UsagePanel";
import { useSettingsEscape } from "./useSettingsEscape";
import type { FullBackupMode, SettingsDialogProps, SettingsTabId } from "./types";

const pillSpring: Transition = { type: "spring", visualDuration: 0.24, bounce: 0 };
const pillJump: Transition = { duration: 0 };
const COPIED_MS = 1800;

const sameMembers = (a: ReadonlySet<string>, b: ReadonlySet<string>) =>
  a.size === b.size && [...a].every((member) => b.has(member));

export function SettingsDialog(props: SettingsDialogProps) {
  const { slots, close } = props;
  const [tab, setTab] = useState<SettingsTabId>("look");
  const [query, setQuery] = useState("");
  const [matches, setMatches] = useState<Set<string>>(() => new Set());
  const [openedAt] = useState(Date.now);
  const [localAiAvailable] = useState(() => slots.ai?.localAiAvailable() ?? false);
  const [launchAtLogin, setLaunchAtLoginState] = useState<boolean | undefined>(undefined);
  const [fullBackupMode, setFullBackupMode] = useState<FullBackupMode | null>(null);
  const [confirmClose, setConfirmClose] = useState(false);
  const [copied, setCopied] = useState(false);
  const recoveryShown = useRef(false);
  const afterClose = useRef<(() => void) | undefined>(undefined);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [dragging, setDragging] = useState(false);
  const panelRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  const tabRefs = useRef(new Map<SettingsTabId, HTMLButtonElement>());
  const reduced = usePrefersReducedMotion();
  const bridge = props.bridge;

  const cards = presentCards(slots);
  const tabs = tabsWithCards(cards);
  const searching = searchKey(query) !== "";
  // The opening draws the cards in sight and the others follow in a render of their own, so the
  // press waits only for what it shows. A search reads every card, so it draws them at once.
  const everyCardDrawn = useDeferredValue(true, useContext(EveryCardAtOnce)) || searching;

  useEffect(() => {
    closeRef.current?.focus();
    return () => clearTimeout(copiedTimer.current);
  }, []);

  useEffect(() => {
    let live = true;
    bridge?.getLaunchAtLogin?.().then(
      (enabled) => {
        if (live && typeof enabled === "boolean") setLaunchAtLoginState(enabled);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [bridge]);

  useLayoutEffect(() => {
    if (!panelRef.current) return;
    const found = markSearch(panelRef.current, query);
    // An unchanged result keeps the state, so the opening draws the dialog once, not twice.
    setMatches((shown) => (sameMembers(shown, found) ? shown : found));
  }, [query]);

  // Closes the dialog and then runs the action; with a recovery code on screen both wait for the
  // close-unsaved confirmation, and going back drops the action.
  const closeThen = useCallback(
    (action?: () => void) => {
      if (recoveryShown.current && slots.accountPassword) {
        afterClose.current = action;
        setConfirmClose(true);
        return;
      }
      close();
      action?.();
    },
    [slots.accountPassword, close],
  );
  const requestClose = useCallback(() => closeThen(), [closeThen]);
  const closeConfirm = useCallback(() => {
    afterClose.current = undefined;
    setConfirmClose(false);
  }, []);

  useSettingsEscape({ confirmShowing: confirmClose, closeConfirm, dragging, requestClose });

  const onDraggingChange = useCallback((active: boolean) => setDragging(active), []);

  const setLaunchAtLogin = (enabled: boolean) => {
    bridge?.setLaunchAtLogin?.(enabled).then(
      (state) => {
        if (typeof state === "boolean") setLaunchAtLoginState(state);
      },
      () => {},
    );
  };

  const copyVersionInfo = () => {
    const text = versionInfoText(
      props.settings.version,
      props.settings.buildTime,
      navigator.userAgent,
    );
    // Copying the version information fails silently.
    void copyToClipboard(text).catch(() => {});
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  const cardSection = (entry: SettingsCard, body: () => ReactNode) => {
    const shown = searching ? matches.has(entry.id) : entry.tab === tab;
    if (!shown && !everyCardDrawn) return null;
    return (
      <section
        key={entry.id}
        className={entry.alone ? "settings-card alone" : "settings-card"}
        data-settings-card={entry.id}
        aria-labelledby={entry.id}
        hidden={!shown}
      >
        <h2 id={entry.id} data-settings-heading="">
          {entry.heading}
        </h2>
        {body()}
      </section>
    );
  };

  const folderGroups = [props.snippetFolders, ...(slots.imageFolders ? [slots.imageFolders] : [])];
  const activeLabel = tabs.find((entry) => entry.id === tab)?.label ?? "";

  // What each card holds, drawn only when the card is.
  const cardBodies: Record<SettingsCardId, () => ReactNode> = {
    "set-look": () => (
      <>
        {!searching && tab === "look" && <BrandBlock />}
        <LookRows settings={props.settings} />
      </>
    ),
    "set-folders": () => (
      <FolderManager groups={folderGroups} onDraggingChange={onDraggingChange} />
    ),
    "set-data": () => (
      <DataRows
        bridge={bridge}
        settings={props.settings}
        lastBackupAt={props.lastBackupAt}
        accountLocked={props.accountLocked}
        slots={slots}
        closeThen={closeThen}
        reload={() => closeThen(props.reload)}
        openFullBackup={setFullBackupMode}
        now={openedAt}
      />
    ),
    "set-trash": () => (
      <TrashRows
        settings={props.settings}
        trashedCount={props.trashedCount}
        emptyTrash={props.emptyTrash}
      />
    ),
    "set-security": () => (
      <>
        {slots.accountPassword?.render((shown) => {
          recoveryShown.current = shown;
        })}
        <SecurityNotes />
      </>
    ),
    "set-usage": () => (
      <UsagePanel
        items={props.items}
        now={openedAt}
        showItem={(item) => closeThen(() => props.showItem(item))}
      />
    ),
    "set-window": () => (
      <WindowRows
        bridge={bridge}
        settings={props.settings}
        switchToMini={() => closeThen(props.switchToMini)}
        launchAtLogin={launchAtLogin}
        setLaunchAtLogin={setLaunchAtLogin}
      />
    ),
    "set-compress": () => slots.compression,
    "set-shared": () => slots.companyLibrary,
    "set-ai": () => slots.ai?.render({ localAiAvailable }),
    "set-about": () => (
      <AboutRows
        settings={props.settings}
        liveCount={props.liveCount}
        trashedCount={props.trashedCount}
        copied={copied}
        copyVersionInfo={copyVersionInfo}
      />
    ),
  };

  return (
    <>
      <div
        className="settings-backdrop"
        onMouseDown={(event) => {
          if (event.target === event.currentTarget) requestClose();
        }}
      >
        <div
          className="settings-dialog"
          role="dialog"
          aria-modal="true"
          aria-labelledby="settings-dialog-title"
        >
          <h2 id="settings-dialog-title" className="sr-only">
            设置
          </h2>
          <aside className="settings-sidebar">
            <input
              className="settings-search"
              type="search"
              placeholder="搜索设置"
              aria-label="搜索设置"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
            />
            <div
              className="settings-tabs"
              role="tablist"
              aria-label="设置分类"
              aria-orientation="vertical"
              onKeyDown={(event) => {
                const next = arrowTab(
                  tabs.map((entry) => entry.id),
                  tab,
                  event.key,
                );
                if (next === undefined) return;
                event.preventDefault();
                setTab(next);
                tabRefs.current.get(next)?.focus();
              }}
            >
              {tabs.map((entry) => {
                const active = entry.id === tab;
                return (
                  <button
                    key={entry.id}
                    ref={(element) => {
                      if (element) tabRefs.current.set(entry.id, element);
                      else tabRefs.current.delete(entry.id);
                    }}
                    type="button"
                    role="tab"
                    id={"settings-tab-" + entry.id}
                    aria-selected={active}
                    aria-controls="settings-panel"
                    tabIndex={active ? 0 : -1}
                    className={active ? "settings-tab active" : "settings-tab"}
                    onClick={() => setTab(entry.id)}
                  >
                    {active && (
                      <motion.span
                        className="settings-tab-pill"
                        layoutId="settings-tab-pill"
                        transition={reduced ? pillJump : pillSpring}
                        aria-hidden="true"
                      />
                    )}
                    <span>{entry.label}</span>
                  </button>
                );
              })}
            </div>
          </aside>
          <div className="settings-body">
            <header className="settings-header">
              <h2 className="settings-title">{searching ? "搜索结果" : activeLabel}</h2>
              <button
                ref={closeRef}
                type="button"
                className="settings-close"
                aria-label="关闭设置"
                onClick={requestClose}
              >
                ×
              </button>
            </header>
            <div
              ref={panelRef}
              id="settings-panel"
              className="settings-panel"
              role="tabpanel"
              aria-labelledby={searching ? undefined : "settings-tab-" + tab}
              data-searching={searching ? "" : undefined}
            >
              {cards.map((entry) => cardSection(entry, cardBodies[entry.id]))}
              {searching && matches.size === 0 && (
                <p className="settings-empty">{"没有找到「" + query.trim() + "」相关的设置"}</p>
              )}
            </div>
          </div>
        </div>
      </div>
      {fullBackupMode !== null &&
        slots.fullBackup?.renderDialog(fullBackupMode, () => setFullBackupMode(null))}
      {confirmClose &&
        slots.accountPassword?.renderCloseConfirm({
          close: () => {
            const action = afterClose.current;
            closeConfirm();
            close();
            action?.();
          },
          back: closeConfirm,
        })}
    </>
  );
}
