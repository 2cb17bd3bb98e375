import { useEffect, useMemo, useState } from "react";
import { createToastController, type ToastState, type ToastTone } from "./toast";

export interface ToastHandle {
  toast: string;
  toastTone: ToastTone;
  showToast: (message: string, tone?: ToastTone, ms?: number) => void;
  clearToast: () => void;
}

export function useToast(): ToastHandle {
  const [state, setState] = useState<ToastState>({ message: "", tone: "ok" });
  const controller = useMemo(() => createToastController(setState), []);
  useEffect(() => () => controller.dispose(), [controller]);
  return {
    toast: state.message,
    toastTone: state.tone,
    showToast: controller.show,
    clearToast: controller.clear,
  };
}
