// Gives the account page its cached site icons and the scan that fills them.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from "react";
import { desktopBridge } from "../../bridge/desktop";
import { iconOf, type SiteIcons } from "./iconCache";
import { SiteIconScanner } from "./scanner";

export interface SiteIconContextValue {
  icons: SiteIcons;
  scan: () => void;
}

export const SiteIconContext = createContext<SiteIconContextValue>({
  icons: {},
  scan: () => {},
});

export interface SiteIconProviderProps {
  /** The account key text; empty while the area is locked. */
  keyText: string;
  children?: ReactNode;
}

export function SiteIconProvider({ keyText, children }: SiteIconProviderProps) {
  const [icons, setIcons] = useState<SiteIcons>({});
  const [scanner, setScanner] = useState<SiteIconScanner | null>(null);

  useEffect(() => {
    const bridge = desktopBridge();
    const fetchSiteIcon = bridge?.fetchSiteIcon?.bind(bridge);
    const created = new SiteIconScanner({ fetchSiteIcon, onIcons: setIcons });
    setScanner(created);
    return () => created.dispose();
  }, []);

  useEffect(() => {
    void scanner?.setKey(keyText);
  }, [scanner, keyText]);

  const scan = useCallback(() => void scanner?.scan(), [scanner]);
  const value = useMemo<SiteIconContextValue>(() => ({ icons, scan }), [icons, scan]);
  return <SiteIconContext.Provider value={value}>{children}</SiteIconContext.Provider>;
}

/** The cached icon of a site as a data URL, or empty. */
export function useSiteIcon(siteKey: string): string {
  return iconOf(useContext(SiteIconContext).icons, siteKey);
}

/** Asks for a scan (after a login was saved, say). */
export function useSiteIconScan(): () => void {
  return useContext(SiteIconContext).scan;
}
