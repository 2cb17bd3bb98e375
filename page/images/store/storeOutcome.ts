// What is stored for an added picture (see compressForStore), and the sizes its notices show.

export interface StoreOutcome {
  blob: Blob;
  saved: number;
  failed: boolean;
  notice: string;
}

export function formatBytes(bytes: number): string {
  if (bytes < 1024) return bytes + " B";
  if (bytes < 1_048_576) return Math.round(bytes / 1024) + " KB";
  return (bytes / 1_048_576).toFixed(1) + " MB";
}
