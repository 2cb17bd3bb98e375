// The confirmation of a trash row's permanent delete.
import { PermanentDeleteDialog } from "../ui/components";
import type { DeleteRequest } from "./useTrashActions";

export interface DeleteConfirmDialogProps {
  request: DeleteRequest;
  close: () => void;
  /** Rejects when the delete was not saved. */
  confirm: () => Promise<void>;
}

export function DeleteConfirmDialog({ request, close, confirm }: DeleteConfirmDialogProps) {
  const folder = (request.item.folder ?? "").trim();
  return (
    <PermanentDeleteDialog
      title="永久删除这条内容？"
      text="删除后无法恢复，请确认你不再需要它。"
      name={request.item.label}
      detail={folder === "" ? "未分类" : folder}
      failedText="永久删除失败，内容仍保留在回收站"
      close={close}
      confirm={confirm}
    />
  );
}
