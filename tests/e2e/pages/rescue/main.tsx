// The start screen over lost data, over the stub backup bridge (see ../daily/backupStub.ts). The
// test makes the install's data through the page's own code (`__seed`), then drops local storage
// as a lost profile would, and reads the pictures back afterwards (`__pictures`).
import { createRoot } from "react-dom/client";
import "../../../../page/styles/global.css";
import { StartupErrorScreen } from "../../../../page/app/layout/StartScreens";
import { pickBackupStore } from "../../../../page/backup";
import { runDailyBackup } from "../../../../page/backup/daily/dailyRun";
import { newDeviceKey, readDeviceKey, writeDeviceKey } from "../../../../page/crypto/deviceKey";
import { sealVaultText } from "../../../../page/vault/vaultEnvelope";
import { openImageStore } from "../../../../page/images/store/imageStore";
import { buildVault } from "../../../../page/vault/document";
import { saveMessages } from "../../../../page/vault/saveMessages";
import { KEY_VAULT } from "../../../../page/storage/storageKeys";
import type { VaultItem } from "../../../../page/vault/types";
import { installBackupStub } from "../daily/backupStub";

/** A picture the day's backup holds or lacks, by title and folder. */
export interface SeedPicture {
  title: string;
  folder?: string;
}

/** One daily backup: its time, the phrases and the pictures stored by then. */
export interface SeedDay {
  at: number;
  phrases: string[];
  pictures: SeedPicture[];
}

export interface RescueWindow {
  __seed(days: SeedDay[]): Promise<void>;
  /** Titles and folders of the stored pictures, and the folder list. */
  __pictures(): Promise<{ pictures: [string, string | null][]; folders: string[] }>;
}

installBackupStub();

async function png(shade: number): Promise<Blob> {
  const canvas = new OffscreenCanvas(4, 4);
  const context = canvas.getContext("2d")!;
  context.fillStyle = `rgb(${shade}, 90, 160)`;
  context.fillRect(0, 0, 4, 4);
  return canvas.convertToBlob({ type: "image/png" });
}

const phrase = (label: string): VaultItem => ({
  id: label,
  kind: "snippet",
  label,
  secret: "Text of " + label,
});

const rescue = window as unknown as Window & RescueWindow;

rescue.__seed = async (days) => {
  const deviceKey = newDeviceKey();
  await writeDeviceKey(deviceKey);
  const store = await openImageStore(deviceKey);
  const folders = new Set<string>();
  let added = 0;
  for (const day of days) {
    localStorage.setItem(
      KEY_VAULT,
      await sealVaultText(buildVault(day.phrases.map(phrase), undefined, 1), deviceKey),
    );
    for (const picture of day.pictures.slice(added)) {
      if (picture.folder && !folders.has(picture.folder)) {
        await store.createFolder(picture.folder);
        folders.add(picture.folder);
      }
      await store.add(await png(added * 40), picture.title, picture.folder);
      added += 1;
    }
    if ((await runDailyBackup(pickBackupStore(), true, () => day.at)) !== "saved") {
      throw new Error("the daily backup was not saved");
    }
  }
  localStorage.clear();
};

rescue.__pictures = async () => {
  const store = await openImageStore((await readDeviceKey())!);
  const pictures = (await store.list()).map((picture): [string, string | null] => [
    picture.title,
    picture.folder ?? null,
  ]);
  return { pictures: pictures.sort(), folders: (await store.listFolders()).map((f) => f.name) };
};

createRoot(document.getElementById("root")!).render(
  <StartupErrorScreen reason={saveMessages.startupMissing} />,
);
