// What is stored for an added picture. The page stores the picture as given; a step that
// shrinks pictures before they are stored replaces `prepareForStore`.

export interface StoreOutcome {
  blob: Blob;
  saved: number;
  failed: boolean;
  notice: string;
}

export async function prepareForStore(picture: Blob): Promise<StoreOutcome> {
  return { blob: picture, saved: 0, failed: false, notice: "" };
}

export function formatBytes(bytes: number): string {
  if (bytes < 1024) return bytes + " B";
  if (bytes < 1_048_576) return Math.round(bytes / 1024) + " KB";
  return (bytes / 1_048_576).toFixed(1) + " MB";
}
