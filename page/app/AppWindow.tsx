// The window once the vault is open: the layout of the window mode with its dialogs and toast.
// It is its own chunk, loaded after the start screen, so the start parses only what draws that.
import { useEffect, useRef, type ReactNode } from "react";
import { ErrorBoundary } from "../ui/components";
import { FullLayout } from "./layout/FullLayout";
import { MiniLayout } from "./layout/MiniLayout";
import { SearchBox } from "./layout/SearchBox";
import { ToastHost } from "./layout/ToastHost";
import type { WindowPlace } from "./layout/windowPlace";
import { SheetImportDialog } from "../import";
import { SecureBackupDialog } from "../backup";
import { DeleteConfirmDialog, SnippetList, SnippetMiniList } from "../snippets";
import { HubEditor } from "./HubEditor";
import { HubGallery } from "./HubGallery";
import { HubSettings, preloadSettings } from "./HubSettings";
import { EveryCardAtOnce } from "../settings";
import type { Hub } from "./useHub";
import type { SharedLibraryHub } from "../library";
import { whenIdle } from "../ui/whenIdle";

/** A settings dialog that failed to draw still sits over the window, so it can be closed. */
const settingsFailureFrame = (notice: ReactNode) => (
  <div className="settings-backdrop">
    <div
      className="settings-dialog settings-failure"
      role="dialog"
      aria-modal="true"
      aria-label="设置"
    >
      {notice}
    </div>
  </div>
);

export function AppWindow({ hub, library }: { hub: Hub; library: SharedLibraryHub }) {
  const stage = useRef<HTMLElement>(null);
  // Fetched on a click, the settings' chunks held the dialog's first opening back by a good
  // half second; once the window is up they come in its first quiet moment. A failed fetch is
  // tried again at the opening. Then the dialog's fonts are looked up, which its first layout
  // spent another half second on. Once the dialog has opened there is nothing left to warm.
  const settingsOpened = useRef(false);
  useEffect(() => {
    if (hub.settings.settingsOpen) settingsOpened.current = true;
  }, [hub.settings.settingsOpen]);
  useEffect(() => {
    let live = true;
    let stopWarming = () => {};
    const cancelIdle = whenIdle(
      () =>
        void preloadSettings()
          .then(() => import("./settingsFontWarmup"))
          .then(({ warmSettingsFonts }) => {
            if (live && stage.current && !settingsOpened.current)
              stopWarming = warmSettingsFonts(
                <EveryCardAtOnce value={true}>
                  <HubSettings hub={hub} library={library} />
                </EveryCardAtOnce>,
                stage.current,
              );
          })
          .catch(() => undefined),
    );
    return () => {
      live = false;
      cancelIdle();
      stopWarming();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- once per window; the faces do not follow the hub
  }, []);
  const mini = hub.windowMode === "mini";
  const place: WindowPlace = {
    kind: hub.kind,
    view: hub.view,
    imageView: hub.imageView,
    accountPage: hub.accountPage,
    shellInert: hub.shellInert,
    switchKind: hub.switchKind,
    enterImageView: hub.enterImageView,
    selectView: hub.selectView,
    switchWindowMode: hub.switchWindowMode,
  };
  const locked = hub.accountArea.showLockScreen;
  const search = (
    <SearchBox
      place={place}
      snippets={hub.snippets}
      locked={locked}
      inputRef={hub.searchRef}
      onKeyDown={hub.handleListKeys}
      mini={mini}
    />
  );
  // A part that failed to draw is tried again once the user moves to another view.
  const viewKey = [hub.kind, hub.view, hub.imageView].join("\n");
  const gallery = (
    <ErrorBoundary resetKey={viewKey}>
      <HubGallery
        images={hub.images}
        query={hub.snippets.query}
        mini={mini}
        paused={hub.shellInert}
        notify={hub.notify}
      />
    </ErrorBoundary>
  );
  const shellClasses = ["app-shell", mini ? "mini" : "full"];
  if (hub.shellInert) shellClasses.push("editing");
  return (
    <main ref={stage} className={mini ? "desktop-stage mini-stage" : "desktop-stage"}>
      <section
        className={shellClasses.join(" ")}
        inert={hub.shellInert}
        aria-hidden={hub.shellInert ? true : undefined}
      >
        {mini ? (
          <MiniLayout
            place={place}
            snippets={hub.snippets}
            images={hub.images}
            locked={locked}
            search={search}
            list={
              hub.imageView ? (
                gallery
              ) : (
                <ErrorBoundary resetKey={viewKey}>
                  <SnippetMiniList snippets={hub.snippets} kind={hub.kind} view={hub.view} />
                </ErrorBoundary>
              )
            }
          />
        ) : (
          <FullLayout
            place={place}
            snippets={hub.snippets}
            editor={hub.editor}
            images={hub.images}
            accountArea={hub.accountArea}
            settings={hub.settings}
            sheetImport={hub.sheetImport}
            secureBackup={hub.secureBackup}
            folderColors={hub.data.folderColors}
            notify={hub.notify}
            later={hub.later}
            search={search}
            list={
              hub.imageView ? (
                gallery
              ) : (
                <ErrorBoundary resetKey={viewKey}>
                  <SnippetList
                    snippets={hub.snippets}
                    editor={hub.editor}
                    editorNode={
                      <ErrorBoundary
                        resetKey={hub.editor.session?.id}
                        onClose={hub.editor.closeEditor}
                      >
                        <HubEditor
                          editor={hub.editor}
                          folders={hub.data.folders}
                          trashWithUndo={hub.snippets.trash.trashWithUndo}
                        />
                      </ErrorBoundary>
                    }
                    kind={hub.kind}
                    view={hub.view}
                    reorderBlock={hub.reorderBlock}
                    library={library}
                    importSheet={hub.sheetImport.openSheetPicker}
                    importBackup={hub.secureBackup.openBackupPicker}
                    dragResets={[hub.sheetImport.preview, hub.secureBackup.mode]}
                  />
                </ErrorBoundary>
              )
            }
          />
        )}
      </section>
      {hub.snippets.trash.deleteRequest && (
        <DeleteConfirmDialog
          request={hub.snippets.trash.deleteRequest}
          close={hub.snippets.trash.closeDeleteRequest}
          confirm={hub.snippets.trash.confirmPermanentDelete}
        />
      )}
      {hub.settings.settingsOpen && (
        <ErrorBoundary onClose={hub.settings.closeSettings} frame={settingsFailureFrame}>
          <HubSettings hub={hub} library={library} />
        </ErrorBoundary>
      )}
      {hub.secureBackup.mode && (
        <SecureBackupDialog
          mode={hub.secureBackup.mode}
          needsPassword={hub.secureBackup.needsPassword}
          kindWord="账号"
          close={hub.secureBackup.closeSecureBackup}
          onExport={hub.secureBackup.runExport}
          onImport={hub.secureBackup.runImport}
        />
      )}
      {hub.sheetImport.preview && (
        <SheetImportDialog
          plan={hub.sheetImport.preview.plan}
          fileName={hub.sheetImport.preview.fileName}
          close={hub.sheetImport.closeSheetImport}
          onImport={hub.sheetImport.applySheetImport}
        />
      )}
      <ToastHost toast={hub.toast} images={hub.images} trash={hub.snippets.trash} />
    </main>
  );
}
