// What a panel shows before its records are there.
import type { PanelListing } from "./usePanelRecords";

/** "正在读取…" or the read failure; null once the records are read. */
export function PanelStatus<T>({ listing }: { listing: PanelListing<T> }) {
  if (listing.state === "reading") return <div className="panel-note">正在读取…</div>;
  if (listing.state === "failed") {
    return (
      <div className="panel-note" role="alert">
        {listing.message}
      </div>
    );
  }
  return null;
}
