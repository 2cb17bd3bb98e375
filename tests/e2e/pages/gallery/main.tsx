import { useState } from "react";
import { createRoot } from "react-dom/client";
import { AnimatePresence } from "motion/react";
import "../../../../page/styles/global.css";
import "./gallery.css";
import {
  CopyIcon,
  DropHint,
  ScrollFrame,
  SegmentedControl,
  TabStrip,
  type StripTab,
} from "../../../../page/ui/components";
import { PresenceText } from "../../../../page/ui/motion";

// ?theme=light|dark sets data-theme; anything else leaves the system preference in charge.
const theme = new URLSearchParams(location.search).get("theme");
if (theme === "light" || theme === "dark") document.documentElement.dataset.theme = theme;

/** What the specimens reported, for the browser tests. */
const log: string[] = [];
Object.assign(window, { galleryLog: log });
document.addEventListener("mousedown", (event) => {
  if ((event.target as Element).closest(".drag-region")) log.push("title-drag");
});
window.addEventListener("wheel", (event) => {
  log.push(event.defaultPrevented ? "wheel:taken" : "wheel:free");
});

const picture = (fill: string, shape: string) =>
  `data:image/svg+xml,${encodeURIComponent(
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 30"><rect width="40" height="30" rx="3" fill="${fill}"/>${shape}</svg>`,
  )}`;
const PICTURES = [
  picture(
    "#8ecae6",
    '<circle cx="28" cy="9" r="4" fill="#ffb703"/><path d="M0 30 14 14l10 10 6-5 10 11z" fill="#219ebc"/>',
  ),
  picture("#f4a261", '<circle cx="20" cy="15" r="8" fill="#e76f51"/>'),
  picture("#e9edc9", '<path d="M6 24h28M6 18h20M6 12h24" stroke="#606c38" stroke-width="3"/>'),
  picture("#cdb4db", '<path d="M20 5l4 9 10 1-8 6 3 9-9-5-9 5 3-9-8-6 10-1z" fill="#ffafcc"/>'),
];

function Icon({ d }: { d: string }) {
  return (
    <svg
      viewBox="0 0 24 24"
      width="16"
      height="16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      <path d={d} />
    </svg>
  );
}

const STAR = "M12 3l2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z";

function Pieces() {
  const [copied, setCopied] = useState(false);
  const [word, setWord] = useState(0);
  const words = ["已复制", "已保存"];
  return (
    <div className="gallery-row">
      <div className="specimen">
        <h3>BUTTONS</h3>
        <div className="gallery-row">
          <button className="btn primary">保存</button>
          <button className="btn secondary">取消</button>
          <button className="btn ghost">更多</button>
          <button className="icon-button" aria-label="复制" onClick={() => setCopied((c) => !c)}>
            <CopyIcon copied={copied} />
          </button>
          <select className="folder-select" defaultValue="a">
            <option value="a">开场问候</option>
          </select>
        </div>
      </div>
      <div className="specimen">
        <h3>TOAST</h3>
        <div className="toast toast-sample" role="status" onClick={() => setWord((w) => 1 - w)}>
          <span className="toast-mark">
            <Icon d="M5 12l4 4L19 7" />
          </span>
          <span className="toast-text">
            <AnimatePresence mode="popLayout" initial={false}>
              <PresenceText key={words[word]}>{words[word]}</PresenceText>
            </AnimatePresence>
          </span>
        </div>
        <div className="toast error toast-sample" style={{ marginTop: 8 }}>
          <span className="toast-mark">!</span>
          <span className="toast-text">没有保存，请重试</span>
        </div>
      </div>
      <div className="specimen">
        <h3>MENU</h3>
        <div className="dropdown sample" role="menu">
          <div className="menu-label">移动到</div>
          <button role="menuitem">需求确认</button>
          <button role="menuitem">产品介绍</button>
          <hr className="menu-divider" />
          <button role="menuitem" className="danger">
            移到回收站
          </button>
        </div>
      </div>
      <div className="specimen">
        <h3>LOGO · BANNER</h3>
        <div className="gallery-row">
          <span className="vault-mark" aria-hidden="true">
            <span className="vault-lid" />
            <span className="vault-body">Q</span>
          </span>
          <span className="vault-mark small" aria-hidden="true">
            <span className="vault-lid" />
            <span className="vault-body">Q</span>
          </span>
        </div>
        <div className="update-banner" style={{ margin: "10px 0 0" }}>
          <span>
            <strong>新版本 1.68.0</strong> 已发布
          </span>
          <button>下载</button>
        </div>
      </div>
      <div className="specimen grid-sample">
        <h3>PICTURES</h3>
        <div className="native-list image-grid">
          {PICTURES.map((src, i) => (
            <div key={i} className={i === 1 ? "image-tile selected" : "image-tile"}>
              <div className="image-tile-thumb">
                <img className="image-tile-pic" src={src} alt="" />
              </div>
              <button className="image-tile-pin" aria-pressed={i === 2} aria-label="收藏">
                <Icon d={STAR} />
              </button>
              <button className="image-tile-copy" aria-label="复制图片">
                <CopyIcon copied={false} />
              </button>
            </div>
          ))}
        </div>
      </div>
      <div className="specimen grid-sample" style={{ height: 140 }}>
        <h3>DROP HINT</h3>
        <DropHint className="image-drop-hint">松开即可添加图片</DropHint>
      </div>
    </div>
  );
}

/** Fixed-size specimens the browser tests measure. */
function Bench() {
  const [strip, setStrip] = useState("t0");
  const [fit, setFit] = useState("a");
  const [seg, setSeg] = useState("one");
  const [other, setOther] = useState("x");
  const [copied, setCopied] = useState(false);
  const many: StripTab[] = Array.from({ length: 12 }, (_, i) => ({
    id: `t${i}`,
    label: `标签${i}`,
  }));
  return (
    <div className="gallery-row" id="bench">
      <div className="specimen drag-region strip-bench">
        <TabStrip
          tabs={many}
          activeId={strip}
          onSelect={(id) => {
            log.push(`strip:${id}`);
            setStrip(id);
          }}
          label="many"
          className="bench-many"
        />
        <div style={{ height: 8 }} />
        <TabStrip
          tabs={[
            { id: "a", label: "甲" },
            { id: "b", label: "乙" },
            { id: "gap", label: "丙丙", placeholder: true },
          ]}
          activeId={fit}
          onSelect={setFit}
          label="fit"
          className="bench-fit"
        />
      </div>
      <div className="specimen">
        <SegmentedControl
          className="bench-seg"
          label="bench"
          options={[
            { value: "one", label: "第一" },
            { value: "two", label: "第二" },
            { value: "three", label: "第三" },
          ]}
          value={seg}
          onSelect={setSeg}
        />
        <div style={{ height: 8 }} />
        <SegmentedControl
          className="bench-seg-radio"
          mode="radio"
          label="other"
          options={[
            { value: "x", label: "X" },
            { value: "y", label: "Y" },
          ]}
          value={other}
          onSelect={setOther}
        />
        <div style={{ height: 8 }} />
        <button className="icon-button bench-copy" onClick={() => setCopied((c) => !c)}>
          <CopyIcon copied={copied} size={20} />
        </button>
      </div>
      <div className="specimen frame-bench">
        <ScrollFrame className="bench-frame">
          <div className="native-list">
            {Array.from({ length: 100 }, (_, i) => (
              <div key={i} className="bench-row">
                行 {i + 1}
              </div>
            ))}
          </div>
        </ScrollFrame>
      </div>
      <div className="specimen frame-bench" style={{ height: 200 }}>
        <ScrollFrame className="bench-frame-short">
          <div className="native-list">
            {Array.from({ length: 3 }, (_, i) => (
              <div key={i} className="bench-row">
                行 {i + 1}
              </div>
            ))}
          </div>
        </ScrollFrame>
      </div>
    </div>
  );
}

// ?part=bench renders only the measured specimens, which keeps the browser tests quick;
// ?part=loading and ?part=error show the full-window start screens.
const part = new URLSearchParams(location.search).get("part");
const benchOnly = part === "bench";

function StartScreen() {
  const mark = (
    <span className="vault-mark" aria-hidden="true">
      <span className="vault-lid" />
      <span className="vault-body">Q</span>
    </span>
  );
  return part === "loading" ? (
    <main className="loading-page">
      {mark}
      <span>正在打开 Quillett…</span>
    </main>
  ) : (
    <main className="start-error">
      {mark}
      <h1>Quillett 无法打开数据</h1>
      <p>本机保存的数据读不出来。可能是存储空间已满，或浏览器清理了本机数据。</p>
      <button>重试</button>
    </main>
  );
}

function Gallery() {
  return (
    <main className="gallery">
      {!benchOnly && (
        <>
          <Pieces />
        </>
      )}
      <Bench />
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  part === "loading" || part === "error" ? <StartScreen /> : <Gallery />,
);
